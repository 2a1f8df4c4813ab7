// Resource packs over an in-memory library: the directory, its checks, serving members while
// registered, the pack's bytes coming and going, and pictures found inside a pack.

#include "engine/foundation/ResourcePack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/ElfWriter.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/tests/support/PictureFixtures.h"
#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"

namespace {

using testing_resources::MemoryLibrary;

// Wrapping the list in a call keeps its commas inside parentheses, so that it can be an argument
// of the EXPECT macros, which would split a bare braced list.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }

// Lays each word out byte by byte, so the result does not depend on the host's own order. With big
// set the shifts run 24, 16, 8, 0 and 0x01020304 gives 01 02 03 04; otherwise they run 0, 8, 16,
// 24 and it gives 04 03 02 01.
std::vector<uint8_t> U32s(std::initializer_list<uint32_t> words, bool big) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(w >> (big ? 24 - 8 * i : 8 * i)));
    return out;
}

class Packs : public testing::Test {
protected:
    // A library holding the pack, in the byte order the test asks for.
    MemoryLibrary* Install(uint32_t packType, int32_t packId, std::vector<uint8_t> pack, bool big = true) {
        // The raw pointer stays with the caller after the library is added, so a test can put in
        // more resources or count the loads.
        auto* library = new MemoryLibrary(nullptr, big);
        library->Put(packType, packId, std::move(pack));
        AddLibrary(library);
        return library;
    }
    // Asks for the size first and reads exactly that many bytes, through the registry's free
    // functions and not through a pack, so it sees what any user of the registered libraries sees.
    std::vector<uint8_t> ReadAll(uint32_t type, int32_t id) {
        std::vector<uint8_t> out(ResourceSize(type, id));
        ReadResource(type, id, out.data(), uint32_t(out.size()));
        return out;
    }
};

TEST_F(Packs, WriterPutsTheDirectoryFirstAndCountsOffsetsFromTheCountWord) {
    const auto pack = WritePack({{5, {0xAA, 0xBB, 0xCC}}}, true);
    // One member: a 16-byte directory, then its bytes at offset 16.
    EXPECT_EQ(pack, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 16, 0xAA, 0xBB, 0xCC}));
    // Two members make the directory 4 + 2 * 12 = 28 bytes, so the first member starts at 28. It
    // is one byte long, which puts the empty second member at 29, the very end of the pack. The id
    // -2 is stored as FE FF FF FF.
    const auto little = WritePack({{5, {0xAA}}, {-2, {}}}, false);
    EXPECT_EQ(little, (std::vector<uint8_t>{2, 0,    0,    0,    5,    0, 0, 0, 1, 0,  0, 0, 28, 0,   0,
                                            0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 29, 0, 0, 0,  0xAA}));
    const platform::ByteReader r(little, "pack");
    EXPECT_EQ(DecodePackDirectory(r, false), (std::vector<TPackMember>{{5, 1, 28}, {-2, 0, 29}}));
}

