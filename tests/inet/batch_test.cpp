#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "http/test_server.h"
#include "platform/inet/download.h"
#include "platform/inet/url_cache.h"
#include "temp_folder.h"

namespace {

using inet::Outcome;
using namespace std::chrono_literals;

class InetBatch : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path site = temp / "site";
    std::unique_ptr<testhttp::Server> server;
    std::shared_ptr<inet::UrlCache> cache;

    void SetUp() override {
        for (int i = 0; i < 60; ++i) TempFolder::Write(site / "img" / (std::to_string(i) + ".png"), "PNG" + std::to_string(i));
        server = std::make_unique<testhttp::Server>(site);
        cache = std::make_shared<inet::UrlCache>(temp / "cache");
    }
    inet::Options Opts() {
        inet::Options o;
        o.cache = cache;
        return o;
    }
};

TEST_F(InetBatch, ManyAddressesGoIntoTheCacheOverAFewConnections) {
    std::vector<std::string> urls;
    for (int i = 0; i < 60; ++i) urls.push_back(server->Url("/img/" + std::to_string(i) + ".png"));
    inet::Session s(Opts());
    std::size_t turns = 0, finished = 0;
    inet::BatchRequest b;
    b.perHost = 4;
    b.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_LE(done, total);
        ++turns;
        return true;
    };
    b.finished = [&](std::size_t index, const inet::Response& r) {
        EXPECT_LT(index, urls.size());
        EXPECT_TRUE(r.ok()) << r.message;
        ++finished;
    };
    auto got = s.GetMany(urls, b);
    ASSERT_EQ(got.size(), urls.size());
    EXPECT_EQ(finished, urls.size());
    EXPECT_GT(turns, 0u);
    for (std::size_t i = 0; i < urls.size(); ++i) {
        ASSERT_TRUE(got[i].ok()) << urls[i] << ": " << got[i].message;
        EXPECT_TRUE(got[i].body.empty());  // the bodies went to the cache
        auto entry = cache->Lookup(urls[i]);
        ASSERT_TRUE(entry) << urls[i];
        EXPECT_EQ(TempFolder::Read(entry->LocalFileName), "PNG" + std::to_string(i));
    }
    EXPECT_LE(server->Connections(), 4);
    EXPECT_EQ(s.Connections(), server->Connections());
    EXPECT_EQ(server->TotalRequests(), 60);

    // A second batch reuses the connections it has.
    int before = s.Connections();
    s.GetMany({urls[0], urls[1]});
    EXPECT_EQ(s.Connections(), before);
}

