/*
 * Checks the sorted trees from the outside: order, positions, balance, erasing during a walk,
 * copying, and iterators that survive an erase. Most tests insert small items and then have the
 * tree verify its own red-black rules and subtree sizes. Equal keys are placed by bits from a
 * global random register, so tests that depend on their order seed that register first and compare
 * its state afterwards. The safe tree's tests count live iterators and watch where they stand once
 * their node, or the whole tree, is gone.
 */
#include "engine/foundation/SortedTree.h"

#include "engine/foundation/FolderPath.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/RangeException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace sorted_tree_test {

namespace {

// An element with a key and an identity, so that equal keys can be told apart.
struct Item {
    int key;
    int id;
};

// Orders by key alone. The id never takes part, so items with equal keys are ties which the tree
// has to settle by itself.
class ItemTree : public TKeyedTree<Item> {
public:
    int CompareKeys(const Item& a, const Item& b) const override { return a.key < b.key ? -1 : (b.key < a.key ? 1 : 0); }
};

std::vector<int> Keys(const ItemTree& tree) {
    std::vector<int> keys;
    for (const Item& item : tree)
        keys.push_back(item.key);
    return keys;
}

std::vector<int> Ids(const ItemTree& tree) {
    std::vector<int> ids;
    for (const Item& item : tree)
        ids.push_back(item.id);
    return ids;
}

// The fatal assertion only leaves this helper. A caller that must stop as well wraps the call in
// ASSERT_NO_FATAL_FAILURE, as the random test does.
void ExpectSound(const TSortedTree& tree) {
    std::string why;
    ASSERT_TRUE(tree.CheckInvariants(&why)) << why;
}

} // namespace

// Random inserts and erases checked against a multiset after every step: red-black rules, every
// subtree size, order, positions. Seeds are listed so that a failure can be replayed by its seed.
class SortedTreeProperty : public testing::TestWithParam<uint32_t> {};

TEST_P(SortedTreeProperty, MatchesAReferenceModelAfterEveryStep) {
    const uint32_t seed = GetParam();
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Two separate sources of chance: this generator picks the operations, while the seeded
    // register settles ties inside the tree. Both need the seed for a run to repeat exactly.
    std::mt19937 choose(seed);
    RandomSeedWith(seed);
    ItemTree tree;
    std::multiset<int> model;
    int nextId = 0;
    for (int step = 0; step < 1500; ++step) {
        // An empty model forces an insert, since there is nothing to erase. Otherwise about 60 of
        // 100 steps insert, so the tree grows slowly while erases stay frequent.
        bool insert = model.empty() || choose() % 100 < 60;
        if (insert) {
            int key = int(choose() % 40); // few keys, many duplicates
            tree.InsertValue({key, nextId++});
            model.insert(key);
        } else {
            int32_t index = int32_t(choose() % model.size());
            TTreeNode* node = tree.At(index);
            ASSERT_NE(node, nullptr);
            // The key is read before the node is erased, because the model needs it to drop its
            // own copy.
            int key = static_cast<ItemTree::Node*>(node)->value.key;
            // Erasing through an iterator removes one element; erasing by key would remove all its
            // duplicates and the model would fall behind the tree.
            model.erase(model.find(key));
            tree.Erase(node);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSound(tree)) << "step " << step;
        ASSERT_EQ(tree.Count(), int32_t(model.size()));
        ASSERT_EQ(Keys(tree), std::vector<int>(model.begin(), model.end())) << "step " << step;
        // Looking up every position and back costs a full pass over the tree, so it runs on every
        // 50th step only.
        if (step % 50 == 0) {
            for (int32_t i = 0; i < tree.Count(); ++i)
                ASSERT_EQ(tree.IndexOf(tree.At(i)), i);
        }
    }
}

// Each case is named after its seed; to replay a failure, add its seed to this list.
INSTANTIATE_TEST_SUITE_P(Seeds, SortedTreeProperty, testing::Values(1u, 2u, 12345u, 0xC0FFEEu, 987654321u),
                         [](const testing::TestParamInfo<uint32_t>& info) { return "seed" + std::to_string(info.param); });

