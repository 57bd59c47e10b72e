// A key going down in a 2 MB saved page shown by the desktop engine, until
// the key-down handler of the page's hooked document runs, against the same
// key in a small page whose script sends one empty web-channel message for
// it (the least a key can cost to reach the program). The two alternate in
// one run, so that the machine's load weighs on both alike; the figures are
// the medians, with the load average beside them.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <algorithm>
#include <functional>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/webengine/desktop_browser_engine.h"
#include "platform/web/dom.h"
#include "platform/web/engine.h"
#include "quiet_events.h"
#include "support/first_paint.h"

namespace {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// A saved page of about 2 MB: many paragraphs with links and emphasis.
std::string BigPage() {
    std::string html = "<!DOCTYPE html><html><head><title>Big</title></head><body>";
    for (int i = 0; html.size() < 2'000'000; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " of the saved page, with <b>bold words</b> and <a href=\"p" +
                std::to_string(i) + ".htm\">a link to page " + std::to_string(i) + "</a>.</p>\n";
    return html + "</body></html>";
}

struct Keys : web::DocumentEvents {
    int downs = 0;
    void onkeydown() override { ++downs; }
};

struct Events : QuietEvents {
    int completes = 0;
    void DocumentComplete(const web::FramePtr&, const std::string&) override { ++completes; }
};

QWidget* KeyTarget(QWebEngineView& v) { return v.focusProxy() ? v.focusProxy() : &v; }

struct Bench {
    fs::path folder;
    gui::DesktopBrowserEngine engine;
    Events events;
    QWebEngineView bigView;
    Keys keys;
    std::unique_ptr<web::DocumentHook> doc;

    QWebEnginePage plainPage;
    QWebChannel channel;
    QObject echo;
    QWebEngineView plainView;
    int messages = 0;

    Bench() {
        folder = fs::temp_directory_path() / ("pagekeys_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "big.htm") << BigPage();
        std::ofstream(folder / "small.htm") << "<html><body><p>Small</p></body></html>";

        engine.SetEvents(&events);
        bigView.setPage(engine.page());
        bigView.resize(800, 600);
        bigView.show();
        engine.Navigate({(folder / "big.htm").string()});
        if (!WaitFor([&] { return events.completes > 0; }, 60000)) throw std::runtime_error("the big page did not load");
        doc = std::make_unique<web::DocumentHook>(keys);
        doc->Set(engine.Document());

        // The small page: its key-down sends one empty message over its channel.
        echo.setObjectName("0");
        QObject::connect(&echo, &QObject::objectNameChanged, [this] { ++messages; });
        channel.registerObject("echo", &echo);
        plainPage.setWebChannel(&channel, QWebEngineScript::ApplicationWorld);
        QFile api(":/qtwebchannel/qwebchannel.js");
        api.open(QIODevice::ReadOnly);
        QWebEngineScript s;
        s.setInjectionPoint(QWebEngineScript::DocumentReady);
        s.setWorldId(QWebEngineScript::ApplicationWorld);
        s.setSourceCode(QString::fromUtf8(api.readAll()) +
                        "\nnew QWebChannel(qt.webChannelTransport, function (ch) { var n = 0;"
                        " document.addEventListener('keydown', function () { ch.objects.echo.objectName = '' + (++n); },"
                        " true); });");
        plainPage.scripts().insert(s);
        plainView.setPage(&plainPage);
        plainView.resize(800, 600);
        plainView.show();
        bool loaded = false;
        QObject::connect(&plainPage, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        plainPage.load(QUrl::fromLocalFile(QString::fromStdString((folder / "small.htm").string())));
        WaitFor([&] { return loaded; }, 30000);
        WaitFor([] { return false; }, 500);
        // The first key of each page: the big page's markup crosses once,
        // with its first event, and not again while it stays as it is.
        Big();
        Small();
    }
    ~Bench() {
        doc.reset();
        engine.SetEvents(nullptr);
        fs::remove_all(folder);
    }
    // Microseconds from the key to the handler (or the message); the key's
    // release and the rest of its events are let through before the next.
    double Big() {
        const int before = keys.downs;
        QElapsedTimer t;
        t.start();
        QTest::keyPress(KeyTarget(bigView), Qt::Key_Down);
        WaitFor([&] { return keys.downs > before; }, 10000);
        const double us = t.nsecsElapsed() / 1000.0;
        QTest::keyRelease(KeyTarget(bigView), Qt::Key_Down);
        WaitFor([] { return false; }, 30);
        return us;
    }
    double Small() {
        const int before = messages;
        QElapsedTimer t;
        t.start();
        QTest::keyPress(KeyTarget(plainView), Qt::Key_Down);
        WaitFor([&] { return messages > before; }, 10000);
        const double us = t.nsecsElapsed() / 1000.0;
        QTest::keyRelease(KeyTarget(plainView), Qt::Key_Down);
        WaitFor([] { return false; }, 30);
        return us;
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_KeyDownInBigPageAgainstEmptyChannelMessage(benchmark::State& state) {
    // Benchmarks run as root on the build machines, where the browser's
    // sandbox cannot start.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    bench::App("bench_pagekeys");
    static Bench* b = new Bench;  // one page pair for the whole run
    std::vector<double> big, small;
    double before[1] = {0};
    getloadavg(before, 1);
    for (auto _ : state) {
        big.push_back(b->Big());
        small.push_back(b->Small());
    }
    double after[1] = {0};
    getloadavg(after, 1);
    const double mb = Median(big), ms = Median(small);
    state.counters["page_key_us"] = mb;
    state.counters["channel_us"] = ms;
    state.counters["ratio"] = ms > 0 ? mb / ms : 0;
    state.counters["load1"] = (before[0] + after[0]) / 2;
}
BENCHMARK(BM_KeyDownInBigPageAgainstEmptyChannelMessage)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
