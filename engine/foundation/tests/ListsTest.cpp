/*
 * Exercises three containers: a linked list whose nodes form a ring, an array that grows in steps,
 * and a list of unique values limited to 20 entries and read through cursors. The list tests check
 * that the head and the closing link stay right after each change, and that a copy that throws
 * leaves the old contents. The array tests follow element count and spare room together, since
 * growth moves both. The cursor tests rely on index -1 as the sole mark for being off the list.
 */
#include "engine/foundation/Array.h"
#include "engine/foundation/LinkedList.h"
#include "engine/foundation/PositionList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the values in iteration order, so comparing the result checks both content and order, and
// that iteration over the ring ends.
template <class T>
std::vector<T> Values(const TLinkedList<T>& list) {
    std::vector<T> values;
    for (const T& v : list)
        values.push_back(v);
    return values;
}

TLinkedList<int> ListOf(std::initializer_list<int> values) {
    TLinkedList<int> list;
    for (int v : values)
        list.Append(v);
    return list;
}

// A value whose copy throws once a budget is spent.
int gCopiesLeft = 1000;
// Each copy spends one unit of gCopiesLeft, while building from an int is free. With a budget of
// 2, two copies succeed and the third throws. Declaring the copy constructor suppresses the
// implicit move, so even temporaries are copied and counted.
struct Fragile {
    int v;
    Fragile(int x) : v(x) {}
    Fragile(const Fragile& other) : v(other.v) {
        if (--gCopiesLeft < 0)
            throw CException("copy failed");
    }
};

} // namespace

TEST(LinkedList, NodeAtWalksFromEitherEndAndRefusesOutsideTheRange) {
    TLinkedList<int> list;
    for (int i = 0; i < 10; ++i)
        list.Append(i * 10);
    EXPECT_EQ(list.NodeAt(-1), nullptr);
    EXPECT_EQ(list.NodeAt(10), nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.NodeAt(i)->value, i * 10) << i;
    EXPECT_EQ(list.NodeAt(9), list.Last());
    // Walk takes a node, that node's index and the wanted index. From 9 to 6 it goes back three
    // links, from 0 to 5 forward five, and with equal indices it returns the node it was given.
    EXPECT_EQ(TLinkedList<int>::Walk(list.Last(), 9, 6), list.NodeAt(6));
    EXPECT_EQ(TLinkedList<int>::Walk(list.Head(), 0, 5), list.NodeAt(5));
    EXPECT_EQ(TLinkedList<int>::Walk(list.NodeAt(4), 4, 4), list.NodeAt(4));
}

