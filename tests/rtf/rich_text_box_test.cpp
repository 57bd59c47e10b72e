// The rich-text box as a control on a form: its events, its input from the
// user (keys, typing, drops and drags) and its default property.
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtf/qt_access.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/data_object.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"
#include "support/harness/harness.h"

namespace {

struct ChildForm : ui::Form {
    rtf::RichTextBox Text1{this, "Text1"};
    std::vector<std::string> log;
    ChildForm() : Form("frmChild") {
        Text1.Change = [this] { log.push_back("Change " + Text1.Text()); };
        Text1.SelChange = [this] { log.push_back("SelChange " + std::to_string(Text1.SelStart())); };
        Text1.KeyDown = [this](int& key, int) {
            log.push_back("KeyDown " + std::to_string(key));
            if (key == ui::vbKeyF(5)) key = 0;
        };
    }
};

class RichTextBoxTest : public harness::ProgramTest {};

TEST_F(RichTextBoxTest, IsARichTextBoxWhoseDefaultIsItsRtf) {
    ChildForm f;
    f.Text1.TextRTF("{\\rtf1 {\\b x}}");
    EXPECT_EQ(f.Text1.TypeName(), "RichTextBox");
    EXPECT_EQ(vb::CStr(f.Text1.DefaultProperty()), f.Text1.TextRTF());
    EXPECT_EQ(f.log, (std::vector<std::string>{"Change x"}));
}

TEST_F(RichTextBoxTest, TypingKeysAndLimits) {
    ChildForm f;
    f.Show();
    f.Text1.SetFocus();
    f.Text1.UserType("ab");
    f.Text1.UserKey(ui::vbKeyReturn, 0, '\r');
    f.Text1.UserType("\xC3\xA7");  // ç
    EXPECT_EQ(f.Text1.Text(), "ab\r\n\xC3\xA7");
    EXPECT_EQ(f.Text1.SelStart(), 4);
    f.Text1.UserKey(ui::vbKeyBack, 0, ui::vbKeyBack);
    f.Text1.UserKey(ui::vbKeyLeft);
    f.Text1.UserKey(ui::vbKeyLeft, ui::vbShiftMask);
    EXPECT_EQ(f.Text1.SelText(), "b");
    f.Text1.UserKey(ui::vbKeyDelete);
    EXPECT_EQ(f.Text1.Text(), "a\r\n");
    // Ctrl with the arrows goes by words; with Shift it selects them.
    f.Text1.SelStart(0);
    f.Text1.UserType("tide tables ");
    f.Text1.SelStart(0);
    f.Text1.UserKey(ui::vbKeyRight, ui::vbCtrlMask | ui::vbShiftMask);
    EXPECT_EQ(f.Text1.SelText(), "tide ");
    f.Text1.UserKey(ui::vbKeyRight, ui::vbCtrlMask);
    EXPECT_EQ(f.Text1.SelStart(), 12);
    EXPECT_EQ(f.Text1.SelLength(), 0);
    f.Text1.UserKey(ui::vbKeyLeft, ui::vbCtrlMask | ui::vbShiftMask);
    EXPECT_EQ(f.Text1.SelText(), "tables ");
    f.Text1.SelStart(0);
    f.Text1.SelLength(12);
    f.Text1.SelText("");
    f.Text1.UserKey(ui::vbKeyF(5));  // swallowed by the handler: nothing typed
    f.Text1.MaxLength(3);
    f.Text1.UserKey(ui::vbKeyEnd, ui::vbCtrlMask);
    f.Text1.UserType("xyz");
    EXPECT_EQ(f.Text1.Text(), "a\r\nx");
    f.Text1.Locked(true);
    f.Text1.UserKey(ui::vbKeyBack, 0, ui::vbKeyBack);
    EXPECT_EQ(f.Text1.Text(), "a\r\nx");
    f.Text1.Locked(false);
    f.Text1.MaxLength(0);
    f.Text1.Enabled(false);
    f.Text1.UserType("q");
    ui::DataObject drop;
    drop.SetText("dropped", ui::vbCFText);
    f.Text1.OLEDropMode(ui::vbOLEDropAutomatic);
    f.Text1.UserDrop(drop);
    EXPECT_EQ(f.Text1.Text(), "a\r\nx");
    // Each typed change was raised as it happened, selection moves too.
    EXPECT_NE(std::find(f.log.begin(), f.log.end(), "Change ab"), f.log.end());
    EXPECT_NE(std::find(f.log.begin(), f.log.end(), "SelChange 1"), f.log.end());
}

// The desktop view edits the box's own document: each edit there is a
// change of the box, raised at once.
TEST_F(RichTextBoxTest, EditsOnTheSharedDocumentRaiseChange) {
    ChildForm f;
    f.Text1.Text("ab");
    f.log.clear();
    QTextDocument* doc = rtf::QtDocument(f.Text1);
    QTextCursor c(doc);
    c.setPosition(1);
    c.insertText("X");
    EXPECT_EQ(f.log, (std::vector<std::string>{"Change aXb"}));
    f.Text1.UserSelect(3, 1);
    EXPECT_EQ(f.Text1.SelText(), "Xb");
    EXPECT_EQ(f.log.back(), "SelChange 1");
}

// A handler can tell the user's edits from the program's: what the user
// types, deletes, drops, pastes or edits in the view, and what a command
// changes inside a ByUser scope, are the user's; the program setting the
// whole content is not, even when it does so inside the user's edit.
TEST_F(RichTextBoxTest, ChangeTellsTheUsersEditsFromTheProgramsWrites) {
    ChildForm f;
    f.Show();
    f.Text1.SetFocus();
    std::vector<bool> users;
    f.Text1.Change = [&] { users.push_back(f.Text1.UserChange()); };
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"program sets the text", [&] { f.Text1.TextRTF("{\\rtf1 ab}"); }, {false}},
        {"program replaces the selection", [&] { f.Text1.SelText("c"); }, {false}},
        {"typed", [&] { f.Text1.UserType("d"); }, {true}},
        {"Backspace", [&] { f.Text1.UserKey(ui::vbKeyBack, 0, ui::vbKeyBack); }, {true}},
        {"a command's format",
         [&] {
             f.Text1.SelStart(0);
             f.Text1.SelLength(1);
             rtf::RichTextBox::ByUser user(f.Text1);
             f.Text1.SelBold(vb::Variant(true));
         },
         {true}},
        {"the program's text inside a command",
         [&] {
             rtf::RichTextBox::ByUser user(f.Text1);
             f.Text1.Text("whole");
         },
         {false}},
        {"edited in the view",
         [&] {
             QTextCursor c(rtf::QtDocument(f.Text1));
             c.insertText("v");
         },
         {true}},
        {"the program refills what the user emptied",
         [&] {
             f.Text1.Change = [&] {
                 users.push_back(f.Text1.UserChange());
                 if (f.Text1.Text().empty()) f.Text1.Text("back");
             };
             f.Text1.UserKey(ui::vbKeyA, ui::vbCtrlMask);
             f.Text1.UserKey(ui::vbKeyDelete);
         },
         {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        users.clear();
        c.edit();
        EXPECT_EQ(users, c.expected);
        EXPECT_FALSE(f.Text1.UserChange()) << "after the edit";
    }
    EXPECT_EQ(f.Text1.Text(), "back");
}

// Ctrl+C, Ctrl+X and Ctrl+V work in the box as in every editor: out as
// text and rich text, in with the rich text's format, as the user's edit.
TEST_F(RichTextBoxTest, TheClipboardKeysCopyCutAndPasteRichText) {
    ChildForm f;
    f.Show();
    f.Text1.SetFocus();
    f.Text1.TextRTF("{\\rtf1 one {\\b two} three}");
    f.Text1.SelStart(4);
    f.Text1.SelLength(3);
    f.Text1.UserKey('C', ui::vbCtrlMask);
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFText), "two");
    EXPECT_TRUE(ui::Clipboard().GetFormat(ui::vbCFRTF));
    std::vector<bool> users;
    f.Text1.Change = [&] { users.push_back(f.Text1.UserChange()); };
    f.Text1.SelStart(0);
    f.Text1.SelLength(4);
    f.Text1.UserKey('X', ui::vbCtrlMask);
    EXPECT_EQ(f.Text1.Text(), "two three");
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFText), "one ");
    f.Text1.SelStart(9);
    f.Text1.UserKey('V', ui::vbCtrlMask);
    EXPECT_EQ(f.Text1.Text(), "two threeone ");
    // Rich text keeps its format; plain text goes in as it is.
    ui::Clipboard().Clear();
    ui::Clipboard().SetText("{\\rtf1 {\\b four}}", ui::vbCFRTF);
    f.Text1.UserKey('V', ui::vbCtrlMask);
    EXPECT_EQ(f.Text1.Text(), "two threeone four");
    f.Text1.SelStart(13);
    f.Text1.SelLength(4);
    EXPECT_TRUE(vb::CBool(f.Text1.SelBold()));
    EXPECT_EQ(users, (std::vector<bool>{true, true, true}));
    // Nothing selected: Ctrl+X takes nothing, the clipboard stays.
    f.Text1.SelLength(0);
    f.Text1.UserKey('X', ui::vbCtrlMask);
    EXPECT_EQ(f.Text1.Text(), "two threeone four");
    EXPECT_TRUE(ui::Clipboard().GetFormat(ui::vbCFRTF));
}

