/*
 * Drives the page parser's text helpers with small literal inputs: telling comments from code,
 * picking values from number lists, following script variables, judging files by their bytes, and
 * editing or resolving references. Most cases are plain calls on strings; those that need the
 * memory seam build on ParseTest. The progress cases set shared globals for step, tick count and
 * percentage and then read back what was drawn, so each expectation there depends on the calls
 * before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/parse/parse_core.h"
#include "capture/parse/parse_filters.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_rewrite.h"
#include "capture/parse/parse_text.h"
#include "parse_fixture.h"

namespace {

using namespace capture;
using parsetest::ParseTest;

TEST(ParseText, IsComment) {
    struct Case {
        const char* text;
        const char* at;  // the position tested is this text's first byte
        bool inside;
    } cases[] = {
        {"a /* x.js */ b", "x.js", true},
        {"a /* c */ x.js", "x.js", false},
        {"f();\r\n// x.js\r\n", "x.js", true},
        {"// old\r\nsrc='http://h/x.js'", "h/x.js", false},   // the "//" after a scheme's ":"
        {"// c\r\nx.js", "x.js", false},                      // the line after a comment
        {"a//b x.js", "x.js", false},
        {"a// b x.js", "x.js", true},
        {"//x.js", "x.js", true},
        {"/* a */ b /* x.js", "x.js", false},                 // never closed after it
    };
    for (const auto& c : cases) {
        const std::string t = c.text;
        const std::int32_t p = static_cast<std::int32_t>(t.find(c.at)) + 1;
        EXPECT_EQ(IsComment(t, p), c.inside) << c.text;
        EXPECT_EQ(CommentIndex(t).Inside(static_cast<std::size_t>(p - 1)), c.inside) << c.text;
    }
    // Position 0 lies before the text, so it is in no comment even when the text opens with one.
    EXPECT_FALSE(IsComment("/* x */", 0));
}

TEST(ParseText, VisibleCharsPickersAndPorts) {
    EXPECT_FALSE(HasVisibleChar(" \r\n "));
    EXPECT_TRUE(HasVisibleChar("\t"));
    EXPECT_FALSE(HasVisibleChar(""));
    std::int32_t pos = -7;
    // The position handed back counts entries from 1, and on a tie the first entry wins.
    EXPECT_EQ(GetHighVal("57 0 112 31", pos), 112);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(GetHighVal("40 12 40", pos), 40);
    EXPECT_EQ(pos, 1);
    // No entry is above 0, so the result is 0 at entry 1, the same as for an empty list.
    EXPECT_EQ(GetHighVal("-1 -1", pos), 0);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(GetHighVal("", pos), 0);
    EXPECT_EQ(pos, 1);
    // Zeros are passed over as no value: of 0, 57 and 31 the lowest is 31.
    EXPECT_EQ(GetLowVal("0 57 31"), 31);
    EXPECT_EQ(GetLowVal("0 0 0"), 0);
    EXPECT_EQ(GetLowVal("9"), 9);
    EXPECT_EQ(GetLowVal(""), 0);
    // A port is a colon, plain or escaped as %3a in either case, with a digit after it.
    for (const char* yes : {"host:8080/a.js", "host%3a81/x", "h%3A1"}) EXPECT_TRUE(UrlHasPort(yes)) << yes;
    for (const char* no : {"host/a.js", "javascript:void(0)", "abc:", "http://h/x"}) EXPECT_FALSE(UrlHasPort(no)) << no;
}

