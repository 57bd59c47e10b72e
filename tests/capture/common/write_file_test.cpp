// The file writer's rules (names repaired, nothing written when it must not
// be, replacement whole or not at all) and the saved-picture tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "capture/import/import_steps.h"
#include "capture/common/write_file.h"
#include "support/file_size_limit.h"
#include "support/harness/harness.h"

namespace fs = std::filesystem;

namespace {

using namespace capture;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class WriteFileTest : public harness::ProgramTest {
protected:
    void SetUp() override {
        harness::ProgramTest::SetUp();
        // A user folder with a dot in its name, as many have.
        gsDataPath = (S().Root() / "j.smith" / "data").string();
        folder = gsDataPath + "/Web/12/";
        fs::create_directories(folder);
        gbCancelImport = false;
        giDebug = 0;
    }
    void TearDown() override {
        giDebug = 0;
        gbCancelImport = false;
        harness::ProgramTest::TearDown();
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string folder;
};

TEST_F(WriteFileTest, NamesCutAtTheirQueryAreRepaired) {
    struct Case {
        const char* asked;
        const char* written;
    } cases[] = {
        {"photo.jpg?w=200", "photo.jpg"},
        {"show.php?img=cat.gif", "show.php.gif"},
        {"styles.css;jsessionid=1", "styles.css"},
        // No extension of its own, none in the query: none at all, however
        // many dots the folders above hold.
        {"show?id=3", "show"},
        {"page?x=a/b.c/d", "page"},
    };
    for (const Case& c : cases) {
        std::string newName = "unchanged";
        EXPECT_TRUE(WriteFile(folder + c.asked, "data", newName)) << c.asked;
        EXPECT_EQ(newName, c.written) << c.asked;
        EXPECT_EQ(Read(folder + c.written), "data") << c.asked;
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"page", "photo.jpg", "show", "show.php.gif", "styles.css"}));
}

// A query mark or a ";" in the data folder's own name is part of the folder:
// only the file name is cut at its query.
TEST_F(WriteFileTest, ADataFolderWithQueryMarksInItsNameIsNeverCut) {
    gsDataPath = (S().Root() / "notes;v2?x" / "data").string();
    folder = gsDataPath + "/Web/12/";
    fs::create_directories(folder);
    std::string newName = "unchanged";
    EXPECT_TRUE(WriteFile(folder + "photo.jpg?w=200", "data", newName));
    EXPECT_EQ(newName, "photo.jpg");
    EXPECT_EQ(Read(folder + "photo.jpg"), "data");
    EXPECT_EQ(Files(), std::vector<std::string>{"photo.jpg"});
}

TEST_F(WriteFileTest, PathWithoutNameIsNamedByTheTime) {
    std::string newName = "unchanged";
    EXPECT_TRUE(WriteFile(folder, "x", newName));
    EXPECT_EQ(newName, "unchanged");
    auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0].find_first_of("/: "), std::string::npos);
}

TEST_F(WriteFileTest, WhenNothingIsWritten) {
    const std::string path = folder + "a.js";
    std::ofstream(path) << "old";
    EXPECT_FALSE(WriteFile(path, ""));
    EXPECT_EQ(Read(path), "old");

    gbCancelImport = true;
    EXPECT_FALSE(WriteFile(path, "new"));
    EXPECT_EQ(Read(path), "old");
    gbCancelImport = false;

    EXPECT_FALSE(WriteFile(folder + "a.js.orig", "copy"));
    EXPECT_FALSE(fs::exists(folder + "a.js.orig"));
    giDebug = 1;
    EXPECT_TRUE(WriteFile(folder + "a.js.orig", "copy"));
    EXPECT_EQ(Read(folder + "a.js.orig"), "copy");
}

