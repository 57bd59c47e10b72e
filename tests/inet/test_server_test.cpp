// The local test server itself: what later capture tests rely on.
#include <gtest/gtest.h>

#include <chrono>

#include "http/test_server.h"
#include "platform/inet/download.h"
#include "platform/inet/url_cache.h"
#include "temp_folder.h"

namespace {

// Tests the server through the real download session. The session is a member and the servers are
// locals of the tests, so the session outlives them and may still hold a connection when a server
// stops.
class HttpTestServer : public ::testing::Test {
protected:
    TempFolder temp;
    inet::Session session{Options()};

    // Switches off filling the cache, so the answers fetched here leave no copies behind. It uses
    // no other member, so the initializer of session can call it.
    inet::Options Options() {
        inet::Options o;
        o.fillCache = false;
        return o;
    }
};

TEST_F(HttpTestServer, ServesTheSharedFixturesByDefault) {
    testhttp::Server server;
    auto got = session.Get(server.Url("/README"));
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.body, TempFolder::Read(testhttp::Server::DefaultRoot() / "README"));
    EXPECT_EQ(server.Requests("/README"), 1);
}

TEST_F(HttpTestServer, ServesIndexPagesAndStaysInsideItsFolder) {
    TempFolder::Write(temp / "site" / "dir" / "index.html", "index");
    // This file lies one level above the served folder, just where the escaped ".." of the request
    // below would lead. The request must end in 404 and must not show the content.
    TempFolder::Write(temp / "secret.txt", "outside");
    testhttp::Server server(temp / "site");
    EXPECT_EQ(session.Get(server.Url("/dir/")).body, "index");
    auto escape = session.Get(server.Url("/%2e%2e/secret.txt"));
    EXPECT_EQ(escape.status, 404);
    EXPECT_EQ(escape.body.find("outside"), std::string::npos);
    EXPECT_EQ(session.Get(server.Url("/none.htm")).status, 404);
    // Requests that ended in 404 count too: the index page, the escape and the missing page make
    // 3.
    EXPECT_EQ(server.TotalRequests(), 3);
    EXPECT_EQ(server.Requests("/none.htm"), 1);
}

TEST_F(HttpTestServer, AnswersWhatTheTestScripts) {
    // No site folder is written in this test, so the answers come only from what is set on the
    // server below.
    testhttp::Server server(temp / "site");
    server.Page("/p.htm", "<p>x</p>");
    server.Error("/e.htm", 503);
    testhttp::Reply headers;
    headers.body = "{}";
    headers.contentType = "application/json";
    headers.headers = {{"X-Test", "1"}};
    server.Set("/h.json", headers);
    auto got = session.Get(server.Url("/p.htm?query=1"));
    EXPECT_EQ(got.body, "<p>x</p>");
    EXPECT_EQ(server.Last("/p.htm")->query, "query=1");  // a query does not change the path's answer
    EXPECT_EQ(session.Get(server.Url("/e.htm")).status, 503);
    got = session.Get(server.Url("/h.json"));
    EXPECT_EQ(got.contentType, "application/json");
    EXPECT_EQ(got.Header("X-Test"), "1");
    server.ResetCounts();
    EXPECT_EQ(server.TotalRequests(), 0);
    // ResetCounts also forgets the recorded requests, not just the totals.
    EXPECT_FALSE(server.Last("/p.htm"));
}

TEST_F(HttpTestServer, StopsAtOnceWhileAClientKeepsItsConnection) {
    auto server = std::make_unique<testhttp::Server>(temp.path());
    server->Page("/p.htm", "x");
    ASSERT_TRUE(session.Get(server->Url("/p.htm")).ok());  // the session keeps the connection open
    auto start = std::chrono::steady_clock::now();
    // Held by pointer so that the stop can be timed: reset() runs the destructor here, while the
    // session's connection is still open.
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
