/*
 * Runs downloads against a local HTTP server and checks the returned response, the files in the
 * output folder, the requests the server counted and what the cache kept. The fixture builds the
 * site first, then the server and cache on top of it. A typical test scripts an answer on the
 * server, opens a session with options from Opts(), fetches an address and compares outcome,
 * status and error number. Two tests go through the process-wide default options instead, which is
 * why SetUp saves those and TearDown puts them back.
 */
#include "platform/inet/download.h"

#include <gtest/gtest.h>

#include <chrono>

#include "http/test_server.h"
#include "platform/inet/url_cache.h"
#include "temp_folder.h"

namespace {

using inet::Outcome;
using namespace std::chrono_literals;

// The order of the members matters. site and out are built from temp, so temp must come first, and
// members are destroyed in reverse, so the server is gone before the folder it serves is removed.
class InetDownload : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path site = temp / "site";
    std::filesystem::path out = temp / "out";
    std::unique_ptr<testhttp::Server> server;
    std::shared_ptr<inet::UrlCache> cache;

    void SetUp() override {
        TempFolder::Write(site / "page.htm", "<html><body>Hello</body></html>");
        // The length is given because the content holds a NUL: built from the literal alone, the
        // string would end after the six bytes of "GIF89a". With it the file has 9 bytes, the
        // contentLength that the head test expects.
        TempFolder::Write(site / "img" / "logo.gif", std::string("GIF89a\0\1\2", 9));
        std::filesystem::create_directories(out);
        server = std::make_unique<testhttp::Server>(site);
        cache = std::make_shared<inet::UrlCache>(temp / "cache");
        defaults = inet::DefaultOptions();
    }

    // Some tests change the process-wide defaults: later tests of the
    // process must meet the program's own again.
    void TearDown() override { inet::DefaultOptions() = defaults; }

    // The process-wide options as SetUp found them before the test body ran.
    inet::Options defaults;

    // Starts from a fresh Options, not from DefaultOptions(), and sets only the cache. A test can
    // change the returned object without touching the shared defaults, and its downloads land in
    // the cache that the fixture can look into.
    inet::Options Opts() {
        inet::Options o;
        o.cache = cache;
        return o;
    }
};

TEST_F(InetDownload, ToMemoryReportsTheRealAnswer) {
    testhttp::Reply r;
    r.body = "body text";
    r.contentType = "text/plain; charset=utf-8";
    // The date comes back as seconds since 1970, 784903526. The long header is set as X-Long and
    // read back as x-long, so the lookup must ignore the case of names.
    r.headers = {{"Last-Modified", "Tue, 15 Nov 1994 12:45:26 GMT"}, {"X-Long", std::string(600, 'x')}};
    server->Set("/info.txt", r);
    inet::Session s(Opts());
    auto got = s.Get(server->Url("/info.txt"));
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "body text");
    EXPECT_EQ(got.contentType, "text/plain; charset=utf-8");
    EXPECT_EQ(got.contentLength, 9);
    EXPECT_EQ(got.lastModified, 784903526);
    EXPECT_EQ(got.finalUrl, server->Url("/info.txt"));
    // Headers far longer than any fixed buffer are all there.
    EXPECT_EQ(got.Header("x-long").size(), 600u);
    EXPECT_EQ(got.errorNumber, 0);

    auto seen = server->Last("/info.txt");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->headers["user-agent"], "Mozilla/5.0 (X11; Linux x86_64) eNotra/1.0");
    EXPECT_EQ(seen->headers["cache-control"], "no-cache");  // a fresh copy is asked for
}

TEST_F(InetDownload, ToFileWritesOnlyTheFinalName) {
    inet::Session s(Opts());
    auto got = s.GetToFile(server->Url("/img/logo.gif"), (out / "logo.gif").string());
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.contentType, "image/gif");
    EXPECT_EQ(got.file, (out / "logo.gif").string());
    EXPECT_EQ(TempFolder::Read(out / "logo.gif"), std::string("GIF89a\0\1\2", 9));
    // Exactly one name may be listed: a working file used during the transfer has to be gone by
    // the time GetToFile returns.
    EXPECT_EQ(TempFolder::Names(out), std::vector<std::string>{"logo.gif"});
}

