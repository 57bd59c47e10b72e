// The rich-text box's editing logic as the program uses it: content,
// selection, selection formats (Null when mixed), find, files, user input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtf/rich_edit.h"
#include "platform/vb/error.h"

namespace {

using rtf::RichEdit;

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        return e.Number();
    }
    return 0;
}

struct Counting : RichEdit {
    int changes = 0, selChanges = 0;
    Counting() {
        onChange = [this] { ++changes; };
        onSelChange = [this] { ++selChanges; };
    }
};

TEST(RichEditContent, ParagraphBreakCountsOneWhileTextGivesCrLf) {
    RichEdit e;
    e.Text("ab\r\ncd\nef");
    EXPECT_EQ(e.Text(), "ab\r\ncd\r\nef");
    EXPECT_EQ(e.Find("cd", 0), 3);
    EXPECT_EQ(e.SelStart(), 3);
    EXPECT_EQ(e.SelLength(), 2);
    EXPECT_EQ(e.SelText(), "cd");
    // Selecting from 0 with the length of Text selects everything.
    e.SelStart(0);
    e.SelLength(static_cast<int>(e.Text().size()));
    EXPECT_EQ(e.SelLength(), 8);
    EXPECT_EQ(e.SelText(), "ab\r\ncd\r\nef");
    e.SelStart(1000);
    EXPECT_EQ(e.SelStart(), 8);
    EXPECT_EQ(ErrorOf([&] { e.SelStart(-1); }), 380);
    EXPECT_EQ(ErrorOf([&] { e.SelLength(-1); }), 380);
}

TEST(RichEditContent, SettingTextOrRtfRaisesChangeOnceAndMovesTheCaretHome) {
    Counting e;
    e.Text("hello");
    EXPECT_EQ(e.changes, 1);
    e.SelStart(5);
    e.Text("hello");  // the same text again still counts as a change
    EXPECT_EQ(e.changes, 2);
    EXPECT_EQ(e.SelStart(), 0);
    e.TextRTF("{\\rtf1 {\\b x}y}");
    EXPECT_EQ(e.changes, 3);
    EXPECT_EQ(e.Text(), "xy");
    e.TextRTF("not \\rtf at all");
    EXPECT_EQ(e.Text(), "not \\rtf at all");
    EXPECT_EQ(e.changes, 4);
    EXPECT_FALSE(e.CanUndo());
    // A handler may set the text again: that change is raised too (nested).
    int depth = 0;
    e.onChange = [&] {
        if (++depth == 1) e.Text("refilled");
    };
    e.Text("typed");
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(e.Text(), "refilled");
}

TEST(RichEditContent, SelTextAndSelRtfReplaceTheSelection) {
    Counting e;
    e.TextRTF("{\\rtf1 one {\\b two} three}");
    e.SelStart(4);
    e.SelLength(3);
    EXPECT_EQ(e.SelText(), "two");
    const std::string two = e.SelRTF();
    EXPECT_EQ(e.SelBold().TypeName(), "Boolean");
    const int before = e.changes;
    e.SelText("2\r\n");
    EXPECT_EQ(e.changes, before + 1);
    EXPECT_EQ(e.Text(), "one 2\r\n three");
    EXPECT_EQ(e.SelStart(), 6);  // after the inserted text; the break counts one
    EXPECT_EQ(e.SelLength(), 0);
    e.SelRTF(two);
    EXPECT_EQ(e.Text(), "one 2\r\ntwo three");
    e.SelStart(6);
    e.SelLength(3);
    EXPECT_TRUE(vb::CBool(e.SelBold()));
    e.SelRTF("");  // removes the selection
    EXPECT_EQ(e.Text(), "one 2\r\n three");
    e.Undo();
    EXPECT_EQ(e.Text(), "one 2\r\ntwo three");
}

