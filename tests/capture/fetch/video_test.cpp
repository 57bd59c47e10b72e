#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "capture/fetch/video.h"
#include "fetch_fixture.h"
#include "platform/inet/download.h"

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

class VideoPage : public fetchtest::FetchProgram {};

TEST_F(VideoPage, OnlyVideoPageAddressesAreRead) {
    server->Page("/plain.htm", "<meta content=\"x\">");
    gUrl = server->Url("/plain.htm");
    GetVidPath(server->Url("/plain.htm"));
    EXPECT_EQ(server->TotalRequests(), 0);
}