// Every directory that does not fit its resource is refused before any member is served.
TEST_F(Packs, DirectoriesThatDoNotFitAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    // A directory needs 4 bytes for the count and 12 for each member. A count of 2 therefore asks
    // for 28 bytes where only 16 are present. The count of 2^32 - 1 would read as -1 if taken as
    // signed and slip under an upper bound. An empty member may start at the end of the resource,
    // but not beyond it, hence the case with offset 17 in 16 bytes.
    const Case cases[] = {
        {"empty resource", {}, false},
        {"shorter than the count", Bytes({0, 0, 0}), false},
        {"no members", U32s({0}, true), true},
        {"count past the end", U32s({2, 1, 0, 28}, true), false},
        {"count of 2^32 - 1", U32s({0xFFFFFFFF, 1, 0, 16}, true), false},
        {"member ending at the end",
         [] {
             // The resource is 16 + 2 = 18 bytes, and offset 16 plus size 2 ends exactly there.
             auto b = U32s({1, 7, 2, 16}, true);
             b.insert(b.end(), {9, 9});
             return b;
         }(),
         true},
        {"member one byte past the end",
         [] {
             // Same 18 bytes, but 16 + 3 = 19 lies one past them.
             auto b = U32s({1, 7, 3, 16}, true);
             b.insert(b.end(), {9, 9});
             return b;
         }(),
         false},
        {"member offset past the end", U32s({1, 7, 0, 17}, true), false},
        // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which would look inside the resource.
        {"offset and size wrapping in 32 bits", U32s({1, 7, 0x20, 0xFFFFFFF0}, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ByteReader r(c.bytes, "pack");
        if (c.accepted) {
            EXPECT_NO_THROW(DecodePackDirectory(r, true));
        } else {
            EXPECT_THROW(DecodePackDirectory(r, true), CResourceException);
        }
        // The same bytes go through the pack's constructor as well, so the checks are shown to run
        // there and not just in the decoding function.
        Install(kWavePackType, 3, c.bytes);
        if (c.accepted) {
            EXPECT_NO_THROW(TResourcePack(kWavePackType, 3));
        } else {
            EXPECT_THROW(TResourcePack(kWavePackType, 3), CResourceException);
        }
        // Every case uses the same type and id, so the library must go before the next case
        // installs its own.
        RemoveAllLibraries();
    }
}

TEST_F(Packs, MembersAreFoundOnlyWhileThePackIsRegistered) {
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian library" : "little-endian library");
        // The flag is given twice, for the directory's words and for the library that holds them;
        // the two must agree or the count would be read in the wrong order.
        Install(kWavePackType, 7, WritePack({{1, {1, 2, 3}}, {2, {4, 5}}}, big), big);
        auto* pack = new TResourcePack(kWavePackType, 7);
        EXPECT_EQ(pack->MemberType(), uint32_t('WAVE'));
        EXPECT_EQ(pack->MemberCount(), 2);
        EXPECT_EQ(pack->NeedsByteSwap(), big);
        // Making the pack does not publish its members; that takes a registration.
        EXPECT_FALSE(HasResource('WAVE', 1));
        {
            // The inner scope ends the registration, and the checks after it see the list without
            // the pack.
            TPackRegistration registration(pack);
            EXPECT_EQ(LibraryCount(), 2);
            EXPECT_EQ(GetLibrary(1), pack) << "the pack is searched last";
            EXPECT_EQ(pack->RefCount(), 2) << "the list holds a reference of its own";
            EXPECT_TRUE(HasResource('WAVE', 2));
            EXPECT_FALSE(HasResource('IMG ', 2)) << "members have the pack's member type only";
            EXPECT_EQ(ReadAll('WAVE', 1), Bytes({1, 2, 3}));
            EXPECT_EQ(ReadAll('WAVE', 2), Bytes({4, 5}));
            // The handle and the lock are declared after the registration, so they are destroyed
            // before it: first the unlock, then the handle, then the pack leaves the list.
            std::unique_ptr<TResourceHandle> handle(OpenResource('WAVE', 2));
            EXPECT_EQ(handle->NeedsByteSwap(), big);
            EXPECT_EQ(handle->Size(), 2u);
            TLockGuard lock(handle.get());
            EXPECT_EQ(std::memcmp(handle->Data(), "\x04\x05", 2), 0);
        }
        EXPECT_FALSE(HasResource('WAVE', 1));
        EXPECT_EQ(LibraryCount(), 1);
        // The list's reference is gone and the one from new is left, which the Release below gives
        // up.
        EXPECT_EQ(pack->RefCount(), 1);
        pack->Release();
        RemoveAllLibraries();
    }
}

TEST_F(Packs, RegistrationsNestAndOnlyTheLastReleaseLeavesTheList) {
    Install(kPicturePackType, 1, WritePack({{4, {0}}}));
    auto* pack = new TResourcePack(kPicturePackType, 1);
    {
        TPackRegistration outer(pack);
        {
            TPackRegistration inner(pack);
            EXPECT_EQ(pack->RegistrationCount(), 2);
            // Still the library and one pack: a second registration raises the pack's count but
            // does not list it again.
            EXPECT_EQ(LibraryCount(), 2);
        }
        // The inner registration has ended, yet the outer one still keeps the members reachable.
        EXPECT_TRUE(HasResource('IMG ', 4));
    }
    EXPECT_FALSE(HasResource('IMG ', 4));
    EXPECT_EQ(pack->RegistrationCount(), 0);
    pack->Release();
}

TEST_F(Packs, UnknownTypeAndMissingPackLeaveNothingBehind) {
    auto* library = Install(kWavePackType, 1, WritePack({}));
    // The resource does exist under this type, so the exception expected next is about the type
    // and not about a missing resource.
    library->Put('#XYZ', 1, WritePack({}));
    EXPECT_THROW(TResourcePack('#XYZ', 1), CNotSupportedException);
    EXPECT_THROW(TResourcePack(kWavePackType, 2), CResourceException);
    // Id 1 exists as a wave pack only; the type has to match too.
    EXPECT_THROW(TResourcePack(kAdpcmPackType, 1), CResourceException);
    EXPECT_EQ(LibraryCount(), 1);
    EXPECT_EQ(library->Loads(), 0) << "nothing was read for a pack that is not made";
}

TEST_F(Packs, MembersOutsideTheTableAreEmptyAndNotMembersRaise) {
    // Two members share the id 3, and the pack is used directly here, without being registered.
    // Valid indexes are 0 and 1, so 2 and -1 are the nearest ones outside the table.
    Install(kAdpcmPackType, 1, WritePack({{3, {1, 2}}, {3, {9}}}));
    TResourcePack* pack = new TResourcePack(kAdpcmPackType, 1);
    EXPECT_EQ(pack->FindMember('IMA ', 3), 0) << "the first of two equal ids";
    EXPECT_EQ(pack->FindMember('WAVE', 3), -1);
    EXPECT_EQ(pack->MemberSize(2), 0u);
    EXPECT_EQ(pack->MemberSize(-1), 0u);
    EXPECT_EQ(pack->MemberData(2), nullptr);
    uint8_t buffer[2];
    EXPECT_THROW(pack->ResourceSize('IMA ', 4), CResourceException);
    EXPECT_THROW(pack->OpenResource('IMA ', 4), CResourceException);
    EXPECT_THROW(pack->ReadResource('IMA ', 4, buffer, 2), CResourceException);
    // Id 3 means its first member, which has two bytes, while the call offers room for one.
    EXPECT_THROW(pack->ReadResource('IMA ', 3, buffer, 1), CResourceException) << "buffer too small";
    pack->Release();
}

TEST_F(Packs, BytesAreFreedUnlessLockedAndReadAgainForAMember) {
    MemoryLibrary* library = Install(kPicturePackType, 2, WritePack({{8, {7, 7, 7}}}));
    auto* pack = new TResourcePack(kPicturePackType, 2);
    EXPECT_EQ(library->Loads(), 1) << "made with its bytes loaded";
    EXPECT_EQ(pack->ReleaseData(), 19u) << "the whole pack: 16 directory bytes and the member";
    EXPECT_FALSE(pack->IsDataLoaded());

    // The handle takes the member's index in the table, 0, and not its id, 8.
    auto handle = std::make_unique<TPackResourceHandle>(pack, 0);
    EXPECT_EQ(pack->MemberUseCount(), 1);
    EXPECT_EQ(library->Loads(), 2) << "the first member handle loads the bytes";
    // An open member handle does not hold the bytes in memory; only a lock does.
    EXPECT_EQ(pack->ReleaseData(), 19u);
    EXPECT_EQ(handle->Data(), nullptr) << "no bytes while unloaded";
    {
        // Locking brings the released bytes back, which is the third load.
        TLockGuard lock(handle.get());
        EXPECT_EQ(library->Loads(), 3);
        EXPECT_TRUE(pack->IsDataLocked());
        EXPECT_EQ(pack->ReleaseData(), 0u) << "locked bytes stay";
        EXPECT_EQ(handle->Unload(), 0u);
        EXPECT_EQ(static_cast<uint8_t*>(handle->Data())[2], 7);
    }
    EXPECT_FALSE(pack->IsDataLocked());
    EXPECT_TRUE(pack->IsDataLoaded()) << "the last unlock keeps the bytes";
    // The handle goes before the pack's last reference is given up, and the use count shows that
    // it has let go.
    handle.reset();
    EXPECT_EQ(pack->MemberUseCount(), 0);
    pack->Release();
}

// A pack registered after the library file serves a picture the library file does not hold.
TEST_F(Packs, PictureLoadersFindAPictureInsideARegisteredPack) {
    picture_fixtures::ScopedPictureLibrary pictures;
    const auto pixels = picture_fixtures::PatternPixels(6, 4);
    // The wanted picture is the second member and differs in size from the first, so serving the
    // wrong member would show in the width.
    pictures.Library().Put(kPicturePackType, 1,
                           WritePack({{8, WriteImg(Bytes({1, 2, 3, 4}).data(), 2, 2)}, {9, WriteImg(pixels.data(), 6, 4)}}));
    auto* pack = new TResourcePack(kPicturePackType, 1);
    EXPECT_THROW(FindPictureSource(9), CResourceException);
    {
        TPackRegistration registration(pack);
        TPicture picture(9);
        // A fatal check, because the loops below index rows and columns by the expected size.
        ASSERT_EQ(picture.Width(), 6);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x)
                ASSERT_EQ(picture.Dib()->RowAddress(y)[x], picture_fixtures::Pattern(x, y)) << x << "," << y;
    }
    EXPECT_EQ(pack->MemberUseCount(), 0) << "the picture's source let its member handle go";
    pack->Release();
}