TEST(SortedTree, InvariantCheckCatchesBrokenSizesAndColours) {
    ItemTree tree;
    for (int k = 0; k < 10; ++k)
        tree.InsertValue({k, k});
    ExpectSound(tree);
    std::string why;
    // The first node has no children here, so its right size is 1. Each damage below is undone
    // before the next, so that every failed check has one cause.
    TTreeNode* leaf = tree.First();
    leaf->SetSize(2);
    EXPECT_FALSE(tree.CheckInvariants(&why));
    EXPECT_EQ(why, "subtree size wrong");
    leaf->SetSize(1);
    // The root has to be black.
    tree.Root()->SetRed(true);
    EXPECT_FALSE(tree.CheckInvariants(&why));
    tree.Root()->SetRed(false);
    TTreeNode* inner = tree.Root()->left;
    bool wasRed = inner->IsRed();
    inner->SetRed(!wasRed); // changes a black height or makes a red pair
    EXPECT_FALSE(tree.CheckInvariants(&why));
    inner->SetRed(wasRed);
    ExpectSound(tree);
}

TEST(SortedTree, EqualKeyOrderIsReproducibleUnderOneSeedAndVariesUnderAnother) {
    auto orderFor = [](uint32_t seed) {
        // Seeding inside the lambda starts every call from the same register state, whatever ran
        // before.
        RandomSeedWith(seed);
        ItemTree tree;
        for (int id = 0; id < 8; ++id)
            tree.InsertValue({7, id});
        return Ids(tree);
    };
    EXPECT_EQ(orderFor(12345), orderFor(12345));
    std::vector<int> sorted{0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> order = orderFor(12345);
    // The exact order is not spelled out; it is enough that no id is lost or doubled.
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), sorted.begin()));
    // One other seed could give the same order by chance, so a difference under any of the four is
    // enough.
    bool differs = false;
    for (uint32_t seed : {1u, 2u, 3u, 99u})
        differs = differs || orderFor(seed) != order;
    EXPECT_TRUE(differs);
}

TEST(SortedTree, OneBitIsDrawnPerEqualKeyPassed) {
    RandomSeedWith(4711);
    RandomBit();
    RandomBit();
    const uint32_t afterTwoBits = RandomBitState();

    RandomSeedWith(4711);
    ItemTree tree;
    tree.InsertValue({5, 0}); // empty tree: no comparison, no bit
    tree.InsertValue({5, 1}); // one equal node passed
    tree.InsertValue({9, 2}); // different keys draw nothing
    tree.InsertValue({1, 3});
    // The state after the ties so far. It must differ from the state after two draws, and the
    // replay at the end shows that it equals the state after one.
    const uint32_t before = RandomBitState();
    EXPECT_NE(before, afterTwoBits);
    // The root now holds key 5 with a child of key 5 on one side: a fourth 5 passes one or two
    // equal nodes, depending on the side chosen at the root.
    tree.InsertValue({5, 4});
    std::vector<int> keys = Keys(tree);
    EXPECT_EQ(keys, (std::vector<int>{1, 5, 5, 5, 9}));
    // Replaying the draws: exactly one bit for the second insert.
    RandomSeedWith(4711);
    // The register is back at its seed, so a single draw must lead to the state saved before the
    // last insert.
    RandomBit();
    EXPECT_EQ(RandomBitState(), before);
}

namespace {

// The bit register's rule, run on a copy of its state so that a test can look ahead.
int LookAheadBit(uint32_t& state) {
    // Bit 17 is the bit handed out, and it also selects the step. From 0x20000 the result is 1 and
    // the state becomes (0x20013 << 1) | 1 = 0x40027; from there bit 17 is clear, so the next
    // result is 0 and the state is 0x8004E.
    if (state & 0x20000u) {
        state = ((state ^ 0x13u) << 1) | 1u;
        return 1;
    }
    state <<= 1;
    // Zero would shift to zero for ever, so it is replaced: 0x80000000 shifts out to 0 and becomes
    // 1.
    if (state == 0)
        state = 1;
    return 0;
}

} // namespace

