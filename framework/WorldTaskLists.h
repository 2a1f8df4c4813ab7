#pragma once
// The game world's four task lists as the framework reaches them: the modules, boards, teachers
// and computer-player drivers enter their tasks here, and a board suspends all four while the
// grown-up's section or a save prompt is open. The world (shell) publishes them while it exists.
// Main thread only.

class TTaskList;

struct TWorldTaskLists {
    TTaskList* timers = nullptr;   // every 100 ms: the teachers' idle timers
    TTaskList* events = nullptr;   // every 50 ms: the current screen's event manager
    TTaskList* entities = nullptr; // every 100 ms: characters, boards and the boards' no-input timers
    TTaskList* players = nullptr;  // every frame tick: the computer-player drivers
};

// The lists of the world that exists, or all null.
const TWorldTaskLists& WorldTaskLists();
// The world publishes its lists when it is made and all null when it goes.
void PublishWorldTaskLists(const TWorldTaskLists& lists);
// Sets or clears the suspended flag of every published list.
void SuspendWorldTaskLists(bool suspended);
