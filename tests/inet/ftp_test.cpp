/*
 * Runs the same download session against a local FTP server and checks how FTP results appear in
 * the common response: size, file time, reply code and error outcome. The fixture writes one file
 * with a fixed time, then starts the server on that folder and gives the options a cache inside
 * the temporary folder. The server's count of retrievals tells whether the file itself was sent.
 */
#include <gtest/gtest.h>

#include "http/ftp_server.h"
#include "platform/inet/download.h"
#include "platform/inet/url_cache.h"
#include "temp_folder.h"

namespace {

using inet::Outcome;

class FtpDownload : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path out = temp / "out";
    std::unique_ptr<testhttp::FtpServer> server;
    inet::Options options;

    void SetUp() override {
        TempFolder::Write(temp / "site" / "pub" / "notes.txt", "ftp file\n");
        // A fixed file time: 2020-01-02 03:04:05 UTC.
        std::filesystem::last_write_time(
            temp / "site" / "pub" / "notes.txt",
            std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1577934245))));
        std::filesystem::create_directories(out);
        server = std::make_unique<testhttp::FtpServer>(temp / "site");
        options.cache = std::make_shared<inet::UrlCache>(temp / "cache");
    }
};

TEST_F(FtpDownload, DownloadsToMemoryAndFileOverOneConnection) {
    inet::Session s(options);
    auto got = s.Get(server->Url("/pub/notes.txt"));
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.body, "ftp file\n");
    EXPECT_EQ(got.contentLength, 9);
    EXPECT_EQ(got.lastModified, 1577934245);
    // For FTP the status is the server's last reply code; 226 reports that the transfer is
    // complete.
    EXPECT_EQ(got.status, 226);

    got = s.GetToFile(server->Url("/pub/notes.txt"), (out / "notes.txt").string());
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(TempFolder::Read(out / "notes.txt"), "ftp file\n");
    EXPECT_EQ(TempFolder::Names(out), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(server->Retrievals("/pub/notes.txt"), 2);
    // Two retrievals over one connection: the session keeps its FTP connection open between
    // downloads, to memory or to a file.
    EXPECT_EQ(server->Connections(), 1);
}

TEST_F(FtpDownload, MissingFileIsAFailureWithItsCode) {
    inet::Session s(options);
    // A missing file and a missing folder look the same to the caller: both end with reply 550.
    for (const char* path : {"/pub/none.txt", "/nofolder/notes.txt"}) {
        auto got = s.GetToFile(server->Url(path), (out / "none.txt").string());
        EXPECT_EQ(got.outcome, Outcome::ErrorStatus) << path << ": " << got.message;
        EXPECT_EQ(got.status, 550) << path;
        EXPECT_EQ(got.errorNumber, inet::err::ErrorStatus) << path;
    }
    EXPECT_TRUE(TempFolder::Names(out).empty());
}

TEST_F(FtpDownload, HeadGivesSizeAndTimeWithoutTheFile) {
    inet::Session s(options);
    auto got = s.Head(server->Url("/pub/notes.txt"));
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.contentLength, 9);
    EXPECT_EQ(got.lastModified, 1577934245);
    EXPECT_TRUE(got.body.empty());
    // Size and time are asked for without retrieving the file, so the count stays at zero.
    EXPECT_EQ(server->Retrievals("/pub/notes.txt"), 0);
}

}  // namespace