// Every failure leaves the folder as it was: no partial file, no temporary
// file, and a file already there keeps its content.
TEST_F(InetDownload, FailuresLeaveNoFile) {
    server->Error("/missing.gif", 404);
    server->Error("/broken.gif", 500);
    // The body has 1000 bytes where 1500 are announced. Both numbers stay under the maxBytes of
    // 2000 set below, so the size bound cannot fire first and hide the truncation.
    server->Truncated("/cut.gif", std::string(1000, 'a'), 1500);
    testhttp::Reply tooBig;
    tooBig.body = std::string(5000, 'b');
    server->Set("/big.gif", tooBig);
    tooBig.chunked = true;  // no Content-Length: the bound must count the bytes
    // With maxBytes at 2000, two chunks just reach the bound and the third takes the total to
    // 3000, so the refusal comes while the body is still arriving.
    tooBig.chunkSize = 1000;
    server->Set("/bigchunked.gif", tooBig);
    // The scheme rule holds for redirect targets too. The case expects status 302, the redirect's
    // own, because the refused address never gives an answer.
    server->Redirect("/tofile.gif", "file:///etc/passwd");

    // status is what the server answered, number what the caller gets as the error. They are
    // independent: a download can fail with status 200 when the head was fine and the body was cut
    // short or too large.
    struct Case {
        const char* path;
        Outcome outcome;
        int status;
        int number;
    };
    const Case cases[] = {
        {"/missing.gif", Outcome::ErrorStatus, 404, inet::err::ErrorStatus},
        {"/broken.gif", Outcome::ErrorStatus, 500, inet::err::ErrorStatus},
        {"/cut.gif", Outcome::Truncated, 200, inet::err::ConnectionAborted},
        {"/big.gif", Outcome::TooLarge, 200, inet::err::TooLarge},
        {"/bigchunked.gif", Outcome::TooLarge, 200, inet::err::TooLarge},
        {"/tofile.gif", Outcome::UnsupportedScheme, 302, inet::err::UnsupportedScheme},
    };
    inet::Options o = Opts();
    o.maxBytes = 2000;
    // One session runs all the cases in turn, so a failure must not spoil the download that
    // follows it.
    inet::Session s(o);
    for (const auto& c : cases) {
        std::filesystem::path target = out / "target.gif";
        // Old content is put back for each case, so that a download which opened or emptied the
        // target before it had succeeded would show up in the Read below.
        TempFolder::Write(target, "old content");
        auto got = s.GetToFile(server->Url(c.path), target.string());
        EXPECT_EQ(got.outcome, c.outcome) << c.path << ": " << got.message;
        EXPECT_EQ(got.status, c.status) << c.path;
        EXPECT_EQ(got.errorNumber, c.number) << c.path;
        EXPECT_EQ(got.error().Number(), c.number) << c.path;
        EXPECT_TRUE(got.file.empty()) << c.path;
        EXPECT_EQ(TempFolder::Read(target), "old content") << c.path;
        // Once the target is out of the way the folder must be empty; a name still listed would be
        // something the failed download left beside it.
        std::filesystem::remove(target);
        EXPECT_TRUE(TempFolder::Names(out).empty()) << c.path;
    }
    EXPECT_TRUE(cache->Find().empty());  // nothing failed went into the cache
}

TEST_F(InetDownload, AddressesAreEscapedAsBrowsersSendThem) {
    TempFolder::Write(site / "my page.htm", "blank");
    TempFolder::Write(site / "caf\xC3\xA9.htm", "accent");
    inet::Session s(Opts());
    auto got = s.Get(server->Url("/my page.htm"));
    EXPECT_EQ(got.body, "blank") << got.message;
    // The final address is the escaped one that was asked for, not the text passed to Get.
    EXPECT_EQ(got.finalUrl, server->Url("/my%20page.htm"));
    // The fragment is for the client alone. The server counts the request under the path without
    // "#top" and with the accent as plain UTF-8 bytes, so the count below is 1.
    got = s.Get(server->Url("/caf\xC3\xA9.htm#top"));
    EXPECT_EQ(got.body, "accent") << got.message;
    EXPECT_EQ(server->Requests("/caf\xC3\xA9.htm"), 1);
}

