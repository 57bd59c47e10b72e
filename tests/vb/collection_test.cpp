/*
 * Checks the VB collection: items in a fixed order counted from 1, reachable by position or by a
 * key that ignores case. The first test builds an order with before and after positions, then
 * removes items and uses a key again. The second collects the error numbers and checks that failed
 * calls change nothing.
 */
#include "platform/vb/collection.h"

#include <gtest/gtest.h>

#include "raises.h"

using namespace vb;

TEST(Collection, KeyedOneBasedItems) {
    Collection c;
    c.Add("a.css", "First");
    c.Add("c.css");
    // The third argument is the item to go before, the fourth the item to go after; either takes a
    // position or a key.
    c.Add("b.css", "Second", {}, Variant(1));  // after item 1
    c.Add("z.css", "", Variant("first"));      // before the item keyed "First"
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(CStr(c.Item(1)), "z.css");
    EXPECT_EQ(CStr(c.Item(2)), "a.css");
    EXPECT_EQ(CStr(c.Item(3)), "b.css");
    EXPECT_EQ(CStr(c.Item(4)), "c.css");
    EXPECT_EQ(CStr(c(Variant("SECOND"))), "b.css");  // keys compare without case
    std::string order;
    for (const Variant& v : c) order += CStr(v) + " ";
    EXPECT_EQ(order, "z.css a.css b.css c.css ");

    c.Remove(Variant("first"));
    c.Remove(1);
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(CStr(c.Item(1)), "b.css");
    EXPECT_FALSE(c.Contains("First"));
    c.Add("again", "first");  // a removed key is free again
    EXPECT_EQ(CStr(c.Item("First")), "again");
}

TEST(Collection, RuntimeErrors) {
    Collection c;
    c.Add(1, "k");
    EXPECT_EQ(RaisedNumber([&] { c.Item(0); }), 9);
    EXPECT_EQ(RaisedNumber([&] { c.Item(2); }), 9);
    EXPECT_EQ(RaisedNumber([&] { c.Item("nope"); }), 5);
    EXPECT_EQ(RaisedNumber([&] { c.Remove(5); }), 9);
    EXPECT_EQ(RaisedNumber([&] { c.Remove("nope"); }), 5);
    // "K" clashes with "k".
    EXPECT_EQ(RaisedNumber([&] { c.Add(2, "K"); }), 457);
    EXPECT_EQ(RaisedNumber([&] { c.Add(2, "", Variant(3)); }), 5);
    EXPECT_EQ(RaisedNumber([&] { c.Add(2, "", Variant(1), Variant(1)); }), 5);
    EXPECT_EQ(c.Count(), 1);  // failed adds leave it as it was
}