// Each character format: uniform over a selection, Null over a mixed one,
// and assigning Null (a toggle of a mixed value) changes nothing.
TEST(RichEditFormats, CharacterFormatsReadNullWhenMixed) {
    struct Case {
        const char* name;
        vb::Variant (RichEdit::*get)() const;
        void (RichEdit::*set)(const vb::Variant&);
        vb::Variant value, other;
    };
    const Case cases[] = {
        {"SelBold", &RichEdit::SelBold, &RichEdit::SelBold, true, false},
        {"SelItalic", &RichEdit::SelItalic, &RichEdit::SelItalic, true, false},
        {"SelUnderline", &RichEdit::SelUnderline, &RichEdit::SelUnderline, true, false},
        {"SelStrikeThru", &RichEdit::SelStrikeThru, &RichEdit::SelStrikeThru, true, false},
        {"SelFontName", &RichEdit::SelFontName, &RichEdit::SelFontName, "Courier New", "Arial"},
        {"SelFontSize", &RichEdit::SelFontSize, &RichEdit::SelFontSize, 14.0f, 10.0f},
        {"SelColor", &RichEdit::SelColor, &RichEdit::SelColor, vb::Variant::Long(0x800000), vb::Variant::Long(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichEdit e;
        e.Text("abcd");
        EXPECT_TRUE(vb::Equals((e.*c.get)(), c.other));  // the default
        e.SelStart(1);
        e.SelLength(2);
        (e.*c.set)(c.value);
        EXPECT_TRUE(vb::Equals((e.*c.get)(), c.value));
        e.SelStart(0);
        e.SelLength(2);  // "a" as before, "b" changed
        EXPECT_TRUE((e.*c.get)().IsNull());
        (e.*c.set)(vb::Variant::Null());
        EXPECT_TRUE((e.*c.get)().IsNull());
        // The caret reports the character before it.
        e.SelStart(2);
        EXPECT_TRUE(vb::Equals((e.*c.get)(), c.value));
        // And the format survives the box's own RTF.
        const std::string rtf = e.TextRTF();
        RichEdit f;
        f.TextRTF(rtf);
        f.SelStart(1);
        f.SelLength(2);
        EXPECT_TRUE(vb::Equals((f.*c.get)(), c.value));
        EXPECT_EQ(f.TextRTF(), rtf);
    }
}

TEST(RichEditFormats, ParagraphFormatsAndIndents) {
    RichEdit e;
    e.Text("one\r\ntwo\r\nthree");
    e.SelStart(0);
    e.SelLength(5);  // "one", its break and "t": two paragraphs
    e.SelIndent(720);
    e.SelHangingIndent(360);
    e.SelRightIndent(240);
    e.SelAlignment(rtf::rtfCenter);
    e.SelBullet(true);
    EXPECT_EQ(vb::CLng(e.SelIndent()), 720);  // the first line stays
    EXPECT_EQ(vb::CLng(e.SelHangingIndent()), 360);
    EXPECT_EQ(vb::CLng(e.SelRightIndent()), 240);
    EXPECT_EQ(vb::CInt(e.SelAlignment()), rtf::rtfCenter);
    EXPECT_TRUE(vb::CBool(e.SelBullet()));
    e.SelIndent(1440);  // moving the first line keeps the hanging distance
    EXPECT_EQ(vb::CLng(e.SelHangingIndent()), 360);

    // Over "two" and "three": the formats differ, so each reads Null.
    e.SelStart(4);
    e.SelLength(7);
    for (const vb::Variant& v : {e.SelIndent(), e.SelHangingIndent(), e.SelRightIndent(), e.SelAlignment(), e.SelBullet()})
        EXPECT_TRUE(v.IsNull()) << v.TypeName();
    e.SelBullet(vb::Variant::Null());
    EXPECT_TRUE(e.SelBullet().IsNull());
    // A selection that ends at the start of a paragraph does not touch it.
    e.SelStart(4);
    e.SelLength(4);
    EXPECT_TRUE(vb::CBool(e.SelBullet()));
    e.SelStart(8);
    EXPECT_FALSE(vb::CBool(e.SelBullet()));
    EXPECT_EQ(vb::CInt(e.SelAlignment()), rtf::rtfLeft);
    EXPECT_EQ(ErrorOf([&] { e.SelAlignment(3); }), 380);

    const std::string rtf = e.TextRTF();
    RichEdit f;
    f.TextRTF(rtf);
    f.SelStart(4);
    EXPECT_EQ(vb::CLng(f.SelIndent()), 1440);
    EXPECT_EQ(vb::CLng(f.SelHangingIndent()), 360);
    EXPECT_EQ(vb::CLng(f.SelRightIndent()), 240);
    EXPECT_TRUE(vb::CBool(f.SelBullet()));
    EXPECT_EQ(f.TextRTF(), rtf);

    e.SelStart(0);
    e.SelLength(100);
    e.SelBullet(false);
    EXPECT_FALSE(vb::CBool(e.SelBullet()));
}

TEST(RichEditFind, WholeWordMatchCaseBoundsAndNoWrap) {
    RichEdit e;
    e.Text("Cat catalog\r\ncat CAT");
    struct Case {
        const char* what;
        int start, end, options, expect;
    };
    const Case cases[] = {
        {"cat", 0, -1, 0, 0},
        {"cat", 1, -1, 0, 4},
        {"cat", 1, -1, rtf::rtfWholeWord, 12},
        {"cat", 0, -1, rtf::rtfMatchCase, 4},
        {"CAT", 0, -1, rtf::rtfMatchCase | rtf::rtfWholeWord, 16},
        {"cat", 13, -1, 0, 16},
        {"cat", 17, -1, 0, -1},  // no wrap to the start
        {"cat", 5, 11, 0, -1},   // the match must end within `end`
        {"log", 5, 11, 0, 8},
        {"dog", 0, -1, 0, -1},
        {"", 0, -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(c.start));
        e.SelStart(0);
        EXPECT_EQ(e.Find(c.what, c.start, c.end, c.options), c.expect);
        if (c.expect >= 0) {
            EXPECT_EQ(e.SelStart(), c.expect);
            EXPECT_EQ(e.SelLength(), static_cast<int>(std::string(c.what).size()));
        }
    }
    e.SelStart(2);
    EXPECT_EQ(e.Find("cat", 12, -1, rtf::rtfNoHighlight), 12);
    EXPECT_EQ(e.SelStart(), 2);  // no highlight: the selection stays
}

class RichEditFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "rtf-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    void Write(const char* name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const char* name) {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir_;
};

TEST_F(RichEditFiles, SaveAndLoadRtfAndText) {
    RichEdit e;
    e.TextRTF(Utf8(u8"{\\rtf1 {\\b Grüße}\\par zwei}"));
    e.SaveFile(Path("a.rtf"));
    e.SaveFile(Path("a.txt"), rtf::rtfText);
    EXPECT_EQ(Read("a.rtf"), e.TextRTF());
    EXPECT_EQ(Read("a.txt"), Utf8(u8"Grüße\r\nzwei"));

    Counting f;
    f.LoadFile(Path("a.rtf"));
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.TextRTF(), e.TextRTF());
    f.LoadFile(Path("a.rtf"), rtf::rtfText);  // RTF read as text shows its source
    EXPECT_EQ(f.Text().rfind("{\\rtf1", 0), 0u);

    Write("ansi.txt", "caf\xE9 \x80\r\nline");  // not UTF-8: code page 1252
    f.LoadFile(Path("ansi.txt"), rtf::rtfText);
    EXPECT_EQ(f.Text(), Utf8(u8"café €\r\nline"));
    Write("plain.rtf", "no rtf here");  // a text file given as RTF shows as text
    f.LoadFile(Path("plain.rtf"));
    EXPECT_EQ(f.Text(), "no rtf here");

    EXPECT_EQ(ErrorOf([&] { f.LoadFile(Path("missing.rtf")); }), 53);
    EXPECT_EQ(ErrorOf([&] { f.LoadFile(dir_.string()); }), 75);
    EXPECT_EQ(ErrorOf([&] { f.SaveFile(Path("no/such/folder.rtf")); }), 75);
}

