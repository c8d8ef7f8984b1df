/*
 * Tests the array containers and gstring: capacities grow in steps of twenty, elements survive
 * growth, copies and self-assignment, owning arrays delete what they hold, and empty strings share
 * a buffer without seeing each other's text. They also cover self-appends, the search, SubStr and
 * null-tolerant C string helpers at their edges (empty needles, npos, past-end lengths).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "gstring.h"
#include "gstring_text.h"

namespace {

// Counted::alive rises in each constructor and falls in each destructor, so the owning-array test
// can count how many objects are still undeleted.
struct Counted
{
    static int alive;
    int v;
    explicit Counted(int x = 0) : v(x) { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

using testutil::S;

} // namespace

TEST(Arrays, GrowthKeepsElementsAndStepsOfTwenty)
{
    TCIntArray a;
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 20);
    EXPECT_EQ(a.Add(7), 0);
    for (int k = 1; k < 21; ++k)
        a.Add(k * 10);
    // The 21st element exceeds the first 20 slots, so capacity moves up one step to 40.
    EXPECT_EQ(a.Capacity(), 40);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[19], 190);
    EXPECT_EQ(a[20], 200);

    TOArray<long> b;
    b.Grow(45);
    // Grow(45) makes index 45 valid, so Count becomes 46 and capacity rounds up to the next step
    // of twenty, 60; Clear drops back to the starting 20.
    EXPECT_EQ(b.Count(), 46);
    EXPECT_EQ(b.Capacity(), 60);
    b.Clear();
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Capacity(), 20);
}

// Large arrays and strings allocate ahead of their capacity; what callers
// see stays in steps of twenty and every element survives the moves.
TEST(Arrays, LargeFillKeepsStepsOfTwentyAndElements)
{
    TCStringArray names;
    TOArray<long> offsets;
    for (int k = 0; k < 1000; ++k) {
        names.Add(gstring(std::to_string(k).c_str()));
        offsets.Add(52L + 1026L * k);
        // After k+1 adds, capacity is the next multiple of twenty: k=19 gives 20, k=20 gives 40,
        // k=999 gives 1000, and the 1001st add gives 1020.
        ASSERT_EQ(names.Capacity(), (k / 20) * 20 + 20);
    }
    EXPECT_EQ(names.Capacity(), 1000);
    names.Add("last");
    EXPECT_EQ(names.Capacity(), 1020);
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(S(names[k]), std::to_string(k));
        ASSERT_EQ(offsets[k], 52L + 1026L * k);
    }
    TCStringArray copy;
    copy = names;
    // An assigned copy reports the source's capacity, 1020, not one fitted to its 1001 elements.
    EXPECT_EQ(copy.Capacity(), 1020);
    copy.Add("more");
    EXPECT_EQ(S(copy[1001]), "more");
    names.Clear();
    EXPECT_EQ(names.Capacity(), 20);
    names.Add("again");
    EXPECT_EQ(S(names[0]), "again");

    gstring text;
    for (int k = 0; k < 5000; ++k) {
        text += char('a' + k % 26);
        ASSERT_EQ(text.Capacity() % 20, 0);
        // The string always keeps at least one spare character beyond its length, room for the
        // terminating NUL.
        ASSERT_GE(text.Capacity() - int(text.Length()), 1);
    }
    EXPECT_EQ(text.Length(), 5000u);
    EXPECT_EQ(text[4999], char('a' + 4999 % 26));
    EXPECT_EQ(std::strlen(text.CStr()), 5000u);
}

TEST(Arrays, RemoveShiftsDown)
{
    TCStringArray a;
    a.Add("a");
    a.Add("b");
    a.Add("c");
    EXPECT_EQ(a.Remove(0), 0);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(S(a[0]), "b");
    EXPECT_EQ(S(a[1]), "c");
    a.Remove(1);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(S(a[0]), "b");
}

TEST(Arrays, CopyAndSelfAssignment)
{
    int x = 1, y = 2;
    TOArray<int*> p;
    p.Add(&x);
    p.Add(&y);
    TOArray<int*> q(p);
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q[1], &y);
    p = p;
    EXPECT_EQ(p.Count(), 2);
    TOArray<int*> r;
    r = q;
    EXPECT_EQ(r[0], &x);

    TCStringArray names;
    for (int k = 0; k < 25; ++k)
        names.Add(gstring(unsigned(k + 1), 'x'));
    TCStringArray copy(names);
    // 25 elements need two steps of twenty, so the copy reports 40.
    EXPECT_EQ(copy.Capacity(), 40);
    EXPECT_EQ(copy[24].Length(), 25u);
    // adding an element of the array itself while it grows
    TCStringArray self;
    for (int k = 0; k < 20; ++k)
        self.Add("s");
    // The array is full at 20, so this add grows it while its argument still refers into the old
    // storage; the value must survive the move.
    self.Add(self[0]);
    EXPECT_EQ(S(self[20]), "s");
}

TEST(Arrays, OwningArrayInsertAndClear)
{
    {
        TIArray<Counted> a;
        a.Add(new Counted(1));
        a.Add(new Counted(2));
        a.Insert(new Counted(9), 1);
        ASSERT_EQ(a.Count(), 3);
        EXPECT_EQ(a[0]->v, 1);
        EXPECT_EQ(a[1]->v, 9);
        EXPECT_EQ(a[2]->v, 2);

        TIArray<Counted> b;
        b.Add(new Counted(1));
        b.Add(new Counted(2));
        // Inserting at 5 when only 2 elements exist pads indexes 2 to 4 with nullptr. Alive is 6
        // (three in a, three in b); Clear deletes b's three, leaving 3.
        b.Insert(new Counted(5), 5);
        EXPECT_EQ(b.Count(), 6);
        EXPECT_EQ(b[2], nullptr);
        EXPECT_EQ(b[4], nullptr);
        EXPECT_EQ(b[5]->v, 5);
        EXPECT_EQ(Counted::alive, 6);
        b.Clear();
        EXPECT_EQ(Counted::alive, 3);
        EXPECT_EQ(b.Capacity(), 20);
        for (int k = 0; k < 30; ++k)
            a.Add(new Counted(k));
        // a holds 3 + 30 = 33 elements, so capacity is 40.
        EXPECT_EQ(a.Capacity(), 40);
        EXPECT_EQ(a[2]->v, 2);
    }
    // Leaving the scope destroys a, which deletes all 33 objects it owns.
    EXPECT_EQ(Counted::alive, 0);
}

TEST(GString, ConstructionAndCapacity)
{
    gstring e;
    EXPECT_EQ(e.Length(), 0u);
    EXPECT_TRUE(e.Empty());
    EXPECT_EQ(e.Capacity(), 40);
    EXPECT_STREQ(e.CStr(), "");

    gstring one("x", 0, 2); // stops at the NUL
    EXPECT_EQ(S(one), "x");
    gstring twenty(20u, 'a');
    // A 20-character string needs 21 chars with its NUL, so it gets 40; 19 characters fit in 20.
    EXPECT_EQ(twenty.Capacity(), 40);
    gstring nineteen(19u, 'a');
    EXPECT_EQ(nineteen.Capacity(), 20);
    // Start 2, length 3 of "abcdef" gives "cde".
    gstring part("abcdef", 2, 3);
    EXPECT_EQ(S(part), "cde");
}

// New empty strings share one buffer until written; none may see another's
// text, and moving leaves the source empty and usable.
TEST(GString, EmptyStringsStayIndependent)
{
    gstring a, b;
    EXPECT_STREQ(a.CStr(), "");
    a += "abc";
    EXPECT_EQ(S(a), "abc");
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_STREQ(b.CStr(), "");
    b += 'x';
    b += b;
    EXPECT_EQ(S(b), "xx");
    gstring c;
    // Appending the shared empty buffer's own text must leave c empty at the default 40.
    c += c.CStr(); // an empty C string from the shared buffer itself
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(c.Capacity(), 40);

    gstring moved(std::move(a));
    EXPECT_EQ(S(moved), "abc");
    // The moved-from string is left empty and can still be appended to.
    EXPECT_TRUE(a.Empty());
    a += "again";
    EXPECT_EQ(S(a), "again");
    EXPECT_EQ(S(moved), "abc");
    gstring target("old");
    target = std::move(moved);
    EXPECT_EQ(S(target), "abc");
    moved = "reused";
    EXPECT_EQ(S(moved), "reused");

    TCStringArray list;
    list.Add(gstring("first"));
    gstring kept("kept");
    list.Add(kept);
    list.Add(gstring());
    EXPECT_EQ(S(kept), "kept");
    EXPECT_EQ(S(list[0]), "first");
    EXPECT_TRUE(list[2].Empty());
    list[2] += "filled";
    EXPECT_EQ(S(list[2]), "filled");
    EXPECT_TRUE(gstring().Empty());
}

TEST(GString, AppendAfterCStrAndSelfAppend)
{
    gstring s("ab");
    const char* c = s.CStr();
    EXPECT_STREQ(c, "ab");
    EXPECT_EQ(s.Length(), 2u);
    s += "cd";
    EXPECT_EQ(S(s), "abcd");
    s += s;
    EXPECT_EQ(S(s), "abcdabcd");
    // CStr() + 6 points at the trailing "cd" of "abcdabcd", so "cd" is appended.
    s += s.CStr() + 6; // a C string inside our own text
    EXPECT_EQ(S(s), "abcdabcdcd");
    EXPECT_GE(s.Capacity() - int(s.Length()), 2);
    gstring big;
    for (int k = 0; k < 100; ++k) {
        big += "xyz";
        ASSERT_GE(big.Capacity() - int(big.Length()), 2);
    }
    EXPECT_EQ(big.Length(), 300u);
    // CStr() + 2 of "abcdabcdcd" is "cdabcdcd", assigned from inside the string's own buffer.
    s = s.CStr() + 2; // assignment from our own text
    EXPECT_EQ(S(s), "cdabcdcd");
    s = s;
    EXPECT_EQ(S(s), "cdabcdcd");
}

TEST(GString, Searches)
{
    const unsigned npos = gstring::npos;
    gstring abc("abc");
    // An empty needle matches at any start before the end (2 returns 2); at start 3, equal to the
    // length, it gives npos.
    EXPECT_EQ(abc.Find("", 2), 2u);
    EXPECT_EQ(abc.Find("", 3), npos);
    EXPECT_EQ(abc.Find("cd", 2), npos);
    EXPECT_EQ(abc.Find("bc", 0), 1u);
    EXPECT_EQ(abc.Find("abcd", 0), npos);
    gstring abcbc("abcbc");
    EXPECT_EQ(abcbc.Find("bc", 0), 1u);
    EXPECT_EQ(abcbc.Find("bc", 2), 3u);
    EXPECT_EQ(abcbc.RFind("bc"), 3u);
    EXPECT_EQ(abcbc.Find('c', 3), 4u);
    EXPECT_EQ(abcbc.Find('c', 5), npos);
    // Unlike Find, RFind of an empty needle gives npos.
    EXPECT_EQ(abcbc.RFind(""), npos);
    EXPECT_EQ(abc.RFind("abcd"), npos);
    EXPECT_EQ(abc.RFind("abc"), 0u);
    gstring list("a,b c");
    EXPECT_EQ(list.FindFirstOf(" ,"), 1u);
    // In "a,b c" the comma is at 1 and the space at 3.
    EXPECT_EQ(list.FindLastOf(" ,"), 3u);
    EXPECT_EQ(abc.FindLastOf("a"), 0u);
    EXPECT_EQ(gstring().FindFirstOf("a"), npos);
    EXPECT_EQ(gstring().FindLastOf("a"), npos);
    EXPECT_EQ(abc.FindFirstOf(""), npos);
}

TEST(GString, SubStr)
{
    gstring abc("abc");
    EXPECT_EQ(S(abc.SubStr(1, gstring::npos)), "bc");
    // A length past the end is clamped, giving "bc"; a start equal to the length gives an empty
    // result.
    EXPECT_EQ(S(abc.SubStr(1, 10)), "bc");
    EXPECT_TRUE(abc.SubStr(3, 1).Empty());
}

TEST(SafeStrings, NullTolerant)
{
    EXPECT_EQ(safe_strlen(nullptr), 0u);
    EXPECT_EQ(safe_strlen("abc"), 3u);
    EXPECT_EQ(safe_strcmp(nullptr, nullptr), 0);
    // A null pointer compares unequal to an empty string, in either order.
    EXPECT_NE(safe_strcmp(nullptr, ""), 0);
    EXPECT_NE(safe_strcmp("", nullptr), 0);
    EXPECT_EQ(safe_strncmp("abcd", "abxx", 2), 0);
    char buf[8] = "keep";
    // A null source leaves the destination buffer untouched.
    safe_strcpy(buf, nullptr);
    EXPECT_STREQ(buf, "keep");
    safe_strcpy(buf, "new");
    EXPECT_STREQ(buf, "new");
}