TEST(SortedTree, InsertDrawsOneBitPerEqualNodePassedAndGoesLeftOnOne) {
    // Before each insert the descent is replayed on the tree as it stands, with the register's
    // bits looked ahead: the insert must draw exactly those bits and land at the predicted place.
    RandomSeedWith(8086);
    std::mt19937 keys(8086);
    ItemTree tree;
    for (int id = 0; id < 300; ++id) {
        // Six keys for 300 items make nearly every descent pass equal nodes.
        const Item item{int(keys() % 6), id};
        // A copy, so looking ahead leaves the real register where the insert will find it.
        uint32_t state = RandomBitState();
        int32_t index = 0;
        for (TTreeNode* node = tree.Root(); !tree.IsNil(node);) {
            int c = tree.CompareKeys(item, static_cast<ItemTree::Node*>(node)->value);
            // A tie takes one bit: 1 goes left, 0 goes right.
            if (c == 0)
                c = LookAheadBit(state) ? -1 : 1;
            if (c < 0) {
                node = node->left;
            } else {
                // Going right leaves the node and its whole left subtree in front of the new item.
                // With 3 nodes on the left, the position moves on by 4.
                index += node->left->Size() + 1;
                node = node->right;
            }
        }
        auto* inserted = tree.InsertValue(item);
        ASSERT_EQ(RandomBitState(), state) << "insert " << id;
        // Rebalancing may move the node within the tree, but rotations keep the sorted order, so
        // the predicted position still holds.
        ASSERT_EQ(tree.IndexOf(inserted), index) << "insert " << id;
    }
    ExpectSound(tree);
}

TEST(SortedTree, PositionsAtTheEdges) {
    ItemTree tree;
    EXPECT_EQ(tree.At(0), nullptr);
    EXPECT_EQ(tree.At(-1), nullptr);
    EXPECT_EQ(tree.First(), nullptr);
    EXPECT_EQ(tree.Last(), nullptr);
    for (int k = 0; k < 10; ++k)
        tree.InsertValue({k * 10, k});
    EXPECT_EQ(tree.At(-1), nullptr);
    EXPECT_EQ(tree.At(10), nullptr);
    EXPECT_EQ(tree.At(0), tree.First());
    EXPECT_EQ(tree.At(9), tree.Last());
    EXPECT_EQ(tree.NodeAt(4)->value.key, 40);

    ItemTree other;
    auto* foreign = other.InsertValue({40, 99});
    // The tree has a key 40 of its own at position 4, so this shows that the node itself is looked
    // up and not its key.
    EXPECT_EQ(tree.IndexOf(foreign), -1);
    EXPECT_EQ(tree.IndexOf(nullptr), -1);
    // The id in the probe is ignored, and the item found is the stored one with id 7.
    EXPECT_EQ(tree.Find({70, 0})->value.id, 7);
    EXPECT_EQ(tree.Find({71, 0}), nullptr);
}

TEST(SortedTree, ErasingTheOnlyNodeEmptiesTheTree) {
    ItemTree tree;
    auto* node = tree.InsertValue({1, 1});
    tree.Erase(node);
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_TRUE(tree.IsNil(tree.Root()));
    EXPECT_EQ(tree.First(), nullptr);
    ExpectSound(tree);
    // An emptied tree must still accept new nodes.
    tree.InsertValue({2, 2});
    EXPECT_EQ(tree.FirstNode()->value.key, 2);
}

TEST(SortedTree, ErasingTheNodeJustReturnedByNextVisitsEveryOtherNodeOnce) {
    ItemTree tree;
    for (int k = 0; k < 50; ++k)
        tree.InsertValue({k, k});
    std::vector<int> visited;
    for (auto* cursor = tree.FirstNode(); cursor;) {
        // Next hands back the node under the cursor and moves the cursor on first, so erasing the
        // returned node does not disturb the walk. The cursor becomes null after the last node.
        auto* node = tree.Next(cursor);
        visited.push_back(node->value.key);
        if (node->value.key % 3 == 0)
            tree.Erase(node);
    }
    EXPECT_EQ(visited.size(), 50u);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(visited[k], k);
    // The multiples of 3 from 0 to 48 are 17 nodes, and 50 - 17 = 33.
    EXPECT_EQ(tree.Count(), 33);
    ExpectSound(tree);

    // Backwards too, erasing everything.
    std::vector<int> backwards;
    for (auto* cursor = tree.LastNode(); cursor;) {
        auto* node = tree.Prev(cursor);
        backwards.push_back(node->value.key);
        tree.Erase(node);
    }
    EXPECT_EQ(backwards.size(), 33u);
    // Sorted when read from the back means that the walk went downwards.
    EXPECT_TRUE(std::is_sorted(backwards.rbegin(), backwards.rend()));
    EXPECT_EQ(tree.Count(), 0);
}

