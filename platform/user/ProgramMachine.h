#pragma once
// A real program makes the machine it runs on (Machine.h) at its start, before any window: a
// machine that cannot be made (its drive table cannot be read, its root cannot be made) ends the
// program with a box the person sees, not with a line on standard error only.

#include <string>

namespace platform {

// Makes the machine in use. When a file of it cannot be used, shows the error box "Cannot Start"
// naming the file's host path and the reason, then answers false with the reason (fit for
// standard error) in *why. Other failures pass on as the exceptions they are. Main thread.
bool StartProgramMachine(std::string* why);

} // namespace platform
