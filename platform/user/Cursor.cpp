#include "platform/user/Cursor.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IconFile.h"
#include "platform/base/Resources.h"
#include "platform/machine/DiskFile.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform {
namespace {

// Image cursor handles sit above the system ids and below anything the window system hands out.
constexpr uintptr_t kFirstImageCursor = 0x100000;

struct Cursors {
    std::map<uintptr_t, std::unique_ptr<CursorImage>> images;
    std::map<UINT, HCURSOR> resources;
    uintptr_t next = kFirstImageCursor;
};

Cursors& All() {
    static Cursors cursors;
    return cursors;
}

// What the chunks of an animated cursor hold, gathered as they are walked.
struct AniParts {
    uint32_t frameCount = 0;
    uint32_t stepCount = 0;
    uint32_t jiffies = 0;
    bool haveHeader = false;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> sequence;
    CursorImage image;
    bool haveHot = false;
};

// Walks the chunks of the RIFF form, or of its LIST 'fram' (inFrames). The frame list holds only
// icons, so a frame list inside it is refused, not descended into: the walk stays two levels deep
// whatever the file holds.
bool WalkAniChunks(ByteReader c, bool inFrames, AniParts& parts) {
    while (c.Has(8)) {
        const uint32_t id = c.U32LE();
        const uint32_t size = c.U32LE();
        if (size > c.Remaining())
            return false;
        ByteReader body = c.Sub(size);
        if (id == 'hina') {
            const uint32_t cb = body.U32LE();
            parts.frameCount = body.U32LE();
            parts.stepCount = body.U32LE();
            body.Skip(4 * 4); // width, height, bits, planes
            parts.jiffies = body.U32LE();
            body.Skip(4); // flags
            if (cb < 36)
                return false;
            parts.haveHeader = true;
        } else if (id == 'etar' || id == ' qes') {
            std::vector<uint32_t>& list = id == 'etar' ? parts.rates : parts.sequence;
            while (body.Has(4))
                list.push_back(body.U32LE());
        } else if (id == 'TSIL') {
            if (body.Has(4) && body.U32LE() == 'marf') {
                if (inFrames || !WalkAniChunks(body, true, parts))
                    return false;
            }
        } else if (id == 'noci') {
            CursorFrame frame;
            int hx = 0, hy = 0;
            if (!DecodeIconFile(body, &frame, &hx, &hy))
                return false;
            if (!parts.haveHot) {
                parts.image.hotX = hx;
                parts.image.hotY = hy;
                parts.haveHot = true;
            }
            parts.image.frames.push_back(std::move(frame));
        }
        if ((size & 1) && c.Has(1))
            c.Skip(1); // chunks are padded to even sizes
    }
    return true;
}

bool DecodeAni(ByteReader r, CursorImage* out) {
    const uint32_t riff = r.U32LE();
    const uint32_t riffSize = r.U32LE();
    const uint32_t form = r.U32LE();
    if (riff != 'FFIR' || form != 'NOCA')
        return false;
    // Bytes after the form's claimed size are ignored; a form claiming more ends with the file.
    const size_t end = std::min<size_t>(r.Size(), size_t{8} + riffSize);
    if (end < r.Tell())
        return false;
    AniParts parts;
    if (!WalkAniChunks(r.Slice(r.Tell(), end - r.Tell()), false, parts))
        return false;
    CursorImage& image = parts.image;
    const uint32_t frameCount = parts.frameCount;
    if (!parts.haveHeader || image.frames.empty() || image.frames.size() != frameCount || frameCount > 1024)
        return false;
    uint32_t stepCount = parts.stepCount;
    if (stepCount == 0 || stepCount > 4096)
        stepCount = frameCount;
    const std::vector<uint32_t>& sequence = parts.sequence;
    for (uint32_t step = 0; step < stepCount; ++step) {
        const size_t frame = sequence.empty() ? step : (step < sequence.size() ? sequence[step] : frameCount);
        if (frame >= frameCount)
            return false;
        const uint32_t rate = step < parts.rates.size() ? parts.rates[step] : parts.jiffies;
        // Jiffies are 1/60 s; counted in 64 bits so that a huge rate stays huge.
        const uint64_t ms = uint64_t{std::max<uint32_t>(1, rate)} * 1000 / 60;
        image.stepFrames.push_back(frame);
        image.stepMs.push_back(static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX)));
    }
    *out = std::move(image);
    return true;
}

} // namespace

HCURSOR CreateImageCursor(CursorImage image) {
    if (image.frames.empty())
        return nullptr;
    Cursors& all = All();
    uintptr_t handle = all.next++;
    all.images[handle] = std::make_unique<CursorImage>(std::move(image));
    return reinterpret_cast<HCURSOR>(handle);
}

const CursorImage* CursorImageOf(HCURSOR cursor) {
    auto& images = All().images;
    auto it = images.find(reinterpret_cast<uintptr_t>(cursor));
    return it == images.end() ? nullptr : it->second.get();
}

void RegisterCursorResource(UINT id, HCURSOR cursor) { All().resources[id] = cursor; }

HCURSOR CursorResource(UINT id) {
    auto& resources = All().resources;
    auto it = resources.find(id);
    if (it != resources.end())
        return it->second;
    // The program's own cursor file becomes a cursor the first time it is asked for.
    const std::vector<uint8_t>* file = FindCursorResource(id);
    CursorImage image;
    if (!file || !DecodeCursorFile(*file, &image))
        return nullptr;
    HCURSOR cursor = CreateImageCursor(std::move(image));
    resources[id] = cursor;
    return cursor;
}

bool DecodeCursorFile(const std::vector<uint8_t>& bytes, CursorImage* out) {
    try {
        const ByteReader file(bytes, "cursor file");
        if (bytes.size() >= 12 && bytes[0] == 'R' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == 'F')
            return DecodeAni(file, out);
        CursorImage image;
        CursorFrame frame;
        if (!DecodeIconFile(file, &frame, &image.hotX, &image.hotY))
            return false;
        image.frames.push_back(std::move(frame));
        *out = std::move(image);
        return true;
    } catch (const CFileException&) {
        return false; // cut short: refused like any other damage
    }
}

void ResetCursors() {
    Cursors& all = All();
    all.images.clear();
    all.resources.clear();
}

} // namespace platform

HCURSOR LoadCursorFromFile(const char* path) {
    try {
        platform::CursorImage image;
        if (!path || !platform::DecodeCursorFile(platform::ReadWholeFile(path), &image))
            return nullptr;
        return platform::CreateImageCursor(std::move(image));
    } catch (const CFileException&) {
        return nullptr;
    }
}

BOOL DestroyCursor(HCURSOR cursor) {
    auto& images = platform::All().images;
    auto it = images.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == images.end() || GetCursor() == cursor)
        return FALSE;
    for (auto r = platform::All().resources.begin(); r != platform::All().resources.end();)
        r = r->second == cursor ? platform::All().resources.erase(r) : std::next(r);
    images.erase(it);
    return TRUE;
}
