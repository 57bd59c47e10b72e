/*
 * Checks the file helpers against real files in a fresh temporary folder: existence tests,
 * reading, path splitting, folder listing and the removal of record folders. FilesTest and
 * RmTreeTest take root and the global paths from AppEnv, build a small tree with WriteBytes, call
 * one helper and compare its answer with the disk. The removal tests also depend on globals that
 * say which records are in use, so these are put back afterwards. The path splitter tests work on
 * strings alone and need no folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/records_view.h"
#include "fixture.h"

namespace fs = std::filesystem;
using apptest::AppEnv;
using apptest::WriteBytes;

class FilesTest : public AppEnv {};

TEST_F(FilesTest, FileExistCountsOnlyFilesWithContent) {
    WriteBytes(root + "/empty.txt", "");
    WriteBytes(root + "/one.txt", "x");
    fs::create_directories(root + "/folder");
    struct Case {
        std::string path;
        bool expected;
    } cases[] = {
        {root + "/empty.txt", false}, {root + "/one.txt", true},   {root + "/folder", false},
        {"", false},                  {root + "/folder/", false}, {root + "/*", false},
        {root + "/missing.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExist(c.path), c.expected) << c.path;
}

TEST_F(FilesTest, FileExistOnTheOldSystemCountsFoldersAndEmptyFiles) {
    WriteBytes(root + "/empty.txt", "");
    // The same empty file that counts as missing in the test above counts as present under this
    // system name, and so does a folder.
    gOS = "Windows 2000";
    EXPECT_TRUE(FileExist(root + "/empty.txt"));
    EXPECT_TRUE(FileExist(root));
    // SetUp does not reset gOS, so a value left here would carry the old rule into the tests that
    // run after this one.
    gOS.clear();
}

TEST_F(FilesTest, DirExistsAcceptsTrailingSeparatorAndBlanks) {
    WriteBytes(root + "/file.txt", "x");
    EXPECT_TRUE(DirExists(root));
    EXPECT_TRUE(DirExists(root + "/"));
    // Blanks around the path are dropped before the folder is looked up.
    EXPECT_TRUE(DirExists("  " + root + "  "));
    EXPECT_TRUE(DirExists("/"));
    EXPECT_FALSE(DirExists(root + "/file.txt"));
    EXPECT_FALSE(DirExists(""));
    EXPECT_FALSE(DirExists(root + "/nope"));
}

TEST_F(FilesTest, ReadFileKeepsBytesAndLineEnds) {
    // The length is given because the literal holds a zero byte. Without the 6, std::string would
    // stop after the four bytes A, CR, LF, B and the test would no longer cover the zero and the
    // C.
    WriteBytes(root + "/a.txt", std::string("A\r\nB\0C", 6));
    EXPECT_EQ(ReadFile(root + "/a.txt"), std::string("A\r\nB\0C", 6));
    // Text that is not UTF-8 is read as code page 1252.
    WriteBytes(root + "/ansi.txt", "caf\xE9 \x80");
    // Byte E9 is U+00E9 and becomes C3 A9; byte 80 is the euro sign in code page 1252, U+20AC, and
    // becomes E2 82 AC. A lone E9 before a blank is not valid UTF-8, which is what selects this
    // reading.
    EXPECT_EQ(ReadFile(root + "/ansi.txt"), "caf\xC3\xA9 \xE2\x82\xAC");
    // A folder path and a missing file both read as empty text, so a caller cannot tell them from
    // an empty file by the result.
    EXPECT_EQ(ReadFile(root + "/"), "");
    EXPECT_EQ(ReadFile(root + "/missing.txt"), "");
    // A missing file is no error worth logging.
    EXPECT_FALSE(fs::exists(gsDataPath + "/eNotra.log"));
}

TEST(PathSplitters, Table) {
    struct Case {
        std::string path, ext, name, base, parent;
    } cases[] = {
        {"archive.tar.gz", "gz", "archive.tar.gz", "archive.tar", ""},
        {"/a.b/file", "b/file", "file", "", "/a.b"},
        {"README", "", "README", "", ""},
        {"/x/y.htm", "htm", "y.htm", "y", "/x"},
        {"y.htm", "htm", "y.htm", "y", ""},
        {"/x/", "", "", "", "/x"},
        {"/x/page", "", "page", "", "/x"},
        {"/x.y/page", "y/page", "page", "", "/x.y"},
    };
    // The extension is whatever follows the last dot of the whole path, not of the name:
    // "/a.b/file" gives "b/file". The base name is cut from the name alone and is empty when the
    // name has no dot, so "README" gives "" and "archive.tar.gz" gives "archive.tar".
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetFileBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(GetParentFolder(c.path), c.parent) << c.path;
    }
}

TEST(PathSplitters, DocNumFromPath) {
    // The number is the name of the folder that directly holds the file; what stands before that
    // folder does not matter, as the next case shows.
    EXPECT_EQ(DocNumFromPath("/Data/Web/17/a.htm"), 17);
    EXPECT_EQ(DocNumFromPath("17/a.htm"), 17);
    EXPECT_EQ(DocNumFromPath("/Data/Web/abc/a.htm"), 0);
    EXPECT_EQ(DocNumFromPath("a.htm"), 0);
    // 99999999999 is larger than a 32-bit integer can hold (2147483647). It gives 0, like a folder
    // name that is no number, instead of wrapping to some other record.
    EXPECT_EQ(DocNumFromPath("/Data/Web/99999999999/a.htm"), 0);
}

TEST_F(FilesTest, GetTotalFilesInDirCountsPlainFiles) {
    std::string dir = root + "/rec";
    WriteBytes(dir + "/a.htm", "x");
    WriteBytes(dir + "/a.htm.orig", "x");
    WriteBytes(dir + "/b.ORIG", "x");
    WriteBytes(dir + "/.hidden", "x");
    // A folder named like a file, so that a count going by names alone would give itself away.
    fs::create_directories(dir + "/sub.orig");
    EXPECT_EQ(GetTotalFilesInDir(dir, false), 3);
    EXPECT_EQ(GetTotalFilesInDir(dir + "/", true), 2);
    // A missing folder and an empty path count as 0 files and raise no error.
    EXPECT_EQ(GetTotalFilesInDir(root + "/missing", false), 0);
    EXPECT_EQ(GetTotalFilesInDir("", false), 0);
}

// A link is a plain file only when it is followed and leads to one; the
// listing alone never makes a folder or a dangling link a file.
TEST_F(FilesTest, ListedLinksArePlainFilesOnlyWhenFollowedToAFile) {
    const std::string dir = root + "/rec";
    WriteBytes(dir + "/a.jpg", "x");
    fs::create_directories(dir + "/sub");
    fs::create_symlink(dir + "/a.jpg", dir + "/to-file.jpg");
    fs::create_symlink(dir + "/sub", dir + "/to-folder.jpg");
    fs::create_symlink(dir + "/gone.jpg", dir + "/dangling.jpg");
    std::map<std::string, std::pair<bool, bool>> seen;  // name -> (not followed, followed)
    ListFolder(dir, [&](std::string_view name, EntryKind kind) {
        // The folder is passed once without and once with a trailing slash; PlainFile has to join
        // the name correctly in both cases.
        seen[std::string(name)] = {PlainFile(dir, name, kind, false), PlainFile(dir + "/", name, kind, true)};
    });
    const std::map<std::string, std::pair<bool, bool>> want = {{"a.jpg", {true, true}},
                                                               {"sub", {false, false}},
                                                               {"to-file.jpg", {false, true}},
                                                               {"to-folder.jpg", {false, false}},
                                                               {"dangling.jpg", {false, false}}};
    // Comparing whole maps also proves that the listing reports these five names and nothing else,
    // so no "." or ".." entries.
    EXPECT_EQ(seen, want);
    // Of the five entries only a.jpg counts. to-file.jpg leads to a file but is left out, so the
    // total is taken without following links.
    EXPECT_EQ(GetTotalFilesInDir(dir, false), 1);
    bool any = false;
    // For a missing folder the callback is not called, and no exception reaches the caller.
    ListFolder(root + "/missing", [&](std::string_view, EntryKind) { any = true; });
    EXPECT_FALSE(any);
}

// A listing kept across readings answers as a fresh reading would after
// every kind of change made around it: files written, removed, renamed,
// replaced by a link, a file replaced through a temporary name, the folder
// removed and made again, its name leading to another folder.
TEST_F(FilesTest, AKeptListingSeesEveryChangeWhoeverMadeIt) {
    const std::string dir = root + "/rec";
    WriteBytes(dir + "/a.js", "a");
    WriteBytes(dir + "/b.png", "b");
    using Seen = std::map<std::string, EntryKind>;
    // Lists with a trailing slash although the listing below is kept under the name without one,
    // so both spellings must lead to the same answer.
    auto listed = [&] {
        Seen seen;
        ListFolder(dir + "/", [&](std::string_view name, EntryKind kind) { seen[std::string(name)] = kind; });
        return seen;
    };
    const auto F = EntryKind::File;
    // Stays in scope for the whole loop, so every step changes the folder while its listing is
    // being kept.
    KeepListing keep(dir);
    // The steps build on each other: each change starts from the folder as the step before left
    // it, and want is the full content after it. Moving or dropping a step makes the later
    // expectations wrong.
    struct Step {
        const char* what;
        std::function<void()> change;
        Seen want;
    } steps[] = {
        {"as it was", [] {}, {{"a.js", F}, {"b.png", F}}},
        {"a file added", [&] { WriteBytes(dir + "/c.js", "c"); }, {{"a.js", F}, {"b.png", F}, {"c.js", F}}},
        {"a file removed", [&] { fs::remove(dir + "/a.js"); }, {{"b.png", F}, {"c.js", F}}},
        {"a file renamed", [&] { fs::rename(dir + "/b.png", dir + "/b.gif"); }, {{"b.gif", F}, {"c.js", F}}},
        {"a file replaced by a link",
         [&] {
             fs::remove(dir + "/c.js");
             // The target does not exist. The entry is still reported as Link, since the kind
             // describes the entry itself and not what it leads to.
             fs::create_symlink(root + "/elsewhere.js", dir + "/c.js");
         },
         {{"b.gif", F}, {"c.js", EntryKind::Link}}},
        {"a file written through a temporary name", [&] { app::WriteWholeFile(dir + "/b.gif", "new"); },
         {{"b.gif", F}, {"c.js", EntryKind::Link}}},
        {"a folder added", [&] { fs::create_directory(dir + "/sub"); },
         {{"b.gif", F}, {"c.js", EntryKind::Link}, {"sub", EntryKind::Other}}},
        {"the folder removed and made again",
         [&] {
             fs::remove_all(dir);
             WriteBytes(dir + "/e.txt", "e");
         },
         {{"e.txt", F}}},
        {"its name leading to another folder",
         [&] {
             WriteBytes(root + "/other/o.txt", "o");
             fs::rename(dir, root + "/old");
             // The old folder lives on under another name with e.txt in it. A listing tied to that
             // folder rather than to the path would still answer e.txt instead of o.txt.
             fs::create_directory_symlink(root + "/other", dir);
         },
         {{"o.txt", F}}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(listed(), step.want) << step.what;
        // Listed again with nothing changed, and while it is being listed.
        EXPECT_EQ(listed(), step.want) << step.what << ", again";
        Seen inner;
        ListFolder(dir, [&](std::string_view, EntryKind) {
            // Lists the same folder from within the callback, on the first entry only, since inner
            // is filled from then on. The nested call must give the full content and must not
            // upset the outer one.
            if (inner.empty()) inner = listed();
        });
        if (!step.want.empty()) {
            EXPECT_EQ(inner, step.want) << step.what << ", inside a listing";
        }
    }
}

// Base for the removal tests. Rec makes a numbered record folder under Web and returns its path
// without a trailing slash; its subfolder with a file means that removal has to go down the tree.
class RmTreeTest : public AppEnv {
protected:
    std::string Rec(int n) {
        std::string dir = gsDataPath + "/Web/" + std::to_string(n);
        WriteBytes(dir + "/index.htm", "<p>page</p>");
        WriteBytes(dir + "/sub/img.gif", "GIF");
        return dir;
    }
    void TearDown() override {
        // These globals outlive the test. A leftover 40, for instance, would make RmTree refuse
        // record folder 40 in a later test.
        glLastDocNum = glLastCurRec = 0;
        AppEnv::TearDown();
    }
};

TEST_F(RmTreeTest, RemovesARecordFolderWithItsContent) {
    std::string dir = Rec(12);
    EXPECT_TRUE(RmTree(dir + "/"));
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(fs::exists(gsDataPath + "/Web"));
}

// A data folder whose name a shell would read as commands: the record
// folder goes, and nothing in the name is ever run.
TEST_F(RmTreeTest, AFolderNameAShellWouldRunIsOnlyAName) {
    const std::string mark = root + "/ran";
    // mark is an absolute path, so its slashes split each name into several nested folders;
    // WriteBytes creates them all. The quotes, the $( ), the backquotes and the semicolon each
    // cover another way in which a shell would leave the name and start touch.
    const std::string names[] = {"q';touch " + mark + ";'", "d\";touch " + mark + ";\"", "s $(touch " + mark + ")",
                                 "b `touch " + mark + "`", "c;touch " + mark + " #"};
    const std::string data = gsDataPath;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        gsDataPath = root + "/" + name + "/eNotra";
        const std::string dir = Rec(12);
        EXPECT_TRUE(RmTree(dir));
        EXPECT_FALSE(fs::exists(dir));
        EXPECT_TRUE(fs::exists(gsDataPath + "/Web"));
        // This file would exist if the touch in the name had been carried out even once.
        EXPECT_FALSE(fs::exists(mark));
    }
    gsDataPath = data;
}

TEST_F(RmTreeTest, RefusesTheFoldersACaptureStillNeeds) {
    std::string tutorial = gsDataPath + "/Web/1";
    WriteBytes(tutorial + "/v32.txt", "3.2");
    std::string last = Rec(40), current = Rec(41);
    // Folder 1 is refused whatever these globals hold, while 40 and 41 are refused because they
    // match them. With both at 0, the first test removes a folder of the same shape.
    glLastDocNum = 40;
    glLastCurRec = 41;
    EXPECT_FALSE(RmTree(tutorial));
    EXPECT_FALSE(RmTree(last));
    EXPECT_FALSE(RmTree(current));
    EXPECT_TRUE(fs::exists(tutorial + "/v32.txt"));
    EXPECT_TRUE(fs::exists(last + "/index.htm"));
    EXPECT_TRUE(fs::exists(current + "/index.htm"));
}

TEST_F(RmTreeTest, NothingGoesWhileTheTutorialRecordIsCurrent) {
    std::string dir = Rec(12);
    apptest::OneRow row;
    app::SetRecords(&row);
    // The row on display matters as well as the folder: with record 1 current even the unrelated
    // folder 12 is refused, and with record 7 current the same call succeeds.
    row.docNum = vb::Variant(1);
    EXPECT_FALSE(RmTree(dir));
    EXPECT_TRUE(fs::exists(dir + "/index.htm"));
    row.docNum = vb::Variant(7);
    EXPECT_TRUE(RmTree(dir));
    EXPECT_FALSE(fs::exists(dir));
    // The services keep a pointer to row, which lives on this function's stack, and AppEnv does
    // not clear it. Left set, it would dangle in the next test.
    app::SetRecords(nullptr);
}

TEST_F(RmTreeTest, ADataFolderNamedLikeWebStillProtectsTheLastRecords) {
    // The record number is taken from the folder's own name, not from the
    // first "Web" in the path.
    gsDataPath = root + "/WebData";
    std::string dir = Rec(40);
    glLastDocNum = 40;
    EXPECT_FALSE(RmTree(dir));
    EXPECT_TRUE(fs::exists(dir + "/index.htm"));
}

TEST_F(RmTreeTest, RefusesFoldersOutsideTheWebFolder) {
    std::string outside = root + "/elsewhere/12";
    WriteBytes(outside + "/keep.txt", "x");
    std::string data = gsDataPath + "/Images";
    WriteBytes(data + "/keep.jpg", "x");
    std::string named = gsDataPath + "/Web/notanumber";
    WriteBytes(named + "/keep.txt", "x");
    // Makes Web/13 exist, so that the path with ".." below really leads to the Images folder. It
    // starts like a record path but ends outside Web, and has to be refused for that.
    Rec(13);
    EXPECT_FALSE(RmTree(outside));
    EXPECT_FALSE(RmTree(data));
    EXPECT_FALSE(RmTree(named));
    EXPECT_FALSE(RmTree(gsDataPath + "/Web/13/../../Images"));
    EXPECT_FALSE(RmTree(gsDataPath + "/Web"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::exists(data + "/keep.jpg"));
    EXPECT_TRUE(fs::exists(named + "/keep.txt"));
}

TEST_F(RmTreeTest, DoesNotFollowALinkOutOfTheDataFolder) {
    std::string outside = root + "/precious";
    WriteBytes(outside + "/keep.txt", "x");
    // The link has a valid record number for a name, so the name alone would pass; what it points
    // to lies outside the data folder.
    fs::create_symlink(outside, gsDataPath + "/Web/14");
    EXPECT_FALSE(RmTree(gsDataPath + "/Web/14"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    // A link inside a record folder goes with the folder, its target stays.
    std::string dir = Rec(15);
    fs::create_symlink(outside, dir + "/link");
    EXPECT_TRUE(RmTree(dir));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}
