/*
 * Runs the file functions against a real scratch folder. The fixture makes a fresh folder before a
 * test and deletes it with its contents afterwards, and the tests build their paths inside it.
 * Expected failures go through RaisedNumber, which turns a thrown vb::Error into its number. Calls
 * that must hit a size limit or lack rights run in a child process, and the parent then looks at
 * what is left on disk. The NativePath test needs no folder and only compares path text.
 */
#include "platform/vb/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/vb/datetime.h"
#include "platform/vb/own_files.h"
#include "raises.h"
#include "../support/child_process.h"

using namespace vb;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vbfilesXXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer,
        // and tmpl is the real folder name only after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string In(const std::string& name) const { return dir + "/" + name; }
    std::set<std::string> DirAll(const std::string& pattern, int attr = vbNormal) {
        std::set<std::string> names;
        // Dir with a pattern starts a search and Dir without arguments continues it, so two
        // searches cannot be interleaved. The loop must stop at the first empty name, because one
        // more call would raise error 5. A set is returned so that the order of the names does not
        // matter.
        for (std::string n = vb::Dir(pattern, attr); !n.empty(); n = vb::Dir()) names.insert(n);
        return names;
    }
    std::string dir;
};

}  // namespace

TEST_F(FilesTest, WholeFileReadWriteAppend) {
    // The explicit length of 4 keeps the zero byte and what follows it; a plain literal would end
    // after "x".
    WriteFileBytes(In("a.bin"), std::string("x\0y\xFF", 4));
    AppendFileBytes(In("a.bin"), "z");
    AppendFileBytes(In("new.log"), "line\r\n");
    EXPECT_EQ(ReadFileBytes(In("a.bin")), std::string("x\0y\xFFz", 5));
    EXPECT_EQ(FileLen(In("a.bin")), 5);
    EXPECT_EQ(ReadFileBytes(In("new.log")), "line\r\n");
    // Writing no bytes cuts the file to length 0 but does not remove it.
    WriteFileBytes(In("a.bin"), "");
    EXPECT_EQ(FileLen(In("a.bin")), 0);
    EXPECT_TRUE(FileExists(In("a.bin")));
    EXPECT_FALSE(FileExists(dir));
    EXPECT_TRUE(DirExists(dir));
    // A missing file gives 53, while a missing folder on the way to the file gives 76.
    EXPECT_EQ(RaisedNumber([&] { ReadFileBytes(In("missing")); }), 53);
    EXPECT_EQ(RaisedNumber([&] { FileLen(In("missing")); }), 53);
    EXPECT_EQ(RaisedNumber([&] { FileDateTime(In("missing")); }), 53);
    EXPECT_EQ(RaisedNumber([&] { WriteFileBytes(In("nofolder/x.txt"), "x"); }), 76);
}

TEST_F(FilesTest, AnsiTextIsUtf8WhenValidElseCodePage1252) {
    WriteFileBytes(In("utf8.txt"), "café “q”");
    // The byte E9 followed by a blank is not valid UTF-8, so the whole text is read as code page
    // 1252, where 93 and 94 are the curly quotes and 80 is the euro sign.
    WriteFileBytes(In("ansi.txt"), "caf\xE9 \x93q\x94 \x80");
    EXPECT_EQ(ReadTextFile(In("utf8.txt")), "café “q”");
    EXPECT_EQ(ReadTextFile(In("ansi.txt")), "café “q” €");
}

TEST_F(FilesTest, CopyKeepsTheModificationTime) {
    WriteFileBytes(In("src.mdb"), "new content");
    // The old destination is longer than the source, so a copy that did not cut the file would
    // leave a tail behind.
    WriteFileBytes(In("dst.mdb"), "old content that is longer");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(In("src.mdb"), old);
    FileCopy(In("src.mdb"), In("dst.mdb"));
    EXPECT_EQ(ReadFileBytes(In("dst.mdb")), "new content");
    EXPECT_EQ(FileDateTime(In("dst.mdb")), FileDateTime(In("src.mdb")));
    // One day of slack covers a clock change: 9600 hours before 23:30 in winter can be 00:30
    // summer time, which is only 399 midnights back.
    EXPECT_GE(DateDiff("d", FileDateTime(In("dst.mdb")), Now()), 399);
    EXPECT_EQ(RaisedNumber([&] { FileCopy(In("missing"), In("x")); }), 53);
    EXPECT_EQ(RaisedNumber([&] { FileCopy(In("src.mdb"), In("nofolder/x")); }), 76);
}

// Names in the folder other than the ones given: what a failed write left.
std::set<std::string> Leftovers(const std::string& dir, std::set<std::string> known) {
    std::set<std::string> out;
    // The iterator also returns names that begin with a dot, so a hidden temporary file would be
    // noticed.
    for (const auto& e : fs::directory_iterator(dir))
        if (!known.count(e.path().filename().string())) out.insert(e.path().filename().string());
    return out;
}