TEST_F(RichTextBoxTest, DoubleClickSelectsTheWordBeforeDblClickRuns) {
    ChildForm f;
    f.Show();
    std::string seen;
    f.Text1.DblClick = [&] { seen = f.Text1.SelText(); };
    f.Text1.Text("one two three");
    f.Text1.SelStart(5);
    f.Text1.UserDblClick();
    EXPECT_EQ(seen, "two");
}

TEST_F(RichTextBoxTest, AutomaticDropTakesRichTextFirstAndDragOffersBoth) {
    ChildForm f;
    f.Show();
    f.Text1.OLEDropMode(ui::vbOLEDropAutomatic);
    f.Text1.Text("[]");
    f.Text1.SelStart(1);
    ui::DataObject data;
    data.SetText("plain", ui::vbCFText);
    data.SetText("{\\rtf1 {\\b rich}}", ui::vbCFRTF);
    f.Text1.UserDrop(data);
    EXPECT_EQ(f.Text1.Text(), "[rich]");
    f.Text1.SelStart(1);
    f.Text1.SelLength(4);
    EXPECT_TRUE(vb::CBool(f.Text1.SelBold()));

    ui::DataObject text;
    text.SetText("txt", ui::vbCFText);
    f.Text1.SelStart(0);
    f.Text1.UserDrop(text);
    EXPECT_EQ(f.Text1.Text(), "txt[rich]");

    f.Text1.OLEDragMode(ui::vbOLEDragAutomatic);
    f.Text1.SelStart(4);
    f.Text1.SelLength(4);
    ui::DataObject out;
    EXPECT_NE(f.Text1.UserStartDrag(out), 0);
    EXPECT_EQ(out.GetText(ui::vbCFText), "rich");
    rtf::Document back;
    back.SetRtf(out.GetText(ui::vbCFRTF));
    EXPECT_EQ(back.Text(), "rich");
}

