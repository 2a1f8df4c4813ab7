/*
 * Builds cursor files byte by byte in memory, decodes them, and then loads, shows and destroys
 * cursors through the Windows-style calls. The builders stack: the byte writer serves Cursor8 for
 * a single image, Chunk wraps bytes in a RIFF chunk, and Ani puts several images and their timing
 * into an animated file. The damaged cases start mostly from a good file and change a few bytes at
 * fixed offsets, so they depend on the exact layout the builders write.
 */
#include "platform/user/Cursor.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Collects bytes in little-endian order. Each method returns the object itself, so a whole header
// can be written as one chain.
class Bytes {
public:
    Bytes& U8(uint32_t v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // U8 keeps only the low eight bits, so 0x1234 is stored as 34 12; U32 splits its value into
    // two halves the same way.
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes& Tag(const char* four) {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(four[i]));
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

// A 4x4 cursor file: 8 bits per pixel with entries 0 (black), 1 (red), 2 (green); pixel (x, y) has
// index (x + y) % 3; the mask makes the top-left pixel transparent.
std::vector<uint8_t> Cursor8(int hotX, int hotY, uint16_t type = 2) {
    Bytes image;
    // The bitmap header gives a height of 8 for a 4-pixel image because the colour rows and the
    // mask rows are counted together. The 3 near the end is the number of palette entries that
    // follow.
    image.U32(40).U32(4).U32(8).U16(1).U16(8).U32(0).U32(0).U32(0).U32(0).U32(3).U32(0);
    image.U32(0x00000000).U32(0x00FF0000).U32(0x0000FF00); // B G R 0 each: black, red, green
    for (int y = 3; y >= 0; --y)                           // bottom-up, rows of 4 bytes
        for (int x = 0; x < 4; ++x)
            image.U8(static_cast<uint32_t>((x + y) % 3));
    // Mask rows are also stored bottom-up and padded to 4 bytes. Written low byte first, 0x80 puts
    // its set bit at the far left of the row.
    for (int y = 3; y >= 0; --y)
        image.U32(y == 0 ? 0x80 : 0); // the top row's first bit: transparent
    Bytes file;
    file.U16(0).U16(type).U16(1);
    // The directory entry: width, height, two zero bytes, then the hot spot. The image follows the
    // 6-byte file header and this one 16-byte entry, hence its offset of 22.
    file.U8(4).U8(4).U8(0).U8(0).U16(static_cast<uint32_t>(hotX)).U16(static_cast<uint32_t>(hotY));
    file.U32(static_cast<uint32_t>(image.data.size())).U32(6 + 16);
    return file.Append(image.data).data;
}

std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body) {
    Bytes c;
    c.Tag(id).U32(static_cast<uint32_t>(body.size())).Append(body);
    // RIFF chunks start on even offsets. The padding byte is not part of the stored size: a 3-byte
    // body is stored as size 3 but takes 8 + 3 + 1 = 12 bytes.
    if (body.size() & 1)
        c.U8(0);
    return c.data;
}

std::vector<uint8_t> Ani(uint32_t frames, uint32_t steps, std::vector<uint32_t> rates, std::vector<uint32_t> seq, int iconCount) {
    Bytes header;
    // The 6 is the default rate in sixtieths of a second, 100 ms, used when there is no rate
    // chunk. The frame count is passed apart from iconCount so that a test can make them disagree.
    header.U32(36).U32(frames).U32(steps).U32(0).U32(0).U32(0).U32(0).U32(6).U32(1);
    Bytes list;
    list.Tag("fram");
    // Icon i gets the hot spot (i, i), which shows whose hot spot the decoder reports. The pixels
    // are 4 wide, so i has to stay below 4.
    for (int i = 0; i < iconCount; ++i)
        list.Append(Chunk("icon", Cursor8(i, i)));
    Bytes body;
    body.Tag("ACON").Append(Chunk("anih", header.data));
    if (!rates.empty()) {
        Bytes r;
        for (uint32_t v : rates)
            r.U32(v);
        body.Append(Chunk("rate", r.data));
    }
    if (!seq.empty()) {
        Bytes q;
        for (uint32_t v : seq)
            q.U32(v);
        body.Append(Chunk("seq ", q.data));
    }
    body.Append(Chunk("LIST", list.data));
    Bytes file;
    // The size covers the form type "ACON" and the chunks, but not these first 8 bytes.
    file.Tag("RIFF").U32(static_cast<uint32_t>(body.data.size())).Append(body.data);
    return file.data;
}

// A valid animated cursor header followed by LIST 'fram' chunks nested `depth` deep, written
// directly (wrapping chunk by chunk would copy the bytes once per level).
std::vector<uint8_t> NestedFrameLists(uint32_t depth) {
    Bytes header;
    header.U32(36).U32(1).U32(1).U32(0).U32(0).U32(0).U32(0).U32(6).U32(1);
    Bytes body;
    body.Tag("ACON").Append(Chunk("anih", header.data));
    // Each list takes 12 bytes (tag, size, form type), and its size counts its own 4-byte type
    // plus the lists inside it. With depth 3 the sizes are 28, 16 and 4.
    for (uint32_t level = 0; level < depth; ++level)
        body.Tag("LIST").U32(4 + 12 * (depth - 1 - level)).Tag("fram");
    Bytes file;
    file.Tag("RIFF").U32(static_cast<uint32_t>(body.data.size())).Append(body.data);
    return file.data;
}

TEST(CursorTest, CursorFilesDecodeWithMaskPaletteAndHotSpot) {
    platform::CursorImage image;
    ASSERT_TRUE(platform::DecodeCursorFile(Cursor8(1, 2), &image));
    ASSERT_EQ(image.frames.size(), 1u);
    const platform::CursorFrame& f = image.frames[0];
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 4);
    EXPECT_EQ(image.hotX, 1);
    EXPECT_EQ(image.hotY, 2);
    // Pixels are stored top row first, at y * width + x. The masked pixel comes out as 0, while
    // opaque black keeps an alpha of 0xFF.
    EXPECT_EQ(f.argb[0], 0u) << "masked out";
    EXPECT_EQ(f.argb[1], 0xFFFF0000u) << "(1, 0) is index 1, red";
    EXPECT_EQ(f.argb[2], 0xFF00FF00u) << "(2, 0) is index 2, green";
    EXPECT_EQ(f.argb[4 * 3 + 3], 0xFF000000u) << "(3, 3) is index 0, opaque black";

