#pragma once
// What the program's screens need from the disc, listed from the screens' own tables: the library
// resources they register, lock or build pictures from (a missing one throws, or leaves the screen
// stuck), the files they open, and the program's own resources they load. FindMissing compares a
// list with a built disc; the check in tests/ does so for every screen whose content the builder
// builds.
//
// A screen joins with one entry in ScreenNeeds(): its name, the disc/ folder that holds its content
// and a lister that reads the screen's own tables into a TNeedList.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/Resources.h"

namespace disc {

enum class TNeedKind {
    Resource,        // a library resource of exactly this type
    Picture,         // 'PCX ' or 'IMG ', as pictures are looked up
    Sound,           // 'IMA ' or 'WAVE', as sounds are looked up
    CatalogueMovies, // the movie of every video the 'vib ' resource names
    DiscFile,        // a file, by its path from the disc's root
    ProgramBitmap,   // the program's own resources, compiled in from the builder's files
    ProgramCursor,
    ProgramWave,
    ProgramIcon,
    ProgramData, // by name
};

struct TDiscNeed {
    TNeedKind kind = TNeedKind::Resource;
    uint32_t type = 0; // Resource
    int32_t id = 0;
    std::string name; // DiscFile's path, ProgramData's name
    std::string what; // the screen and its use, for messages

    // "'IMG ' 6011 (main menu: ...)", "picture 6011 (...)", "file Data/WinRes/7000.avi (...)".
    std::string Describe() const;
};

class TNeedList {
public:
    explicit TNeedList(std::string screen) : mScreen(std::move(screen)) {}
    void Resource(uint32_t type, int32_t id, const std::string& what);
    void Picture(int32_t id, const std::string& what);
    void Sound(int32_t id, const std::string& what);
    void CatalogueMovies(int32_t videoListId, const std::string& what);
    void DiscFile(const std::string& path, const std::string& what);
    void ProgramResource(TNeedKind kind, int32_t id, const std::string& what);
    void ProgramData(const std::string& name, const std::string& what);
    const std::vector<TDiscNeed>& Needs() const { return mNeeds; }

private:
    void Add(TDiscNeed need, const std::string& what);
    std::string mScreen;
    std::vector<TDiscNeed> mNeeds;
};

struct TScreenNeeds {
    const char* screen;
    const char* folder; // the disc/ folder whose content serves the screen
    void (*list)(TNeedList&);
};
const std::vector<TScreenNeeds>& ScreenNeeds();

// The disc as the program finds it: its library, its root folder on the host and the program's own
// resources.
struct TDiscContents {
    TResourceLibrary* library = nullptr;
    std::string root;
    const platform::ResourceSet* program = nullptr;
};

// One line for each need the disc does not meet: the need described and, for a library resource
// stored under another type only, "stored as '<type>'"; for a catalogue, each movie it lacks.
std::vector<std::string> FindMissing(const std::vector<TDiscNeed>& needs, const TDiscContents& disc);

// Where a movie lies on the disc: "Data/WinRes/<id>.avi".
std::string MoviePath(int32_t videoId);

} // namespace disc
