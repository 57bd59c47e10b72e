// Editing keys that reach a page while the address box or a header text box
// is the field typed into: what the field shows afterwards (text, caret,
// selection), what the browser is told, and the shared caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child/page_typing.h"
#include "platform/vb/strings.h"

namespace childtest {
namespace {

using child::FieldKey;
using child::FieldKeyResult;

// A field that behaves as the program's text boxes do: setting the text
// puts the caret at the start, a caret past the end goes to the end and
// drops the selection, the selection's text is replaced with the caret
// after it, and the focus arriving restores an armed caret.
class Field : public child::TypedField {
public:
    Field(std::string text, int start = 0, int length = 0, bool focused = true)
        : text_(std::move(text)), start_(start), length_(length), focused_(focused) {}
    std::string Text() const override { return text_; }
    void SetText(const std::string& t) override {
        text_ = t;
        start_ = length_ = 0;
    }
    std::int32_t SelStart() const override { return start_; }
    void SetSelStart(std::int32_t v) override {
        if (v < 0) throw std::logic_error("negative caret");
        start_ = std::min(v, N());
        length_ = 0;
    }
    std::int32_t SelLength() const override { return length_; }
    void SetSelLength(std::int32_t v) override { length_ = std::min(v, N() - start_); }
    std::string SelText() const override { return vb::Mid(text_, start_ + 1, length_); }
    void SetSelText(const std::string& t) override {
        text_ = vb::Left(text_, start_) + t + vb::Mid(text_, start_ + length_ + 1);
        start_ += static_cast<int>(vb::Len(t));
        length_ = 0;
    }
    void SetFocus() override {
        if (focused_) return;
        focused_ = true;
        if (child::gfRestoreCaret) {
            SetSelStart(child::giSelStart);
            child::gfRestoreCaret = false;
        }
    }
    std::int32_t MaxLength() const override { return max_; }
    int max_ = 0;

private:
    std::int32_t N() const { return static_cast<std::int32_t>(vb::Len(text_)); }
    std::string text_;
    int start_, length_;
    bool focused_;
};

class Desk : public child::TypingDesk {
public:
    std::string ActiveControlName() const override { return active; }
    void FocusField(const std::string& name) override {
        focused.push_back(name);
        active = name;
    }
    bool AddressListOpen() const override { return listOpen; }
    void Beep() override { ++beeps; }
    child::TypedField* AddressBox() override { return nullptr; }
    child::TypedField* TextBoxOf(ui::Control*) override { return nullptr; }
    std::string active;
    std::vector<std::string> focused;
    bool listOpen = false;
    int beeps = 0;
};

enum class Branch { Address, TextBox };

struct Case {
    const char* what;
    Branch branch;
    std::string text;
    int start, length;  // the field's selection at the key-down
    int g;               // giSelStart at the key-down
    int key;
    bool shift;
    // Afterwards:
    std::string text2;
    int start2, length2, g2;
    bool cancel;
    int beeps;
};

constexpr int kBack = 8, kTab = 9, kSpace = 32, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39, kDown = 40,
              kDelete = 46;

class PageTyping : public ::testing::Test {
protected:
    void SetUp() override {
        child::gfRestoreCaret = false;
        child::gfAddKeyEntered = false;
        child::giSelStart = -1;
    }
    void TearDown() override { SetUp(); }
    FieldKeyResult Press(Branch b, Field& f, int key, bool shift = false, bool ctrl = false) {
        FieldKey k{key, shift, ctrl, b == Branch::Address ? f.SelLength() : 0};
        return b == Branch::Address ? child::TypeIntoAddress(f, desk, k) : child::TypeIntoTextBox(f, desk, k);
    }
    Desk desk;
};

TEST_F(PageTyping, EditingKeysChangeTheFieldAsTheUserExpects) {
    const Case cases[] = {
        {"backspace in the middle", Branch::Address, "abcd", 2, 0, 2, kBack, false, "acd", 1, 0, 1, true, 0},
        {"backspace at the start beeps", Branch::Address, "abcd", 0, 0, 0, kBack, false, "abcd", 0, 0, 0, true, 1},
        {"backspace over all", Branch::Address, "abcd", 0, 4, 0, kBack, false, "", 0, 0, 0, true, 0},
        {"backspace over a part", Branch::Address, "abcd", 1, 2, 1, kBack, false, "ad", 1, 0, 1, true, 0},
        {"delete at the end", Branch::Address, "abcd", 4, 0, 4, kDelete, false, "abcd", 4, 0, 4, true, 0},
        {"delete before a letter", Branch::Address, "abcd", 1, 0, 1, kDelete, false, "acd", 1, 0, 1, true, 0},
        {"space at the end", Branch::Address, "ab", 2, 0, 2, kSpace, false, "ab ", 3, 0, 3, true, 0},
        {"space inside", Branch::Address, "ab", 1, 0, 1, kSpace, false, "a b", 2, 0, 2, true, 0},
        // Only the selected letter becomes a blank: the same letter elsewhere stays.
        {"space over a selection", Branch::Address, "abab", 1, 1, 1, kSpace, false, "a ab", 2, 0, 2, true, 0},
        {"left over all", Branch::Address, "abc", 0, 3, 0, kLeft, false, "abc", 2, 0, 2, true, 0},
        {"left at the start beeps", Branch::Address, "abc", 0, 0, 0, kLeft, false, "abc", 0, 0, 0, true, 1},
        {"shift+left grows the selection", Branch::Address, "abcd", 2, 1, 2, kLeft, true, "abcd", 1, 2, 1, true, 0},
        {"right", Branch::Address, "abcd", 1, 0, 1, kRight, false, "abcd", 2, 0, 2, true, 0},
        {"right to the end", Branch::Address, "abcd", 1, 3, 1, kRight, false, "abcd", 4, 0, 4, true, 0},
        {"shift+home", Branch::Address, "abcd", 3, 0, 3, kHome, true, "abcd", 0, 3, 0, true, 0},
        {"shift+end", Branch::Address, "abcd", 1, 0, 1, kEnd, true, "abcd", 1, 3, 1, true, 0},
        {"end", Branch::Address, "abcd", 1, 0, 1, kEnd, false, "abcd", 4, 0, 4, true, 0},

        {"backspace in a box", Branch::TextBox, "abcd", 2, 0, 2, kBack, false, "acd", 1, 0, 1, true, 0},
        {"backspace at the start of a box", Branch::TextBox, "abcd", 0, 0, 0, kBack, false, "abcd", 0, 0, 0, true, 1},
        {"backspace over a part of a box", Branch::TextBox, "abcdef", 2, 2, 2, kBack, false, "abef", 2, 0, 2, true, 0},
        {"delete at the start of a box", Branch::TextBox, "abcd", 0, 0, 0, kDelete, false, "bcd", 0, 0, 0, true, 0},
        {"delete a selection in a box", Branch::TextBox, "abcd", 1, 2, 1, kDelete, false, "ad", 1, 0, 1, true, 0},
        {"space inside a box", Branch::TextBox, "ab", 1, 0, 1, kSpace, false, "a b", 2, 0, 2, true, 0},
        {"space over the second of two", Branch::TextBox, "Tom and tom", 8, 3, 8, kSpace, false, "Tom and  ", 9, 0, 9,
         true, 0},
        {"left in a box", Branch::TextBox, "abcd", 2, 0, 2, kLeft, false, "abcd", 1, 0, 1, true, 0},
        {"left at the start of a box", Branch::TextBox, "abcd", 0, 0, 0, kLeft, true, "abcd", 0, 0, 0, true, 1},
        {"right at the end of a box", Branch::TextBox, "abcd", 4, 0, 4, kRight, false, "abcd", 4, 0, 4, true, 1},
        {"right in a box", Branch::TextBox, "abcd", 1, 0, 1, kRight, false, "abcd", 2, 0, 2, true, 0},
        {"home in a box", Branch::TextBox, "abcd", 3, 0, 3, kHome, false, "abcd", 0, 0, 0, true, 0},
        {"end in a box", Branch::TextBox, "abcd", 1, 0, 1, kEnd, false, "abcd", 4, 0, 4, true, 0},
        // A letter: the caret goes to the shared position, the box keeps its
        // text (the letter itself is the box's to type), the browser is not stopped.
        {"a letter at the end", Branch::TextBox, "abcde", 5, 0, 5, 'A', false, "abcde", 5, 0, 6, false, 0},
        {"a letter over a selection", Branch::TextBox, "abcde", 1, 3, 1, 'A', false, "ae", 1, 0, 2, false, 0},
        // Keys that type nothing leave the selection and the caret alone.
        {"down over a selection", Branch::TextBox, "abcde", 1, 3, 1, kDown, false, "abcde", 1, 3, 1, false, 0},
        {"page down over a selection", Branch::TextBox, "abcde", 1, 3, 1, 34, false, "abcde", 1, 3, 1, false, 0},
        {"F1 over a selection", Branch::TextBox, "abcde", 1, 3, 1, 112, false, "abcde", 1, 3, 1, false, 0},
        // Characters, not bytes.
        {"backspace after an accent", Branch::TextBox, "h\xc3\xa9llo", 2, 0, 2, kBack, false, "hllo", 1, 0, 1, true, 0},
        {"space after an accent", Branch::Address, "\xc3\xa9t\xc3\xa9", 1, 0, 1, kSpace, false, "\xc3\xa9 t\xc3\xa9", 2,
         0, 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        desk.beeps = 0;
        Field f(c.text, c.start, c.length);
        child::giSelStart = c.g;
        const FieldKeyResult r = Press(c.branch, f, c.key, c.shift);
        EXPECT_EQ(f.Text(), c.text2);
        EXPECT_EQ(f.SelStart(), c.start2);
        EXPECT_EQ(f.SelLength(), c.length2);
        EXPECT_EQ(child::giSelStart, c.g2);
        EXPECT_EQ(r.cancel, c.cancel);
        EXPECT_EQ(desk.beeps, c.beeps);
    }
}

TEST_F(PageTyping, WhatTheKeyDownDoesNextAndWhereTheFocusGoes) {
    // Left in the address box ends the key there; Delete and Space stop the
    // key from reaching the page further up.
    Field address("abc", 0, 3);
    child::giSelStart = 0;
    EXPECT_TRUE(Press(Branch::Address, address, kLeft).toEnding);
    Field address2("abc", 3);
    child::giSelStart = 3;
    FieldKeyResult del = Press(Branch::Address, address2, kDelete);
    EXPECT_TRUE(del.stopBubble && del.cancel && !del.toEnding);

    // The arrows down and up move in the open list only.
    Field list("abc");
    EXPECT_TRUE(Press(Branch::Address, list, kDown).cancel);
    desk.listOpen = true;
    EXPECT_FALSE(Press(Branch::Address, list, kDown).cancel);

    // A Ctrl key that edits nothing goes to the shortcuts; one that edits is the field's.
    EXPECT_FALSE(Press(Branch::Address, list, 'K', false, true).mine);
    EXPECT_TRUE(Press(Branch::Address, list, kHome, false, true).mine);
    EXPECT_FALSE(Press(Branch::TextBox, list, 'K', false, true).mine);
    EXPECT_FALSE(Press(Branch::TextBox, list, 116).mine);  // F5 refreshes the page

    // Right at the end of a box ends the key there.
    Field box("abcd", 4);
    child::giSelStart = 4;
    EXPECT_TRUE(Press(Branch::TextBox, box, kRight).toEnding);

    // Tab goes round the header fields; a field outside the ring keeps it.
    const std::pair<const char*, const char*> ring[] = {{"txtTitle", "txtURL"},     {"txtURL", "txtSource"},
                                                        {"txtSource", "txtAddress"}, {"txtAddress", "txtAddKey"},
                                                        {"txtAddKey", "txtTitle"},   {"TXTTITLE", "txtURL"}};
    for (const auto& [from, to] : ring) {
        desk.active = from;
        desk.focused.clear();
        EXPECT_TRUE(Press(Branch::TextBox, box, kTab).cancel);
        EXPECT_EQ(desk.focused, std::vector<std::string>{to}) << from;
    }
    desk.active = "txtDate";
    desk.focused.clear();
    Press(Branch::TextBox, box, kTab);
    EXPECT_TRUE(desk.focused.empty());
    // Tab in the address box lands on the keyword box.
    desk.active = "txtAddress";
    desk.focused.clear();
    Press(Branch::Address, box, kTab);
    EXPECT_EQ(desk.focused, std::vector<std::string>{"txtAddKey"});
}

TEST_F(PageTyping, TheCaretFollowsTheKeywordBoxAndTheFocusAndTheLimits) {
    // Entered without a caret of its own, the keyword box's first Right
    // starts from the beginning.
    child::gfAddKeyEntered = true;
    Field keyword("abcde", 3);
    child::giSelStart = 3;
    Press(Branch::TextBox, keyword, kRight);
    EXPECT_EQ(keyword.SelStart(), 1);
    EXPECT_FALSE(child::gfAddKeyEntered);

    // A box that takes the focus for the key puts its caret where the keys
    // left it.
    Field away("abcdef", 0, 0, /*focused=*/false);
    child::giSelStart = 4;
    Press(Branch::TextBox, away, kBack);
    EXPECT_EQ(away.Text(), "abcef");
    EXPECT_EQ(away.SelStart(), 3);
    EXPECT_FALSE(child::gfRestoreCaret);

    // A full box takes no space: nothing of its end is cut off.
    Field full("abcde", 2);
    full.max_ = 5;
    child::giSelStart = 2;
    desk.beeps = 0;
    EXPECT_TRUE(Press(Branch::TextBox, full, kSpace).cancel);
    EXPECT_EQ(full.Text(), "abcde");
    EXPECT_EQ(desk.beeps, 1);
    // Over a selection there is room.
    Field replace("abcde", 1, 1);
    replace.max_ = 5;
    child::giSelStart = 1;
    Press(Branch::TextBox, replace, kSpace);
    EXPECT_EQ(replace.Text(), "a cde");

    // Texts longer than a short integer counts.
    const std::string big(40000, 'x');
    Field large(big + "y", 40001);
    child::giSelStart = 40001;
    Press(Branch::TextBox, large, kBack);
    EXPECT_EQ(large.Text(), big);
    EXPECT_EQ(child::giSelStart, 40000);
}

TEST(PageTypingText, TheCutsAndTheSpaceAtEveryEdge) {
    struct Cut {
        std::string got, want;
    };
    const Cut cuts[] = {
        {child::DelCharBefore("abc", 0), "abc"},  {child::DelCharBefore("abc", 3), "ab"},
        {child::DelCharBefore("abc", 4), "abc"},  {child::DelCharBefore("abc", -1), "abc"},
        {child::DelCharAfter("abc", 0), "bc"},    {child::DelCharAfter("abc", 2), "ab"},
        {child::DelCharAfter("abc", 3), "abc"},   {child::DelCharAfter("abc", -1), "abc"},
        {child::DelString("abcdef", 2, 2), "abef"}, {child::DelString("abcdef", 0, 2), "cdef"},
        {child::DelString("abcdef", 4, 3), "abcd"}, {child::DelString("abcdef", 4, 4), "abcdef"},
        {child::DelString("abcdef", -1, 2), "abcdef"},
        {child::AddSpace("abc", 1), "a bc"},       {child::AddSpace("abc", 0), " abc"},
        {child::AddSpace("abc", 3), "abc "},       {child::AddSpace("abc", 9), "abc "},
        {child::AddSpace("", 0), " "},             {child::AddSpace("abc", -1), "abc"},
        {child::DelCharBefore("\xc3\xa9\xc3\xa8", 1), "\xc3\xa8"},
    };
    for (const Cut& c : cuts) EXPECT_EQ(c.got, c.want);

    for (int k : {int{'A'}, int{'Z'}, int{'0'}, int{'9'}, 96, 111, 186, 192, 219, 222, 226}) EXPECT_TRUE(child::TypesCharacter(k)) << k;
    for (int k : {33, 34, 38, 40, 45, 91, 112, 116, 123, 144}) EXPECT_FALSE(child::TypesCharacter(k)) << k;
}

}  // namespace
}  // namespace childtest
