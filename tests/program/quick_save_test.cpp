// Quick Save as the user meets it, through the program's own start: a
// capture ends with the title, keywords and date the remembered choices
// ask for, in the record and in the main window's boxes. Headless.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/capture_state.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "app/globals.h"
#include "capture/droptarget/form4.h"
#include "capture/text/quick_save_state.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/data_object.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "drop_target_menu.h"

namespace programtest {
namespace {

class QuickSave : public DropTargetMenu {
protected:
    void DropText(const std::string& text) {
        ui::DataObject data;
        data.SetText(text, ui::vbCFText);
        Drop(Open().DropPad, data);
        RunFor(1500);
    }
    std::vector<std::string> ShownKeys() const {
        std::vector<std::string> out;
        for (int i = 0; i < f_->lstKeys.ListCount(); ++i) out.push_back(f_->lstKeys.List(i));
        return out;
    }
    bool Shows(const std::string& key) const {
        const auto keys = ShownKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

const char* kMail =
    "From: Ann Lee <lee@example.org>\r\nTo: bob@example.org\r\nSubject: Re: Quarterly figures\r\n"
    "Date: Thu, 25 Dec 2008 09:15:00 -0500\r\n\r\nThe figures are in the attached sheet.\r\n";

TEST_F(QuickSave, AMailTextIsTitledBySubjectDatedByItsDateLineAndKeyedByItsHeaders) {
    RememberChoices("eWizSubject", "eWizFindDate", "eWizTitleKeys");
    CopyText("the user's own words");
    const long before = records::Rst()->RecordCount();
    DropText(kMail);
    auto& rs = records::Rst();
    ASSERT_EQ(rs->RecordCount(), before + 1);
    EXPECT_EQ(vb::ToText(rs->Value("Title")), "Quarterly figures");
    EXPECT_EQ(f_->txtTitle.Text(), "Quarterly figures");
    const vb::DateTime date = vb::CDate(rs->Value("File Date"));
    EXPECT_EQ(vb::Year(date), 2008);
    EXPECT_EQ(vb::Month(date), 12);
    EXPECT_EQ(vb::Day(date), 25);
    EXPECT_EQ(*records::ReadShownDate(f_->txtDate.Text()), vb::DateSerial(2008, 12, 25));
    // The title's words and the mail's names and addresses are its keywords.
    for (const char* key : {"Quarterly", "figures", "Ann Lee", "lee@example.org", "bob@example.org"})
        EXPECT_TRUE(Shows(key)) << key;
    // The capture is over and left nothing of Quick Save's behind.
    EXPECT_FALSE(capture::gfQuickSave);
    EXPECT_TRUE(capture::gsSubjectLine.empty());
    EXPECT_TRUE(capture::gsDateFromText.empty());
    EXPECT_FALSE(IsImportBusy());
    // The subject and the date were read from the text, not through the
    // clipboard, which holds what the user put there.
    EXPECT_EQ(ui::Clipboard().GetText(), "the user's own words");

    // The same mail once more: the two records' titles stay apart, the new
    // one marked with its number, and the mark makes no keyword.
    const std::int32_t first = vb::CLng(rs->Value("DocNum"));
    DropText(kMail);
    ASSERT_EQ(rs->RecordCount(), before + 2);
    const std::int32_t second = vb::CLng(rs->Value("DocNum"));
    EXPECT_EQ(vb::ToText(rs->Value("Title")), "Quarterly figures  #" + std::to_string(second));
    auto earlier = records::Db()->OpenRecordset("SELECT Title FROM Imports WHERE DocNum = " + std::to_string(first));
    ASSERT_FALSE(earlier->EOF_());
    EXPECT_EQ(vb::ToText(earlier->Value("Title")), "Quarterly figures");
    for (const char* key : {"Quarterly", "figures"}) EXPECT_TRUE(Shows(key)) << key;
    EXPECT_FALSE(Shows("#" + std::to_string(second)));
}

TEST_F(QuickSave, TheFirstLineTitlesATextAndATooLongTitleIsCut) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "eWizTitleKeys");
    const std::string line(300, 'w');
    DropText("   \r\nCatalogue of winter plants\r\nsecond line\r\n");
    EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), "Catalogue of winter plants");
    EXPECT_TRUE(Shows("Catalogue"));
    EXPECT_TRUE(Shows("winter"));
    EXPECT_FALSE(Shows("of")) << "a stop word";

    DropText("word " + line + "\r\nrest");
    const std::string stored = vb::ToText(records::Rst()->Value("Title"));
    EXPECT_EQ(vb::Len(stored), 245);
    EXPECT_EQ(stored, vb::Left("word " + line, 245));

    // Letters of two, three and four bytes count one character each, and the
    // cut never splits one.
    for (const std::string letter : {"\xC3\xA4", "\xE6\x96\x87", "\xF0\x9F\x8C\xBF"}) {
        std::string letters;
        for (int i = 0; i < 300; ++i) letters += letter;
        DropText("word " + letters + "\r\nrest");
        const std::string title = vb::ToText(records::Rst()->Value("Title"));
        EXPECT_EQ(title, "word " + letters.substr(0, 240 * letter.size())) << letter;
    }
}