TEST_F(FilesTest, AWholeFileWriteThatFailsLeavesTheOldFileAndNoTemporaryOne) {
    const std::string old = "the old content, which must survive";
    WriteFileBytes(In("a.txt"), old);
    fs::permissions(In("a.txt"), fs::perms(0640));
    // Past a file-size limit: the disk is as good as full.
    const std::string big(64 * 1024, 'n');
    // The limit is set in the child so that it does not bind the rest of the test. With 65,536
    // bytes to write and 4,096 allowed, the failure can come after part of the content is out.
    EXPECT_EQ(testproc::InChildProcess([&] { return RaisedNumber([&] { WriteFileBytes(In("a.txt"), big); }); },
                                       {.fileSizeLimit = 4096}),
              err::DiskFull);
    // With a limit of 0 even this short copy fails at its first byte, and b.txt must not appear.
    EXPECT_EQ(testproc::InChildProcess([&] { return RaisedNumber([&] { FileCopy(In("a.txt"), In("b.txt")); }); },
                                       {.fileSizeLimit = 0}),
              err::DiskFull);
    EXPECT_EQ(ReadFileBytes(In("a.txt")), old);
    EXPECT_FALSE(fs::exists(In("b.txt")));
    // A folder the user may not write to.
    fs::permissions(dir, fs::perms(0555));
    EXPECT_EQ(testproc::InChildProcess([&] { return RaisedNumber([&] { WriteFileBytes(In("a.txt"), "new"); }); },
                                       {.unprivileged = true}),
              err::PermissionDenied);
    // The folder must be writable again before TearDown, which has to delete the entries in it.
    fs::permissions(dir, fs::perms(0700));
    EXPECT_EQ(ReadFileBytes(In("a.txt")), old);
    EXPECT_EQ(Leftovers(dir, {"a.txt"}), std::set<std::string>{});
    // A write that works replaces the content and keeps the permissions.
    WriteFileBytes(In("a.txt"), big);
    EXPECT_EQ(ReadFileBytes(In("a.txt")), big);
    // The 0640 set on the first a.txt must survive although the content was replaced.
    EXPECT_EQ(fs::status(In("a.txt")).permissions(), fs::perms(0640));
    EXPECT_EQ(RaisedNumber([&] { WriteFileBytes(dir, "x"); }), err::PathFileAccessError);
}

TEST_F(FilesTest, AWriteThroughALinkReplacesTheFileItNames) {
    fs::create_directory(In("real"));
    WriteFileBytes(In("real/f.txt"), "old");
    fs::create_symlink(In("real/f.txt"), In("link.txt"));
    WriteFileBytes(In("link.txt"), "new");
    // Renaming a finished temporary file over link.txt itself would turn the link into a plain
    // file and leave "old" in real/f.txt.
    EXPECT_TRUE(fs::is_symlink(In("link.txt")));
    EXPECT_EQ(ReadFileBytes(In("real/f.txt")), "new");
}

TEST_F(FilesTest, FileDateTimeIsLocalNow) {
    WriteFileBytes(In("f.txt"), "x");
    // DateDiff counts minute boundaries, so a write at 10:00:59 read at 10:01:00 is already 1
    // apart.
    EXPECT_LE(std::abs(DateDiff("n", FileDateTime(In("f.txt")), Now())), 1);
}

TEST_F(FilesTest, DirMatchesPatternsAndContinues) {
    for (const char* f : {"a.jpg", "B.JPG", "c.gif", "notes", ".hidden.jpg", "x.htm", "y.shtml", "z.html"})
        WriteFileBytes(In(f), "x");
    MkDir(In("sub"));
    using S = std::set<std::string>;
    EXPECT_EQ(DirAll(In("*.jpg")), (S{"a.jpg", "B.JPG"}));
    // "*.*" also matches "notes", which has no dot; the hidden file stays out unless vbHidden is
    // given.
    EXPECT_EQ(DirAll(In("*.*")), (S{"a.jpg", "B.JPG", "c.gif", "notes", "x.htm", "y.shtml", "z.html"}));
    // The "?" needs exactly one character between the dot and "htm", so "y.shtml" matches and
    // "x.htm" and "z.html" do not.
    EXPECT_EQ(DirAll(In("*.?htm*")), (S{"y.shtml"}));
    EXPECT_EQ(DirAll(In("?.gif")), (S{"c.gif"}));
    // vbDirectory adds folders to the ordinary files, it does not select folders alone.
    EXPECT_EQ(DirAll(In("*s*"), vbDirectory), (S{"notes", "sub", "y.shtml"}));
    EXPECT_EQ(DirAll(In("*s*")), (S{"notes", "y.shtml"}));
    EXPECT_EQ(DirAll(In("*.jpg"), vbHidden), (S{".hidden.jpg", "a.jpg", "B.JPG"}));
    EXPECT_EQ(vb::Dir(In("notes")), "notes");
    EXPECT_EQ(vb::Dir(In("nothing.*")), "");
    // A folder that does not exist gives an empty name, the same as no match, and raises nothing.
    EXPECT_EQ(vb::Dir(In("nofolder/*.*")), "");
    // Going on after the end of a search is the runtime's error 5.
    EXPECT_EQ(RaisedNumber([] { vb::Dir(); }), 5);
    // Backslash paths name the same files.
    std::string back = dir + "\\*.gif";
    EXPECT_EQ(vb::Dir(back), "c.gif");
}

