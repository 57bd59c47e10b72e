#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/capture_state.h"
#include "capture/fetch/download.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_prefetch.h"
#include "capture/fetch/fetch_resource.h"
#include "fetch_fixture.h"

namespace fs = std::filesystem;
using namespace capture;
using namespace std::chrono_literals;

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
    void TearDown() override {
        SetPageFileBound(60s);
        FetchProgram::TearDown();
    }
    // A picture that keeps coming, far longer than a test's bound.
    void Stream(const std::string& path) {
        testhttp::Reply endless;
        endless.body = std::string(4000, 'x');
        endless.contentType = "image/png";
        endless.chunkSize = 16;
        endless.chunkDelay = 50ms;
        server->Set(path, endless);
    }
    int turns = 0;
    std::function<void()> tick;
    // The user's Cancel arrives while a batch runs, `n` loop turns in.
    void CancelAtTurn(int n) {
        tick = [this, n] {
            if (++turns == n)
                gbCancelImport = true;
            else
                Loop().Post(tick);
        };
        Loop().Post(tick);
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
    EXPECT_LE(server->Connections(), 8);
    EXPECT_TRUE(fs::is_empty(Folder()));  // nothing in the record folder yet
    for (int i = 0; i < 40; ++i) {
        std::string local;
        bool refused = false;
        ASSERT_TRUE(GetWebCache("img/" + std::to_string(i) + ".png", "7", "", local, refused)) << i;
        EXPECT_EQ(fetchtest::ReadBytes(Folder() + local), "PNG" + std::to_string(i));
    }
    EXPECT_EQ(server->TotalRequests(), 40);  // no request beyond the batch
    // What the capture fetched or the folder holds is not asked for again.
    EXPECT_EQ(Prefetch(Refs(40), "7"), 0);
    // Each file's bytes are on the disk once: the record's file is the
    // batch's own, and it stays whole when the capture lets go of them.
    const std::string held = FetchedFolder();
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(fs::hard_link_count(Folder() + "0.png"), 2u);
    ClearCacheTables();
    EXPECT_FALSE(fs::exists(held));
    EXPECT_EQ(fetchtest::ReadBytes(Folder() + "0.png"), "PNG0");
    EXPECT_EQ(fs::hard_link_count(Folder() + "0.png"), 1u);
}

// A capture done with its fetched files lets them go at once and removes
// them in the background, with what an earlier end of the program left
// behind; a cancelled one removes them before it goes on.
TEST_F(Prefetching, FetchedFilesGoInTheBackgroundOnceTheCaptureIsDone) {
    auto waitForRemovals = [] {
        for (int i = 0; i < 500 && RemovingFetched(); ++i) std::this_thread::sleep_for(10ms);
        return !RemovingFetched();
    };
    for (const bool cancelled : {false, true}) {
        gbCancelImport = false;
        const int first = cancelled ? 10 : 0;
        const std::vector<std::string> all = Refs(first + 10);
        ASSERT_EQ(Prefetch(std::vector<std::string>(all.begin() + first, all.end()), "7"), 10) << cancelled;
        std::string local;
        bool refused = false;
        const std::string kept = std::to_string(first + 3);
        ASSERT_TRUE(GetWebCache("img/" + kept + ".png", "7", "", local, refused));
        const std::string held = FetchedFolder();
        const fs::path aside = fs::path(held).parent_path() / ".fetched-gone";
        fs::create_directories(aside / "1-1" / "sub");
        std::ofstream(aside / "1-1" / "sub" / "left.png") << "left";
        gbCancelImport = cancelled;
        DoneWithFetched();
        EXPECT_FALSE(fs::exists(held)) << cancelled;
        EXPECT_EQ(fetchtest::ReadBytes(Folder() + local), "PNG" + kept) << cancelled;
        ASSERT_TRUE(waitForRemovals());
        // Cancelled, nothing was put aside, and nothing taken from there.
        EXPECT_EQ(fs::exists(aside), cancelled) << cancelled;
        fs::remove_all(aside);
        gbCancelImport = false;
        ClearCacheTables();
    }
}

