#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "capture/fetch/video.h"
#include "fetch_fixture.h"
#include "platform/inet/download.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/records_view.h"

using namespace capture;

TEST(VideoTags, APlayerInsideAnObjectGetsItsFileParameter) {
    std::string page = "<object id=p><embed src=a.mpg width=3></object> <p>again <embed src=a.mpg width=3>";
    std::int32_t at = static_cast<std::int32_t>(page.find("a.mpg"));
    EXPECT_EQ(UrlClean(page, "a.mpg", "filename", at),
              "<object id=p><PARAM NAME=filename value=a.mpg><embed src=a.mpg width=3></object> <p>again "
              "<PARAM NAME=filename value=a.mpg><embed src=a.mpg width=3>");
    std::string before = "<embed src=a.mpg><object></object>";
    EXPECT_EQ(UrlClean(before, "a.mpg", "filename", 12), before);
    EXPECT_EQ(UrlClean("<p>no player</p>", "a.mpg", "filename", 5), "<p>no player</p>");
}

TEST(VideoTags, PageReaders) {
    std::string page = "<meta name=\"title\" content=\"My clip\"> var x = {\"video_id\": \"abc_12\", \"t\": \"tok9\"};";
    EXPECT_EQ(GetVidName(page), "My clip");
    EXPECT_EQ(GetVidName("<p>none</p>"), "");
    EXPECT_EQ(GetVidId(page), "video_id=abc_12&t=tok9");
    EXPECT_EQ(RegexFirstMatch("id=42;", "id=([0-9]+)"), "42");
    EXPECT_EQ(RegexFirstMatch("none", "id=([0-9]+)"), "");
    EXPECT_EQ(TextBetween("a[START]b(END)", "[start]", "(end)"), "b");
    EXPECT_EQ(TextBetween("no marker", "[", "]"), "");
    EXPECT_EQ(TextBetween("[ but no end", "[", "]"), "");
}

// A video site's page, record 7 the capture's record.
class VideoPage : public fetchtest::FetchProgram {
protected:
    apptest::OneRow row;
    void SetUp() override {
        FetchProgram::SetUp();
        app::SetRecords(&row);
    }
    void TearDown() override {
        app::SetRecords(nullptr);
        FetchProgram::TearDown();
    }
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(Folder())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The page names its clip in its first "content=" and its video by id and
// token in its script.
constexpr char kWatchPage[] =
    "<html><head><meta name=\"title\" content=\"Harbour: tides/now?\"><title>Harbour</title></head>"
    "<body><script>var v = {\"video_id\": \"hb_42\", \"t\": \"tok9\"};</script></body></html>";

TEST_F(VideoPage, OnlyVideoPageAddressesAreReadAndTheirClipIsSavedOnceUnderItsName) {
    server->Page("/watch", kWatchPage);
    server->Page("/get_video", "FLV the clip's bytes", "video/x-flv");
    gUrl = server->Url("/watch?v=hb_42");
    // Addresses without a video page's marks read nothing, not even the
    // page being captured.
    for (const char* other : {"/plain.htm", "/videos/list.htm", "/view?id=3"}) GetVidPath(server->Url(other));
    EXPECT_EQ(server->TotalRequests(), 0);
    EXPECT_TRUE(FolderFiles().empty());

    // The page read, its clip downloaded by id and token into the record's
    // folder, named after the clip with the characters a file name cannot
    // hold replaced.
    GetVidPath(gUrl);
    EXPECT_EQ(server->Requests("/watch"), 1);
    std::optional<testhttp::Seen> asked = server->Last("/get_video");
    ASSERT_TRUE(asked) << "no download was asked for";
    EXPECT_EQ(asked->query, "video_id=hb_42&t=tok9");
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"Harbour_ tides_now_.flv"});
    EXPECT_EQ(ReadBytes(Folder() + "Harbour_ tides_now_.flv"), "FLV the clip's bytes");

    // Each mark of a video page reads the captured page again; the clip is
    // there already and is not downloaded a second time.
    for (const char* form : {"http://example.org/v/hb_42", "watch?feature=share", "list?v=1"}) GetVidPath(form);
    EXPECT_EQ(server->Requests("/watch"), 4);
    EXPECT_EQ(server->Requests("/get_video"), 1);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"Harbour_ tides_now_.flv"});
}

// A page that names no clip gives no download address: nothing is
// downloaded or saved.
TEST_F(VideoPage, APageThatNamesNoClipSavesNothing) {
    server->Page("/watch", "<html><body><p>No clip here.</p></body></html>");
    server->Page("/get_video", "FLV", "video/x-flv");
    gUrl = server->Url("/watch?v=gone");
    GetVidPath(gUrl);
    EXPECT_EQ(server->Requests("/watch"), 1);
    EXPECT_EQ(server->Requests("/get_video"), 0);
    EXPECT_TRUE(FolderFiles().empty());
}