    ASSERT_TRUE(platform::DecodeCursorFile(Cursor8(0, 0, 1), &image));
    // The stored hot spot was (0, 0); for an icon it is ignored and 4 / 2 = 2 is used.
    EXPECT_EQ(image.hotX, 2) << "an icon's hot spot is its centre";
}

TEST(CursorTest, AnimatedCursorsFollowRatesAndSequence) {
    platform::CursorImage image;
    // Two frames shown in three steps: the sequence gives the frame of each step and the rates its
    // time, so 12 becomes 12 * 1000 / 60 = 200 ms.
    ASSERT_TRUE(platform::DecodeCursorFile(Ani(2, 3, {6, 12, 6}, {0, 1, 0}, 2), &image));
    EXPECT_EQ(image.frames.size(), 2u);
    EXPECT_EQ(image.stepFrames, (std::vector<size_t>{0, 1, 0}));
    EXPECT_EQ(image.stepMs, (std::vector<uint32_t>{100, 200, 100})) << "rates are sixtieths of a second";
    EXPECT_EQ(image.hotX, 0) << "the first frame's hot spot";

    ASSERT_TRUE(platform::DecodeCursorFile(Ani(2, 2, {}, {}, 2), &image));
    EXPECT_EQ(image.stepFrames, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(image.stepMs, (std::vector<uint32_t>{100, 100})) << "the header's rate";
}

TEST(CursorTest, LongRatesStayLong) {
    // 4294968 jiffies (about 20 hours) times 1000 passes 2^32: counted in 32 bits it came to 11 ms.
    platform::CursorImage image;
    // The first rate gives 4294968 * 1000 / 60 = 71582800 ms. The second would not fit in 32 bits
    // and is held at the maximum.
    ASSERT_TRUE(platform::DecodeCursorFile(Ani(1, 2, {4294968, 0xFFFFFFFF}, {0, 0}, 1), &image));
    EXPECT_EQ(image.stepMs, (std::vector<uint32_t>{71582800, 0xFFFFFFFF})) << "the longest time that fits";
}

TEST(CursorTest, DamagedCursorFilesAreRefused) {
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
    };
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"cut short",
         [] {
             auto b = Cursor8(0, 0);
             // The complete file is 106 bytes, so this cuts into the mask at its end.
             b.resize(b.size() - 5);
             return b;
         }},
        {"not an icon file",
         [] {
             auto b = Cursor8(0, 0);
             // The low byte of the type field, which is 2 for a cursor and 1 for an icon.
             b[2] = 7;
             return b;
         }},
        {"hot spot outside", [] { return Cursor8(9, 0); }},
        {"16 bits per pixel",
         [] {
             auto b = Cursor8(0, 0);
             // The image starts at 22, and its bit count lies 14 bytes into the bitmap header.
             b[22 + 14] = 16;
             return b;
         }},
        {"frame count wrong", [] { return Ani(3, 3, {}, {}, 2); }},
        {"sequence past the frames",
         [] {
             // Two frames allow the indexes 0 and 1, so 5 points past them.
             return Ani(2, 2, {}, {0, 5}, 2);
         }},
        {"chunk longer than the file",
         [] {
             auto b = Ani(1, 1, {}, {}, 1);
             b.resize(b.size() - 10);
             return b;
         }},
        {"header chunk cut short",
         [] {
             auto b = Ani(1, 1, {}, {}, 1);
             // The low byte of the header chunk's size, after "RIFF", the file size, "ACON" and
             // "anih": 36 becomes 20.
             b[16] = 20;
             return b;
         }},
        {"form size below the form type",
         [] {
             auto b = Ani(1, 1, {}, {}, 1);
             // The form type alone needs 4 bytes, so a form size of 2 cannot hold it.
             b[4] = 2;
             b[5] = b[6] = b[7] = 0;
             return b;
         }},
        {"icon image past its chunk",
         [] {
             auto b = Cursor8(0, 0);
             // The low byte of the image size in the directory entry. It rises from 84 to 255, and
             // 22 + 255 is far beyond the 106 bytes present.
             b[14] = 0xFF;
             return b;
         }},
        // Frame lists hold icons only; each nested list used to cost a level of recursion.
        {"frame lists nested 200000 deep", [] { return NestedFrameLists(200000); }},
    };
    for (const Case& c : cases) {
        platform::CursorImage image;
        EXPECT_FALSE(platform::DecodeCursorFile(c.make(), &image)) << c.what;
    }
}