TEST_F(FilesTest, KillNameMkDirRmDir) {
    for (const char* f : {"a.pdf", "b.PDF", "keep.txt", "x.htm", "y.shtml", "z.html"}) WriteFileBytes(In(f), "x");
    Kill(In("*.pdf"));
    Kill(In("*.?htm*"));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"keep.txt", "x.htm", "z.html"}));
    // The first Kill took both a.pdf and b.PDF, so the pattern now matches nothing, which is an
    // error and not a silent success.
    EXPECT_EQ(RaisedNumber([&] { Kill(In("*.pdf")); }), 53);

    Name(In("keep.txt"), In("kept.txt"));
    EXPECT_TRUE(FileExists(In("kept.txt")));
    EXPECT_FALSE(FileExists(In("keep.txt")));
    // An existing target is refused with 58, where a plain POSIX rename would replace it.
    EXPECT_EQ(RaisedNumber([&] { Name(In("kept.txt"), In("x.htm")); }), 58);
    EXPECT_EQ(RaisedNumber([&] { Name(In("gone.txt"), In("y.txt")); }), 53);

    MkDir(In("d"));
    EXPECT_EQ(RaisedNumber([&] { MkDir(In("d")); }), 75);
    EXPECT_EQ(RaisedNumber([&] { MkDir(In("no/such")); }), 76);
    WriteFileBytes(In("d/f"), "x");
    // A folder that still holds a file gives 75; it must be emptied before RmDir succeeds.
    EXPECT_EQ(RaisedNumber([&] { RmDir(In("d")); }), 75);
    Kill(In("d/f"));
    RmDir(In("d"));
    EXPECT_FALSE(DirExists(In("d")));
    EXPECT_EQ(RaisedNumber([&] { RmDir(In("d")); }), 76);
    EXPECT_EQ(GetAttr(dir) & vbDirectory, vbDirectory);
    EXPECT_EQ(GetAttr(In("kept.txt")) & vbDirectory, 0);
}

TEST(NativePath, BackslashesAndDriveRoots) {
    // A fixed HOME makes the expected paths the same for every user, since a drive root maps to
    // the home folder.
    setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(NativePath("C:\\Data\\x.txt"), "/home/tester/Data/x.txt");
    EXPECT_EQ(NativePath("d:\\"), "/home/tester/");
    EXPECT_EQ(NativePath("sub\\file.htm"), "sub/file.htm");
    // A colon marks a drive only after a leading letter, so this one stays part of the name.
    EXPECT_EQ(NativePath("/tmp/a:b"), "/tmp/a:b");
}

// What the program makes for itself is its user's alone under the loosest
// umask; what is there already keeps its own rights, and a copy that
// cannot be made leaves the file it would have replaced as it was.
TEST_F(FilesTest, OwnFilesAndFoldersAreTheUsersAloneAndLeaveWhatIsThere) {
    // With a mask of 0 nothing is taken off the requested rights, so the 0700 and 0600 below must
    // come from the functions themselves. The mask belongs to the whole process and is put back at
    // the end.
    const mode_t saved = ::umask(0);
    auto mode = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_TRUE(vb::own::MakeFolders(In("a/b/c")));
    // Each level made on the way must be closed to others, not just the last one.
    for (const char* f : {"a", "a/b", "a/b/c"}) EXPECT_EQ(mode(In(f)), fs::perms::owner_all) << f;
    fs::create_directory(In("shared"));
    fs::permissions(In("shared"), fs::perms(0755));
    EXPECT_TRUE(vb::own::MakeFolders(In("shared/inner")));
    EXPECT_EQ(mode(In("shared")), fs::perms(0755));

    EXPECT_TRUE(vb::own::AppendFile(In("a/log"), "one"));
    EXPECT_TRUE(vb::own::AppendFile(In("a/log"), "two"));
    EXPECT_EQ(ReadFileBytes(In("a/log")), "onetwo");
    EXPECT_EQ(mode(In("a/log")), fs::perms(0600));
    WriteFileBytes(In("mine.txt"), "kept open on purpose");
    fs::permissions(In("mine.txt"), fs::perms(0644));
    EXPECT_TRUE(vb::own::AppendFile(In("mine.txt"), "!"));
    EXPECT_EQ(mode(In("mine.txt")), fs::perms(0644));

    // CopyFile returns false when it worked and true when it failed, the reverse of MakeFolders
    // and AppendFile. The new copy gets 0600 although its source has 0644.
    EXPECT_FALSE(vb::own::CopyFile(In("mine.txt"), In("a/copy")));
    EXPECT_EQ(ReadFileBytes(In("a/copy")), "kept open on purpose!");
    EXPECT_EQ(mode(In("a/copy")), fs::perms(0600));
    EXPECT_TRUE(vb::own::CopyFile(In("no such file"), In("a/copy")));
    EXPECT_EQ(ReadFileBytes(In("a/copy")), "kept open on purpose!");
    ::umask(saved);
}