TEST_F(InetDownload, ErrorPageStillComesBackInMemory) {
    server->Error("/gone.htm", 404, "<html>No such page</html>");
    inet::Session s(Opts());
    auto got = s.Get(server->Url("/gone.htm"));
    // An error status makes the result a failure, yet the body is still filled in. GetToFile
    // differs: in the same situation it leaves the target file untouched.
    EXPECT_EQ(got.outcome, Outcome::ErrorStatus);
    EXPECT_EQ(got.status, 404);
    EXPECT_EQ(got.body, "<html>No such page</html>");
}

TEST_F(InetDownload, ProgressCanCancelAndNoFileStays) {
    testhttp::Reply slow;
    slow.body = std::string(40 * 1024, 'z');
    // The body goes out as 40 pieces 5 ms apart, about 200 ms in all, which leaves time to cancel
    // on the way. chunked is not set, so the length is still announced and the callback can be
    // told the full 40 * 1024.
    slow.chunkSize = 1024;
    slow.chunkDelay = 5ms;
    server->Set("/video.flv", slow);
    inet::Session s(Opts());
    std::int64_t lastSeen = 0, total = 0;
    inet::Request req;
    // Returning false cancels the transfer. That happens at the first call with 4096 bytes or more
    // received, so lastSeen ends at 4096 or a little above, well short of 40960.
    req.progress = [&](std::int64_t received, std::int64_t expected) {
        lastSeen = received;
        total = expected;
        return received < 4 * 1024;
    };
    auto got = s.GetToFile(server->Url("/video.flv"), (out / "video.flv").string(), req);
    EXPECT_EQ(got.outcome, Outcome::Cancelled);
    EXPECT_EQ(got.errorNumber, inet::err::Cancelled);
    EXPECT_GE(lastSeen, 4 * 1024);
    EXPECT_LT(lastSeen, 40 * 1024);
    EXPECT_EQ(total, 40 * 1024);
    EXPECT_TRUE(TempFolder::Names(out).empty());
}

TEST_F(InetDownload, AcceptSeesTheHeadAndCanRefuse) {
    // An image address answered with an HTML page.
    TempFolder::Write(site / "photo.jpg", "<html>not a picture</html>");
    server->WrongType("/photo.jpg", "text/html");
    inet::Session s(Opts());
    int seenStatus = 0;
    std::string seenType;
    inet::Request req;
    // Decides from the response head whether the body is wanted: false ends the download as
    // Rejected. This one refuses a content type that contains "text/", whatever the address looks
    // like.
    req.accept = [&](const inet::Response& head) {
        seenStatus = head.status;
        seenType = head.contentType;
        return head.contentType.find("text/") == std::string::npos;
    };
    auto got = s.GetToFile(server->Url("/photo.jpg"), (out / "photo.jpg").string(), req);
    EXPECT_EQ(got.outcome, Outcome::Rejected);
    EXPECT_EQ(seenStatus, 200);
    EXPECT_EQ(seenType, "text/html");
    EXPECT_TRUE(TempFolder::Names(out).empty());

    // The same request object serves again, now with a type that passes, which shows that the
    // callback refuses by type and does not block the session.
    got = s.GetToFile(server->Url("/img/logo.gif"), (out / "logo.gif").string(), req);
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(seenType, "image/gif");
}