TEST(CursorTest, ProgramCursorsLoadShowAndDestroy) {
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
    platform::SafeSaveBytes("C:\\wait.ani", Ani(2, 2, {}, {}, 2));
    // The file was saved under a name in other letter case, so the lookup has to ignore case.
    HCURSOR wait = LoadCursorFromFile("c:\\WAIT.ANI");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(LoadCursorFromFile("C:\\missing.ani"), nullptr);
    platform::SafeSaveBytes("C:\\bad.cur", {1, 2, 3});
    EXPECT_EQ(LoadCursorFromFile("C:\\bad.cur"), nullptr);

    platform::CursorImage thinking;
    ASSERT_TRUE(platform::DecodeCursorFile(Cursor8(1, 1), &thinking));
    platform::RegisterCursorResource(1081, platform::CreateImageCursor(thinking));
    HCURSOR resource = LoadCursor(nullptr, 1081);
    ASSERT_NE(resource, nullptr);
    // The module argument makes no difference: the same number gives the same handle.
    EXPECT_EQ(LoadCursor(reinterpret_cast<void*>(1), 1081), resource);
    EXPECT_EQ(LoadCursor(nullptr, 1082), nullptr);

    SetCursor(wait);
    ASSERT_NE(session.Backend().CursorImageShown(), nullptr);
    EXPECT_EQ(session.Backend().CursorImageShown()->frames.size(), 2u);
    EXPECT_FALSE(DestroyCursor(wait)) << "the current cursor stays";
    // The animated cursor can be destroyed only once another one is current. The arrow is a system
    // shape, so the backend then shows no image.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(session.Backend().CursorImageShown(), nullptr);
    EXPECT_EQ(session.Backend().CursorShape(), IDC_ARROW);
    EXPECT_TRUE(DestroyCursor(wait));
    // The handle is no longer known after the first call, so a second one reports failure.
    EXPECT_FALSE(DestroyCursor(wait));
    EXPECT_FALSE(DestroyCursor(LoadCursor(nullptr, IDC_ARROW))) << "system cursors are not ours to destroy";
}

} // namespace
