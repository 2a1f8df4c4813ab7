#include "platform/user/Cursor.h"

#include "platform/machine/DiskFile.h"
#include "platform/user/Window.h"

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

class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, size_t begin, size_t end) : mBytes(bytes), mPos(begin), mEnd(end) {}
    bool Has(size_t n) const { return mPos <= mEnd && mEnd - mPos >= n; }
    uint8_t U8() { return Has(1) ? mBytes[mPos++] : (mOk = false, 0); }
    uint16_t U16() {
        uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    size_t Pos() const { return mPos; }
    void Seek(size_t pos) { pos <= mEnd ? void(mPos = pos) : void(mOk = false); }
    bool Ok() const { return mOk; }
private:
    const std::vector<uint8_t>& mBytes;
    size_t mPos;
    size_t mEnd;
    bool mOk = true;
};

// One DIB image of an icon or cursor entry: header, colour table, colour bits, then the AND mask.
bool DecodeDibImage(const std::vector<uint8_t>& bytes, size_t begin, size_t end, CursorFrame* out) {
    Reader r(bytes, begin, end);
    uint32_t headerSize = r.U32();
    int32_t width = static_cast<int32_t>(r.U32());
    int32_t doubledHeight = static_cast<int32_t>(r.U32());
    r.U16();
    uint16_t bits = r.U16();
    uint32_t compression = r.U32();
    r.U32();
    r.U32();
    r.U32();
    uint32_t used = r.U32();
    if (!r.Ok() || headerSize < 40 || compression != 0 || width <= 0 || width > 256 || doubledHeight <= 0 ||
        doubledHeight > 512 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    const int height = doubledHeight / 2;
    if (height <= 0)
        return false;
    r.Seek(begin + headerSize);
    std::vector<uint32_t> table;
    if (bits <= 8) {
        size_t count = used ? std::min<uint32_t>(used, 1u << bits) : (1u << bits);
        for (size_t i = 0; i < count; ++i) {
            uint32_t b = r.U8(), g = r.U8(), rr = r.U8();
            r.U8();
            table.push_back(0xFF000000u | (rr << 16) | (g << 8) | b);
        }
        table.resize(1u << bits, 0xFF000000u);
    }
    const size_t colourRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t colourStart = r.Pos();
    const size_t maskStart = colourStart + colourRow * static_cast<size_t>(height);
    if (!r.Ok() || maskStart + maskRow * static_cast<size_t>(height) > end)
        return false;
    out->width = width;
    out->height = height;
    out->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // A 32-bit image with any alpha carries its own transparency; every other image uses the mask.
    bool useAlpha = false;
    if (bits == 32) {
        for (size_t i = colourStart; i < maskStart && !useAlpha; i += 4)
            useAlpha = bytes[i + 3] != 0;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bytes.data() + colourStart + colourRow * static_cast<size_t>(height - 1 - y);
        const uint8_t* mask = bytes.data() + maskStart + maskRow * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bits) {
            case 1: pixel = table[(row[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: pixel = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
            case 8: pixel = table[row[x]]; break;
            case 24:
                pixel = 0xFF000000u | (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3];
                break;
            default:
                pixel = (uint32_t{row[x * 4 + 3]} << 24) | (uint32_t{row[x * 4 + 2]} << 16) |
                        (uint32_t{row[x * 4 + 1]} << 8) | row[x * 4];
                if (!useAlpha)
                    pixel |= 0xFF000000u;
                break;
            }
            bool transparent = !useAlpha && ((mask[x / 8] >> (7 - x % 8)) & 1);
            out->argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                transparent ? 0 : pixel;
        }
    }
    return true;
}

// An icon or cursor file (ICONDIR): the first entry is taken; icons get a centred hot spot.
bool DecodeIconFile(const std::vector<uint8_t>& bytes, size_t begin, size_t end, CursorFrame* frame, int* hotX,
                    int* hotY) {
    Reader r(bytes, begin, end);
    uint16_t reserved = r.U16();
    uint16_t type = r.U16();
    uint16_t count = r.U16();
    if (!r.Ok() || reserved != 0 || (type != 1 && type != 2) || count == 0)
        return false;
    r.U8();
    r.U8();
    r.U8();
    r.U8();
    uint16_t x = r.U16();
    uint16_t y = r.U16();
    uint32_t size = r.U32();
    uint32_t offset = r.U32();
    if (!r.Ok() || offset > end - begin || size > end - begin - offset)
        return false;
    if (!DecodeDibImage(bytes, begin + offset, begin + offset + size, frame))
        return false;
    *hotX = type == 2 ? x : frame->width / 2;
    *hotY = type == 2 ? y : frame->height / 2;
    return *hotX < frame->width && *hotY < frame->height;
}

bool DecodeAni(const std::vector<uint8_t>& bytes, CursorImage* out) {
    Reader r(bytes, 0, bytes.size());
    uint32_t riff = r.U32();
    uint32_t riffSize = r.U32();
    uint32_t form = r.U32();
    if (!r.Ok() || riff != 'FFIR' || form != 'NOCA')
        return false;
    const size_t end = std::min<size_t>(bytes.size(), size_t{8} + riffSize);
    uint32_t frameCount = 0, stepCount = 0, jiffies = 0;
    bool haveHeader = false;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> sequence;
    CursorImage image;
    bool haveHot = false;
    // Walks chunks; descends into LIST 'fram'.
    auto walk = [&](auto&& self, size_t begin, size_t limit) -> bool {
        Reader c(bytes, begin, limit);
        while (c.Has(8)) {
            uint32_t id = c.U32();
            uint32_t size = c.U32();
            size_t body = c.Pos();
            if (size > limit - body)
                return false;
            if (id == 'hina') {
                Reader h(bytes, body, body + size);
                uint32_t cb = h.U32();
                frameCount = h.U32();
                stepCount = h.U32();
                h.U32();
                h.U32();
                h.U32();
                h.U32();
                jiffies = h.U32();
                h.U32();
                if (!h.Ok() || cb < 36)
                    return false;
                haveHeader = true;
            } else if (id == 'etar' || id == ' qes') {
                Reader v(bytes, body, body + size);
                std::vector<uint32_t>& list = id == 'etar' ? rates : sequence;
                while (v.Has(4))
                    list.push_back(v.U32());
            } else if (id == 'TSIL') {
                Reader l(bytes, body, body + size);
                if (l.U32() == 'marf' && !self(self, body + 4, body + size))
                    return false;
            } else if (id == 'noci') {
                CursorFrame frame;
                int hx = 0, hy = 0;
                if (!DecodeIconFile(bytes, body, body + size, &frame, &hx, &hy))
                    return false;
                if (!haveHot) {
                    image.hotX = hx;
                    image.hotY = hy;
                    haveHot = true;
                }
                image.frames.push_back(std::move(frame));
            }
            c.Seek(body + size + (size & 1)); // chunks are padded to even sizes
            if (!c.Ok())
                break;
        }
        return true;
    };
    if (!walk(walk, 12, end) || !haveHeader || image.frames.empty() || image.frames.size() != frameCount ||
        frameCount > 1024)
        return false;
    if (stepCount == 0 || stepCount > 4096)
        stepCount = frameCount;
    for (uint32_t step = 0; step < stepCount; ++step) {
        size_t frame = sequence.empty() ? step : (step < sequence.size() ? sequence[step] : frameCount);
        if (frame >= frameCount)
            return false;
        uint32_t rate = step < rates.size() ? rates[step] : jiffies;
        image.stepFrames.push_back(frame);
        image.stepMs.push_back(std::max<uint32_t>(1, rate) * 1000 / 60); // jiffies are 1/60 s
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
    if (bytes.size() >= 12 && bytes[0] == 'R' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == 'F')
        return DecodeAni(bytes, out);
    CursorImage image;
    CursorFrame frame;
    if (!DecodeIconFile(bytes, 0, bytes.size(), &frame, &image.hotX, &image.hotY))
        return false;
    image.frames.push_back(std::move(frame));
    *out = std::move(image);
    return true;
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