TEST(LinkedList, InsertingAndRemovingAtTheEnds) {
    TLinkedList<int> list;
    // A null position in an empty list creates the first node, whose next link points to itself.
    list.InsertAfter(nullptr, 2); // ring of one
    EXPECT_EQ(list.Head()->next, list.Head());
    list.InsertBefore(list.Head(), 1); // becomes the head
    EXPECT_EQ(list.Head()->value, 1);
    list.InsertAfter(list.Last(), 3); // head unchanged
    EXPECT_EQ(list.Head()->value, 1);
    list.Prepend(0);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3}));

    auto* head = list.Head();
    // RemoveAt takes the pointer by reference and nulls it, so the caller is not left holding a
    // deleted node.
    list.RemoveAt(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(list.Head()->value, 1);
    list.RemoveLast();
    list.RemoveFirst();
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
    auto* only = list.Head();
    list.RemoveAt(only);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(LinkedList, InsertAfterNullOnANonEmptyListAppendsInsteadOfLosingTheRing) {
    TLinkedList<int> list = ListOf({1, 2});
    list.InsertAfter(nullptr, 3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Head()->value, 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    // The closing link is checked separately: the values could look right while the last node no
    // longer led back to the head.
    EXPECT_EQ(list.Last()->next, list.Head());
}

TEST(LinkedList, NextValueStopsAfterTheLastNode) {
    TLinkedList<int> list = ListOf({4, 5, 6});
    std::vector<int> seen;
    // NextValue returns the current value and moves the cursor on. It must null the cursor after
    // the last node, because simply following the ring would return to the head and never end.
    for (auto* cursor = list.Head(); cursor;)
        seen.push_back(*list.NextValue(cursor));
    EXPECT_EQ(seen, (std::vector<int>{4, 5, 6}));
}

TEST(LinkedList, FreeNodesLeavesAnEmptyReusableList) {
    TLinkedList<int> list = ListOf({1, 2, 3});
    list.FreeNodes();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    list.Append(9);
    EXPECT_EQ(Values(list), (std::vector<int>{9}));
    list.FreeNodes();
    list.FreeNodes(); // twice is harmless
    EXPECT_EQ(list.Count(), 0);
}

TEST(LinkedList, CopyAndAssign) {
    TLinkedList<int> a = ListOf({1, 2, 3});
    TLinkedList<int> b(a);
    EXPECT_EQ(Values(b), (std::vector<int>{1, 2, 3}));
    TLinkedList<int> c = ListOf({7});
    c = a;
    EXPECT_EQ(Values(c), (std::vector<int>{1, 2, 3}));
    const auto& same = c;
    // Self-assignment through a second name; emptying the target before copying would lose all
    // three values.
    c = same;
    EXPECT_EQ(c.Count(), 3);
}

TEST(LinkedList, AssignThatFailsMidwayPutsTheOldContentsBack) {
    gCopiesLeft = 1000;
    TLinkedList<Fragile> source, target;
    for (int i = 0; i < 5; ++i)
        source.Append(Fragile(i));
    target.Append(Fragile(42));
    // Two of the five elements can be copied and the third throws, so the assignment fails half
    // done. The target must then still hold its single 42.
    gCopiesLeft = 2;
    EXPECT_THROW(target.Assign(source), CException);
    // The budget is raised again before going on, so that later copies do not fail for the wrong
    // reason.
    gCopiesLeft = 1000;
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target.Head()->value.v, 42);
    // A failing insertion leaves the list as it was.
    gCopiesLeft = 0;
    EXPECT_THROW(target.Append(Fragile(1)), CException);
    gCopiesLeft = 1000;
    EXPECT_EQ(target.Count(), 1);
}

TEST(Array, AutomaticGrowthStepsAndFirstInsertion) {
    TArray<int32_t> array;
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Spare(), 4);
    // Five elements do not fit into the spare four, so the buffer is sized to the request and no
    // spare room remains.
    array.InsertAt(0, 7, 5); // more than the spare: a buffer of exactly 5
    EXPECT_EQ(array.Count(), 5);
    EXPECT_EQ(array.Spare(), 0);

    struct {
        int32_t count;
        int32_t step;
    } steps[] = {{0, 4}, {31, 4}, {100, 12}, {2000, 128}};
    // The expected steps fit an eighth of the count held between 4 and 128: 31 / 8 is raised to 4,
    // 100 / 8 gives 12, and 2000 / 8 = 250 is cut to 128. Adding to a full array allocates one
    // step and uses one place of it, so 100 elements plus one leave 11 spare.
    for (auto& s : steps) {
        TArray<int32_t> sized;
        sized.SetSize(s.count, 0);
        EXPECT_EQ(sized.GrowStep(), s.step) << s.count;
        sized.Add(1);
        EXPECT_EQ(sized.Spare(), s.step - 1) << s.count;
    }
    TArray<int32_t> fixed(10);
    EXPECT_EQ(fixed.GrowStep(), 10);
}

TEST(Array, InsertingInTheMiddleMovesTheTailUp) {
    TArray<int32_t> array;
    for (int32_t v : {1, 2, 5, 6})
        array.Add(v);
    // The arguments are index, value and number of copies; 5 and 6 move up by two places.
    array.InsertAt(2, 9, 2);
    std::vector<int32_t> values(array.begin(), array.end());
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 9, 9, 5, 6}));
    // The array now holds 6 elements, so index 7 would leave a gap and is refused.
    EXPECT_THROW(array.InsertAt(7, 0), XRangeException);
}