// A first line longer than a title keeps, dropped twice: the first record
// keeps the line's first 245 characters; the second, whose title the first
// already has, keeps the same start, cut shorter so that its number fits
// behind it. Every character of the line differs from its neighbours, so a
// cut that keeps any other stretch of it shows.
TEST_F(QuickSave, ALongTitleTakenByAnotherRecordKeepsItsStartAndEndsWithItsMark) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    std::string line = "Start:";
    for (int i = 0; vb::Len(line) < 300; ++i) line += std::to_string(i) + (i % 7 == 6 ? " " : "-");
    line += ":end";
    DropText(line + "\r\nrest");
    auto& rs = records::Rst();
    const std::int32_t first = vb::CLng(rs->Value("DocNum"));
    EXPECT_EQ(vb::ToText(rs->Value("Title")), vb::Left(line, 245));
    DropText(line + "\r\nrest");
    const std::int32_t second = vb::CLng(rs->Value("DocNum"));
    ASSERT_NE(second, first);
    const std::string mark = "  #" + std::to_string(second);
    const std::string expected = vb::Left(line, 245 - vb::Len(mark)) + mark;
    EXPECT_EQ(vb::ToText(rs->Value("Title")), expected);
    EXPECT_EQ(f_->txtTitle.Text(), expected);
    auto earlier = records::Db()->OpenRecordset("SELECT Title FROM Imports WHERE DocNum = " + std::to_string(first));
    ASSERT_FALSE(earlier->EOF_());
    EXPECT_EQ(vb::ToText(earlier->Value("Title")), vb::Left(line, 245));
}

// A finished capture names no row as its own any more: the clean-up of a
// later capture that fails before it appends a row (it removes the row
// its capture appended) leaves the record the user just made.
TEST_F(QuickSave, AFinishedCaptureLeavesNoRowForALaterFailureToRemove) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "eWizTitleKeys");
    DropText("Winter plants of the north\r\n");
    const std::int32_t made = vb::CLng(records::Rst()->Value("DocNum"));
    ASSERT_GT(made, 1);
    EXPECT_EQ(records::glAppendedDocNum, 0);
    records::DelRec(true);
    records::Rst()->Requery();
    records::Rst()->MoveLast();
    EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), made);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), "Winter plants of the north");
}

TEST_F(QuickSave, ATextKeepsItsFirstLineEvenWhenTheTitleIsLeftForLater) {
    RememberChoices("eWizTitleLater", "eWizCurrentDate", "eWizTitleKeys");
    DropText("Some notes of the day\r\n");
    EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), "Some notes of the day");
    // ... but no title keywords: the title was left for later.
    EXPECT_FALSE(Shows("notes"));
}

TEST_F(QuickSave, FilingAsksForAFolderWhenNoneIsSelected) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    mainwin::StorePref("Pref24", vb::Variant(true));
    AnswerMsgBox(ui::vbOK, "Your preferences call for adding");
    DropText("A note to be filed\r\n");
    EXPECT_TRUE(Shown("no Favorites  folder is selected.  "));
}

TEST_F(QuickSave, HtmlInADroppedTextGoesOnlyWhenTheUserSaysSoTwice) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    const std::string html = "<html><body><b>Bold</b> words <i>here</i> and <u>more</u></body></html>\r\n";
    struct Case {
        const char* what;
        int remove;  // the answer to "Do you want to remove the HTML ?"
        int keep;    // the answer to "... without the HTML ?" (0: never asked)
        bool tagsGone;
    };
    const Case cases[] = {
        {"removed and kept", ui::vbYes, ui::vbYes, true},
        {"removed, then put back", ui::vbYes, ui::vbNo, false},
        {"left as it came", ui::vbNo, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t mark = Boxes().size();
        auto shownNow = [&](const std::string& text) {
            for (std::size_t i = mark; i < Boxes().size(); ++i)
                if (Boxes()[i].prompt.find(text) != std::string::npos) return true;
            return false;
        };
        AnswerMsgBox(c.remove, "Do you want to remove the HTML ?");
        if (c.keep) AnswerMsgBox(c.keep, "without the HTML ?");
        DropText(html);
        EXPECT_TRUE(shownNow("This  document may contain  HTML."));
        EXPECT_EQ(shownNow("Do you want to keep this document"), c.keep != 0);
        child::frmChildForm* a = child::ActiveChild();
        ASSERT_NE(a, nullptr);
        const std::string shownText = a->Text1.Text();
        const std::string stored = vb::ToText(records::Rst()->Value("Text1"));
        EXPECT_NE(shownText.find(c.tagsGone ? "Bold words here and more" : "<b>Bold</b> words <i>here</i>"),
                  std::string::npos)
            << shownText;
        // The record keeps what the window shows.
        EXPECT_EQ(stored.find("<b>") == std::string::npos, c.tagsGone);
        EXPECT_NE(stored.find("Bold"), std::string::npos);
    }
}

}  // namespace
}  // namespace programtest