// A stream on the page ends at the bound in the batch; the fetcher that
// then wants it must not wait that long again (nor twice more, as a retry
// would), and it is not asked for again.
TEST_F(Prefetching, AFileThatRanOutOfItsTimeIsNotAskedForAgain) {
    Stream("/img/stream.png");
    Stream("/img/alone.png");
    SetPageFileBound(700ms);
    FetchHooks().DLFile_InetOpen = [](const std::string& url, const std::string& path, const std::string& ref) {
        return DLFile_InetOpen(url, path, ref);
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Prefetch({"img/stream.png", "img/1.png"}, "7"), 2);
    std::string local;
    bool refused = false;
    EXPECT_FALSE(GetWebCache("img/stream.png", "7", "", local, refused));
    EXPECT_TRUE(GetWebCache("img/1.png", "7", "", local, refused));
    EXPECT_EQ(server->Requests("/img/stream.png"), 1);
    // One the batch never saw: the fetcher's own download has the same
    // bound, tries it once, and a later batch leaves it out.
    EXPECT_FALSE(GetWebCache("img/alone.png", "7", "", local, refused));
    EXPECT_EQ(Prefetch({"img/alone.png", "img/stream.png"}, "7"), 0);
    EXPECT_EQ(server->Requests("/img/alone.png"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_FALSE(fs::exists(Folder() + "stream.png"));
    EXPECT_FALSE(fs::exists(Folder() + "alone.png"));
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
    CancelAtTurn(3);
    auto start = std::chrono::steady_clock::now();
    Prefetch(refs, "7");
    EXPECT_GE(turns, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1800));
    EXPECT_TRUE(fs::is_empty(Folder()));
    const std::string held = FetchedFolder();
    EXPECT_TRUE(held.empty() || fs::is_empty(held));
    for (const auto& r : refs) EXPECT_FALSE(cache->Lookup(server->Url("/" + r), true)) << r;
}

}  // namespace

namespace {

// In a run over many pages the files come while the caller goes on: a wait
// for some of them is not held by a slow one, a file on its way is not
// asked for again, and a fetcher that wants it waits for it and finds it.
TEST_F(Prefetching, InARunTheFilesComeWhileTheCallerGoesOn) {
    server->Slow("/img/slow.png", 2000ms, "PNG slow");
    FetchingAhead ahead;
    const auto start = std::chrono::steady_clock::now();
    const Expected slow = StartPrefetch({"img/slow.png"}, "7");
    const Expected fast = StartPrefetch(Refs(20), "7");
    EXPECT_EQ(slow.files.size(), 1u);
    EXPECT_EQ(fast.files.size(), 20u);
    ASSERT_TRUE(AwaitPrefetched(fast));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "the fast files waited for the slow one";
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(HoldsFetched(server->Url("/img/" + std::to_string(i) + ".png"))) << i;
    EXPECT_TRUE(UnderWay(server->Url("/img/slow.png")));
    // Named again (by another page): waited for, not asked for again.
    EXPECT_EQ(StartPrefetch({"img/slow.png", "img/0.png"}, "7").files.size(), 1u);
    std::string local;
    bool refused = false;
    ASSERT_TRUE(GetWebCache("img/slow.png", "7", "", local, refused));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_EQ(fetchtest::ReadBytes(Folder() + local), "PNG slow");
    ASSERT_TRUE(GetWebCache("img/3.png", "7", "", local, refused));
    EXPECT_EQ(fetchtest::ReadBytes(Folder() + local), "PNG3");
    EXPECT_EQ(server->Requests("/img/slow.png"), 1);
    EXPECT_EQ(server->TotalRequests(), 21);
}

// The user's Cancel while a run's files still come in the background stops
// them at once; nothing of the run's fetching is kept.
TEST_F(Prefetching, CancelWhileARunsFilesComeStopsThemAndKeepsNone) {
    std::vector<std::string> refs = Refs(5);
    for (int i = 0; i < 6; ++i) {
        server->Slow("/slow/" + std::to_string(i) + ".png", 3000ms);
        refs.push_back("slow/" + std::to_string(i) + ".png");
    }
    const auto start = std::chrono::steady_clock::now();
    {
        FetchingAhead ahead;
        const Expected e = StartPrefetch(refs, "7");
        CancelAtTurn(3);
        EXPECT_FALSE(AwaitPrefetched(e));
        EXPECT_FALSE(UnderWay(server->Url("/slow/0.png")));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1800ms);
    EXPECT_TRUE(fs::is_empty(Folder()));
    const std::string held = FetchedFolder();
    EXPECT_TRUE(held.empty() || fs::is_empty(held));
    for (const auto& r : refs) EXPECT_FALSE(HoldsFetched(server->Url("/" + r))) << r;
    for (const auto& r : refs) EXPECT_FALSE(cache->Lookup(server->Url("/" + r), true)) << r;
}

}  // namespace
