/*
 * Checks the string's buffer sizes, its clamping of positions and counts, its comparison, and the
 * calls in which the text passed in lies inside the string itself. Results are read back through
 * the pointer and the length together, so a wrong length shows as well as a wrong byte.
 */
#include "engine/foundation/String.h"

#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string Text(const TString& s) { return std::string(s.CStr(), s.Length()); }
} // namespace

TEST(String, CapacityGrowsInSteps) {
    TString s;
    EXPECT_EQ(s.Capacity(), 0u);
    s.Append("ab", 2);
    EXPECT_EQ(s.Length(), 2u);
    EXPECT_EQ(s.Capacity(), 31u);
    // Capacities here are one less than a multiple of 32. 2 + 30 = 32 characters no longer fit in
    // 31, so the next step, 63, is taken.
    s.Append(std::string(30, 'x').c_str(), 30);
    EXPECT_EQ(s.Length(), 32u);
    EXPECT_EQ(s.Capacity(), 63u);
    EXPECT_EQ(s.CStr()[32], 0);
}

TEST(String, AssignmentsFitTheBuffer) {
    TString s;
    s.Assign(std::string(90, 'y').c_str(), 90);
    EXPECT_EQ(s.Capacity(), 95u);
    s.Assign("0123456789", 10);
    // A shorter text also brings the capacity down, from 95 to 31.
    EXPECT_EQ(s.Capacity(), 31u);
    EXPECT_EQ(Text(s), "0123456789");

    TString big;
    big.Assign(std::string(90, 'y').c_str());
    big.Assign("", 0);
    EXPECT_FALSE(big.HasBuffer());
    EXPECT_EQ(big.Capacity(), 0u);

    TString small("abc");
    EXPECT_EQ(small.Capacity(), 31u);
    small.Assign("");
    EXPECT_TRUE(small.HasBuffer());
    EXPECT_EQ(small.Length(), 0u);
    EXPECT_STREQ(small.CStr(), "");
}

TEST(String, AssignSubOntoItselfKeepsThePart) {
    TString s("0123456789");
    s.AssignSub(s, 2, 3);
    EXPECT_EQ(Text(s), "234");
    TString source("hello world");
    TString part;
    // Only 11 - 6 = 5 characters follow the position.
    part.AssignSub(source, 6, 100); // count clamped
    EXPECT_EQ(Text(part), "world");
    part.AssignSub(source, 50, 2); // position clamped
    EXPECT_EQ(Text(part), "");
}

TEST(String, AppendingPartOfItselfCopiesBeforeTheBufferMoves) {
    TString s;
    s.Assign(std::string(31, 'a').c_str()); // full: the next append must reallocate
    s.Append("b", 1);
    s.Assign(std::string(31, 'q').c_str());
    // The source lies in the string's own buffer, and 31 + 20 = 51 characters do not fit in 31.
    // The bytes must be taken before the old buffer goes.
    s.Append(s.CStr() + 1, 20);
    EXPECT_EQ(Text(s), std::string(51, 'q'));
    TString t("abc");
    t.Append(t);
    // A count of -1 takes the text up to its terminator, here the six characters made by the line
    // before.
    t.Append(t.CStr(), -1);
    EXPECT_EQ(Text(t), "abcabcabcabc");
    TString u("0123456789");
    u.Assign(u.CStr() + 4, 3);
    EXPECT_EQ(Text(u), "456");
}

TEST(String, LengthGuardDoesNotWrapIn32Bits) {
    TString s("abc");
    // A length that wraps to a small number in 32 bits must still be refused.
    EXPECT_THROW(s.Append("x", int64_t(0xFFFFFFFFull)), CMemoryException);
    // Cut to 32 bits this is 0xFFFFFFFE, and adding the 3 characters present would wrap to 1. The
    // next length would be cut to 2.
    EXPECT_THROW(s.Append("x", int64_t(0x1FFFFFFFEull)), CMemoryException);
    EXPECT_THROW(s.Assign("x", int64_t(0x100000002ull)), CMemoryException);
    EXPECT_EQ(Text(s), "abc");
    s.Append("d", 0);
    EXPECT_EQ(Text(s), "abc");
}

TEST(String, EraseClampsAndKeepsTheBuffer) {
    TString s("abcdef");
    uint32_t capacity = s.Capacity();
    // The position lies past the end, so nothing is removed.
    s.Erase(10, 2);
    EXPECT_EQ(Text(s), "abcdef");
    s.Erase(1, 2);
    EXPECT_EQ(Text(s), "adef");
    s.Erase(2, 100);
    EXPECT_EQ(Text(s), "ad");
    EXPECT_EQ(s.Capacity(), capacity);
    TString none;
    none.Erase(0, 5);
    EXPECT_FALSE(none.HasBuffer());
}

TEST(String, CompareTable) {
    // Characters above 127 are negative where char is signed. The table expects 200 to sort after
    // 100, so bytes compare as unsigned.
    const char b200[] = {'a', char(200), 0};
    const char b100[] = {'a', char(100), 0};
    struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1}, {"abc", "abc", 0},
        {b200, b100, 1},    {b100, b200, -1},  {"", "", 0},       {"", "a", -1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(TString(c.a).Compare(TString(c.b)), c.expected) << c.a << " vs " << c.b;
    }
    TString never;
    TString emptied("x");
    emptied.Assign("");
    EXPECT_TRUE(TString::Equals(never, emptied));
    EXPECT_FALSE(TString::NotEquals(never, TString()));
    EXPECT_TRUE(TString::Less(TString("Anna"), TString("Bert")));
    // From a position, against a count of the other.
    EXPECT_EQ(TString("xxabc").Compare(TString("abcdef"), 2, 3), 0);
    EXPECT_EQ(TString("xxabc").Compare(TString("abcdef"), 2, -1), -1);
    // Position 9 is past the end, which leaves nothing to compare, and nothing sorts before "ab".
    EXPECT_EQ(TString("abc").Compare(TString("ab"), 9, -1), -1);
}

TEST(String, CopiesAreIndependent) {
    TString a("one");
    TString b(a);
    b.Append("two");
    EXPECT_EQ(Text(a), "one");
    EXPECT_EQ(Text(b), "onetwo");
    a = b;
    EXPECT_EQ(Text(a), "onetwo");
    a.Free();
    EXPECT_FALSE(a.HasBuffer());
    EXPECT_EQ(Text(b), "onetwo");
}