TEST_F(RichTextBoxTest, SelPrintPutsTheSelectionOnThePrintersPage) {
    ChildForm f;
    f.Text1.TextRTF("{\\rtf1 one {\\b two} three}");
    f.Text1.SelStart(4);
    f.Text1.SelLength(3);
    ui::Printer().Print("");
    f.Text1.SelPrint(ui::Printer().hDC());
    f.Text1.SelLength(0);
    ui::Printer().NewPage();
    f.Text1.SelPrint(ui::Printer().hDC());  // nothing selected: all of it
    ui::Printer().EndDoc();
    ASSERT_EQ(Services().PrintJobs().size(), 1u);
    const ui::PrintJob& job = Services().PrintJobs()[0];
    ASSERT_EQ(job.pages.size(), 2u);
    ASSERT_EQ(job.pages[0].items.size(), 2u);
    EXPECT_EQ(job.pages[0].items[1].kind, ui::PrintItem::RichText);
    rtf::Document printed;
    printed.SetRtf(job.pages[0].items[1].text);
    EXPECT_EQ(printed.Text(), "two");
    ASSERT_EQ(job.pages[1].items.size(), 1u);
    EXPECT_EQ(job.pages[1].items[0].text, f.Text1.TextRTF());

    Services().SetPrinters({});
    try {
        f.Text1.SelPrint(0);
        ADD_FAILURE() << "printed without a printer";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 482);
    }
}

}  // namespace