TEST_F(InetBatch, OnlyWholeSuccessfulAnswersAreKept) {
    server->Error("/missing.png", 404, "<html>not here</html>");
    server->Truncated("/cut.png", std::string(100, 'a'), 500);
    server->RedirectChain("/loop.png", 12, "/img/1.png");
    server->Redirect("/moved.png", "/img/2.png");
    inet::Session s(Opts());
    auto got = s.GetMany({server->Url("/missing.png"), server->Url("/cut.png"), server->Url("/loop.png"),
                          server->Url("/moved.png"), "javascript:alert(1)", "not an address"});
    EXPECT_EQ(got[0].outcome, Outcome::ErrorStatus);
    EXPECT_EQ(got[0].status, 404);
    EXPECT_EQ(got[1].outcome, Outcome::Truncated);
    EXPECT_EQ(got[2].outcome, Outcome::TooManyRedirects);
    EXPECT_TRUE(got[3].ok());
    EXPECT_EQ(got[4].outcome, Outcome::UnsupportedScheme);
    EXPECT_EQ(got[5].outcome, Outcome::InvalidUrl);
    EXPECT_FALSE(cache->Lookup(server->Url("/missing.png")));
    EXPECT_FALSE(cache->Lookup(server->Url("/cut.png")));
    // A redirected answer is found under the address that was asked for.
    auto moved = cache->Lookup(server->Url("/moved.png"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(TempFolder::Read(moved->LocalFileName), "PNG2");
}

TEST_F(InetBatch, CancelStopsTheBatchAndKeepsNothingUnfinished) {
    std::vector<std::string> urls = {server->Url("/img/0.png")};
    for (int i = 0; i < 8; ++i) {
        server->Slow("/slow" + std::to_string(i) + ".png", 3000ms, "late");
        urls.push_back(server->Url("/slow" + std::to_string(i) + ".png"));
    }
    inet::Session s(Opts());
    inet::BatchRequest b;
    auto start = std::chrono::steady_clock::now();
    b.progress = [&](std::size_t done, std::size_t) { return done == 0 && std::chrono::steady_clock::now() - start < 300ms; };
    auto got = s.GetMany(urls, b);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_TRUE(got[0].ok());
    for (std::size_t i = 1; i < urls.size(); ++i) {
        EXPECT_EQ(got[i].outcome, Outcome::Cancelled) << urls[i];
        EXPECT_FALSE(cache->Lookup(urls[i])) << urls[i];
    }
}

// The transfers go on while the owner does other work, and it hears of
// them in its own turns or looks; more addresses join the batch under way; Cancel
// stops what is still coming, keeping none of it, and the batch takes no
// more.
TEST_F(InetBatch, TheTransfersGoOnWhileTheOwnerWorksAndMoreJoinThem) {
    std::vector<std::string> first, more;
    for (int i = 0; i < 30; ++i) first.push_back(server->Url("/img/" + std::to_string(i) + ".png"));
    for (int i = 30; i < 60; ++i) more.push_back(server->Url("/img/" + std::to_string(i) + ".png"));
    server->Slow("/slow.png", 5000ms, "late");
    inet::Session s(Opts());
    std::vector<std::size_t> finished;
    const std::thread::id owner = std::this_thread::get_id();
    inet::BatchRequest b;
    b.finished = [&](std::size_t index, const inet::Response&) {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        finished.push_back(index);
    };
    auto batch = s.StartMany(first, b);
    // The owner is busy and turns nothing: the transfers go on regardless.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server->TotalRequests() < 30 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server->TotalRequests(), 30);
    EXPECT_TRUE(finished.empty());
    // A look at what ended takes them in and never waits for more: with
    // nothing left under way it answers at once that none ended.
    while (finished.size() < 30 && std::chrono::steady_clock::now() < deadline) {
        batch->TakeReports();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(finished.size(), 30u);
    const auto looked = std::chrono::steady_clock::now();
    EXPECT_FALSE(batch->TakeReports());
    EXPECT_LT(std::chrono::steady_clock::now() - looked, 10ms);
    EXPECT_EQ(batch->Add(more), 30u);
    EXPECT_EQ(batch->Add({server->Url("/slow.png")}), 60u);
    EXPECT_EQ(batch->Size(), 61u);
    for (std::size_t i = 0; i < 60; ++i) batch->WaitFor(i);
    EXPECT_EQ(finished.size(), 60u);
    ASSERT_FALSE(batch->Reported(60));
    const auto start = std::chrono::steady_clock::now();
    batch->Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_TRUE(batch->Reported(60));
    EXPECT_EQ(batch->Add({first[0]}), 61u);
    EXPECT_TRUE(batch->Reported(61));
    std::vector<inet::Response>& got = batch->Finish();
    ASSERT_EQ(got.size(), 62u);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_TRUE(got[i].ok()) << i << ": " << got[i].message;
        EXPECT_TRUE(cache->Lookup(i < 30 ? first[i] : more[i - 30])) << i;
    }
    EXPECT_EQ(got[60].outcome, Outcome::Cancelled);
    EXPECT_EQ(got[61].outcome, Outcome::Cancelled);
    EXPECT_FALSE(cache->Lookup(server->Url("/slow.png")));
    EXPECT_EQ(server->TotalRequests(), 61);
}

TEST_F(InetBatch, AStalledServerEndsAtTheTimeOut) {
    server->Slow("/stall.png", 5000ms);
    inet::Options o = Opts();
    o.stallTimeout = 1s;
    inet::Session s(o);
    auto start = std::chrono::steady_clock::now();
    auto got = s.GetMany({server->Url("/stall.png"), server->Url("/img/3.png")});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4000ms);
    EXPECT_EQ(got[0].outcome, Outcome::Timeout);
    EXPECT_TRUE(got[1].ok());
}

// A file that keeps coming, a few bytes at a time and never stalling (a
// stream named by a page), ends at the batch's bound for one transfer; the
// others of the batch are kept.
// A caller that keeps the files itself gets each as a file of its own in its
// folder, the cache untouched; where nothing can be written the answer is a
// failure, never a success without its file.
TEST_F(InetBatch, IntoTheCallersFolderEachFileOnceAndNoneInTheCache) {
    std::vector<std::string> urls;
    for (int i = 0; i < 30; ++i) urls.push_back(server->Url("/img/" + std::to_string(i) + ".png"));
    urls.push_back(server->Url("/img/missing.png"));
    const std::filesystem::path folder = temp / "mine";
    std::filesystem::create_directories(folder);
    inet::Session s(Opts());
    inet::BatchRequest b;
    b.folder = folder.string();
    auto got = s.GetMany(urls, b);
    std::set<std::string> files;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(got[i].ok()) << got[i].message;
        EXPECT_EQ(TempFolder::Read(got[i].file), "PNG" + std::to_string(i));
        EXPECT_EQ(got[i].file.rfind(folder.string() + "/", 0), 0u) << got[i].file;
        files.insert(got[i].file);
        EXPECT_FALSE(cache->Lookup(urls[i], true));
    }
    EXPECT_EQ(files.size(), 30u);
    EXPECT_EQ(got[30].outcome, Outcome::ErrorStatus);
    EXPECT_TRUE(got[30].file.empty());

    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(temp / "gone");
    std::filesystem::permissions(temp / "gone", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    b.folder = (temp / "gone").string();
    auto refused = s.GetMany({urls[0]}, b);
    if (::geteuid() != 0) {  // root writes anywhere
        EXPECT_EQ(refused[0].outcome, Outcome::FileError);
        EXPECT_TRUE(refused[0].file.empty());
    }
    b.folder = (temp / "never made").string();
    auto nowhere = s.GetMany({urls[0]}, b);
    EXPECT_EQ(nowhere[0].outcome, Outcome::FileError);
    EXPECT_TRUE(nowhere[0].file.empty());
    EXPECT_FALSE(cache->Lookup(urls[0], true));
}

TEST_F(InetBatch, ATransferThatKeepsComingEndsAtTheBatchsBound) {
    testhttp::Reply endless;
    endless.body = std::string(100000, 'x');
    endless.contentType = "audio/mpeg";
    endless.chunkSize = 16;
    endless.chunkDelay = 50ms;
    server->Set("/stream.mp3", endless);
    inet::Session s(Opts());
    inet::BatchRequest b;
    b.transferTimeout = 1500ms;
    auto start = std::chrono::steady_clock::now();
    auto got = s.GetMany({server->Url("/stream.mp3"), server->Url("/img/3.png")}, b);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5000ms);
    EXPECT_EQ(got[0].outcome, Outcome::Timeout);
    EXPECT_FALSE(cache->Lookup(server->Url("/stream.mp3")));
    EXPECT_TRUE(got[1].ok());
}

