// The page-save benchmarks, in one run, each figure also in the table
// printed at the end:
//
// - The headless capture: the page of mkpage.py (twenty kinds of reference
//   and N numbered pictures, a linked page) served from the local test
//   server and saved by the program (save_page --links: the whole program
//   started headless, Save Web Page and Links with the linked page ticked)
//   and by wget (-p -k -E -nH -r -l 1), beside curl's request ceiling:
//   every file of the site fetched eight at a time (curl --parallel), with
//   nothing else done.
// - The desktop command: the same page saved by the main window's Save Web
//   Page command on Qt WebEngine (save_page --command --desktop: Quick
//   Save, the record's copy shown), beside wget -p -k -E -nH.
// - The linked site: a generated site (mksite.py: an index linking 100
//   pages of five pictures each) saved by Save Web Page and Links on Qt
//   WebEngine with every page ticked (save_page --links --desktop), beside
//   wget -r -l 1 -p -k -E and beside a crawler that runs each page's scripts
//   in a browser as the program does (single-file of single-file-cli 1.x
//   driving chromium, --crawl-links --crawl-max-depth=1): found on PATH,
//   or named by ENOTRA_BENCH_CRAWLER, with chromium on PATH or named by
//   ENOTRA_BENCH_CHROMIUM; "not installed" otherwise.
//
// Each copy is judged by what it holds: a bench page's copy opened in Qt
// WebEngine with the network cut (the kinds kept, the pictures decoded, the
// requests that would still leave), a site's copy by its pages, pictures
// and references that still lead away. Times: the program's capture alone
// (its start left out; save_page reports it), with its whole run beside it,
// against each peer's whole run. Where nginx is installed the sites are
// served by it (the server a site would have); otherwise by the test
// server. Peak memory: the program's own process ("peak rss kb" of
// save_page) and wget's.
//
// Run as build/benchmarks/capture/bench_save_bench (make bench runs it
// with the others); ENOTRA_BENCH_SAVER=path runs that save_page instead of
// this build's. --benchmark_repetitions=N gives the mean and spread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

#include "run_command.h"
#include "support/http/test_server.h"
#include "support/savedcopy/bench_page.h"

namespace fs = std::filesystem;