TEST_F(InetDownload, RedirectsAreFollowedUpToTheBound) {
    // A chain made with 3 takes four redirects to reach the page, as got.redirects shows below. A
    // bound of 4 therefore just lets it through, and a bound of 3 stops it at the last step.
    server->RedirectChain("/hop", 3, "/page.htm");
    inet::Options o = Opts();
    o.maxRedirects = 4;
    inet::Session s(o);
    auto got = s.Get(server->Url("/hop"));
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.body, "<html><body>Hello</body></html>");
    EXPECT_EQ(got.finalUrl, server->Url("/page.htm"));
    EXPECT_EQ(got.redirects, 4);
    EXPECT_EQ(got.contentType, "text/html");

    // Options can be changed on a live session and count from the next request on.
    s.options().maxRedirects = 3;
    got = s.GetToFile(server->Url("/hop"), (out / "hop.htm").string());
    EXPECT_EQ(got.outcome, Outcome::TooManyRedirects);
    EXPECT_EQ(got.errorNumber, inet::err::TooManyRedirects);
    EXPECT_TRUE(TempFolder::Names(out).empty());
}

// The update page must come over an authenticated connection: a request
// that says so is never answered over plain http, first address or redirect.
TEST_F(InetDownload, AnHttpsOnlyRequestTakesNoPlainAnswer) {
    server->Redirect("/moved", "/page.htm");
    inet::Session s(Opts());
    inet::Request only;
    only.httpsOnly = true;
    // Both addresses are on the plain server: the first is refused at once, the second would also
    // redirect to plain http. The same fetch without the flag must succeed, which proves that the
    // flag and not the server causes the refusal.
    for (const char* path : {"/page.htm", "/moved"}) {
        auto got = s.Get(server->Url(path), only);
        EXPECT_FALSE(got.ok()) << path;
        EXPECT_EQ(got.outcome, Outcome::UnsupportedScheme) << path;
        EXPECT_TRUE(s.Get(server->Url(path)).ok()) << path;
    }
    // From https, a redirect to plain http is refused before it is asked.
    auto cert = testhttp::Certificate::SelfSigned();
    testhttp::Server tls(site, cert);
    tls.Redirect("/down", server->Url("/page.htm"));
    tls.Redirect("/up", tls.Url("/page.htm"));
    // A self-signed certificate is its own issuer, so naming it as the CA file lets this session
    // accept the TLS server.
    TempFolder::Write(temp / "ca.pem", cert.certPem);
    inet::Options o = Opts();
    o.caFile = (temp / "ca.pem").string();
    inet::Session trusting(o);
    // The loop above has already made plain requests, so the count is compared with its value here
    // and not with zero.
    const int plainBefore = server->TotalRequests();
    auto down = trusting.Get(tls.Url("/down"), only);
    EXPECT_FALSE(down.ok());
    EXPECT_EQ(server->TotalRequests(), plainBefore);
    // The flag forbids plain http, not redirects: one from https to https is followed as usual.
    auto up = trusting.Get(tls.Url("/up"), only);
    ASSERT_TRUE(up.ok()) << up.message;
    EXPECT_EQ(up.body, "<html><body>Hello</body></html>");
}

TEST_F(InetDownload, SlowServerTimesOut) {
    server->Slow("/slow.js", 3s);
    inet::Options o = Opts();
    o.transferTimeout = 200ms;
    inet::Session s(o);
    auto start = std::chrono::steady_clock::now();
    auto got = s.GetToFile(server->Url("/slow.js"), (out / "slow.js").string());
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got.outcome, Outcome::Timeout);
    EXPECT_EQ(got.errorNumber, inet::err::Timeout);
    // The limit lies between the 200 ms time-out and the 3 s the server waits. It leaves room for
    // a slow machine and still proves that the client gave up by itself.
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(TempFolder::Names(out).empty());
}

// The preferences' download time-out also ends a transfer that stops
// sending halfway.
TEST_F(InetDownload, StalledTransferTimesOut) {
    testhttp::Reply stall;
    stall.body = std::string(1000, 's');
    stall.chunkSize = 100;
    // Ten pieces of 100 bytes with 10 s between them. The 1 s stall limit must end the transfer
    // during a pause, and the 4 s checked below is less than a single pause.
    stall.chunkDelay = 10s;
    server->Set("/stall.css", stall);
    inet::Options o = Opts();
    o.stallTimeout = 1s;
    inet::Session s(o);
    auto start = std::chrono::steady_clock::now();
    auto got = s.GetToFile(server->Url("/stall.css"), (out / "stall.css").string());
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got.outcome, Outcome::Timeout) << got.message;
    EXPECT_LT(took, 4s);
    EXPECT_TRUE(TempFolder::Names(out).empty());
}

