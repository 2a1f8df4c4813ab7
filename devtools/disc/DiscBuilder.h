#pragma once
// The stand-in disc builder: reads the readable sources (one folder per screen under disc/, each
// with its content.txt) and writes the disc's files laid out as on the disc:
//
//     Data/KESTREL.ELF      every resource the program loads
//     Data/WinRes/<n>.avi   movies
//     Crvsetup/...          the setup tools' files (Product.Dat, bitmaps)
//     TSQ/TSQ4.HLP, TSQ3.HLP the game's help files
//     Version.txt
//
// and, beside the disc, the files of the program's own resources (program/: the icons, bitmaps,
// cursors, sounds and texts the programs' resource scripts name). The same sources always give the
// same bytes.
//
// content.txt, line by line ('#' comments):
//     voice <name> [variant=] [pitch=] [speed=] [amplitude=]
//     palette <id> <screen>                  the screen's 'PAL ', chosen for all its pictures
//     picture <id> <screen> <drawing> [x= y=] an opaque 'IMG ' in the screen's palette
//     sprite <id> <screen> <drawing> [x= y=]  the same with index 0 transparent
//     speech <id> <IMA|WAVE|WAVE8> <voice> "text"
//     effect <id> <IMA|WAVE|WAVE8> <recipe> [options]
//     anim <id>                               then frame lines, then "end":
//       frame <ms> [event=] [soundA=] [soundB=] [cels=<picture>@<x>,<y>;...]
//     tables <file>                           readable response tables (TableText.h)
//     character <name> <screen> <first picture id> <look>   the kit's 18 pictures (CharacterKit.h)
//     say <anim id> <character> <sound id> <IMA|WAVE|WAVE8> <voice> "text" [gesture= x= y=]
//         [vin= game= response= poses=]       a spoken line's 'ANIM', and its pose table entry
//     pose <anim id> vin= game= response= poses=<from>-<to>   an 'ANIM' as a response's entry
//     file <disc path> <source file>          copied as it stands
//     help <disc path> <source file>          a help file (platform/dialogs/HelpFile.h), copied
//                                             once the help viewer's reader has read it whole
//     bitmap <disc path> <drawing>            an 8-bit BMP with its own palette
//     movie <disc path> <movie> [sound=<recipe>] [narration=<speech id>]
//                                             an AVI (8-bit frames, 22,050 Hz mono sound); a
//                                             narration is an earlier speech line's sound; the
//                                             last scene lasts until the narration ends
//     wait-cursor <disc path>                 the game's animated wait cursor (SetupFiles.h)
//     program-bitmap <id> <drawing>           a program bitmap (program/<id>.bmp)
//     program-wave <id> <8|16> <recipe>       a program sound (program/<id>.wav)
//     program-icon <id> <drawing>             a program icon (program/<id>.ico)
//     program-cursor <id> <drawing> <x> <y>   a program cursor with its hot spot (program/<id>.cur)
//     program-text <name> <source file>       a program text ending with a zero byte (program/<name>)
// Sound ids are stored as 'IMA ' or 'WAVE' (16-bit, or 8-bit with WAVE8).
//
// Checks after everything is read: every cel picture, frame sound and pose-table 'ANIM' exists;
// the chain check; each error names the file and line that caused it.

#include "devtools/disc/EnumNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace disc {

struct TBuildOptions {
    std::string sourceFolder;  // disc/
    std::string outputFolder;  // build/<preset>/disc
    std::string programFolder; // build/<preset>/disc-program
    std::string cacheFolder;   // speech cache
    std::vector<std::string> folders = {"shared", "menu", "program", "setup", "help", "morris", "gomoku", "mancala"};
};

struct TBuildReport {
    size_t resources = 0;
    size_t files = 0;
    size_t speechLines = 0;
};

// Builds the disc. Throws CUserException ("<file>:<line>: ...") for a fault in the sources, and
// leaves no half-written disc behind (the output folder is replaced only when all went well).
TBuildReport BuildDisc(const TBuildOptions& options);

} // namespace disc