TEST(SortedTree, AssignCopiesAndOntoItselfChangesNothing) {
    ItemTree a, b;
    for (int k = 0; k < 20; ++k)
        a.InsertValue({k, k});
    // The target starts with an item of its own, which the copy has to replace and not join.
    b.InsertValue({100, 0});
    b.Assign(a);
    EXPECT_EQ(Keys(b), Keys(a));
    ExpectSound(b);
    auto* root = a.Root();
    a.Assign(a);
    // The same root node shows that the tree was not torn down and rebuilt.
    EXPECT_EQ(a.Root(), root);
    EXPECT_EQ(a.Count(), 20);
}

namespace {

// A payload whose copy throws once a budget of copies is spent.
int gCopiesLeft = 1000;

struct Fragile {
    int key;
    Fragile(int k) : key(k) {}
    // Each copy construction spends one from the shared budget, and the one that finds it at 0
    // throws. With a budget of 4, the fifth copy fails. Assignment is not counted.
    Fragile(const Fragile& other) : key(other.key) {
        if (--gCopiesLeft < 0)
            throw CException("copy failed");
    }
    Fragile& operator=(const Fragile&) = default;
};

struct FragileOrder {
    int operator()(const Fragile& a, const Fragile& b) const { return a.key < b.key ? -1 : (b.key < a.key ? 1 : 0); }
};

} // namespace

TEST(SortedTree, AssignThatFailsMidwayLeavesTheTargetAsItWas) {
    TOrderedTree<Fragile, FragileOrder> source, target;
    gCopiesLeft = 1000;
    for (int k = 0; k < 10; ++k)
        source.InsertValue(Fragile(k));
    target.InsertValue(Fragile(500));
    target.InsertValue(Fragile(600));
    // Less than the ten elements of the source need, so the copy fails with some nodes already
    // made.
    gCopiesLeft = 4;
    EXPECT_THROW(target.Assign(source), CException);
    // The budget is global, so it is raised again before anything else might copy.
    gCopiesLeft = 1000;
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.FirstNode()->value.key, 500);
    EXPECT_EQ(target.LastNode()->value.key, 600);
    ExpectSound(target);
}

TEST(SortedTree, SizeFieldHoldsMoreThan32767NodesWithoutWrapping) {
    TOrderedTree<int> tree;
    // Keys rise from 0 without gaps, so each value equals its position and the lookups below can
    // be checked directly. Position 32768 is the first that a signed 16-bit number cannot hold.
    for (int k = 0; k < 40000; ++k)
        tree.InsertValue(k);
    EXPECT_EQ(tree.Count(), 40000);
    EXPECT_EQ(tree.Root()->Size(), 40000);
    EXPECT_EQ(tree.NodeAt(39999)->value, 39999);
    EXPECT_EQ(tree.NodeAt(32768)->value, 32768);
    ExpectSound(tree);
}

TEST(SortedTree, KeyMapFindsByKey) {
    TKeyMap<int, const char*> map;
    map.InsertKeyValue(3, "three");
    map.InsertKeyValue(1, "one");
    map.InsertPair({2, "two"});
    // The node's value is a pair, hence the value inside the value.
    EXPECT_STREQ(map.FindKey(2)->value.value, "two");
    EXPECT_EQ(map.FindKey(4), nullptr);
    EXPECT_EQ(map.FirstNode()->value.key, 1);
    TKeyMap<int, const char*>* owned = new TKeyMap<int, const char*>;
    owned->InsertKeyValue(1, "x");
    // Deletes the map and sets the caller's pointer to null.
    TKeyMap<int, const char*>::DeleteOwned(owned);
    EXPECT_EQ(owned, nullptr);
}

TEST(SortedTree, PointersOrderAsUnsignedAddresses) {
    // Elements of one array have rising addresses, so the expected order is that of the indexes,
    // whatever the order of insertion.
    int cells[3];
    TOrderedTree<int*> set;
    set.InsertValue(&cells[2]);
    set.InsertValue(&cells[0]);
    set.InsertValue(&cells[1]);
    EXPECT_EQ(set.NodeAt(0)->value, &cells[0]);
    EXPECT_EQ(set.NodeAt(2)->value, &cells[2]);
    EXPECT_NE(set.Find(&cells[1]), nullptr);
}