TEST_F(WriteFileTest, ReplacementIsWholeAndSameContentKeepsTheFile) {
    const std::string path = folder + "page.htm";
    EXPECT_TRUE(WriteFile(path, "a much longer old text"));
    EXPECT_TRUE(WriteFile(path, "short"));
    EXPECT_EQ(Read(path), "short");

    // The same text: the file is not touched (its time stays).
    const auto before = fs::last_write_time(path);
    Loop().Sleep(1100);
    fs::last_write_time(path, before);
    EXPECT_TRUE(WriteFile(path, "short"));
    EXPECT_EQ(fs::last_write_time(path), before);
    // A text that differs only in letter case is new content.
    EXPECT_TRUE(WriteFile(path, "SHORT"));
    EXPECT_EQ(Read(path), "SHORT");

    // Line breaks copied into a path go.
    EXPECT_TRUE(WriteFile(folder + "li\r\nne.txt", "x"));
    EXPECT_EQ(Read(folder + "line.txt"), "x");
    // No temporary file is left behind.
    for (const std::string& f : Files()) EXPECT_EQ(f.find(".tmp-"), std::string::npos) << f;
}

TEST_F(WriteFileTest, AskingBeforeReplacing) {
    const std::string path = folder + "export.txt";
    std::ofstream(path) << "mine";
    std::string newName;
    AnswerMsgBox(app::vbCancel, "already exists");
    EXPECT_FALSE(WriteFile(path, "theirs", newName, true));
    EXPECT_EQ(Read(path), "mine");
    AnswerMsgBox(app::vbOK, "already exists");
    EXPECT_TRUE(WriteFile(path, "theirs", newName, true));
    EXPECT_EQ(Read(path), "theirs");
    EXPECT_EQ(Boxes().back().title, "              File Already Exists ");
}

TEST_F(WriteFileTest, FailedWriteKeepsTheOldFile) {
    // The folder cannot take a new file: the old one stays whole.
    const std::string path = folder + "keep.css";
    std::ofstream(path) << "body{}";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;
    const bool written = WriteFile(path, "broken");
    fs::permissions(folder, fs::perms::owner_all);
    if (!root) {
        EXPECT_FALSE(written);
        EXPECT_EQ(Read(path), "body{}");
    }
    // The disk cannot take the new text whole (this holds for every user).
    std::ofstream(path, std::ios::trunc) << "body{}";
    bool whole = true;
    {
        testsupport::FileSizeLimit limit(20);
        ASSERT_TRUE(limit.Set());
        whole = WriteFile(path, "a style sheet longer than the disk takes");
    }
    EXPECT_FALSE(whole);
    EXPECT_EQ(Read(path), "body{}");
}

TEST_F(WriteFileTest, QuickWriterAndReader) {
    const std::string path = folder + "q.txt";
    std::ofstream(path) << "a longer text";
    EXPECT_TRUE(WriteFileQuick(path, "ab"));
    EXPECT_EQ(ReadFileQuick(path), "ab");
    EXPECT_EQ(ReadFileQuick(folder + "missing"), "");
    const std::string binary("\0\x01\xff", 3);
    EXPECT_TRUE(WriteFileQuick(path, binary));
    EXPECT_EQ(ReadFileQuick(path), binary);
}

TEST_F(WriteFileTest, SavedPicturesByTheirFirstBytes) {
    std::ofstream(folder + "a.jpg", std::ios::binary) << "GIF89a...";
    std::ofstream(folder + "b.gif", std::ios::binary) << std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10);
    std::ofstream(folder + "c.gif", std::ios::binary) << std::string("\xff\xd8\xff\xe1\0\x10" "Exif", 10);
    std::ofstream(folder + "d.jpg", std::ios::binary) << "BM6\0\0\0";
    std::ofstream(folder + "e.jpg", std::ios::binary) << "\x89PNG\r\n";
    EXPECT_TRUE(IsSavedGif("a.jpg", "12"));
    EXPECT_FALSE(IsSavedJpeg("a.jpg", "12"));
    EXPECT_TRUE(IsSavedJpeg("b.gif", "12"));
    EXPECT_FALSE(IsSavedJpeg("c.gif", "12"));
    EXPECT_TRUE(IsSavedBmp("d.jpg", "12"));
    EXPECT_TRUE(IsSavedPng("e.jpg", "12"));
    EXPECT_FALSE(IsSavedGif("missing.jpg", "12"));
    // Only a file of the record folder itself is read.
    std::ofstream(gsDataPath + "/Web/x.jpg") << "GIF89a";
    EXPECT_FALSE(IsSavedGif("../x.jpg", "12"));
}