namespace {

using namespace benchcapture;

QApplication& App() {
    static QApplication* app = [] {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        static int argc = 1;
        static char name[] = "bench_save_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// One line of the table printed at the end: the program's time and each
// peer's (-1 where it did not run), and what each copy kept.
struct Row {
    std::string what;
    double ours = -1, ourRun = -1, wget = -1, curl = -1, crawler = -1;
    std::string kept;
};
std::vector<Row>& Table() {
    static std::vector<Row> rows;
    return rows;
}

std::string LastLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const std::size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

// nginx serving `site` on a free port of 127.0.0.1 while this lives; not
// `ok` when nginx is not installed.
struct Nginx {
    bool ok = false;
    int port = 0;
    fs::path conf;
    Nginx(const fs::path& site, const fs::path& work) {
        if (std::system("command -v nginx >/dev/null 2>&1 || test -x /usr/sbin/nginx") != 0) return;
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            if (fd >= 0) close(fd);
            return;
        }
        port = ntohs(a.sin_port);
        close(fd);
        const fs::path tmp = work / "nginx";
        fs::create_directories(tmp);
        conf = tmp / "nginx.conf";
        std::ofstream(conf) << "worker_processes 2;\npid " << (tmp / "nginx.pid").string() << ";\nerror_log "
                            << (tmp / "error.log").string() << ";\nevents { worker_connections 1024; }\nhttp {\n"
                            << "  access_log off;\n  include /etc/nginx/mime.types;\n  keepalive_requests 100000;\n"
                            << "  client_body_temp_path " << tmp.string() << ";\n  proxy_temp_path " << tmp.string()
                            << ";\n  fastcgi_temp_path " << tmp.string() << ";\n  uwsgi_temp_path " << tmp.string()
                            << ";\n  scgi_temp_path " << tmp.string() << ";\n  server { listen 127.0.0.1:" << port
                            << "; root " << site.string() << "; }\n}\n";
        ok = std::system(("PATH=$PATH:/usr/sbin nginx -c " + Quote(conf.string()) + " 2>/dev/null").c_str()) == 0;
    }
    ~Nginx() {
        if (ok) std::system(("PATH=$PATH:/usr/sbin nginx -c " + Quote(conf.string()) + " -s stop 2>/dev/null").c_str());
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// A path of the site as an address: every byte but the unreserved ones and
// "/" percent-encoded.
std::string AddressOf(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// curl's ceiling: every file of the site fetched, eight at a time, into
// nothing. Milliseconds of the whole run.
double CurlCeiling(const fs::path& site, const std::string& base, const fs::path& work) {
    const fs::path cfg = work / "curl.cfg";
    {
        std::ofstream out(cfg);
        for (const auto& e : fs::recursive_directory_iterator(site))
            if (e.is_regular_file())
                out << "url = \"" << base << AddressOf(fs::relative(e.path(), site).generic_string())
                    << "\"\noutput = \"/dev/null\"\n";
    }
    return Run("curl -s --parallel --parallel-max 8 -K " + Quote(cfg.string()), work / "curl.err").ms;
}

// Peak memory of a run, as save_page or /usr/bin/time report it; -1 when not.
long PeakRssKb(const std::string& err) {
    const std::size_t at = err.rfind("peak rss kb: ");
    return at == std::string::npos ? -1 : std::stol(err.substr(at + 13));
}

// %XX escapes of a reference read back.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    const std::size_t q = out.find_first_of("?#");
    return q == std::string::npos ? out : out.substr(0, q);
}

void Report(const char* who, int n, const savedcopy::BenchJudgement& j, double ms) {
    std::cout << who << " N=" << n << ": " << j.kept.size() << "/" << savedcopy::BenchKinds().size()
              << " kinds kept, " << j.imagesDecoded << "/" << n << " pictures decoded, " << j.refused.size()
              << " requests left, " << static_cast<long>(ms) << " ms\n";
    if (!j.lost.empty()) {
        std::cout << "  lost:";
        for (const std::string& k : j.lost) std::cout << " [" << k << "]";
        std::cout << "\n";
    }
    for (std::size_t i = 0; i < j.refused.size() && i < 5; ++i) std::cout << "  left: " << j.refused[i] << "\n";
}

// A generated site in a folder of its own, served by nginx where it is
// installed and by the test server otherwise; gone with the object.
struct BenchSite {
    fs::path work, site;
    bool made = false;
    std::unique_ptr<testhttp::Server> server;
    std::unique_ptr<Nginx> nginx;
    std::string base;
    std::string generator;
    BenchSite(const char* generatorScript, int n) : generator(generatorScript) {
        work = fs::temp_directory_path() / ("enotra-" + std::string(generator) + "-" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        site = work / "site";
        made = std::system(("python3 " + Quote(std::string(ENOTRA_SOURCE_DIR) + "/benchmarks/capture/" + generator) +
                            " " + std::to_string(n) + " " + Quote(site.string()))
                               .c_str()) == 0;
        if (!made) return;
        server = std::make_unique<testhttp::Server>(site);
        nginx = std::make_unique<Nginx>(site, work);
        base = nginx->ok ? nginx->Url("/") : server->Url("/");
        std::cout << "served by " << (nginx->ok ? "nginx" : "the test server") << "\n";
    }
    // Whether the site was made; a benchmark without one is skipped.
    bool Ready(benchmark::State& state) const {
        if (!made) state.SkipWithError((generator + " failed").c_str());
        return made;
    }
    ~BenchSite() {
        nginx.reset();
        server.reset();
        // nginx may still be taking its own files away as it stops.
        std::error_code gone;
        fs::remove_all(work, gone);
    }
    // ENOTRA_BENCH_SAVER names another build's save_page, to set two builds
    // side by side against the same wget runs.
    std::string Saver() const {
        const char* other = std::getenv("ENOTRA_BENCH_SAVER");
        return other && *other ? std::string(other) : std::string(ENOTRA_BINARY_DIR) + "/benchmarks/capture/save_page";
    }
    // The program's saving run of the index page, into `out`, with
    // save_page's `options` ("--links", "--command --desktop", ...).
    Ran SaveByProgram(const fs::path& out, const std::string& options) const {
        return Run(Quote(Saver()) + " " + Quote(base + "index.html") + " " + Quote(out.string()) + " " + options,
                   work / "save_page.err");
    }
};

// The saved main file save_page names, or "" when it made no record (the
// benchmark is then skipped with its error output shown).
std::string SavedCopy(benchmark::State& state, const Ran& program) {
    const std::string copy = LastLine(program.out);
    if (program.status == 0 && !copy.empty()) return copy;
    std::cerr << program.err;
    state.SkipWithError("save_page made no record");
    return {};
}

void BM_SavePageBesideWget(benchmark::State& state) {
    App();
    const int n = static_cast<int>(state.range(0));
    BenchSite bench("mkpage.py", n);
    if (!bench.Ready(state)) return;
    const fs::path& work = bench.work;
    const fs::path& site = bench.site;
    const std::string& base = bench.base;
    const std::string url = base + "index.html";
    testhttp::Server& server = *bench.server;
    const Nginx& nginx = *bench.nginx;

    for (auto _ : state) {
        const fs::path ours = work / "ours", peer = work / "wget";
        fs::remove_all(ours);
        fs::remove_all(peer);
        const int before = server.TotalRequests();
        const Ran program = bench.SaveByProgram(ours, "--links");
        const int programRequests = server.TotalRequests() - before;
        const Ran wget = Run("/usr/bin/time -f 'peak rss kb: %M' wget -q -p -k -E -nH -r -l 1 -P " +
                                 Quote(peer.string()) + " " + Quote(url),
                             work / "wget.err");
        const double curl = CurlCeiling(site, base, work);
        const std::string copy = SavedCopy(state, program);
        if (copy.empty()) break;
        const double capture = CaptureMs(program.err);
        const savedcopy::BenchJudgement mine = savedcopy::JudgeBenchCopy(site.string(), copy);
        const savedcopy::BenchJudgement theirs = savedcopy::JudgeBenchCopy(site.string(), (peer / "index.html").string());
        Report("program", n, mine, capture);
        std::cout << "  whole run " << static_cast<long>(program.ms) << " ms, ";
        if (nginx.ok) std::cout << "peak rss " << PeakRssKb(program.err) << " kB\n";
        else std::cout << programRequests << " requests to the server, peak rss " << PeakRssKb(program.err) << " kB\n";
        Report("wget   ", n, theirs, wget.ms);
        std::cout << "  peak rss " << PeakRssKb(wget.err) << " kB\n";
        std::cout << "curl ceiling (every file, 8 at a time): " << static_cast<long>(curl) << " ms\n";
        std::cout << "capture " << static_cast<long>(capture) << " ms = " << (wget.ms > 0 ? capture / wget.ms : 0)
                  << " x wget, " << (curl > 0 ? capture / curl : 0) << " x curl's ceiling\n";
        state.counters["kinds"] = static_cast<double>(mine.kept.size());
        state.counters["kinds_wget"] = static_cast<double>(theirs.kept.size());
        state.counters["decoded"] = mine.imagesDecoded;
        state.counters["decoded_wget"] = theirs.imagesDecoded;
        state.counters["left"] = static_cast<double>(mine.refused.size());
        state.counters["left_wget"] = static_cast<double>(theirs.refused.size());
        state.counters["capture_ms"] = capture;
        state.counters["run_ms"] = program.ms;
        state.counters["wget_ms"] = wget.ms;
        state.counters["curl_ms"] = curl;
        state.counters["rss_kb"] = static_cast<double>(PeakRssKb(program.err));
        state.counters["rss_kb_wget"] = static_cast<double>(PeakRssKb(wget.err));
        state.counters["ratio"] = wget.ms > 0 ? capture / wget.ms : 0;
        state.counters["run_ratio"] = wget.ms > 0 ? program.ms / wget.ms : 0;
        Table().push_back({"headless Save Web Page and Links, bench page of " + std::to_string(n) + " pictures",
                           capture, program.ms, wget.ms, curl, -1,
                           std::to_string(mine.kept.size()) + " kinds, " + std::to_string(mine.imagesDecoded) +
                               " pictures (wget " + std::to_string(theirs.kept.size()) + ", " +
                               std::to_string(theirs.imagesDecoded) + ")"});
    }
}
BENCHMARK(BM_SavePageBesideWget)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The large page: run by name (--benchmark_filter=BM_SavePageBesideWget/20000).
BENCHMARK(BM_SavePageBesideWget)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bench page saved by the main window's Save Web Page command on the
// desktop (the copy shown in the record's window included), beside wget
// saving the page alone.
void BM_SaveCommandBesideWget(benchmark::State& state) {
    App();
    const int n = static_cast<int>(state.range(0));
    BenchSite bench("mkpage.py", n);
    if (!bench.Ready(state)) return;
    const fs::path& work = bench.work;
    const std::string url = bench.base + "index.html";
    for (auto _ : state) {
        const fs::path ours = work / "ours", peer = work / "wget";
        fs::remove_all(ours);
        fs::remove_all(peer);
        const Ran program = bench.SaveByProgram(ours, "--command --desktop");
        const Ran wget = Run("wget -q -p -k -E -nH -P " + Quote(peer.string()) + " " + Quote(url), work / "wget.err");
        const std::string copy = SavedCopy(state, program);
        if (copy.empty()) break;
        const double capture = CaptureMs(program.err);
        const savedcopy::BenchJudgement mine = savedcopy::JudgeBenchCopy(bench.site.string(), copy);
        const savedcopy::BenchJudgement theirs =
            savedcopy::JudgeBenchCopy(bench.site.string(), (peer / "index.html").string());
        Report("program (desktop command)", n, mine, capture);
        std::cout << "  whole run " << static_cast<long>(program.ms) << " ms\n";
        Report("wget   ", n, theirs, wget.ms);
        std::cout << "command " << static_cast<long>(capture) << " ms = " << (wget.ms > 0 ? capture / wget.ms : 0)
                  << " x wget\n";
        state.counters["capture_ms"] = capture;
        state.counters["wget_ms"] = wget.ms;
        state.counters["ratio"] = wget.ms > 0 ? capture / wget.ms : 0;
        Table().push_back({"desktop Save Web Page command, bench page of " + std::to_string(n) + " pictures",
                           capture, program.ms, wget.ms, -1, -1,
                           std::to_string(mine.kept.size()) + " kinds, " + std::to_string(mine.imagesDecoded) +
                               " pictures (wget " + std::to_string(theirs.kept.size()) + ", " +
                               std::to_string(theirs.imagesDecoded) + ")"});
    }
}
BENCHMARK(BM_SaveCommandBesideWget)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A saved copy of the site as found in `folder`: its pages, its pictures,
// and the pictures and sheets its pages name that are not files beside them.
struct SiteCopy {
    int pages = 0, pictures = 0, away = 0;
};
SiteCopy CountSiteCopy(const fs::path& folder) {
    SiteCopy c;
    const std::regex ref(R"re((?:src|href)="([^"]+)")re");
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext == ".png") ++c.pictures;
        if (ext != ".htm" && ext != ".html") continue;
        // The program keeps the main page as it arrived beside the copy
        // ("original.htm", never shown): its references are the live page's
        // by design, not references of the copy.
        if (e.path().filename() == "original.htm") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string html = all.str();
        if (html.find("The words of page") != std::string::npos) ++c.pages;
        for (std::sregex_iterator m(html.begin(), html.end(), ref), end; m != end; ++m) {
            const std::string r = (*m)[1];
            const bool resource = r.find(".png") != std::string::npos || r.find(".css") != std::string::npos;
            if (!resource) continue;
            if (r.rfind("http", 0) == 0 || !fs::exists(e.path().parent_path() / Unescape(r))) ++c.away;
        }
    }
    return c;
}

// The crawler that runs each page's scripts in a browser: single-file
// (single-file-cli 1.x) and the chromium it drives, each on PATH or named by
// its setting; empty where either is missing.
struct Crawler {
    std::string program, browser;
    static std::string Found(const char* setting, const char* name) {
        if (const char* v = std::getenv(setting); v && *v) return fs::exists(v) ? std::string(v) : std::string();
        const Ran r = Run(std::string("command -v ") + name, "/dev/null");
        return r.status == 0 ? LastLine(r.out) : std::string();
    }
    Crawler() : program(Found("ENOTRA_BENCH_CRAWLER", "single-file")), browser(Found("ENOTRA_BENCH_CHROMIUM", "chromium")) {}
    bool Installed() const { return !program.empty() && !browser.empty(); }
    // Saves `url` and the pages it links to, one file each, into `out`.
    Ran Save(const std::string& url, const fs::path& out, const fs::path& work) const {
        fs::create_directories(out);
        return Run(Quote(program) + " --browser-executable-path=" + Quote(browser) +
                       " --browser-args='[\"--no-sandbox\",\"--headless=new\"]' --crawl-links --crawl-max-depth=1"
                       " --filename-template='{url-pathname-flat}.html' --output-directory=" +
                       Quote(out.string()) + " " + Quote(url),
                   work / "crawler.err");
    }
};

// The crawler's copy: a file for each page, its pictures held inside it.
SiteCopy CountCrawledCopy(const fs::path& folder) {
    SiteCopy c;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string html = all.str();
        if (html.find("The words of page") != std::string::npos) ++c.pages;
        for (std::size_t at = html.find("data:image/png"); at != std::string::npos; at = html.find("data:image/png", at + 1))
            ++c.pictures;
        const std::regex ref(R"re((?:src|href)="(http[^"]+\.(?:png|css))")re");
        c.away += static_cast<int>(std::distance(std::sregex_iterator(html.begin(), html.end(), ref), std::sregex_iterator()));
    }
    return c;
}

std::string Kept(const SiteCopy& c) {
    return std::to_string(c.pages) + " pages, " + std::to_string(c.pictures) + " pictures, " + std::to_string(c.away) +
           " away";
}

// Save Web Page and Links over the linked site on the desktop, beside wget
// and the crawler.
void BM_SaveSiteBesideWget(benchmark::State& state) {
    App();
    const int pages = static_cast<int>(state.range(0));
    BenchSite bench("mksite.py", pages);
    if (!bench.Ready(state)) return;
    const fs::path& work = bench.work;
    const std::string url = bench.base + "index.html";
    const Crawler crawler;
    for (auto _ : state) {
        const fs::path ours = work / "ours", peer = work / "wget", crawled = work / "crawled";
        fs::remove_all(ours);
        fs::remove_all(peer);
        fs::remove_all(crawled);
        const Ran program = bench.SaveByProgram(ours, "--links --desktop");
        const Ran wget = Run("wget -q -p -k -E -nH -r -l 1 -P " + Quote(peer.string()) + " " + Quote(url),
                             work / "wget.err");
        const std::string copy = SavedCopy(state, program);
        if (copy.empty()) break;
        const double capture = CaptureMs(program.err);
        const SiteCopy mine = CountSiteCopy(fs::path(copy).parent_path()), theirs = CountSiteCopy(peer);
        std::cout << "program (desktop) " << pages << " linked pages: " << Kept(mine) << ", "
                  << static_cast<long>(capture) << " ms (whole run " << static_cast<long>(program.ms) << " ms)\n";
        std::cout << "wget    " << pages << " linked pages: " << Kept(theirs) << ", " << static_cast<long>(wget.ms)
                  << " ms\n";
        std::cout << "capture " << static_cast<long>(capture) << " ms = " << (wget.ms > 0 ? capture / wget.ms : 0)
                  << " x wget; whole run " << (wget.ms > 0 ? program.ms / wget.ms : 0) << " x wget\n";
        Row row{"desktop Save Web Page and Links, " + std::to_string(pages) + " linked pages", capture, program.ms,
                wget.ms, -1, -1, Kept(mine) + " (wget " + Kept(theirs)};
        if (crawler.Installed()) {
            const Ran crawl = crawler.Save(url, crawled, work);
            const SiteCopy byCrawler = CountCrawledCopy(crawled);
            std::cout << "crawler " << pages << " linked pages: " << Kept(byCrawler) << ", "
                      << static_cast<long>(crawl.ms) << " ms; capture = " << (crawl.ms > 0 ? capture / crawl.ms : 0)
                      << " x the crawler\n";
            row.crawler = crawl.ms;
            row.kept += "; crawler " + Kept(byCrawler);
            state.counters["crawler_ms"] = crawl.ms;
            state.counters["crawler_ratio"] = crawl.ms > 0 ? capture / crawl.ms : 0;
        } else {
            std::cout << "crawler (single-file-cli with chromium): not installed\n";
        }
        row.kept += ")";
        Table().push_back(row);
        state.counters["pages"] = mine.pages;
        state.counters["pages_wget"] = theirs.pages;
        state.counters["pictures"] = mine.pictures;
        state.counters["pictures_wget"] = theirs.pictures;
        state.counters["away"] = mine.away;
        state.counters["capture_ms"] = capture;
        state.counters["wget_ms"] = wget.ms;
        state.counters["ratio"] = wget.ms > 0 ? capture / wget.ms : 0;
        state.counters["run_ratio"] = wget.ms > 0 ? program.ms / wget.ms : 0;
    }
}
BENCHMARK(BM_SaveSiteBesideWget)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table: every figure of the run, each time beside its peers' and as a
// multiple of each.
void PrintTable() {
    if (Table().empty()) return;
    auto ms = [](double v) { return v < 0 ? std::string("-") : std::to_string(static_cast<long>(v)); };
    auto times = [](double ours, double peer) {
        if (ours < 0 || peer <= 0) return std::string("-");
        char b[32];
        std::snprintf(b, sizeof b, "%.2f x", ours / peer);
        return std::string(b);
    };
    std::printf("\n%-66s %9s %9s %9s %9s %9s %9s %9s %11s\n", "what", "ours ms", "whole ms", "wget ms", "x wget",
                "curl ms", "x curl", "crawl ms", "x crawler");
    for (const Row& r : Table()) {
        std::printf("%-66s %9s %9s %9s %9s %9s %9s %9s %11s\n", r.what.c_str(), ms(r.ours).c_str(),
                    ms(r.ourRun).c_str(), ms(r.wget).c_str(), times(r.ours, r.wget).c_str(), ms(r.curl).c_str(),
                    times(r.ours, r.curl).c_str(), ms(r.crawler).c_str(), times(r.ours, r.crawler).c_str());
        std::printf("  kept: %s\n", r.kept.c_str());
    }
    if (!Crawler().Installed()) std::printf("crawler (single-file-cli with chromium): not installed\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