TEST_F(InetDownload, OnlyWebSchemesAreFetched) {
    inet::Session s(Opts());
    const std::string port = std::to_string(server->Port());
    // Several of these addresses name the test server's own port, so a client that tried them
    // would find something listening there.
    const std::string refused[] = {
        "file:///etc/passwd", "gopher://127.0.0.1:" + port + "/", "dict://127.0.0.1:" + port + "/d:x",
        "ldap://127.0.0.1:" + port + "/", "javascript:alert(1)", "data:text/html,<b>x</b>", "mailto:a@example.org",
        "telnet://127.0.0.1:" + port,
    };
    for (const auto& url : refused) {
        auto got = s.GetToFile(url, (out / "x").string());
        EXPECT_EQ(got.outcome, Outcome::UnsupportedScheme) << url;
        EXPECT_EQ(got.error().Number(), inet::err::UnsupportedScheme) << url;
        EXPECT_NE(got.error().Description().find("http, https and ftp"), std::string::npos) << url;
    }
    // One text has no scheme and the other no host. They fail as malformed addresses, which
    // callers can tell apart from a well-formed address with a refused scheme.
    for (const std::string url : {"not an address", "http:///nohost"}) {
        auto got = s.Get(url);
        EXPECT_EQ(got.outcome, Outcome::InvalidUrl) << url;
        EXPECT_EQ(got.errorNumber, inet::err::InvalidUrl) << url;
    }
    EXPECT_EQ(server->TotalRequests(), 0);
    EXPECT_TRUE(TempFolder::Names(out).empty());
}

TEST_F(InetDownload, MissingFolderAndClosedPort) {
    inet::Session s(Opts());
    auto got = s.GetToFile(server->Url("/page.htm"), (out / "no" / "such" / "page.htm").string());
    EXPECT_EQ(got.outcome, Outcome::FileError);
    // A missing target folder is reported with a number from the vb set, not from inet::err,
    // though the outcome is still one of the download's own.
    EXPECT_EQ(got.errorNumber, vb::err::PathNotFound);
    EXPECT_EQ(server->TotalRequests(), 0);  // the folder is checked before anything is sent

    int closedPort = 0;
    {
        // Started only to get a port number that was free a moment ago. The server is destroyed at
        // the end of the block, so a connection to that port finds nobody.
        testhttp::Server gone(site);
        closedPort = gone.Port();
    }
    got = s.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/page.htm");
    EXPECT_EQ(got.outcome, Outcome::CannotConnect);
    EXPECT_EQ(got.errorNumber, inet::err::CannotConnect);
}

TEST_F(InetDownload, LocalAddressesBypassTheProxy) {
    int closedPort = 0;
    {
        testhttp::Server gone(site);
        closedPort = gone.Port();
    }
    // Nobody listens at this proxy, so a request sent through it would fail. The download can
    // succeed only if the local address is asked directly.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(closedPort);
    ::setenv("http_proxy", proxy.c_str(), 1);
    inet::Session s(Opts());
    auto got = s.Get(server->Url("/page.htm"));
    ::unsetenv("http_proxy");
    EXPECT_TRUE(got.ok()) << got.message;
}

TEST_F(InetDownload, HeadAsksForTheHeadOnly) {
    inet::Session s(Opts());
    auto got = s.Head(server->Url("/img/logo.gif"));
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.status, 200);
    // The 9 is taken from the answer's headers, as no body arrives that could be counted.
    EXPECT_EQ(got.contentLength, 9);
    EXPECT_EQ(got.contentType, "image/gif");
    EXPECT_TRUE(got.body.empty());
    EXPECT_EQ(server->Last("/img/logo.gif")->method, "HEAD");
    EXPECT_FALSE(cache->Lookup(server->Url("/img/logo.gif")));  // a head is no copy
}

