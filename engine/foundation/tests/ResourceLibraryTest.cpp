/*
 * Checks how resources are found through a shared list of libraries. A request names a type and an
 * id, and the libraries are asked in the order they were added until one holds that pair; if none
 * does, sizing, opening and reading throw. AddLibrary takes over the creator's reference, and
 * removal releases it.
 */
#include "engine/foundation/ResourceLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "platform/base/Exceptions.h"

namespace {

using testing_resources::MemoryLibrary;

TEST(ResourceLibraryList, FirstLibraryAnswersUntilRemoved) {
    auto* first = new MemoryLibrary;
    auto* second = new MemoryLibrary;
    first->Put('IMG ', 5, {1});
    // Same type and id as in the first library but two bytes long, so the size alone shows which
    // library answered.
    second->Put('IMG ', 5, {2, 2});
    second->Put('PAL ', 9, {3, 3, 3});
    AddLibrary(first);
    AddLibrary(second);

    EXPECT_EQ(GetLibrary(0), first);
    EXPECT_EQ(GetLibrary(1), second);
    EXPECT_EQ(GetLibrary(2), nullptr);
    EXPECT_EQ(GetLibrary(-1), nullptr);

    EXPECT_EQ(ResourceSize('IMG ', 5), 1u);
    EXPECT_EQ(ResourceSize('PAL ', 9), 3u); // only the second holds it
    uint8_t buffer[4] = {};
    ReadResource('IMG ', 5, buffer, sizeof buffer);
    EXPECT_EQ(buffer[0], 1);

    TResourceHandle* handle = OpenResource('IMG ', 5);
    EXPECT_EQ(handle->Data(), nullptr) << "no bytes before the first lock";
    {
        // The guard's scope closes before the delete below, so the handle is unlocked by the time
        // it is destroyed.
        TLockGuard guard(handle);
        ASSERT_NE(handle->Data(), nullptr);
        EXPECT_EQ(static_cast<uint8_t*>(handle->Data())[0], 1);
    }
    delete handle;

    RemoveLibrary(first);
    EXPECT_EQ(ResourceSize('IMG ', 5), 2u);
    EXPECT_EQ(LibraryCount(), 1);
}

TEST(ResourceLibraryList, MissingIdentityRaisesResourceExceptionButHasResourceAnswers) {
    auto* library = new MemoryLibrary;
    library->Put('WAVE', 1, {0});
    AddLibrary(library);
    EXPECT_FALSE(HasResource('WAVE', 2));
    EXPECT_TRUE(HasResource('WAVE', 1));
    uint8_t buffer[1];
    EXPECT_THROW(ResourceSize('WAVE', 2), CResourceException);
    EXPECT_THROW(OpenResource('WAVE', 2), CResourceException);
    EXPECT_THROW(ReadResource('WAVE', 2, buffer, 1), CResourceException);
}

TEST(ResourceLibraryList, RemovingDropsOnlyTheListsReference) {
    int deletions = 0;
    auto* shared = new MemoryLibrary(&deletions);
    auto* owned = new MemoryLibrary(&deletions);
    // The count is now 2. Emptying the list takes it to 1, while the other library drops from 1 to
    // 0 and is deleted.
    shared->AddRef(); // another holder keeps it
    AddLibrary(shared);
    AddLibrary(owned);
    RemoveAllLibraries();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(shared->RefCount(), 1);
    EXPECT_EQ(LibraryCount(), 0);
    shared->Release();
    EXPECT_EQ(deletions, 2);

    auto* absent = new MemoryLibrary(&deletions);
    RemoveLibrary(absent); // not in the list: nothing happens
    // The reference was never handed to the list, so the test still owns it and has to release it.
    EXPECT_EQ(absent->RefCount(), 1);
    absent->Release();
}

TEST(ResourceIdentityText, DescribesTypeAndId) {
    char text[24];
    EXPECT_STREQ(DescribeIdentity('IMG ', -7, text), "'IMG ' -7");
    // The type's bytes are written from the highest down: 0x01 is not printable and becomes a
    // question mark, and 0x41, 0x42, 0x43 give ABC.
    EXPECT_STREQ(DescribeIdentity(0x01414243, 2, text), "'?ABC' 2");
}

} // namespace
