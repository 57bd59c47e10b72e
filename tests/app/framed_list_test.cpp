#include "app/framed_list.h"

#include <gtest/gtest.h>

namespace {

// The index must answer exactly as the substring test for " name " would
// (letter case told apart), however the text was built up.
TEST(FramedList, AnswersAsTheFramedSubstringTest) {
    app::FramedList l;
    l += " img/a.gif ";
    l += " b.js";   // the closing blank comes with the next append
    EXPECT_FALSE(l.Has("b.js"));
    l += "  C.CSS ";
    l.Add("x y.png");
    EXPECT_TRUE(l.Has("img/a.gif"));
    EXPECT_FALSE(l.Has("IMG/A.GIF"));  // another file on the web
    EXPECT_TRUE(l.Has("b.js"));
    EXPECT_TRUE(l.Has("C.CSS"));
    EXPECT_FALSE(l.Has("c.css"));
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

// Taking a part out of every entry answers as the text made anew without
// it: entries that held it changed or gone, the others kept, an entry still
// open at the end going on with the next append.
TEST(FramedList, APartTakenOutAnswersAsTheTextWithoutIt) {
    const char* const texts[] = {
        " a.css  b.gif  css/site.css  C.CSS ",
        "a.css b.css ",             // the first run has no blank before it
        " x.css.css  .css  y.gif",  // twice in one entry, an entry of it alone, an open last entry
        " site.css",                // the open last entry holds it
        " a.gif  b.gif ",           // nothing to take out
    };
    const char* const probes[] = {"a", "a.css", "b", "b.gif", "css/site", "css/site.css", "c", "x", "x.css",
                                  "", "y.gif", "y.gifz", "site", "a.gif", "z"};
    for (const char* text : texts) {
        app::FramedList erased(text);
        erased.EraseAll(".CSS");
        std::string without = text;
        for (std::size_t at; (at = without.find(".css")) != std::string::npos ||
                             (at = without.find(".CSS")) != std::string::npos;)
            without.erase(at, 4);
        app::FramedList fresh(without);
        EXPECT_EQ(erased.str(), fresh.str()) << text;
        erased += "z ";
        fresh += "z ";
        for (const char* p : probes) EXPECT_EQ(erased.Has(p), fresh.Has(p)) << text << " / " << p;
    }
}

}  // namespace