// Transfers the caller may leave (here: sound without a declared length)
// stop once the rest of the batch has come and the grace is over; they do
// not stop while another file is still on its way, and a sound of declared
// length slower than the grace comes whole.
TEST_F(InetBatch, AStreamTheCallerMayLeaveStopsOnceTheRestHasCome) {
    testhttp::Reply endless;
    endless.body = std::string(100000, 'x');
    endless.contentType = "audio/mpeg";
    endless.chunked = true;
    endless.chunkSize = 16;
    endless.chunkDelay = 50ms;
    server->Set("/radio.mp3", endless);
    testhttp::Reply song;
    song.body = std::string(4000, 's');
    song.contentType = "audio/mpeg";
    song.chunkSize = 400;
    song.chunkDelay = 100ms;  // a second in all, past the grace
    server->Set("/song.mp3", song);
    testhttp::Reply slow;
    slow.body = "PNG slow";
    slow.contentType = "image/png";
    slow.delay = 1200ms;
    server->Set("/slow.png", slow);
    inet::Session s(Opts());
    inet::BatchRequest b;
    b.transferTimeout = 20000ms;
    b.leavable = [](const std::string&, const inet::Response& head) {
        return head.contentLength < 0 && head.contentType.rfind("audio/", 0) == 0;
    };
    b.leaveAfter = 300ms;
    const auto start = std::chrono::steady_clock::now();
    auto got = s.GetMany({server->Url("/radio.mp3"), server->Url("/song.mp3"), server->Url("/slow.png"),
                          server->Url("/img/3.png")},
                         b);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1200ms + 300ms) << "the stream was left while a file was still coming";
    EXPECT_LT(took, 6000ms);
    EXPECT_EQ(got[0].outcome, Outcome::Timeout);
    EXPECT_FALSE(cache->Lookup(server->Url("/radio.mp3")));
    ASSERT_TRUE(got[1].ok()) << got[1].message;
    EXPECT_EQ(got[1].bytes, 4000);
    EXPECT_TRUE(got[2].ok());
    EXPECT_TRUE(got[3].ok());
}

}  // namespace
