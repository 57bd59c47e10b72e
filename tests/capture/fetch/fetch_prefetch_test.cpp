#include <gtest/gtest.h>

#include <filesystem>

#include "app/capture_state.h"
#include "capture/fetch/fetch_prefetch.h"
#include "capture/fetch/fetch_resource.h"
#include "fetch_fixture.h"

namespace fs = std::filesystem;
using namespace capture;

namespace {

class Prefetching : public fetchtest::FetchProgram {
protected:
    void SetUp() override {
        FetchProgram::SetUp();
        gUrl = gUrlCheck = server->Url("/page.htm");
        gsDupes.clear();
        FetchHooks() = {};
        for (int i = 0; i < 40; ++i) Site("img/" + std::to_string(i) + ".png", "PNG" + std::to_string(i));
    }
    std::vector<std::string> Refs(int n) {
        std::vector<std::string> refs;
        for (int i = 0; i < n; ++i) refs.push_back("img/" + std::to_string(i) + ".png");
        return refs;
    }
};

TEST_F(Prefetching, TheFetchersThenFindEveryReferenceInTheCache) {
    std::vector<std::string> refs = Refs(40);
    refs.push_back("img/0.png");  // asked twice, fetched once
    EXPECT_EQ(Prefetch(refs, "7"), 40);
    EXPECT_EQ(server->TotalRequests(), 40);
    EXPECT_LE(server->Connections(), 6);
    EXPECT_TRUE(fs::is_empty(Folder()));  // only the cache is filled
    for (int i = 0; i < 40; ++i) {
        std::string local;
        bool refused = false;
        ASSERT_TRUE(GetWebCache("img/" + std::to_string(i) + ".png", "7", "", local, refused)) << i;
        EXPECT_EQ(fetchtest::ReadBytes(Folder() + local), "PNG" + std::to_string(i));
    }
    EXPECT_EQ(server->TotalRequests(), 40);  // no request beyond the batch
    // What the cache or the folder holds is not asked for again.
    EXPECT_EQ(Prefetch(Refs(40), "7"), 0);
}

TEST_F(Prefetching, WhatTheFetchersWouldRefuseIsNeverAskedFor) {
    Site("img/counter", "x");
    std::vector<std::string> refs = {"img/counter",
                                     "button.js",
                                     "http://ad.doubleclick.net/track.gif",
                                     "document.write(x)",
                                     "\"+a+\".gif",
                                     "javascript:void(0)",
                                     "style.css",
                                     "img/1.png"};
    std::string os = gOS;
    gOS = "Windows 7";  // where a bare style sheet is never looked for in the cache
    EXPECT_EQ(Prefetch(refs, "7"), 1);
    gOS = os;
    EXPECT_EQ(server->TotalRequests(), 1);
    EXPECT_EQ(server->Requests("/img/1.png"), 1);
}

TEST_F(Prefetching, CancelEndsTheBatchAndLeavesNoFile) {
    for (int i = 0; i < 12; ++i) server->Slow("/slow/" + std::to_string(i) + ".png", std::chrono::milliseconds(2000));
    std::vector<std::string> refs;
    for (int i = 0; i < 12; ++i) refs.push_back("slow/" + std::to_string(i) + ".png");
    // The user's Cancel arrives while the batch runs, a few loop turns in.
    int turns = 0;
    std::function<void()> tick = [&] {
        if (++turns == 3)
            gbCancelImport = true;
        else
            Loop().Post(tick);
    };
    Loop().Post(tick);
    auto start = std::chrono::steady_clock::now();
    Prefetch(refs, "7");
    EXPECT_GE(turns, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1800));
    EXPECT_TRUE(fs::is_empty(Folder()));
    for (const auto& r : refs) EXPECT_FALSE(cache->Lookup(server->Url("/" + r), true)) << r;
}

}  // namespace