TEST(SafeTree, ErasingMovesEveryIteratorOnTheNodeToTheNext) {
    TSafeTree<int16_t> tree;
    for (int16_t k : {10, 20, 30})
        tree.FindOrInsert(k);
    auto a = tree.FindOrInsert(20);
    auto b = a; // a registered copy on the same node
    auto last = tree.FindOrInsert(30);
    auto lastCopy = last;
    // The iterators returned in the loop were temporaries and are gone; a, b, last and lastCopy
    // remain.
    EXPECT_EQ(tree.LiveIterators(), 4);

    tree.Erase(a);
    EXPECT_EQ(tree.Count(), 2);
    ASSERT_FALSE(a.AtEnd());
    EXPECT_EQ(*a, 30);
    EXPECT_EQ(*b, 30);

    tree.Erase(last); // the last node: iterators on it go to the end
    EXPECT_TRUE(last.AtEnd());
    EXPECT_TRUE(lastCopy.AtEnd());
    // The first erase had moved a and b to 30, so erasing 30 pushes them on to the end as well.
    EXPECT_TRUE(a.AtEnd());
    EXPECT_TRUE(b.AtEnd());
    ExpectSound(tree);
}

TEST(SafeTree, IteratorsRegisterForTheirLifetime) {
    TSafeTree<int16_t> tree;
    tree.FindOrInsert(1);
    tree.FindOrInsert(2);
    EXPECT_EQ(tree.LiveIterators(), 0);
    {
        auto it = tree.Begin();
        EXPECT_EQ(tree.LiveIterators(), 1);
        // The returned iterator stays on the old node and registers on its own, so two are live.
        auto old = it.PostIncrement();
        EXPECT_EQ(tree.LiveIterators(), 2);
        EXPECT_EQ(*old, 1);
        EXPECT_EQ(*it, 2);
        it.PostIncrement();
        EXPECT_TRUE(it.AtEnd());
    }
    EXPECT_EQ(tree.LiveIterators(), 0);
    // FindOrInsert does not duplicate a key.
    tree.FindOrInsert(2);
    EXPECT_EQ(tree.Count(), 2);
}

TEST(SafeTree, IteratorOutlivingItsTreeIsLeftAtTheEnd) {
    auto tree = std::make_unique<TSafeTree<int16_t>>();
    tree->FindOrInsert(1);
    auto survivor = tree->Begin();
    tree.reset();
    EXPECT_TRUE(survivor.AtEnd()); // and its destruction touches nothing of the tree
}

TEST(SafeTree, WalkingWhileErasingEveryNode) {
    TSafeTree<int16_t> tree;
    for (int16_t k = 0; k < 30; ++k)
        tree.FindOrInsert(k);
    int seen = 0;
    for (auto it = tree.Begin(); !it.AtEnd();) {
        ++seen;
        auto watcher = it; // stands on the node being erased
        tree.Erase(it);    // passed by value: the copy and the watcher move on, it too
        // The watcher already stands on the following node, or at the end, so the loop goes on
        // from there.
        it = watcher;
    }
    EXPECT_EQ(seen, 30);
    EXPECT_EQ(tree.Count(), 0);
    tree.FindOrInsert(5);
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.LiveIterators(), 0);
}

TEST(SortedTree, RosterInstanceOrdersNamesAsBytes) {
    TStringPairTree roster;
    roster.InsertKeyValue("Zoe", "C:\\Users\\Zoe");
    roster.InsertKeyValue("anna", "C:\\Users\\anna");
    roster.InsertKeyValue("Anna", "C:\\Users\\Anna");
    // Byte order puts capitals first: A is 0x41, Z is 0x5A and a is 0x61, so Zoe comes between the
    // two spellings of Anna.
    EXPECT_STREQ(roster.NodeAt(0)->value.key.CStr(), "Anna");
    EXPECT_STREQ(roster.NodeAt(1)->value.key.CStr(), "Zoe");
    EXPECT_STREQ(roster.NodeAt(2)->value.key.CStr(), "anna");
    ASSERT_NE(roster.FindKey("Zoe"), nullptr);
    EXPECT_EQ(roster.FindKey("Zoe")->value.value, TFolderPath("C:\\Users\\Zoe"));
    EXPECT_EQ(roster.FindKey("Bob"), nullptr);
    TStringPairTree copy;
    copy.Assign(roster);
    // Clearing the source shows that the copy has nodes of its own.
    roster.Clear();
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_STREQ(copy.LastNode()->value.value.CStr(), "C:\\Users\\anna");
}

} // namespace sorted_tree_test
