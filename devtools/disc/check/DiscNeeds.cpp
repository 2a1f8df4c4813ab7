/*
 * Checks a list of needs against a built disc and returns one line for each need not met. Listers
 * fill a TNeedList through its typed methods, which go through Add so that each need carries its
 * screen's name. FindMissing then walks the needs in order: kinds for which AcceptedTypes gives
 * types are looked up in the library, disc files on the host, and the rest in the program's own
 * resources. A catalogue that is found is opened as well, and its movies are checked one by one.
 */
#include "devtools/disc/check/DiscNeeds.h"

#include <memory>

#include "engine/foundation/RefCounted.h"
#include "engine/foundation/ResourceHandle.h"
#include "framework/VideoCatalogue.h"
#include "platform/base/HostFiles.h"

namespace disc {

namespace {

// A type code holds its four characters with the first in the highest byte, so the shifts run from
// 24 down to 0. 'PAL ' is 0x50414C20 and gives P, A, L and a space; the quotes keep that last
// space visible in messages.
std::string TypeText(uint32_t type) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((type >> shift) & 0xFF);
    return text + "'";
}

// The types a resource of another kind may have been stored under by mistake.
constexpr uint32_t kLibraryTypes[] = {'PCX ', 'IMG ', 'PAL ', 'ANIM', 'IMA ', 'WAVE', 'vib ', 'blb ',
                                      'teb ', 'TER ', 'TCR ', 'TRR ', 'TRC ', 'TLP ', 'TTR '};

// An empty result tells FindMissing that the need is not a library resource. A new library kind
// needs a case here, or it would fall through to InProgram and be reported missing.
std::vector<uint32_t> AcceptedTypes(const TDiscNeed& need) {
    switch (need.kind) {
    case TNeedKind::Resource: return {need.type};
    case TNeedKind::Picture: return {'PCX ', 'IMG '};
    case TNeedKind::Sound: return {'IMA ', 'WAVE'};
    case TNeedKind::CatalogueMovies: return {kVideoListType};
    default: return {};
    }
}

// Called after the accepted types have failed, so a hit is a different type under the same id. The
// first match in the order of kLibraryTypes is the one named.
std::string StoredAs(TResourceLibrary& library, const TDiscNeed& need) {
    for (uint32_t type : kLibraryTypes) {
        if (library.HasResource(type, need.id))
            return " stored as " + TypeText(type);
    }
    return "";
}

// Program resources are keyed by number except ProgramData, which is keyed by name. A kind without
// a case counts as absent.
bool InProgram(const platform::ResourceSet& program, const TDiscNeed& need) {
    const UINT id = UINT(need.id);
    switch (need.kind) {
    case TNeedKind::ProgramBitmap: return program.bitmaps.count(id) != 0;
    case TNeedKind::ProgramCursor: return program.cursors.count(id) != 0;
    case TNeedKind::ProgramWave: return program.waves.count(id) != 0;
    case TNeedKind::ProgramIcon: return program.icons.count(id) != 0;
    case TNeedKind::ProgramData: return program.data.count(need.name) != 0;
    default: return false;
    }
}

// The movies a catalogue names that the disc lacks; the catalogue itself is known to be there.
void MissingMovies(TResourceLibrary& library, const TDiscNeed& need, const std::string& root, std::vector<std::string>& missing) {
    // The guard is declared after the handle and so is destroyed before it, on the early return
    // too. The data is read only while both exist.
    const std::unique_ptr<TResourceHandle> handle(library.OpenResource(kVideoListType, need.id));
    TLockGuard guard(handle.get());
    const auto* data = static_cast<const uint8_t*>(handle->Data());
    const auto entries = DecodeVideoList(std::span<const uint8_t>(data, handle->Size()), handle->NeedsByteSwap());
    // An unreadable catalogue gives a single line, since no movie can be named from it.
    if (!entries) {
        missing.push_back(need.Describe() + ": the catalogue does not decode");
        return;
    }
    // A video listed twice is checked and reported twice. With root "out", entry 7000 is looked
    // for at "out/Data/WinRes/7000.avi".
    for (const TVideoEntry& entry : *entries) {
        const std::string path = MoviePath(entry.id);
        if (!platform::HostPathExists(root + "/" + path))
            missing.push_back("file " + path + " (video " + std::to_string(entry.id) + " of " + need.Describe() + ")");
    }
}

} // namespace