TEST(RichEditInput, LockedAndMaxLengthLimitOnlyTheUser) {
    Counting e;
    e.MaxLength(5);
    e.Text("abc");
    e.SelStart(3);
    EXPECT_TRUE(e.UserInsert("defgh"));
    EXPECT_EQ(e.Text(), "abcde");  // cut at the limit
    EXPECT_FALSE(e.UserInsert("x"));
    e.SelStart(0);
    e.SelLength(2);
    EXPECT_EQ(e.RoomFor(10), 2);  // the selection is replaced
    EXPECT_TRUE(e.UserInsert("XYZ"));
    EXPECT_EQ(e.Text(), "XYcde");
    e.Text("code may set more than MaxLength");
    EXPECT_EQ(e.Text(), "code may set more than MaxLength");

    e.MaxLength(0);
    e.Locked(true);
    const int changes = e.changes;
    EXPECT_FALSE(e.UserInsert("x"));
    EXPECT_FALSE(e.UserDelete(false));
    EXPECT_EQ(e.changes, changes);
    e.SelText("code still edits ");
    EXPECT_EQ(e.Text().rfind("code still edits ", 0), 0u);
    e.Locked(false);
    e.SelStart(0);
    EXPECT_FALSE(e.UserDelete(false));  // nothing before the caret
    EXPECT_TRUE(e.UserDelete(true));
    EXPECT_EQ(e.Text().substr(0, 4), "ode ");
    EXPECT_EQ(ErrorOf([&] { e.MaxLength(-1); }), 380);
}

TEST(RichEditEvents, FormatChangesRaiseChangeAndSelectionMovesRaiseSelChange) {
    Counting e;
    e.Text("abc");
    const int c0 = e.changes, s0 = e.selChanges;
    e.SelStart(1);
    EXPECT_EQ(e.selChanges, s0 + 1);
    e.SelStart(1);  // no move, no event
    EXPECT_EQ(e.selChanges, s0 + 1);
    e.SelLength(1);
    EXPECT_EQ(e.selChanges, s0 + 2);
    EXPECT_EQ(e.changes, c0);
    e.SelBold(true);
    EXPECT_EQ(e.changes, c0 + 1);
    e.SelIndent(100);
    EXPECT_EQ(e.changes, c0 + 2);
}

}  // namespace