TEST(Array, SetSizeZeroesNewElementsAndKeepsTheFirstOnes) {
    TArray<int16_t> array;
    for (int16_t v : {3, 4, 5})
        array.Add(v);
    // The second argument asks for spare room beyond the new size, here 2 places after the 6
    // elements.
    array.SetSize(6, 2);
    std::vector<int16_t> grown(array.begin(), array.end());
    EXPECT_EQ(grown, (std::vector<int16_t>{3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(array.Spare(), 2);
    array.SetSize(2, 0);
    std::vector<int16_t> shrunk(array.begin(), array.end());
    EXPECT_EQ(shrunk, (std::vector<int16_t>{3, 4}));
    array.RemoveAll();
    EXPECT_EQ(array.Count(), 0);
    // RemoveAll keeps the buffer: the two places that held 3 and 4 are now spare.
    EXPECT_EQ(array.Spare(), 2);
    TArray<int16_t>* owned = new TArray<int16_t>(array);
    DeleteArrayMember(owned);
    EXPECT_EQ(owned, nullptr);
}

TEST(PositionList, AddUniqueAssignAndIndexOf) {
    TPositionList list;
    TPositionCursor added = list.AddUnique(5);
    // A newly added value answers with index -1, while a value already present answers with its
    // position. Callers can therefore tell the two apart, but must not use the cursor of a new
    // value to reach it.
    EXPECT_EQ(added.Index(), -1);
    list.AddUnique(8);
    TPositionCursor present = list.AddUnique(8);
    EXPECT_EQ(present.Index(), 1);
    EXPECT_TRUE(present.IsValid());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(5), 0);
    EXPECT_EQ(list.IndexOf(3), -1);
    TPositionList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[1], 8);
    copy.Assign(copy);
    EXPECT_EQ(copy.Count(), 2);
}

TEST(PositionList, TwentyFirstValueThrowsTheRangeException) {
    TPositionList positions;
    TValueList values;
    for (int i = 0; i < 20; ++i) {
        positions.AddUnique(int16_t(i));
        values.AddUnique(i * 1000);
    }
    // The list is full at 20 entries, and a refused value leaves the count unchanged.
    EXPECT_THROW(positions.AddUnique(20), XRangeException);
    EXPECT_THROW(values.AddUnique(-1), XRangeException);
    EXPECT_EQ(positions.Count(), 20);
    // A value already present still answers with its index.
    EXPECT_EQ(positions.AddUnique(7).Index(), 7);
}

TEST(PositionList, CursorsStepAndRunOffTheEnd) {
    TPositionList list;
    for (int16_t v : {10, 20, 30})
        list.Add(v);
    TPositionCursor cursor(1, &list);
    // Returns a cursor at the old position while the original moves from 1 to 2.
    TPositionCursor old = cursor.PostIncrement();
    EXPECT_EQ(old.Index(), 1);
    EXPECT_EQ(cursor.Value(), 30);
    cursor.PostIncrement();
    EXPECT_EQ(cursor.Index(), -1);
    EXPECT_FALSE(cursor.IsValid());
    // A cursor that has run off the end stays at -1; another increment must not bring it back to
    // index 0.
    cursor.PostIncrement();
    EXPECT_EQ(cursor.Index(), -1);

    TPositionCursor stepper(0, &list);
    stepper.Step(1);
    EXPECT_EQ(stepper.Index(), 1);
    stepper.Step(-1);
    EXPECT_EQ(stepper.Index(), 0);
    // Stepping below index 0 gives the same -1 as stepping past the last entry.
    stepper.Step(-1);
    EXPECT_EQ(stepper.Index(), -1);
    TPositionCursor end(2, &list);
    end.Step(1);
    EXPECT_EQ(end.Index(), -1);
    TPositionCursor other(0, &list);
    other.Step(2);
    EXPECT_EQ(other.Index(), -1);
    TPositionCursor copy;
    EXPECT_FALSE(copy.IsValid());
    // Assign takes over both index and list, so the cursor remains usable after the temporary is
    // gone.
    copy.Assign(TPositionCursor(2, &list));
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.Value(), 30);
}
