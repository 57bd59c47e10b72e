#include "app/framed_list.h"

#include <gtest/gtest.h>

namespace {

// The index must answer exactly as the substring test for " name " would,
// however the text was built up.
TEST(FramedList, AnswersAsTheFramedSubstringTest) {
    app::FramedList l;
    l += " img/a.gif ";
    l += " b.js";   // the closing blank comes with the next append
    EXPECT_FALSE(l.Has("b.js"));
    l += "  C.CSS ";
    l.Add("x y.png");
    EXPECT_TRUE(l.Has("IMG/A.GIF"));
    EXPECT_TRUE(l.Has("b.js"));
    EXPECT_TRUE(l.Has("c.css"));
    EXPECT_TRUE(l.Has("x y.png"));   // blanks inside: the substring test
    EXPECT_TRUE(l.Has("y.png"));     // ... which the framed text also holds
    EXPECT_FALSE(l.Has("a.gif"));    // part of an entry is no entry
    EXPECT_FALSE(l.Has("img"));
    EXPECT_TRUE(l.Has(""));          // "  " stands between two entries
    EXPECT_EQ(l.str(), " img/a.gif  b.js  C.CSS  x y.png ");
}

TEST(FramedList, ANewTextForgetsTheOldEntries) {
    app::FramedList l(" a.gif ");
    EXPECT_TRUE(l.Has("a.gif"));
    l = "a.gif b.gif ";  // the first run has no blank before it
    EXPECT_FALSE(l.Has("a.gif"));
    EXPECT_TRUE(l.Has("b.gif"));
    l.clear();
    EXPECT_FALSE(l.Has("b.gif"));
    EXPECT_TRUE(l.empty());
}

}  // namespace