// The real library file in either byte order: the pack's directory follows the file's order, the
// member bytes are served as stored, and the pack's bytes go when released.
TEST_F(Packs, APackInsideTheLibraryFileServesItsMembersInTheFilesByteOrder) {
    platform::ScopedTestMachine machine;
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian file" : "little-endian file");
        TElfWriter writer;
        writer.SetBigEndian(big);
        writer.Add(kWavePackType, 3, WritePack({{1, {1, 2, 3, 4}}, {-9, {5}}}, big));
        platform::SafeSaveBytes("C:\\KESTREL.ELF", writer.Build());
        AddLibrary(OpenElfLibrary("C:\\KESTREL.ELF"));
        auto* pack = new TResourcePack(kWavePackType, 3);
        EXPECT_EQ(pack->NeedsByteSwap(), big);
        // The directory takes 28 bytes and the first member 4, so the second starts at 32.
        EXPECT_EQ(pack->Member(1), (TPackMember{-9, 1, 32}));
        {
            TPackRegistration registration(pack);
            EXPECT_EQ(ReadAll('WAVE', 1), Bytes({1, 2, 3, 4}));
            std::unique_ptr<TResourceHandle> member(OpenResource('WAVE', -9));
            EXPECT_EQ(member->NeedsByteSwap(), big);
            TLockGuard lock(member.get());
            EXPECT_EQ(static_cast<uint8_t*>(member->Data())[0], 5);
        }
        // 28 directory bytes, 4 for the first member and 1 for the second.
        EXPECT_EQ(pack->ReleaseData(), 33u);
        EXPECT_FALSE(pack->IsDataLoaded());
        pack->Release();
        // Both passes save to the same path and use the same pack id, so the first pass's library
        // must not be left to answer in the second.
        RemoveAllLibraries();
    }
}

} // namespace
