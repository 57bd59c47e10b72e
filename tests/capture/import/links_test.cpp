/*
 * Follows a page's links from the selector dialog to the saved record. The selector tests fill
 * frmLinks by hand or through PreSavePageLinks, then read the ticks, the flags and gsSelLinks that
 * the dialog leaves behind. The run tests start from such a choice: GetLinks downloads the chosen
 * files and rewrites the main page, and ReplaceLinks points saved pages at each other. The two
 * halves meet in globals, chiefly gsSelLinks, the link totals and gsLinksPageUrl, so the fixtures
 * reset many of these around each test.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "app/capture_state.h"
#include "capture/common/external_page.h"
#include "capture/common/import_state.h"
#include "capture/fetch/links_collect.h"
#include "capture/fetch/links_dialog.h"
#include "capture/import/links_run.h"
#include "app/records_view.h"
#include "db/recstore.h"
#include "capture/common/leaf_name.h"
#include <map>
#include "../fetch/fetch_fixture.h"
#include "support/file_size_limit.h"

using namespace capture;

namespace {

// The dialog, the page window and the choice are globals. SetUp empties the choice and its two
// flags, and TearDown unloads a dialog that a failed test left open, so that the next test starts
// without its rows.
class LinkSelector : public fetchtest::FetchProgram {
protected:
    void SetUp() override {
        FetchProgram::SetUp();
        // The host decides which rows count as on-site, and the full address decides which links
        // are internal.
        gUrl = "http://www.example.com/dir/page.htm";
        gsSelLinks.clear();
        gbLinksChosen = gbLinksCancel = false;
    }
    void TearDown() override {
        if (frmLinks.IsLoaded()) frmLinks->Unload();
        ExternalPage::Close();
        records::LastApp.clear();
        gsLinksPageUrl.clear();
        FetchProgram::TearDown();
    }
    // Fills the dialog directly, without reading a page: the text goes in the row itself and the
    // address in its first sub-item, under the keys K1, K2 and so on. ListItems() counts from 1,
    // so the first pair given is ListItems()(1).
    frmLinksForm& Dialog(const std::vector<std::pair<std::string, std::string>>& rows) {
        frmLinksForm& f = frmLinks.Get();
        f.Show();
        int k = 0;
        for (const auto& [text, address] : rows) {
            ui::ListItem& row = f.lvwLinks.ListItems().Add(-1, "K" + std::to_string(++k), text);
            row.SubItems(1, address);
        }
        return f;
    }
    // Reads the count from the label the user sees. atoi gives 0 for a caption that does not start
    // with a number, so an empty label also counts as nothing ticked.
    int Selected() { return std::atoi(frmLinks->lblSelectedLinks.Caption().c_str()); }
};

TEST_F(LinkSelector, TicksCountAndImportHandsTheChoiceOver) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 12; ++i) rows.push_back({"link " + std::to_string(i), "http://www.example.com/" + std::to_string(i) + ".htm"});
    frmLinksForm& f = Dialog(rows);
    Click(f.cmdSelectAll);
    EXPECT_EQ(Selected(), 12);
    // UserCheck stands for a click on the row's own box, so the label must follow a single row as
    // well as the buttons: 12 less 1 is 11.
    f.lvwLinks.UserCheck(f.lvwLinks.ListItems()(3), false);
    EXPECT_EQ(Selected(), 11);
    // Ticked first so that the 0 expected after Deselect All shows that the button clears this box
    // too.
    f.chkOnsiteLinks.Value(1);
    Click(f.cmdDeselectAll);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(f.chkOnsiteLinks.Value(), 0);
    EXPECT_EQ(f.chkOffsiteLinks.Value(), 0);
    // Nothing ticked: two blanks.
    Click(f.cmdOk);
    EXPECT_EQ(gsSelLinks, "  ");
    EXPECT_EQ(glTotalSelectedLinks, 0);
    EXPECT_EQ(glTotalLinks, 12);
    EXPECT_TRUE(gbLinksChosen);
    EXPECT_FALSE(gbLinksCancel);
    EXPECT_FALSE(frmLinks.IsLoaded());
}

// The first address is the page's own with "#part" added. Ticking it brings up the question, and
// after the answer Yes the row stays unticked and uncounted.
TEST_F(LinkSelector, AnInternalLinkIsQuestioned) {
    frmLinksForm& f = Dialog({{"a", "http://www.example.com/dir/page.htm#part"}, {"b", "http://www.example.com/x.htm#"}});
    AnswerMsgBox(ui::vbYes, "internal link");
    f.lvwLinks.UserCheck(f.lvwLinks.ListItems()(1), true);
    EXPECT_FALSE(f.lvwLinks.ListItems()(1).Checked());
    EXPECT_EQ(Selected(), 0);
    f.lvwLinks.UserCheck(f.lvwLinks.ListItems()(2), true);  // a "#" at the end asks nothing
    EXPECT_EQ(Selected(), 1);
    Click(f.cmdOk);
    // Two blanks stand before and after each chosen address. GetLinks is given its choice in this
    // same form below, so a change to the separator has to reach both sides.
    EXPECT_EQ(gsSelLinks, "  http://www.example.com/x.htm#  ");
    EXPECT_EQ(glTotalSelectedLinks, 1);
}

TEST_F(LinkSelector, OnsiteAndOffsiteRows) {
    frmLinksForm& f = Dialog({{"own", "http://example.com/a.htm"},
                              {"sub", "http://news.example.com/b.htm"},
                              {"other", "http://other.org/c.htm"}});
    f.chkOnsiteLinks.Value(1);
    EXPECT_TRUE(f.lvwLinks.ListItems()(1).Checked());
    EXPECT_FALSE(f.lvwLinks.ListItems()(2).Checked());  // another name and a dot before the domain
    EXPECT_FALSE(f.lvwLinks.ListItems()(3).Checked());
    // Adds the two rows the on-site box left out; the first row keeps its tick, which makes three.
    f.chkOffsiteLinks.Value(1);
    EXPECT_EQ(Selected(), 3);
    // Clearing reaches further than ticking did: the news.example.com row loses its tick along
    // with the first row, and only other.org remains, so 3 becomes 1.
    f.chkOnsiteLinks.Value(0);
    EXPECT_FALSE(f.lvwLinks.ListItems()(1).Checked());
    EXPECT_FALSE(f.lvwLinks.ListItems()(2).Checked());
    EXPECT_EQ(Selected(), 1);
    // Cancel sets gbLinksChosen as well as gbLinksCancel, so gbLinksChosen alone does not tell
    // that links were picked.
    Click(f.cmdCancel);
    EXPECT_TRUE(gbLinksCancel);
    EXPECT_TRUE(gbLinksChosen);
    EXPECT_EQ(gsSelLinks, "");  // the choice keeps its last value
}

// Covers what makes a row: the repeated News link is listed once, an image link takes its file
// name or its alt text, and a link holding only a line break gets " (not found)". The link of
// plain blanks, the anchor without an address and the area of the map give no row.
TEST_F(LinkSelector, TheLinksOfThePageAreListedOnce) {
    Site("p.htm",
         "<html><body><a href='a.htm'>News</a><a href='a.htm'>News</a><a href='a.htm'>Other text</a>"
         "<a href='http://other.org/x.htm'>Off</a><a href='http://other.org/'>Off</a>"
         "<a href='/img.htm'><img src='pics/logo.gif'></a>"
         "<a href='nav.htm'><img src='_derived/n.gif' alt=\"Home page\"></a><a href='e.htm'>\r\n</a>"
         "<a href='sp.htm'>   </a><a name='top'>no address</a><map><area href='m.htm'></map>"
         "<a href='mailto:a@b.com'>mail</a></body></html>");
    gUrl = server->Url("/p.htm");
    // The links are read from a window that shows the page, so the page is opened at gUrl before
    // the command runs.
    records::LastApp = "IE";
    ExternalPage::Open(gUrl);
    gfExternalSave = true;
    PreSavePageLinks();
    gfExternalSave = false;
    ASSERT_FALSE(gbLinksAbort);
    EXPECT_EQ(gsLinksPageUrl, gUrl);
    ASSERT_TRUE(frmLinks.IsLoaded());
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& row : frmLinks->lvwLinks.ListItems()) shown.push_back({row->Text(), row->SubItems(1)});
    // Sorted because the test does not depend on the order of the rows. The comparison is by byte,
    // so the expected list has capitals before small letters: "Other text" comes before
    // "logo.gif".
    std::sort(shown.begin(), shown.end());
    std::vector<std::pair<std::string, std::string>> want = {
        {" (not found)", server->Url("/e.htm")},   {"Home page", server->Url("/nav.htm")},
        // A link whose text and address begin another's is a link of its own.
        {"News", server->Url("/a.htm")},           {"Off", "http://other.org/"},
        {"Off", "http://other.org/x.htm"},
        {"Other text", server->Url("/a.htm")},     {"logo.gif", server->Url("/img.htm")},
        {"mail", "mailto:a@b.com"},
    };
    EXPECT_EQ(shown, want);
    EXPECT_EQ(frmLinks->lblTotalLinks.Caption(), "8");
    // One more than the eight rows shown; the array's size is not the number of links.
    EXPECT_EQ(mlArrLinksSize, 9);
    // The two sides are compared as truth values, so a local row in this colour fails just as a
    // plain "Off" or "mail" row does.
    for (const auto& row : frmLinks->lvwLinks.ListItems())
        EXPECT_EQ(row->ForeColor() == 0xFF0000, row->Text() == "Off" || row->Text() == "mail") << row->Text();
}

// The page window answers the readers of a capture only for the very
// address it shows: an address it merely begins, or one that begins it, is
// another page.
TEST_F(LinkSelector, ThePageWindowAnswersOnlyForItsOwnAddress) {
    Site("page.htm", "<html><head><title>Shown</title></head><body>x</body></html>");
    const std::string shown = server->Url("/page.htm");
    ExternalPage::Open(shown);
    EXPECT_NE(ExternalPage::Showing(shown), nullptr);
    std::string upper = shown;
    for (std::size_t i = 0; i < upper.find("://"); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    EXPECT_NE(ExternalPage::Showing(upper), nullptr) << "the scheme in any case";
    // Each of these shares its beginning with the address shown, so a comparison by prefix in
    // either direction would wrongly accept one of them.
    for (const std::string& other : {server->Url("/page.htm2"), server->Url("/page"), server->Url("/page.htm?x=1"),
                                     server->Url("/")})
        EXPECT_EQ(ExternalPage::Showing(other), nullptr) << other;
}

TEST_F(LinkSelector, APageWithoutLinksStopsTheCommand) {
    Site("none.htm", "<html><body><a name='x'>nothing</a></body></html>");
    gUrl = server->Url("/none.htm");
    records::LastApp = "IE";
    ExternalPage::Open(gUrl);
    AnswerMsgBox(ui::vbOK, "may not have selected");
    PreSavePageLinks();
    EXPECT_TRUE(gbLinksAbort);
    EXPECT_TRUE(gbLinksChosen);
    EXPECT_FALSE(frmLinks.IsLoaded());
    // SetUp resets the chosen and cancel flags but not this one, so the test puts it back itself.
    gbLinksAbort = false;
}

// The page's HTML came, but no window of the program shows the page, so its
// links cannot be read: the user is told so and the selector goes with the
// message instead of waiting empty behind it.
TEST_F(LinkSelector, APageNoWindowShowsClosesTheSelectorWithItsMessage) {
    Site("shown.htm", "<html><body><a href='a.htm'>A</a></body></html>");
    gUrl = server->Url("/shown.htm");
    // With no page window opened and LastApp empty, the command has nothing to read links from.
    records::LastApp.clear();
    gfWebImport = true;
    AnswerMsgBox(ui::vbOK, "import each link separately");
    PreSavePageLinks();
    gfWebImport = false;
    EXPECT_TRUE(gbLinksAbort);
    EXPECT_TRUE(gbLinksChosen);
    EXPECT_FALSE(frmLinks.IsLoaded());
    gbLinksAbort = false;
}

// ImageLinkText gives the file name of the image's address, whatever the quotes, case or blanks
// around it. For an image under _derived/ the alt text is used instead, and without one the result
// is empty.
TEST(LinkTexts, ImagesAndHrefs) {
    EXPECT_EQ(ImageLinkText("<img src=\"http://s.com/a/b/logo.gif\" width=3>"), "logo.gif");
    EXPECT_EQ(ImageLinkText("<IMG SRC = pic.png>"), "pic.png");
    EXPECT_EQ(ImageLinkText("<img src='_derived/home.gif' alt='Home'>"), "Home");
    EXPECT_EQ(ImageLinkText("<img alt=\"Back to top\" src=\"_derived/up.gif\">"), "Back to top");
    EXPECT_EQ(ImageLinkText("<img src='_derived/x.gif'>"), "");
    // The same address in double quotes, single quotes and none, then in a link tag and in plain
    // text. Only the three anchors change, and each keeps its own quoting and letter case.
    std::string page = "<a href=\"page2.html\">p</a> <A HREF='page2.html'>q</A> <a href=page2.html>r</a> "
                       "<link href=\"page2.html\"> page2.html";
    EXPECT_EQ(ReplaceHrefValue(page, "page2.html", "p2.htm"),
              "<a href=\"p2.htm\">p</a> <A HREF='p2.htm'>q</A> <a href=p2.htm>r</a> <link href=\"page2.html\"> page2.html");
}

}  // namespace

namespace {

// A record held in memory. DocNum reads as 7 whatever is stored, to match the folder Web/7/ that
// the files go to; another field never set reads as an empty Variant.
struct RecordRow : app::RecordsView {
    std::map<std::string, vb::Variant> fields;
    vb::Variant Field(const std::string& name) override {
        if (name == "DocNum") return vb::Variant(7);
        return fields[name];
    }
    void SetField(const std::string& name, const vb::Variant& v) override { fields[name] = v; }
};

// Starts after the selector: a main page index.html at /site/, with the record answered by row.
// TearDown takes row out of the program before the fixture, which owns it, is destroyed.
class LinksRun : public fetchtest::FetchProgram {
protected:
    RecordRow row;
    void SetUp() override {
        FetchProgram::SetUp();
        app::SetRecords(&row);
        gsLinksPageUrl = gUrl = server->Url("/site/index.html");
        msFile = "index.html";
        gsDupes.clear();
    }
    void TearDown() override {
        app::SetRecords(nullptr);
        gsLinksPageUrl.clear();
        gsSavedLinkFiles.clear();
        gsSavedLinkMap.clear();
        msFile.clear();
        msFileOrig.clear();
        FetchProgram::TearDown();
    }
};

// Two of the three chosen links can be served and one answers 404. The totals are set by hand, as
// the dialog would leave them: 5 links less 3 chosen gives 2 skipped, and the 3 chosen split into
// 2 saved and 1 failed.
TEST_F(LinksRun, ChosenFileLinksAreSavedAndTheRecordGetsItsSummary) {
    Site("site/files/doc.zip", "PK\x03\x04 zip");
    Site("site/pics/big.jpg", "\xFF\xD8\xFF\xE0 jpg");
    server->Error("/site/gone.pdf", 404);
    std::string html = "<html><body><a href=\"files/doc.zip\">doc</a> <a href='pics/big.jpg'>big</a>"
                       "<a href=gone.pdf>gone</a> <a href=\"other.htm\">not chosen</a>"
                       "<link href=\"files/doc.zip\"> files/doc.zip <a href=\"files/doc.zip\" target=_blank>again</a>"
                       "</body></html>";
    fetchtest::WriteBytes(Folder() + "index.html", html);
    gsSelLinks = "  " + server->Url("/site/files/doc.zip") + "  " + server->Url("/site/pics/big.jpg") + "  " +
                 server->Url("/site/gone.pdf") + "  ";
    glTotalSelectedLinks = 3;
    glTotalLinks = 5;
    AnswerMsgBox(ui::vbOK, "Links Saved");
    GetLinks(html, gsLinksPageUrl);

    EXPECT_EQ(fetchtest::ReadBytes(Folder() + "doc.zip"), "PK\x03\x04 zip");
    EXPECT_TRUE(std::filesystem::exists(Folder() + "big.jpg"));
    std::string saved = fetchtest::ReadBytes(Folder() + "index.html");
    EXPECT_NE(saved.find("<a href=\"doc.zip\">doc</a>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<a href='big.jpg'>big</a>"), std::string::npos) << saved;
    // A link that could not be saved gets its full address, since the relative gone.pdf would
    // point into the record's folder.
    EXPECT_NE(saved.find("<a href=" + server->Url("/site/gone.pdf") + ">gone"), std::string::npos) << saved;
    // Only the anchors' values change; the page's text and other tags stay.
    EXPECT_NE(saved.find("<link href=\"files/doc.zip\"> files/doc.zip"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<a href=\"doc.zip\" Xtarget=_blank>again</a>"), std::string::npos) << saved;
    // Two anchors name the file, yet it is downloaded once.
    EXPECT_EQ(server->Requests("/site/files/doc.zip"), 1);

    auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().prompt, "Links Saved: 2\r\rLinks Skipped: 2\r\rBroken/Failed Links: 1");
    EXPECT_EQ(vb::CStr(row.fields["ForumName"]), "2 links saved, 2 links skipped, 1 broken/failed links");
    // The number of links saved is kept in this field, beside the summary text.
    EXPECT_EQ(vb::CLng(row.fields["LastMsgNum"]), 2);
    EXPECT_FALSE(gbNoLinksSaved);
    EXPECT_TRUE(gsSelLinks.empty());  // the run's choice is cleared
}

// The main page rewritten with its links saved cannot be written (the
// disk takes no file that large): the page saved before stays whole.
TEST_F(LinksRun, AMainPageThatCannotBeRewrittenStaysAsSaved) {
    Site("site/files/doc.zip", "PK\x03\x04 zip");
    const std::string html = "<html><body><a href=\"files/doc.zip\">doc</a>" + std::string(300000, ' ') +
                             "<p>The end of the page.</p></body></html>";
    fetchtest::WriteBytes(Folder() + "index.html", html);
    gsSelLinks = "  " + server->Url("/site/files/doc.zip") + "  ";
    glTotalSelectedLinks = 1;
    glTotalLinks = 1;
    AnswerMsgBox(ui::vbOK, "Links Saved");
    {
        // The small zip fits under the limit and the page of over 300000 bytes does not, so only
        // the rewriting of the page fails. The page itself is written before the limit is set.
        testsupport::FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.Set());
        GetLinks(html, gsLinksPageUrl);
    }
    EXPECT_TRUE(std::filesystem::exists(Folder() + "doc.zip"));
    const std::string kept = fetchtest::ReadBytes(Folder() + "index.html");
    // The size is checked first and the text as a plain truth value, so a failure does not print
    // the whole page.
    EXPECT_EQ(kept.size(), html.size());
    EXPECT_TRUE(kept == html);
}

// The main page was saved as index1.html, so a link to index.html must follow the remembered name
// and not its own leaf. The fragment "#top" is kept, "../site/page2.html" is resolved before it is
// looked up, and addresses with no saved page stay as written. Lone line feeds become CR LF, while
// an existing CR LF is not doubled.
TEST_F(LinksRun, SavedPagesPointAtEachOther) {
    std::string docNum = "7";
    capture::RememberAddressName(docNum, server->Url("/site/index.html"), "index1.html");
    capture::RememberAddressName(docNum, server->Url("/site/page2.html"), "page2.html");
    msFileOrig = "index1.html";
    fetchtest::WriteBytes(Folder() + "index1.html", "<a href=\"page2.html#top\">2</a>\n<a href=\"/\">home</a>\r\n");
    // A script's quotes within quotes are the page's own text and stay.
    fetchtest::WriteBytes(Folder() + "page2.html", "<p>\n<a href=\"index.html\">back</a><a href=\"../site/page2.html\">me</a>"
                                                   "<a href=\"http://other.org/\">out</a><a href=\"docs/a.pdf\">pdf</a>"
                                                   "<script>s = '\"' + q + \"'\";</script>");
    // missing.html is listed but not on disk; it must be passed over, not created.
    gsSavedLinkFiles = {"index1.html", "page2.html", "missing.html"};
    ReplaceLinks(0);
    EXPECT_EQ(fetchtest::ReadBytes(Folder() + "index1.html"),
              "<a href=\"page2.html#top\">2</a>\r\n<a href=\"index1.html\">home</a>\r\n");
    EXPECT_EQ(fetchtest::ReadBytes(Folder() + "page2.html"),
              "<p>\r\n<a href=\"index1.html\">back</a><a href=\"page2.html\">me</a>"
              "<a href=\"http://other.org/\">out</a><a href=\"docs/a.pdf\">pdf</a>"
              "<script>s = '\"' + q + \"'\";</script>");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "missing.html"));
}

}  // namespace
