// The text of the live page taken into a record, through the program's own
// start: the selection or the whole page of the program's browser becomes a
// word-processor record with its formatting, read from the page itself; the
// clipboard stays the user's. Headless.
#include <gtest/gtest.h>

#include <string>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/page_copy.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "program_fixture.h"
#include "support/http/test_server.h"

namespace programtest {
namespace {

// Drives the two copy calls, capture::CopySelectionOnPageWB and capture::CopyAllTextWB, on a page
// from a local test server, both directly and through the drop pad's popup. The fixture starts the
// program, opens the page in a live child and puts a known text on the clipboard. A test then
// selects or clears text in the page's document, sets the matching global flag or picks a popup
// item, and reads the outcome from the record set and the active child's Text1. Answers to message
// boxes are registered before the call that may raise them. A capture leaves the new record's
// child active, so a test must bring a live page back before it touches the page again.
const char* kPage =
    "<html><head><title>Words and tables</title></head><body>"
    "<p>Plain start <b>bold words</b> and <a href=\"http://example.com/next\">a link here</a> end.</p>"
    "<table><tr><td>cell one</td><td>cell two</td></tr></table></body></html>";

class PageTextCapture : public ProgramStart {
protected:
    void SetUp() override {
        ProgramStart::SetUp();
        StartFirstRun();
        // A fatal assertion inside StartFirstRun returns only from that function, so its failure
        // has to be looked for here before the page is opened.
        if (HasFatalFailure()) return;
        server_.Page("/page.htm", kPage);
        // The answer and gsTxtAddress both have to be in place before ShowNewChild, which opens
        // the page.
        AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
        gsTxtAddress = server_.Url("/page.htm");
        ASSERT_TRUE(child::ShowNewChild("frmaddress"));
        // Gives the page at most 100 rounds to load and stops at the first one that finds it
        // there; the assertion after it turns a page that never came into a set-up failure.
        for (int t = 0; t < 100 && !Loaded(); ++t) RunFor(100);
        ASSERT_TRUE(Loaded());
        ui::Clipboard().Clear();
        // A marker the tests compare with at their end: a capture that went by way of the
        // clipboard and did not put this back would show.
        ui::Clipboard().SetText("the user's own clipboard");
    }
    void TearDown() override {
        // Both flags are globals and outlive a test, including one that stopped early at an
        // assertion, so they are cleared here for the next test.
        gfAddSelection = false;
        gfSaveAllText = false;
        CloseProgram();
        ForgetProblems();
        ProgramStart::TearDown();
    }
    bool Loaded() {
        child::frmChildForm* c = child::ActiveChild();
        // An idle browser is not enough, since one that has not yet started on its address may be
        // idle too; the address must also be exactly the served page's.
        return c && !c->WebBrowser1.Busy() && c->WebBrowser1.LocationURL() == server_.Url("/page.htm");
    }
    // Needs an active child that shows a page: neither the child nor the document is checked for
    // null here.
    web::DocumentPtr LiveDocument() { return child::ActiveChild()->WebBrowser1.Document(); }
    // Reads the record set's current row, so it speaks of the new record only while that is the
    // current one.
    std::string RowText() { return vb::ToText(records::Rst()->Value("Text1")); }
    // The stored RTF turns bold on somewhere.
    bool RowHasBold() {
        const std::string row = RowText();
        // The control word must end right after the b, in a blank or in the next control word's
        // backslash. "\b bold" and "\b\i" count, while "\b0", which ends bold, and longer words
        // such as "\blue255" do not.
        return row.find("\\b ") != std::string::npos || row.find("\\b\\") != std::string::npos;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the address stays
    // served until the program has closed.
    testhttp::Server server_;
};

TEST_F(PageTextCapture, TheSelectionBecomesARecordWithItsBoldTextAndLeavesTheClipboard) {
    // The selection starts in the bold element, crosses plain text and stops inside the link's
    // words, so one record shows bold, plain and linked text together.
    ASSERT_TRUE(LiveDocument()->SelectText("bold words and a link"));
    const long before = records::Rst()->RecordCount();
    gfAddSelection = true;  // as Save Selected Text sets it
    EXPECT_TRUE(capture::CopySelectionOnPageWB());
    EXPECT_EQ(records::Rst()->RecordCount(), before + 1);
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Text1.Visible());
    EXPECT_EQ(vb::Trim(c->Text1.Text()), "bold words and a link");
    const std::string row = RowText();
    // rfind with position 0 tries only the start of the row, so this holds only when the stored
    // text begins with the RTF header.
    EXPECT_EQ(row.rfind("{\\rtf", 0), 0u) << "the record keeps rich text";
    EXPECT_TRUE(RowHasBold()) << "bold kept";
    EXPECT_NE(row.find("HYPERLINK \"http://example.com/next\""), std::string::npos) << "the link keeps its address";
    EXPECT_EQ(ui::Clipboard().GetText(), "the user's own clipboard");
}

TEST_F(PageTextCapture, TableCellsAskWhetherToKeepThePlainText) {
    struct Case {
        const char* what;
        int first, second;  // answers; 0: not asked
        bool plain;         // the record keeps the plain text (no bold)
    };
    // The second question comes only after a Yes to the first. Yes then No goes back to the
    // formatted text, so only Yes, Yes leaves a record without bold.
    for (const Case& k : {Case{"Yes, Yes: plain", ui::vbYes, ui::vbYes, true},
                          Case{"Yes, No: rich again", ui::vbYes, ui::vbNo, false},
                          Case{"No: rich", ui::vbNo, 0, false}}) {
        SCOPED_TRACE(k.what);
        web::DocumentPtr doc = LiveDocument();
        // Selecting everything in the body takes in the table, which is what raises the question,
        // and the bold words, whose formatting tells a rich record from a plain one.
        doc->SelectNodeContents(doc->body());
        AnswerMsgBox(k.first, "may contain table");
        // With 0 no answer is registered, since the second box is not expected in that case.
        if (k.second) AnswerMsgBox(k.second, "Do you want to keep");
        gfAddSelection = true;
        EXPECT_TRUE(capture::CopySelectionOnPageWB());
        EXPECT_EQ(RowHasBold(), !k.plain);
        gfAddSelection = false;
        EXPECT_NE(child::ActiveChild()->Text1.Text().find("cell one"), std::string::npos);
        // Back to the live page for the next case.
        gsTxtAddress = server_.Url("/page.htm");
        AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
        // The capture left the word-processor record's child active, and LiveDocument reads the
        // active child, so the page is opened anew before the next selection.
        ASSERT_TRUE(child::ShowNewChild("frmaddress"));
        for (int t = 0; t < 100 && !Loaded(); ++t) RunFor(100);
        ForgetProblems();
    }
}

TEST_F(PageTextCapture, NothingSelectedSaysToDragTheText) {
    LiveDocument()->ClearSelection();
    AnswerMsgBox(ui::vbOK, "Couldn't save the selected text.");
    gfAddSelection = true;
    // The call itself reports the failure by returning false, besides showing the box.
    EXPECT_FALSE(capture::CopySelectionOnPageWB());
    EXPECT_TRUE(Shown("and dropping the selected text to"));
}

TEST_F(PageTextCapture, TheWholePageBecomesARecordAndASuspectCopyGivesWayToThePageText) {
    const long before = records::Rst()->RecordCount();
    gfSaveAllText = true;
    // The page's text as a caller hands it in, without formatting; the bold found in the row below
    // therefore has to come from the page itself.
    const std::string pageText = "Plain start bold words and a link here end.\r\ncell one cell two";
    EXPECT_TRUE(capture::CopyAllTextWB(pageText));
    EXPECT_EQ(records::Rst()->RecordCount(), before + 1);
    const std::string shown = child::ActiveChild()->Text1.Text();
    EXPECT_NE(shown.find("bold words"), std::string::npos);
    EXPECT_NE(shown.find("cell two"), std::string::npos);
    EXPECT_TRUE(RowHasBold()) << "the page's bold text kept";
    EXPECT_EQ(ui::Clipboard().GetText(), "the user's own clipboard");

    struct Case {
        std::string text;
        bool suspect;
    };
    // SuspectCopy is asked directly, without making records: an ordinary phrase must pass, while
    // percent escapes, a run of "<" and script source must each be judged suspect.
    for (const Case& c : {Case{"plain words of a page", false}, Case{"a%20b", true}, Case{"x%3Dy", true},
                          Case{"<<<<< five", true},
                          Case{"function f() { document.write('x'); }", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(capture::SuspectCopy(c.text), c.suspect);
    }
}

// Save All Text of a page of blocks the rich text does not know as such
// (sections, a header, a figure's caption, an inline SVG's label) and of a
// frame: each text stands apart from the next, as the page shows them.
TEST_F(PageTextCapture, TheTextsOfAdjacentBlocksAndFramesStayApart) {
    // Both pages are set before the navigation, because the frame's relative address makes the
    // browser ask for /framed.htm while it loads /blocks.htm.
    server_.Page("/blocks.htm",
                 "<html><head><title>Blocks</title></head><body><header>Head words</header><nav>Nav words</nav>"
                 "<section>Section one</section><section>Section two</section>"
                 "<figure><svg width=\"90\" height=\"20\"><text x=\"0\" y=\"15\">INLINE SVG</text></svg>"
                 "<figcaption>inline svg</figcaption></figure><article>Article words</article>"
                 "<iframe src=\"framed.htm\"></iframe></body></html>");
    server_.Page("/framed.htm", "<html><body><main>Frame words</main></body></html>");
    child::ActiveChild()->WebBrowser1.Navigate(server_.Url("/blocks.htm"));
    for (int t = 0; t < 100 && child::ActiveChild()->WebBrowser1.LocationURL() != server_.Url("/blocks.htm"); ++t)
        RunFor(100);
    // The loop above waits only for the address to change, so this leaves time for the document
    // and its frame to come in.
    RunFor(1000);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    const long before = records::Rst()->RecordCount();
    ChoosePopupItem("SaveAllTextWB");
    f->rtbDropPad.UserClick();
    RunFor(1000);
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    const std::string text = child::ActiveChild()->Text1.Text();
    // Each text is paired with the one after it in page order. "INLINE SVG" and "inline svg"
    // differ only in case, which the case-sensitive search relies on to tell the label from the
    // caption.
    const std::pair<const char*, const char*> neighbours[] = {{"Head words", "Nav words"},
                                                              {"Nav words", "Section one"},
                                                              {"Section one", "Section two"},
                                                              {"Section two", "INLINE SVG"},
                                                              {"INLINE SVG", "inline svg"},
                                                              {"inline svg", "Article words"},
                                                              {"Article words", "Frame words"}};
    for (const auto& [first, next] : neighbours) {
        SCOPED_TRACE(std::string(first) + " | " + next);
        const std::size_t a = text.find(first), b = text.find(next);
        ASSERT_NE(a, std::string::npos) << text;
        ASSERT_NE(b, std::string::npos) << text;
        // At least one character must stand between the two. With "Head words" at 0, ten
        // characters long, "Nav words" at 10 fails and at 11 passes. It also keeps the unsigned
        // length computed below from wrapping.
        ASSERT_GT(b, a + std::string(first).size()) << text;
        // Blanks and line ends between them (a frame's text follows an empty
        // paragraph, a no-break space), and nothing else.
        const std::string between =
            vb::Replace(text.substr(a + std::string(first).size(), b - a - std::string(first).size()), "\u00A0", " ");
        EXPECT_EQ(between.find_first_not_of(" \r\n\t"), std::string::npos) << "[" << between << "]";
    }
}

// Both commands as the user gives them: the main window's drop pad beside
// the live page, the item chosen from its import popup. The live page stays
// open; nothing selected makes no record.
TEST_F(PageTextCapture, TheImportPopupsCommandsMakeTheRecords) {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_TRUE(f->rtbDropPad.Visible());
    // Kept because giMDI moves to the new record's child after a capture; this number is the way
    // back to the page.
    const int live = child::giMDI;
    auto choose = [&](const char* item) {
        // The item has to be chosen before the click, which is what opens the popup.
        ChoosePopupItem(item);
        f->rtbDropPad.UserClick();
        RunFor(1000);
    };
    auto backToLivePage = [&] {
        child::MDI(live)->SetFocus();
        RunFor(300);
        ASSERT_EQ(child::giMDI, live);
    };
    // Taken once for all three commands: the counts expected are one more, two more, and still two
    // more after the command that finds no selection.
    const long before = records::Rst()->RecordCount();
    choose("SaveAllTextWB");
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_NE(child::ActiveChild()->Text1.Text().find("cell two"), std::string::npos);
    // The record opens in a child of its own and does not take over the live page's.
    EXPECT_NE(child::ActiveChild(), child::MDI(live));
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), server_.Url("/page.htm"));
    ASSERT_NE(child::MDI(live), nullptr) << "the live page stays open";
    EXPECT_FALSE(IsImportBusy());
    EXPECT_TRUE(gsTask.empty());

    backToLivePage();
    // Words inside the bold element keep their bold.
    ASSERT_TRUE(LiveDocument()->SelectText("bold words"));
    choose("SaveSelectedWB");
    ASSERT_EQ(records::Rst()->RecordCount(), before + 2);
    EXPECT_EQ(vb::Trim(child::ActiveChild()->Text1.Text()), "bold words");
    EXPECT_TRUE(RowHasBold());
    EXPECT_FALSE(IsImportBusy());

    backToLivePage();
    LiveDocument()->ClearSelection();
    AnswerMsgBox(ui::vbOK, "Couldn't save the selected text.");
    choose("SaveSelectedWB");
    EXPECT_EQ(records::Rst()->RecordCount(), before + 2);
    EXPECT_FALSE(IsImportBusy());
    EXPECT_TRUE(gsTask.empty());
    EXPECT_EQ(ui::Clipboard().GetText(), "the user's own clipboard");
}

// Save All Text in a child that shows no page, with no page text handed in:
// the box, and no record.
TEST_F(PageTextCapture, NoAddressAndNoPageTextMakesNoRecord) {
    // Saving a selection first is the way to a child without a page: the new record's child
    // becomes the active one, and its browser has no address.
    ASSERT_TRUE(LiveDocument()->SelectText("bold words"));
    gfAddSelection = true;
    ASSERT_TRUE(capture::CopySelectionOnPageWB());
    gfAddSelection = false;
    ASSERT_TRUE(child::MDI(child::giMDI)->WebBrowser1.LocationURL().empty()) << "a word-processor record's child";
    // Counted after that first record, so only one made by the failing command would change it.
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbOK, "Couldn't  retrieve the data for");
    gfSaveAllText = true;
    EXPECT_FALSE(capture::CopyAllTextWB(""));
    EXPECT_TRUE(Shown("Couldn't  retrieve the data for"));
    EXPECT_EQ(records::Rst()->RecordCount(), before);
}

}  // namespace
}  // namespace programtest
