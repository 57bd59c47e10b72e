/*
 * Checks how text from a web address turns into a file name inside a record's folder. LeafName
 * reduces the text to one path component, RecordPath and InRecordFolder decide whether a path may
 * be used, and SetWebRootName and FreeLeafName settle which name an address gets when others are
 * taken. Much of this works through process-wide state (gUrl, msFile, the saved names, the names
 * remembered per record, the record header), so tests that touch it set it first and clear it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/capture_state.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "db/recstore.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "../fetch/fetch_fixture.h"

namespace fs = std::filesystem;
using capture::InRecordFolder;
using capture::LeafName;
using capture::RecordPath;

TEST(LeafNameTest, OutsideTextBecomesOneSafeComponent) {
    struct Case {
        // These are std::string, not const char*, because one input holds a zero byte at which a
        // plain literal would be cut.
        std::string in, out;
    } cases[] = {
        {"logo.gif", "logo.gif"},
        {"my%20file.js", "my file.js"},
        {"../../x.gif", "_._.._x.gif"},
        {"/etc/passwd", "_etc_passwd"},
        {"a%2F..%2Fb", "a_.._b"},
        {"a%252Fb", "a_2Fb"},  // decoded once only
        {std::string("a\0b.gif", 7), "a_b.gif"},
        {"x\r\ny.css", "x__y.css"},
        {"C:\\pics\\a.jpg", "C__pics_a.jpg"},
        {"q?a=1&b=\"2\"|<3>*", "q_a=1&b=_2___3__"},
        {"page.htm#top", "page.htm_top"},
        {"caf\xC3\xA9.png", "caf__.png"},
        {".htaccess", "_htaccess"},
        {"  spaced name.gif  ", "spaced name.gif"},
    };
    // Decoding comes before replacing. In "a%252Fb" the %25 becomes "%", and that leftover "%"
    // becomes "_", giving "a_2Fb". In "../../x.gif" each slash becomes "_" and then only the
    // leading dot does, giving "_._.._x.gif". Bytes are replaced singly, so the two-byte é yields
    // two underscores.
    for (const auto& c : cases) EXPECT_EQ(LeafName(c.in), c.out) << c.in;
}

TEST(LeafNameTest, NoEmptyOrDotNamesAndLengthIsCapped) {
    // "%2e%2E" decodes to "..", so the test for dot names has to look at the decoded text, not at
    // the input.
    for (std::string bad : {"", ".", "..", "   ", "%2e%2E"}) EXPECT_EQ(LeafName(bad, "index.html"), "index.html") << bad;
    EXPECT_EQ(LeafName(""), "file");
    std::string longName = std::string(300, 'a') + ".jpeg";
    std::string cut = LeafName(longName);
    // The input has 305 characters. The cut is taken out of the stem, so the extension survives
    // whole and the file type still shows.
    EXPECT_EQ(cut.size(), capture::kMaxLeafName);
    EXPECT_EQ(cut.substr(cut.size() - 5), ".jpeg");
    // A made name is its own leaf name.
    for (const std::string& s : {std::string("a%2F..%2Fb"), std::string("../x"), longName}) EXPECT_EQ(LeafName(LeafName(s)), LeafName(s));
}

class RecordFolderTest : public fetchtest::DataFolder {};

TEST_F(RecordFolderTest, OnlyPathsInsideTheRecordsFolderPass) {
    // "12" is a text prefix of "123", so a check that merely compared the start of the path would
    // let record 12 reach into record 123.
    fs::create_directories(gsDataPath + "/Web/123");
    fs::create_directories(gsDataPath + "/Web/12");
    struct Case {
        std::string path, docNum;
        bool inside;
    } cases[] = {
        {Folder() + "index.html", "7", true},
        {Folder() + "new/deeper.gif", "7", true},
        {Folder() + "index.html", "", true},
        {Folder(), "7", false},
        {Folder() + "../8/index.html", "7", false},
        {Folder() + "../8/index.html", "", true},
        {Folder() + "../../eNotra.mdb", "", false},
        {gsDataPath + "/Web/123/a.gif", "12", false},
        {gsDataPath + "/Web/12/a.gif", "12", true},
        {gsDataPath + "/Web/tmp/a.gif", "", false},
        {"/etc/passwd", "", false},
        {Folder() + "a.gif", "../7", false},
        {"", "7", false},
    };
    // An empty docNum accepts a file in any record's folder, yet still refuses Web/tmp and the
    // data folder itself. The bare folder path fails because it names no file.
    for (const auto& c : cases) EXPECT_EQ(InRecordFolder(c.path, c.docNum), c.inside) << c.path << " in " << c.docNum;
}

TEST_F(RecordFolderTest, ALinkPointingOutOfTheFolderIsOutside) {
    fs::create_directories(root + "/elsewhere");
    fs::create_directory_symlink(root + "/elsewhere", Folder() + "out");
    EXPECT_FALSE(InRecordFolder(Folder() + "out/x.gif", "7"));
    // Asked first while it is a plain new name, then made a link.
    EXPECT_TRUE(InRecordFolder(Folder() + "pw", "7"));
    fs::create_symlink("/etc/passwd", Folder() + "pw");
    // The path text is the same as in the passing call above, so an earlier yes for a name must
    // not be reused once the name has become a link.
    EXPECT_FALSE(InRecordFolder(Folder() + "pw", "7"));
}

TEST_F(RecordFolderTest, AFolderSwappedForALinkAfterItsFirstCheckIsOutside) {
    EXPECT_TRUE(InRecordFolder(Folder() + "a.gif", "7"));
    EXPECT_TRUE(InRecordFolder(Folder() + "b.gif", "7"));
    fs::create_directories(root + "/elsewhere");
    fs::remove_all(Folder());
    // The path is written without a trailing slash because the link itself has to take the name
    // "7".
    fs::create_directory_symlink(root + "/elsewhere", gsDataPath + "/Web/7");
    EXPECT_FALSE(InRecordFolder(Folder() + "a.gif", "7"));
    // Removes the link only. The directory it points to stays and is moved into its place next.
    fs::remove(gsDataPath + "/Web/7");
    fs::rename(root + "/elsewhere", gsDataPath + "/Web/7");  // another directory under the same name
    EXPECT_TRUE(InRecordFolder(Folder() + "a.gif", "7"));
}

TEST_F(RecordFolderTest, RecordPathTakesOnlySafeLeaves) {
    EXPECT_EQ(RecordPath("7", "logo.gif"), Folder() + "logo.gif");
    // Bad leaves are refused with an empty path, not repaired: "a%20b.gif" is not turned into "a
    // b.gif". Callers have to pass a name that has already been through LeafName.
    for (std::string bad : {"", "../x.gif", "a/b.gif", ".hidden", "a%20b.gif"}) EXPECT_EQ(RecordPath("7", bad), "") << bad;
}

TEST(LocalNamesTest, ImageNamesLoseWhatFollowsTheirExtension) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"http://example.com/pic.gif?w=100", "http://example.com/pic.gif"},
        {"http://example.com/a.swf?x.swf&y", "http://example.com/a.swf"},
        {"http://example.com/a.swf.swf?y", "http://example.com/a.swf.swf"},
        {"http://example.com/clip.mpeg", "http://example.com/clip.mpeg"},
        {"http://example.com/song.mp3?id=7", "http://example.com/song.mp3"},
        {"http://example.com/page.htm?x.gif", "http://example.com/page.htm?x.gif"},
        {"http://example.com/p.jpg", "http://example.com/p.jpg"},
    };
    // The extension has to belong to the path: "page.htm?x.gif" stays whole because its ".gif"
    // lies in the query. With "a.swf.swf?y" the cut falls after the last extension before the "?".
    for (const auto& c : cases) EXPECT_EQ(capture::JustifyImageName(c.in), c.out) << c.in;
}

TEST(LocalNamesTest, PageFileNamesAndBadCharacters) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"http://example.com/dir/", "index.html"},    {"http://example.com/show.asp?id=1", "show.asp"},
        {"http://example.com/a/b.htm#top", "b.htm"},  {"http://example.com/cgi/run?x=/y/z", "run"},
        {"http://example.com/?x=/y", ""},             {"http://example.com/my page.htm", "my page.htm"},
        {"localhost", "index.html"},
    };
    // The query is dropped before the last slash is sought, so "run?x=/y/z" gives "run" and not
    // "z". An address with a query but no page name gives an empty string, not "index.html".
    for (const auto& c : cases) EXPECT_EQ(capture::GetHtmlFromUrl2(c.in), c.out) << c.in;
    gUrl = "http://example.com/";
    EXPECT_TRUE(capture::HasBadFileChars("a:b.gif"));
    EXPECT_FALSE(capture::HasBadFileChars("a%b.gif"));
    EXPECT_FALSE(capture::HasBadFileChars(""));
    // The answer depends on the global gUrl: on this site a colon is accepted as part of a name,
    // while "?" stays bad.
    gUrl = "http://en.wikipedia.org/wiki/File:X";
    EXPECT_FALSE(capture::HasBadFileChars("a:b.gif"));
    EXPECT_TRUE(capture::HasBadFileChars("a?b.gif"));
    gUrl.clear();
}

TEST(LocalNamesTest, SavedNamesAreLookedUpByReferenceOnly) {
    capture::ClearSavedNames();
    capture::AddSavedName("getimg?id=5", "getimg1.gif");
    // This local name contains the first entry's reference, so a search through the whole table
    // text, not just its keys, could hit the wrong entry.
    capture::AddSavedName("other?id=6", "getimg?id=5x");
    capture::AddSavedName("logo.gif", "logo1.gif");  // has an ending: not entered
    EXPECT_EQ(capture::IsSavedName("GETIMG?ID=5"), "getimg1.gif");
    EXPECT_EQ(capture::IsSavedName(" getimg?id=5 "), "getimg1.gif");
    EXPECT_EQ(capture::IsSavedName("getimg1.gif"), "");  // a local name is no key
    EXPECT_EQ(capture::IsSavedName("logo.gif"), "");
    EXPECT_EQ(capture::IsSavedName(" "), "");
    capture::ClearSavedNames();
    EXPECT_EQ(capture::IsSavedName("getimg?id=5"), "");
}

class MainPageNameTest : public fetchtest::DataFolder {
protected:
    // Declared before recNum, which takes its address: members are built in this order and
    // destroyed in reverse.
    ui::Form form{"Form1"};
    ui::TextBox recNum{&form, "txtRecNum"};
    void SetUp() override {
        DataFolder::SetUp();
        recNum.Text("7");
        records::Header().txtRecNum = &recNum;
        capture::ClearSavedNames();
    }
    void TearDown() override {
        // The header outlives the fixture, so its pointer has to be dropped before recNum is
        // destroyed.
        records::Header().txtRecNum = nullptr;
        gUrl.clear();
        capture::msFile.clear();
        capture::ClearSavedNames();
        DataFolder::TearDown();
    }
    std::string NameFor(const std::string& url, bool keep = false) {
        gUrl = url;
        // EXPECT, not ASSERT, since ASSERT returns without a value and does not compile in a
        // function returning a string. After a failure msFile may still hold an earlier name.
        EXPECT_TRUE(capture::SetWebRootName(keep));
        return capture::msFile;
    }
};

TEST_F(MainPageNameTest, TheMainFileIsNamedAfterThePage) {
    struct Case {
        const char *url, *name;
    } cases[] = {
        {"http://example.com/default.asp", "default.htm"},
        {"http://example.com/", "index.html"},
        {"http://example.com/feed.xml", "feed.htm"},
        {"http://example.com/doc.mhtml", "doc.htm"},
        {"http://example.com/show.php?id=1", "index.html"},  // no page ending
        {"http://example.com/a/page.htm#top", "page.htm"},
        {"http://example.com/..%2F..%2Fx.htm", "_._.._x.htm"},
        {"http://example.com/%2e%2e.htm", "_..htm"},
    };
    // Keeps the names, because two of these addresses expect "index.html" and a name given to one
    // address counts as taken for the next.
    for (const auto& c : cases) EXPECT_EQ(NameFor(c.url, true), c.name) << c.url;
}

TEST_F(MainPageNameTest, ATakenNameGivesWayUnlessKept) {
    fetchtest::WriteBytes(Folder() + "index.html", "<html>first</html>");
    EXPECT_EQ(NameFor("http://example.com/"), "index1.html");
    // The same page asked again keeps the name it was given.
    EXPECT_EQ(NameFor("http://example.com/"), "index1.html");
    // No index1.html was written here; the name is passed over because it already belongs to the
    // example.com page.
    EXPECT_EQ(NameFor("http://example.org/"), "index2.html");
    EXPECT_EQ(NameFor("http://example.net/", true), "index.html");
    // Set directly, as NameFor expects success and this call has to fail.
    gUrl = "http://example.com/";
    recNum.Text("99");  // no such record folder
    EXPECT_FALSE(capture::SetWebRootName(false));
}

TEST_F(MainPageNameTest, FreeNamesSkipFilesAndNamesOfOtherAddresses) {
    fetchtest::WriteBytes(Folder() + "logo.gif", "one");
    capture::RememberAddressName("7", "http://a/x/logo.gif", "logo.gif");
    capture::RememberAddressName("7", "http://a/y/logo.gif", "logo1.gif");  // its file is gone
    EXPECT_EQ(capture::FreeLeafName("7", "logo.gif", "http://a/x/logo.gif"), "logo.gif");
    EXPECT_EQ(capture::FreeLeafName("7", "logo.gif", "http://a/y/logo.gif"), "logo1.gif");
    // logo.gif is on disk and logo1.gif is only remembered for another address; either is enough
    // to make a name taken.
    EXPECT_EQ(capture::FreeLeafName("7", "logo.gif", "http://a/z/logo.gif"), "logo2.gif");
    EXPECT_EQ(capture::FreeLeafName("7", "noext", ""), "noext");
}

// A page of many files of one name, each from a folder of its own: each
// gets a name of its own and keeps it when asked again; a record folder made
// anew starts from the name itself.
TEST_F(MainPageNameTest, ManyFilesOfOneNameEachKeepTheirOwn) {
    auto address = [](int i) { return "http://a/" + std::to_string(i) + "/0.png"; };
    for (int i = 0; i < 150; ++i) {
        const std::string name = capture::FreeLeafName("7", "0.png", address(i));
        // The number goes between stem and extension, so address 3 gets "0" + "3" + ".png" =
        // "03.png". ASSERT stops at the first wrong name, since the later ones build on it.
        ASSERT_EQ(name, i == 0 ? std::string("0.png") : "0" + std::to_string(i) + ".png");
        fetchtest::WriteBytes(Folder() + name, "png");
        capture::RememberAddressName("7", address(i), name);
    }
    EXPECT_EQ(capture::FreeLeafName("7", "0.png", address(3)), "03.png");
    EXPECT_EQ(capture::FreeLeafName("7", "0.png", address(149)), "0149.png");
    EXPECT_EQ(capture::FreeLeafName("7", "0.png", "http://b/0.png"), "0150.png");
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    // Deleting the files is not enough: a remembered name stays taken without its file, so "0.png"
    // would still belong to address 0.
    capture::ForgetRecordNames("7");
    EXPECT_EQ(capture::FreeLeafName("7", "0.png", "http://b/0.png"), "0.png");
}
