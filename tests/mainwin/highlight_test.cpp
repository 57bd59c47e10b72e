// Highlighting in a saved page's file, headless: what the selection finds
// in the file and what the file holds afterwards, for a text found once, a
// link, a duplicate, an entity, a selection across a bold word, and the
// removal that gives the file back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/globals.h"
#include "fixture.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "mainwin/form1a.h"
#include "platform/ui/services.h"
#include "platform/web/dom.h"

namespace fs = std::filesystem;

namespace {

using mainwin::Form1;
using mainwin_test::ChildForm;
using mainwin_test::DbShape;
using mainwin_test::MainWindowTest;

// The expected pages are composed with this tag and compared byte for byte, so it must match the
// program's markup down to the spaces and the capitals of the colour.
const std::string kYellow = "<span style=\"background-color: #FFFF00\">";

class Highlight : public MainWindowTest {
protected:
    // Brings the program to record 2 with its saved page in a browser child. The order matters:
    // the settings and WebRoot must be in the file before Form1.Get loads them, and the page must
    // be on disk before Navigate asks for it.
    void Start(const std::string& page) {
        const std::string db = DataFile("eNotra.mdb");
        MakeDatabase(db, DbShape{3});
        Exec(db, "UPDATE Imports SET WebRoot = 'page.htm' WHERE DocNum = 2");
        // A database past its first start and its one-time questions.
        Exec(db, "UPDATE UserSelections SET Pref16 = False, Pref01 = True, LastCurrentRec = 2");
        Exec(db, "UPDATE UserSelections2 SET Pref37 = True");
        fs::create_directories(Folder());
        Write(page);
        Form1.Get();
        ASSERT_TRUE(Form1.IsLoaded());
        Form1->Show();
        mainwin::Form1a.Get();
        ::rst->FindFirst("[DocNum] = 2");
        child_ = std::make_unique<ChildForm>();
        // The child takes slot 1, and its word processor is hidden, as this record is shown by the
        // browser.
        child_->Tag(vb::Variant(1));
        child_->Text1.Visible(false);
        child_->Show();
        child_->WebBrowser1.Navigate(inet::PathToFileAddress((Folder() / "page.htm").string()));
    }
    void TearDown() override {
        // The child unloads while the main window and the database still stand. Children() is
        // reset here because the base TearDown does not touch it.
        if (child_ && child_->Loaded()) child_->Unload();
        mainwin::Links() = mainwin::Hooks{};
        mainwin::Children() = mainwin::ChildLink{};
        MainWindowTest::TearDown();
    }
    fs::path Folder() const { return fs::path(gsDataPath) / "Web" / "2"; }
    // Binary mode here and in Read keeps CR LF and bare line feeds as they are, which the cases
    // below compare.
    void Write(const std::string& text) { std::ofstream(Folder() / "page.htm", std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(Folder() / "page.htm", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sets the selection as the browser would report it, as plain text and as markup. The wait
    // matters because the file may just have been rewritten, and a selection belongs to the
    // document that is loaded now.
    void Select(const std::string& text, const std::string& html) {
        RunFor(300);  // the page (re)loads
        web::DocumentPtr doc = child_->WebBrowser1.Document();
        ASSERT_NE(doc, nullptr);
        doc->SetShownSelection(text, html);
    }
    std::unique_ptr<ChildForm> child_;
};

TEST_F(Highlight, TheSelectionIsWrappedInTheFileWhereItCanBeFoundOnceAndOnlyThere) {
    struct Case {
        const char* name;
        std::string page, text, html, after;  // after: "" = the page unchanged
        const char* box;                       // the box shown, or ""
    };
    // It ends in a bare line feed, so a case also shows whether its edit touches the line ends:
    // "once" keeps them, while the link cases turn them into CR LF.
    const std::string head = "<html><body>\n";
    // The text and the file may differ and still match. In the link case "Nile" stands twice in
    // the page, yet the link's own is wrapped. In the bold case the selection says b where the
    // file says B, and the file keeps its capital. "heron" twice is ambiguous, so the page stays
    // as it was.
    const Case cases[] = {
        {"once", head + "<p>Alpha beta gamma.</p>\n", "gamma", "gamma",
         head + "<p>Alpha beta " + kYellow + "gamma</span>.</p>\n", ""},
        {"a link's text", head + "<a href=\"n.htm\">Nile</a> and the Nile\n", " Nile ", "Nile",
         // Its bare line feeds become CR LF.
         "<html><body>\r\n<a href=\"n.htm\">" + kYellow + "Nile</a></span> and the Nile\r\n", ""},
        {"a link's text where some lines end in CR LF already",
         "<html><body>\r\n<a href=\"n.htm\">Nile</a> and the Nile\n", " Nile ", "Nile",
         "<html><body>\r\n<a href=\"n.htm\">" + kYellow + "Nile</a></span> and the Nile\r\n", ""},
        {"twice", head + "<p>heron, heron</p>\n", "heron", "heron", "", "There are duplicate values of"},
        {"an entity", head + "<p>Fish &amp; Chips</p>\n", "Fish & Chips", "Fish &amp; Chips",
         head + "<p>" + kYellow + "Fish &amp; Chips</span></p>\n", ""},
        {"across a bold word", head + "<p>The quick <B>brown</B> fox jumps</p>\n", "The quick brown fox jumps",
         "The quick <b>brown</b> fox jumps",
         head + "<p>" + kYellow + "The quick <B>brown</B> fox jumps</span></p>\n", ""},
        {"nothing selected", head + "<p>x</p>\n", "", "", "", "No selected text was found."},
    };
    Start(cases[0].page);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write(k.page);
        Select(k.text, k.html);
        // The answer is scripted before the click, since the box opens inside the handler.
        if (*k.box) AnswerMsgBox(ui::vbOK, k.box);
        Form1->YellowHighlight_Click();
        EXPECT_EQ(Read(), k.after.empty() ? k.page : k.after);
        if (*k.box) EXPECT_NE(Boxes().back().prompt.find(k.box), std::string::npos) << Boxes().back().prompt;
    }
}

TEST_F(Highlight, RemoveHighlightGivesBackTheFileAsItWas) {
    // The lines already end in CR LF, so a change of line ends cannot spoil the exact comparison
    // at the end.
    const std::string page = "<html><body>\r\n<p>Alpha beta gamma.</p>\r\n";
    Start(page);
    Select("gamma", "gamma");
    Form1->BlueHighlight_Click();
    // Without this check the test would also pass if neither command did anything.
    EXPECT_NE(Read(), page);
    // After the reload the selection's markup carries the span with its colour, and the removal
    // depends on that: plain "beta" below gets the box instead.
    Select("gamma", "<span style=\"background-color: #9EC8F2\">gamma</span>");
    Form1->RemoveHighlight_Click();
    EXPECT_EQ(Read(), page);
    // A selection without a highlight colour: nothing to remove.
    Select("beta", "beta");
    AnswerMsgBox(ui::vbOK, "Couldn't find the highlighted text.");
    Form1->RemoveHighlight_Click();
    EXPECT_EQ(Read(), page);
}

}  // namespace

namespace {

// The page file is the record folder's file of the stored page's base name:
// a stored name that points outside the folder reaches nothing there.
TEST_F(Highlight, OnlyTheRecordFoldersOwnPageFileIsRewritten) {
    const std::string page = "<html><body>\n<p>Alpha beta gamma.</p>\n";
    Start(page);
    // From record 2's folder the stored name ../1/other.htm leads to exactly this file, and it
    // holds the same text, so following the name would find "gamma" and change it. The base name
    // other.htm does not exist in Web/2, hence the box, and page.htm is left alone too.
    const fs::path outside = fs::path(gsDataPath) / "Web" / "1" / "other.htm";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside, std::ios::binary) << page;
    ::rst->Edit();
    ::rst->Fields("WebRoot") = vb::Variant("../1/other.htm");
    ::rst->Update();
    Select("gamma", "gamma");
    AnswerMsgBox(ui::vbOK, "Couldn't highlight this text. The");
    Form1->YellowHighlight_Click();
    std::ifstream in(outside, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), page);
    EXPECT_EQ(Read(), page);
}

}  // namespace
