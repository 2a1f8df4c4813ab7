/*
 * Looks up resources by id through registries that pair a resource type with a factory function. A
 * lookup goes through the libraries in the order they were added and, within each, through the
 * types in the order they were registered; the first match runs its factory with type and id. The
 * outcome of that factory is final, whether it is an object, null or an exception. The fixture
 * adds two in-memory libraries, so each test decides which library holds which type.
 */
#include "engine/foundation/LoaderRegistry.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "platform/base/Exceptions.h"

namespace {

using testing_resources::MemoryLibrary;

// A reader that remembers which identity built it.
struct Reader {
    // Both fields are filled from the factory's arguments, which lets a test see which match was
    // chosen.
    uint32_t type;
    int32_t id;
};

// The new object belongs to the caller of Find, which is why the tests put results into
// unique_ptr.
Reader* MakeReader(uint32_t type, int32_t id) { return new Reader{type, id}; }
Reader* MakeNothing(uint32_t, int32_t) { return nullptr; }
Reader* MakeFailing(uint32_t, int32_t) { throw CFileException(CFileException::endOfFile); }

class LoaderRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = new MemoryLibrary;
        second = new MemoryLibrary;
        // The order of these two calls is the search order that the tests depend on.
        AddLibrary(first);
        AddLibrary(second);
    }
    MemoryLibrary* first = nullptr;
    MemoryLibrary* second = nullptr;
};

TEST_F(LoaderRegistryTest, EmptyRegistryFindsNothing) {
    first->Put('IMG ', 1, {});
    TLoaderRegistry<Reader> registry;
    EXPECT_EQ(registry.Find(1), nullptr);
    EXPECT_FALSE(registry.HasType('IMG '));
    // A type without a factory is not entered, so the count stays at 0 and a lookup can never call
    // a null function.
    registry.Register('IMG ', nullptr); // ignored
    EXPECT_EQ(registry.Count(), 0u);
}

TEST_F(LoaderRegistryTest, LibraryOrderOutsideRegistrationOrderInside) {
    TLoaderRegistry<Reader> registry;
    registry.Register('PCX ', MakeReader);
    registry.Register('IMG ', MakeReader);
    EXPECT_TRUE(registry.HasType('IMG '));

    first->Put('PCX ', 3, {});
    first->Put('IMG ', 3, {});
    std::unique_ptr<Reader> both(registry.Find(3));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->type, uint32_t('PCX ')) << "within one library the first registered type wins";

    first->Put('IMG ', 9, {});
    second->Put('PCX ', 9, {});
    // Id 9 is an 'IMG ' in the first library and a 'PCX ' in the second. Although 'PCX ' was
    // registered first, the whole first library is searched before the second is looked at.
    std::unique_ptr<Reader> earlier(registry.Find(9));
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->type, uint32_t('IMG ')) << "an earlier library wins over an earlier type";

    second->Put('IMG ', 12, {}); // only in the library searched last, as a registered pack is
    std::unique_ptr<Reader> later(registry.Find(12));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->id, 12);

    first->Put('PAL ', 4, {});
    EXPECT_EQ(registry.Find(4), nullptr) << "held only under a type nobody registered";
}

TEST_F(LoaderRegistryTest, FactoryResultAndExceptionsPassThrough) {
    TLoaderRegistry<Reader> registry;
    registry.Register('IMG ', MakeNothing);
    registry.Register('PCX ', MakeReader);
    first->Put('IMG ', 1, {});
    first->Put('PCX ', 1, {});
    // Id 1 also exists as 'PCX ', whose factory would succeed, but the search does not go on to it
    // after the null.
    EXPECT_EQ(registry.Find(1), nullptr) << "the first match's null ends the search";

    TLoaderRegistry<Reader> failing;
    failing.Register('IMG ', MakeFailing);
    // The exception leaves Find unchanged; it is not turned into null or into a missing-resource
    // error.
    EXPECT_THROW(failing.Find(1), CFileException);
}

TEST_F(LoaderRegistryTest, FindSourceFunctionsRaiseForMissingIds) {
    first->Put('IMG ', 5, {});
    // No palette factory knows a picture id; the registries hold no entries in this test program.
    EXPECT_THROW(FindPaletteSource(5), CResourceException);
    // Unlike Find, which returns null, these functions throw when nothing matches, even though the
    // library does hold id 5.
    EXPECT_THROW(FindPictureSource(5), CResourceException);
}

} // namespace