// The switch has no default: a kind added without a case would be described by its use alone.
std::string TDiscNeed::Describe() const {
    std::string text;
    switch (kind) {
    case TNeedKind::Resource:
    case TNeedKind::CatalogueMovies: text = TypeText(type) + " " + std::to_string(id); break;
    case TNeedKind::Picture: text = "picture " + std::to_string(id); break;
    case TNeedKind::Sound: text = "sound " + std::to_string(id); break;
    case TNeedKind::DiscFile: text = "file " + name; break;
    case TNeedKind::ProgramBitmap: text = "program BITMAP " + std::to_string(id); break;
    case TNeedKind::ProgramCursor: text = "program CURSOR " + std::to_string(id); break;
    case TNeedKind::ProgramWave: text = "program WAVE " + std::to_string(id); break;
    case TNeedKind::ProgramIcon: text = "program ICON " + std::to_string(id); break;
    case TNeedKind::ProgramData: text = "program RCDATA " + name; break;
    }
    return text + " (" + what + ")";
}

// Overwrites whatever `what` the need came with, which is why the callers leave it empty.
void TNeedList::Add(TDiscNeed need, const std::string& what) {
    need.what = mScreen + ": " + what;
    mNeeds.push_back(std::move(need));
}

// These initialisers are positional, in the order kind, type, id, name, what, so reordering
// TDiscNeed's fields would change their meaning.
void TNeedList::Resource(uint32_t type, int32_t id, const std::string& what) {
    Add({TNeedKind::Resource, type, id, {}, {}}, what);
}
void TNeedList::Picture(int32_t id, const std::string& what) { Add({TNeedKind::Picture, 0, id, {}, {}}, what); }
void TNeedList::Sound(int32_t id, const std::string& what) { Add({TNeedKind::Sound, 0, id, {}, {}}, what); }
void TNeedList::CatalogueMovies(int32_t videoListId, const std::string& what) {
    Add({TNeedKind::CatalogueMovies, kVideoListType, videoListId, {}, {}}, what);
}
void TNeedList::DiscFile(const std::string& path, const std::string& what) { Add({TNeedKind::DiscFile, 0, 0, path, {}}, what); }
void TNeedList::ProgramResource(TNeedKind kind, int32_t id, const std::string& what) { Add({kind, 0, id, {}, {}}, what); }
void TNeedList::ProgramData(const std::string& name, const std::string& what) {
    Add({TNeedKind::ProgramData, 0, 0, name, {}}, what);
}

std::string MoviePath(int32_t videoId) { return "Data/WinRes/" + std::to_string(videoId) + ".avi"; }

// The library and program pointers are followed without a test, so both must be set if the list
// has needs of their kinds. Repeated needs give repeated lines.
std::vector<std::string> FindMissing(const std::vector<TDiscNeed>& needs, const TDiscContents& disc) {
    std::vector<std::string> missing;
    for (const TDiscNeed& need : needs) {
        const std::vector<uint32_t> types = AcceptedTypes(need);
        if (!types.empty()) {
            bool found = false;
            for (uint32_t type : types)
                found = found || disc.library->HasResource(type, need.id);
            if (!found)
                missing.push_back(need.Describe() + StoredAs(*disc.library, need));
            else if (need.kind == TNeedKind::CatalogueMovies)
                MissingMovies(*disc.library, need, disc.root, missing);
        } else if (need.kind == TNeedKind::DiscFile) {
            if (!platform::HostPathExists(disc.root + "/" + need.name))
                missing.push_back(need.Describe());
        } else if (!InProgram(*disc.program, need)) {
            missing.push_back(need.Describe());
        }
    }
    return missing;
}

} // namespace disc