TEST(ParseText, GetJsVar) {
    struct Case {
        const char* text;
        const char* ref;
        const char* value;
        bool found;
    } cases[] = {
        {"var imgPath = 'pics/a.gif';\r\nx();", "'+imgPath+'", "pics/a.gif", true},
        {"var imgPath = \"pics/a.gif\";\r\nx();", "'+imgPath+'", "pics/a.gif", true},
        {"var imgPath =   'pics/a.gif';\r\nx();", "+imgPath+", "pics/a.gif", true},
        {"var imgPath = base;\r\nbase = 'pics/a.gif';\r\n", "imgPath;", "pics/a.gif", true},
        {"var imgPath = 'pics/' + file;\r\n", "'+imgPath+'", "'+imgPath+'", false},
        {"x = 1;\r\n", "'+imgPath+'", "'+imgPath+'", false},
        // A variable's name never stands for the address ("dir" is no file).
        {"var imgPath = dir + 'a.gif';\r\n", "+imgPath+", "+imgPath+", false},
        // ... a quoted head of a concatenation does.
        {"var imgPath = 'pics/a.gif?' + v;\r\n", "+imgPath+", "pics/a.gif?", true},
        // Names are matched whole: imgPathBig is another variable.
        {"var imgPathBig = 'big.gif';\r\n", "+imgPath+", "+imgPath+", false},
        // Lines ending in LF only: the assignment route.
        {"imgPath='x.gif';\nvar imgPath = 'pics/a.gif';\n", "+imgPath+", "+imgPath+", false},
        {"var imgPath = 'pics/a.gif';\n", "+imgPath+", "pics/a.gif", true},
        {"var v = 'a.gif", "+v+", "", false},  // a quote never closed
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so a flag that GetJsVar never wrote would
        // fail the case.
        bool found = !c.found;
        EXPECT_EQ(GetJsVar(c.text, c.ref, found), c.value) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    for (const char* same : {"about:blank", "null;"}) {
        bool found = true;
        EXPECT_EQ(GetJsVar("var x = 1;", same, found), same);
        EXPECT_TRUE(found);  // left as the caller set it
    }
}

TEST(ParseText, IsTextFile) {
    // The process id keeps runs side by side from sharing, or deleting, each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("enotra-istext-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    bool empty = false;
    float pct = 0;
    std::string clean;
    EXPECT_TRUE(IsTextFile(write("e.bin", ""), empty, pct, clean));
    EXPECT_TRUE(empty);
    empty = false;
    // The extension decides here, in capitals too: two control bytes pass, while b.bin below, also
    // nothing but control bytes, is refused.
    EXPECT_TRUE(IsTextFile(write("notes.TXT", std::string("\x01\x02", 2)), empty, pct, clean));
    EXPECT_EQ(pct, 0);
    // 40 of 100 bytes printable.
    std::string mixed(60, '\x01');
    mixed += std::string(40, 'a');
    EXPECT_TRUE(IsTextFile(write("m.bin", mixed), empty, pct, clean));
    EXPECT_FLOAT_EQ(pct, 40.0f);
    EXPECT_EQ(clean, std::string(40, 'a'));
    pct = 0;
    EXPECT_FALSE(IsTextFile(write("b.bin", std::string(50, '\x01')), empty, pct, clean));
    // A missing file is an error, not a verdict of false, so callers must be ready for the throw.
    EXPECT_THROW(IsTextFile((dir / "missing.bin").string(), empty, pct, clean), vb::Error);
    std::filesystem::remove_all(dir);
}

TEST(ParseText, RewriteEditsByPositionOverTheDecodedText) {
    Rewrite rw("<p>%3Cimg src=x/y.gif%3E a.gif</p>", {{"%3C", "<"}, {"%3E", ">"}});
    EXPECT_EQ(rw.Searched(), "<p><img src=x/y.gif> a.gif</p>");
    // Offsets belong to the decoded text, where the reference is at 12. In the raw page it is at
    // 14, because %3C takes three characters for one; Result makes up the difference.
    const std::size_t at = rw.Searched().find("x/y.gif");
    EXPECT_TRUE(rw.Replace(at, 7, "y.gif"));
    EXPECT_FALSE(rw.Replace(at + 2, 3, "z"));  // the first rewrite of a place wins
    rw.Insert(rw.Searched().find("a.gif"), "[");
    // The saved page keeps its escapes: only the reference changed.
    EXPECT_EQ(rw.Result(), "<p>%3Cimg src=y.gif%3E [a.gif</p>");
    EXPECT_EQ(rw.ApplyTo("<b>%3Cimg src=x/y.gif%3E</b>"), "<b>%3Cimg src=y.gif%3E</b>");
}

// The resolver's shortcut for plain names must give what the full resolver
// gives.
TEST_F(ParseTest, ReferencesResolveAsTheResolverResolvesThem) {
    Rewrite rw("");
    Scanner sc(rw, "7", "http://H.test/a/b/page.htm?q=1");
    // The expected values come from ResolveUrl itself, so the shortcut can't drift from it
    // unnoticed. The two references with a colon are whole addresses already and must come back
    // unchanged.
    for (const char* ref : {"img/a.gif", "a.gif?v=2&w=3", "x/y/z.png?p=/q", "../up.css", "./here.gif", "/root.js",
                            "//cdn.test/c.js", "sp ace.png", "%C3%A9t%C3%A9.png", "a.gif#frag", "a//b.gif", "dir/./x.gif",
                            "http://o.test/x.gif", "data:image/png;base64,AA", "Q.GIF"})
        EXPECT_EQ(sc.Resolve(ref), std::string(ref).find(':') != std::string::npos
                                       ? std::string(ref)
                                       : ResolveUrl("http://H.test/a/b/page.htm?q=1", ref))
            << ref;
}

// The two letters count within a host name or as a whole folder. Letters joined to them rule them
// out, as in fbook, fbx and bfb, and so does being a file's name, as in /pic/fb.gif.
TEST(ParseText, SocialShortFormStandsAlone) {
    for (const char* yes : {"http://fb.me/x.js", "http://connect.fb.com/a.gif", "/fb/like.gif"})
        EXPECT_TRUE(HasSocialShort(yes)) << yes;
    for (const char* no : {"img/fbook.gif", "http://h/fbx/a.gif", "bfb.js", "/pic/fb.gif"})
        EXPECT_FALSE(HasSocialShort(no)) << no;
}

TEST(ParseText, XListWritesItsFixedTexts) {
    // A page's own script whose name merely ends in "button.js" keeps it.
    std::string t = "<script src='BUTTON.JS'></script><script src='/js/copybutton.js'></script>";
    ApplyXList(t);
    EXPECT_EQ(t, "<script src='Xbutton.js'></script><script src='/js/copybutton.js'></script>");
    // A second pass must not match the button.js inside Xbutton.js, or each pass would add another
    // X.
    ApplyXList(t);
    EXPECT_EQ(t, "<script src='Xbutton.js'></script><script src='/js/copybutton.js'></script>");  // still inert
}

class ParseProgress : public parsetest::ParseTest {
protected:
    struct Bar : ui::Form {
        Bar() : ui::Form("Bar"), box(this, "Picture1") {}
        ui::PictureBox box;
    };
    // The percentage the bar shows: its filled box's right edge.
    int Shown(ui::PictureBox& b) {
        for (const auto& op : b.DrawOps())
            if (op.kind == ui::DrawOp::FilledBox) return static_cast<int>(op.x2);
        // Tells a bar never painted from one painted at 0.
        return -1;
    }
};

TEST_F(ParseProgress, StepsRoundHalvesToEvenAndNeverGoBack) {
    Bar form;
    seam.bar = &form.box;
    // ProgressStep counts the tick up first and then multiplies: ticks 2 become 3, and 3 * 0.35 is
    // 1.05.
    gsngProgressStep = 0.35f;
    giProgressTicks = 2;
    ProgressStep();  // 1.05
    EXPECT_EQ(Shown(form.box), 1);
    // Ticks 4 become 5, and 5 * 2.5 is 12.5, which goes to the even 12. Two steps further 7 * 2.5
    // is 17.5, which goes to the even 18.
    gsngProgressStep = 2.5f;
    giProgressTicks = 4;
    gsngProgressPct = 0;
    ProgressStep();  // 12.5
    EXPECT_EQ(Shown(form.box), 12);
    ProgressStep();
    ProgressStep();  // 17.5
    EXPECT_EQ(Shown(form.box), 18);
    gsngProgressPct = 50;  // painted higher elsewhere
    ProgressStep();        // 20: stored, not painted
    EXPECT_FLOAT_EQ(gsngProgressPct, 20.0f);
    EXPECT_EQ(Shown(form.box), 18);
    // 61 * 2.5 would be 152.5, so the percentage is held at 100.
    giProgressTicks = 60;
    ProgressStep();
    EXPECT_FLOAT_EQ(gsngProgressPct, 100.0f);
    EXPECT_EQ(Shown(form.box), 100);
    AdvanceProgress("img/a.gif", false);
    EXPECT_EQ(seam.resources.back(), "img/a.gif");
    EXPECT_EQ(form.box.ForeColor(), 0xFF0000);  // blue
}

TEST_F(ParseProgress, SetUpFromTheExpectedReferences) {
    // 100 / 3 is kept to two decimals as the step. With 100000 references the step would round
    // away to nothing and the bar would never move, so 1 is used in its place.
    SetUpProgress(3);
    EXPECT_FLOAT_EQ(gsngProgressStep, 33.33f);
    EXPECT_EQ(giProgressTicks, 1);
    EXPECT_FLOAT_EQ(gsngProgressPct, 33.3f);
    SetUpProgress(100000);
    EXPECT_FLOAT_EQ(gsngProgressStep, 1.0f);  // 0.001 rounds to 0
}

}  // namespace
