#include "platform/user/Cursor.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"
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

// One DIB image of an icon or cursor entry: header, colour table, colour bits, then the AND mask.
// False for an image this layer does not draw; a short image throws the end of file.
bool DecodeDibImage(ByteReader r, CursorFrame* out) {
    const uint32_t headerSize = r.U32LE();
    const int32_t width = r.S32LE();
    const int32_t doubledHeight = r.S32LE();
    r.Skip(2); // planes
    const uint16_t bits = r.U16LE();
    const uint32_t compression = r.U32LE();
    r.Skip(4 + 4 + 4); // image size, resolution
    const uint32_t used = r.U32LE();
    if (headerSize < 40 || compression != 0 || width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight > 512 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    const int height = doubledHeight / 2;
    if (height <= 0)
        return false;
    r.Seek(headerSize);
    std::vector<uint32_t> table;
    if (bits <= 8) {
        const size_t count = used ? std::min<uint32_t>(used, 1u << bits) : (1u << bits);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t b = r.U8(), g = r.U8(), rr = r.U8();
            r.Skip(1);
            table.push_back(0xFF000000u | (rr << 16) | (g << 8) | b);
        }
        table.resize(1u << bits, 0xFF000000u);
    }
    const size_t colourRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const std::span<const uint8_t> colour = r.Bytes(colourRow * static_cast<size_t>(height));
    const std::span<const uint8_t> masks = r.Bytes(maskRow * static_cast<size_t>(height));
    out->width = width;
    out->height = height;
    out->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // A 32-bit image with any alpha carries its own transparency; every other image uses the mask.
    bool useAlpha = false;
    if (bits == 32) {
        for (size_t i = 0; i < colour.size() && !useAlpha; i += 4)
            useAlpha = colour[i + 3] != 0;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = colour.data() + colourRow * static_cast<size_t>(height - 1 - y);
        const uint8_t* mask = masks.data() + maskRow * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bits) {
            case 1: pixel = table[(row[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: pixel = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
            case 8: pixel = table[row[x]]; break;
            case 24: pixel = 0xFF000000u | (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3]; break;
            default:
                pixel = (uint32_t{row[x * 4 + 3]} << 24) | (uint32_t{row[x * 4 + 2]} << 16) | (uint32_t{row[x * 4 + 1]} << 8) |
                        row[x * 4];
                if (!useAlpha)
                    pixel |= 0xFF000000u;
                break;
            }
            const bool transparent = !useAlpha && ((mask[x / 8] >> (7 - x % 8)) & 1);
            out->argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = transparent ? 0 : pixel;
        }
    }
    return true;
}

// An icon or cursor file (ICONDIR): the first entry is taken; icons get a centred hot spot.
bool DecodeIconFile(ByteReader r, CursorFrame* frame, int* hotX, int* hotY) {
    const uint16_t reserved = r.U16LE();
    const uint16_t type = r.U16LE();
    const uint16_t count = r.U16LE();
    if (reserved != 0 || (type != 1 && type != 2) || count == 0)
        return false;
    r.Skip(4); // width, height, colour count, reserved: the image's own header says
    const uint16_t x = r.U16LE();
    const uint16_t y = r.U16LE();
    const uint32_t size = r.U32LE();
    const uint32_t offset = r.U32LE();
    if (!DecodeDibImage(r.Slice(offset, size), frame))
        return false;
    *hotX = type == 2 ? x : frame->width / 2;
    *hotY = type == 2 ? y : frame->height / 2;
    return *hotX < frame->width && *hotY < frame->height;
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
    return it == resources.end() ? nullptr : it->second;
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
