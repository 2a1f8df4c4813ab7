#pragma once
// A sample product on a sample disc, written with the project's own writers, and snapshots of the
// machine for before-and-after comparisons: drive C:'s whole tree and the registry.

#include <string>

// The installation script of the sample product (Product.Dat on the disc).
extern const char* const kSampleScript;

// Writes the disc's files into drive D: (the fixture's disc): D:\Crvsetup\Product.Dat, the program
// D:\TSQ\TSQ.EXE (emulated program `gameProgram`), the uninstaller, the launcher and the settings
// utility in D:\TSQ, a data file, a shared library and the disc's marker D:\Version.txt. The
// product's shortcut starts the game through the launcher.
void WriteSampleDisc(const std::string& gameProgram = "tsq");

// A machine as Windows leaves it: its program-files folder with another program, the shared
// libraries' counts and the Add/Remove Programs list each holding another product's entry, and the
// Start Menu's Programs folder.
void PrepareLivedInMachine();

// Every folder and file below the folder, one line each with attributes and, for files, bytes.
std::string ListTree(const std::string& folder);
// The registry's ordinary keys and values, as stored.
std::string RegistryText();
