#pragma once
// The test channel: where a program says, one line at a time, what a test driving it from outside
// needs to wait for (a window shown, input taken, a box shown and closed, a screen ready, a film
// started and ended, the computer's thinking and moves, the sound output opened). Off unless
// TSQ_TEST_CHANNEL names a file; then each line is appended to it whole, as
//   <wall clock ms> <pid> <program> <words...>
// so that several programs may share one file. When off, TestSay costs one test of a flag and
// formats nothing. What a line says is a promise to the tests (devtools/realwindow reads them):
//   window <X window id> | window-gone          the program's window is on the screen / gone
//   input click <x> <y> | input key <vk>        a button or key went down (screen coordinates)
//   input text <utf-8>                          characters beyond ASCII typed (the host's input
//                                               method's text)
//   click-ignored <why>                         a click the screen did not take
//   box <title> | box-closed <title>            a modal box (message box or dialog) shown / closed
//   screen <name> | ready <name>                a screen activated / ready for the child's input
//   board busy | board idle                     the characters answering / at rest
//   board animating | board still               the board's own animations (pieces, seeds) run / end
//   prompt requested | prompt ended             the board's movie prompt (and the film it may
//                                               start) asked for / over
//   computer thinking <side> | computer moved <side> next <side> | computer cancelled <side>
//   worker idle                                 the search thread has ended
//   film <id> started | film <id> ended         a film of the media device
//   audio-output opened | audio-output closed   the sound card's output
//   sound-device <name>                         the game's sound device chosen
//   sound <id> on <channel> | sound silenced on <channel>   a sound started / cut short
// Any thread; each line is one write.

#include "platform/base/Seam.h"

#include <functional>
#include <string>

namespace platform {

// True while lines go somewhere (the file, or a test's sink).
bool TestChannelOn();
// Appends one line (printf-style, without the leading fields and the newline).
void TestSay(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Closes the file and looks at the setting again at the next line (tests, after ReloadSettings).
void ReopenTestChannel();

// Where the words of each line go instead of the file (a test reading what a program said); null:
// the file TSQ_TEST_CHANNEL names, if any.
using TestChannelSink = std::function<void(const std::string&)>;
TestChannelSink SetTestChannelSink(TestChannelSink sink);
using ScopedTestChannelSink = ScopedSeam<&SetTestChannelSink>;

} // namespace platform