TEST_F(InetDownload, ASessionReusesItsConnection) {
    inet::Session reused(Opts());
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(reused.Get(server->Url("/page.htm")).ok());
    EXPECT_EQ(server->Connections(), 1);

    // Clears the connection count as well; otherwise the one connection of the first session would
    // make the total below 21.
    server->ResetCounts();
    inet::Options o = Opts();
    o.reuseConnections = false;
    inet::Session fresh(o);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(fresh.Get(server->Url("/page.htm")).ok());
    EXPECT_EQ(server->Connections(), 20);
}

TEST_F(InetDownload, CertificatesAreChecked) {
    auto cert = testhttp::Certificate::SelfSigned();
    testhttp::Server tls(site, cert);
    inet::Session untrusting(Opts());
    auto got = untrusting.Get(tls.Url("/page.htm"));
    EXPECT_EQ(got.outcome, Outcome::CertificateInvalid) << got.message;
    EXPECT_EQ(got.errorNumber, inet::err::CertificateInvalid);
    // The certificate is checked while the connection is being set up, before a request goes out,
    // so the server has none to count.
    EXPECT_EQ(tls.TotalRequests(), 0);

    TempFolder::Write(temp / "ca.pem", cert.certPem);
    inet::Options o = Opts();
    o.caFile = (temp / "ca.pem").string();
    // The same server and page succeed now; the only difference from the first session is the CA
    // file.
    inet::Session trusting(o);
    got = trusting.Get(tls.Url("/page.htm"));
    ASSERT_TRUE(got.ok()) << got.message;
    EXPECT_EQ(got.body, "<html><body>Hello</body></html>");
}

TEST_F(InetDownload, SharedSessionFollowsTheDefaultsAndKeepsItsConnection) {
    inet::DefaultOptions().cache = cache;
    inet::DefaultOptions().userAgent = "eNotra test";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(inet::SharedSession().Get(server->Url("/page.htm")).ok());
    // Three calls to SharedSession() over one connection show that they reach the same session and
    // not a new one per call.
    EXPECT_EQ(server->Connections(), 1);
    EXPECT_EQ(server->Last("/page.htm")->headers["user-agent"], "eNotra test");
    EXPECT_TRUE(cache->Lookup(server->Url("/page.htm")));
}

TEST_F(InetDownload, TransferControlReadsAWholePage) {
    inet::DefaultOptions().cache = cache;
    server->Error("/gone.htm", 404, "<html>gone</html>");
    inet::InternetTransfer inet1;
    EXPECT_EQ(inet1.OpenURL(server->Url("/page.htm")), "<html><body>Hello</body></html>");
    EXPECT_FALSE(inet1.StillExecuting());
    // OpenURL waits for the end and hands over the whole page, so nothing is left to fetch in
    // chunks and nothing is still running.
    EXPECT_EQ(inet1.GetChunk(1024), "");
    EXPECT_EQ(inet1.OpenURL(server->Url("/gone.htm")), "<html>gone</html>");  // an error page is still a page
    EXPECT_EQ(inet1.LastResponse().status, 404);
    // A refused address gives an empty text, just as an empty page would. The caller has to look
    // at LastResponse() to tell them apart.
    EXPECT_EQ(inet1.OpenURL("file:///etc/hostname"), "");
    EXPECT_EQ(inet1.LastResponse().outcome, Outcome::UnsupportedScheme);
}

TEST(InetDownloadDefaults, PreferenceTimeoutAppliesToNewSessions) {
    inet::SetDownloadTimeout(7);
    // Made without options, so it takes the process-wide defaults. The one preference of 7 seconds
    // sets two limits, the time to connect and the longest stall, while the size bound stays at
    // 104857600 bytes.
    inet::Session s;
    EXPECT_EQ(s.options().connectTimeout, std::chrono::milliseconds(7000));
    EXPECT_EQ(s.options().stallTimeout, std::chrono::seconds(7));
    EXPECT_EQ(s.options().maxBytes, 100ll * 1024 * 1024);
}

}  // namespace
