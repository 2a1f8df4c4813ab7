// The reference holder: adopting against sharing, copies and moves, assignment (also to itself),
// Reset and Detach, and the order of letting go against releasing.

#include "engine/foundation/RefPtr.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/foundation/RefCounted.h"

namespace {

// Counts its own destruction so a test can tell a last release from a missing one.
class Counted : public TRefCounted {
public:
    explicit Counted(int& destroyed) : mDestroyed(destroyed) {}
    ~Counted() override { ++mDestroyed; }

private:
    int& mDestroyed;
};

class DerivedCounted : public Counted {
public:
    using Counted::Counted;
};

} // namespace

TEST(RefPtr, AdoptTakesOverTheReferenceAndShareAddsOne) {
    int destroyed = 0;
    auto* object = new Counted(destroyed);
    {
        auto shared = TRefPtr<Counted>::Share(object);
        EXPECT_EQ(object->RefCount(), 2);
        {
            auto adopted = TRefPtr<Counted>::Adopt(object); // the creator's reference
            EXPECT_EQ(object->RefCount(), 2);
        }
        EXPECT_EQ(object->RefCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, CopiesAddAReferenceAndMovesHandTheOneOn) {
    int destroyed = 0;
    auto first = TRefPtr<Counted>::Adopt(new Counted(destroyed));
    Counted* object = first.Get();
    {
        TRefPtr<Counted> copy(first);
        EXPECT_EQ(object->RefCount(), 2);
        TRefPtr<Counted> moved(std::move(copy));
        EXPECT_EQ(object->RefCount(), 2);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.Get(), object);
    }
    EXPECT_EQ(object->RefCount(), 1);
    TRefPtr<Counted> last(std::move(first));
    EXPECT_FALSE(first);
    last = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, AssignmentReleasesTheOldObjectAndHoldsTheNew) {
    int destroyedA = 0, destroyedB = 0;
    auto a = TRefPtr<Counted>::Adopt(new Counted(destroyedA));
    auto b = TRefPtr<Counted>::Adopt(new Counted(destroyedB));
    Counted* objectB = b.Get();

    a = b; // copy: A's only reference goes, B gains one
    EXPECT_EQ(destroyedA, 1);
    EXPECT_EQ(objectB->RefCount(), 2);
    EXPECT_EQ(a, b);

    TRefPtr<Counted> c;
    c = std::move(b); // move: the count stays
    EXPECT_EQ(objectB->RefCount(), 2);
    EXPECT_FALSE(b);

    a = nullptr;
    c = nullptr;
    EXPECT_EQ(destroyedB, 1);
}

TEST(RefPtr, SelfAssignmentKeepsTheObjectAndTheCount) {
    int destroyed = 0;
    auto held = TRefPtr<Counted>::Adopt(new Counted(destroyed));
    Counted* object = held.Get();
    auto& alias = held; // through a reference, as assignment from a container element would
    held = alias;
    EXPECT_EQ(object->RefCount(), 1);
    held = std::move(alias);
    EXPECT_EQ(held.Get(), object);
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

TEST(RefPtr, ResetReleasesOnceAndDetachReleasesNothing) {
    int destroyed = 0;
    auto held = TRefPtr<Counted>::Adopt(new Counted(destroyed));
    held.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(held, nullptr);
    held.Reset(); // empty: nothing more happens
    EXPECT_EQ(destroyed, 1);

    held = TRefPtr<Counted>::Adopt(new Counted(destroyed));
    Counted* raw = held.Detach();
    EXPECT_FALSE(held);
    EXPECT_EQ(raw->RefCount(), 1);
    EXPECT_EQ(destroyed, 1);
    raw->Release();
    EXPECT_EQ(destroyed, 2);
}

TEST(RefPtr, NullHoldersCopyMoveAndShareNothing) {
    TRefPtr<Counted> empty;
    TRefPtr<Counted> copy(empty);
    TRefPtr<Counted> shared = TRefPtr<Counted>::Share(nullptr);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(shared);
    EXPECT_EQ(empty.Get(), nullptr);
}

TEST(RefPtr, AHolderOfADerivedClassConvertsOnTheSameTerms) {
    int destroyed = 0;
    auto derived = TRefPtr<DerivedCounted>::Adopt(new DerivedCounted(destroyed));
    TRefPtr<Counted> copied(derived);
    EXPECT_EQ(derived->RefCount(), 2);
    TRefPtr<Counted> moved(std::move(derived));
    EXPECT_EQ(moved->RefCount(), 2);
    copied.Reset();
    moved.Reset();
    EXPECT_EQ(destroyed, 1);
}

namespace {

// Looks at the holder that releases it while it is being destroyed.
class Watching : public TRefCounted {
public:
    explicit Watching(const TRefPtr<Watching>& holder) : mHolder(holder) {}
    ~Watching() override { heldThen = mHolder.Get(); }
    static inline const Watching* heldThen = nullptr;

private:
    const TRefPtr<Watching>& mHolder;
};

} // namespace

TEST(RefPtr, TheHolderLetsGoBeforeTheReleaseRuns) {
    TRefPtr<Watching> held;
    held = TRefPtr<Watching>::Adopt(new Watching(held));
    Watching::heldThen = held.Get();
    held.Reset();
    EXPECT_EQ(Watching::heldThen, nullptr);

    auto next = TRefPtr<Watching>::Adopt(new Watching(held));
    held = TRefPtr<Watching>::Adopt(new Watching(held));
    held = next; // the old object, destroyed here, already finds the new one in the holder
    EXPECT_EQ(Watching::heldThen, next.Get());
}