// A saved picture whose bytes show another type takes that type's extension
// under a name no other file has, and only the page's references to that
// very file follow it.
TEST_F(WriteFileTest, SavedPicturesTakeTheirTrueTypeUnderAFreeName) {
    std::ofstream(folder + "a.jpg", std::ios::binary) << "GIF89a first";
    std::ofstream(folder + "a.gif", std::ios::binary) << "GIF89a another picture";
    std::ofstream(folder + "banana.jpg", std::ios::binary) << std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10);
    std::ofstream(folder + "b.gif", std::ios::binary) << std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10);
    const std::string html = "<img src=\"a.jpg\"><img src='banana.jpg'><img src=b.gif>"
                             "<div style=\"background:url(a.jpg)\"></div><img src=\"data.jpg\">";
    const std::string out = capture::importsteps::FixImageTypes(html, "12");
    EXPECT_EQ(out, "<img src=\"a1.gif\"><img src='banana.jpg'><img src=b.jpg>"
                   "<div style=\"background:url(a1.gif)\"></div><img src=\"data.jpg\">");
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.gif", "a1.gif", "b.jpg", "banana.jpg"}));
    EXPECT_EQ(Read(folder + "a.gif"), "GIF89a another picture");
    EXPECT_EQ(Read(folder + "a1.gif"), "GIF89a first");
}

// The main page under a name the disk refuses goes to a free name after the
// fallback; a file of the page that has the fallback's name is kept.
TEST_F(WriteFileTest, MainPageWhoseNameFailsTakesAFreeFallbackName) {
    using capture::importsteps::WriteMainFile;
    EXPECT_EQ(WriteMainFile("12", "page.htm", "<p>page</p>", "index.html", false), "page.htm");
    EXPECT_EQ(Read(folder + "page.htm"), "<p>page</p>");
    fs::create_directory(folder + "story.htm");  // a name the write cannot take
    std::ofstream(folder + "index.html") << "a linked page";
    EXPECT_EQ(WriteMainFile("12", "story.htm", "<p>story</p>", "index.html", false), "index1.html");
    EXPECT_EQ(Read(folder + "index1.html"), "<p>story</p>");
    EXPECT_EQ(Read(folder + "index.html"), "a linked page");
    // Nowhere to write at all: no name is given back.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;
    if (!root) EXPECT_EQ(WriteMainFile("12", "other.htm", "<p>x</p>", "index.html", false), "");
    fs::permissions(folder, fs::perms::owner_all);
}

// A page whose lines end in a bare line feed gets CR LF at each of them; a
// CR LF already there stays one, and a page of other line ends is left as it
// came.
TEST_F(WriteFileTest, BareLineFeedsOfAPageBecomeCrLf) {
    using capture::importsteps::CrLfLineEnds;
    EXPECT_EQ(CrLfLineEnds("<p>one</p>\n<p>two</p>\r\n<p>three;\n", true),
              "<p>one</p>\r\n<p>two</p>\r\n<p>three;\r\n");
    EXPECT_EQ(CrLfLineEnds("<p>done</p>\r\n<p>more</p>\r\n", true), "<p>done</p>\r\n<p>more</p>\r\n");
    EXPECT_EQ(CrLfLineEnds("x\nq\n", true), "x\nq\n");
}

}  // namespace
