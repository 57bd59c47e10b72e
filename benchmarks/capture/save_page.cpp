// save_page URL DATADIR [--links | --command] [--desktop] [--cached] [--load-ms N]
//
// Saves one web page the way a user of the program does: a first start of
// the whole program in a fresh home under DATADIR (every registration, the
// program folder's files), the page opened in the program's own browser,
// then Save Web Page (with --links: Save Web Page and Links, every linked
// page of the site ticked in the link selector; with --command, the main
// window's own Save Web Page command, Quick Save and the saved copy's
// display included, as a user's save runs: its time runs on until the
// record's window shows the saved copy, loaded, and the program has judged
// it). Headless by default; with
// --desktop the browser is Qt WebEngine on the offscreen platform. With
// --cached the page is saved once before, so that the measured save finds
// every file in the URL cache, as after the user has browsed the page.
// --load-ms bounds the wait for the live page to load (120 000 by default).
//
// The last line of standard output is the saved main file's path; the exit
// status is 0 only when the record was made. Standard error says how long
// the capture itself took ("capture ms: N"), apart from the program's start
// (with --command also when the command returned, "command ms: N"),
// and the program's peak memory by then ("peak rss kb: N").
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/shown_page_check.h"
#include "gui/qt_loop.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "support/program_home.h"
#include "support/savedcopy/save_command.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;

namespace {

bool gDesktop = false;
int gLoadMs = 120000;

// Answers every box as a user saving one page would, and says what it asked.
class Answers : public bench::StartAnswers {
protected:
    int Special(const std::string& prompt) override {
        // A page still loading after its wait: take it as it is.
        return prompt.find("MAY  not have finished") != std::string::npos ? ui::vbYes : 0;
    }
};

void Settle(int ms) {
    if (!gDesktop) {
        ui::DefaultHeadlessLoop().RunFor(static_cast<std::uint64_t>(ms));
        return;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool SettleUntil(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms; t += 50) {
        if (done()) return true;
        Settle(50);
    }
    return done();
}

int Usage() {
    std::fprintf(stderr, "usage: save_page URL DATADIR [--links | --command] [--desktop] [--cached] [--load-ms N]\n");
    return 2;
}

// The program's own browser shows `url`, as the user opens it.
bool OpenLive(const std::string& url) {
    gsTxtAddress = url;
    if (!child::ShowNewChild("web")) {
        std::fprintf(stderr, "save_page: no browser window\n");
        return false;
    }
    child::frmChildForm* browser = child::ActiveChild();
    Settle(300);
    if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(url);
    if (!SettleUntil([&] { return !browser->WebBrowser1.Busy() && !browser->WebBrowser1.LocationURL().empty(); },
                     gLoadMs)) {
        std::fprintf(stderr, "save_page: the page did not load\n");
        return false;
    }
    return true;
}

// Every way out once the program has started: the program's own close
// (its main window's unload releases the child windows and their pages while
// Qt is still there), then the exit status. The browser engine's threads are
// not worth a tidy end.
[[noreturn]] void Leave(int status, const std::string& mainFile = {}) {
    if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
    Settle(200);
    std::printf("%s\n", mainFile.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    std::string url, dataDir;
    bool links = false, cached = false, command = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--links")) links = true;
        else if (!std::strcmp(argv[i], "--command")) command = true;
        else if (!std::strcmp(argv[i], "--desktop")) gDesktop = true;
        else if (!std::strcmp(argv[i], "--cached")) cached = true;
        else if (!std::strcmp(argv[i], "--load-ms") && i + 1 < argc) gLoadMs = std::atoi(argv[++i]);
        else if (url.empty()) url = argv[i];
        else if (dataDir.empty()) dataDir = argv[i];
        else return Usage();
    }
    if (url.empty() || dataDir.empty()) return Usage();
    const fs::path root = fs::absolute(dataDir);
    std::error_code ec;
    if (fs::exists(root) && !fs::is_empty(root, ec)) {
        std::fprintf(stderr, "save_page: %s is not empty; give a fresh folder\n", root.c_str());
        return 2;
    }
    bench::LayDownHome(root, ENOTRA_PROGRAM_DIR);

    Answers answers;
    ui::SetServices(&answers);
    std::unique_ptr<QApplication> app;
    if (gDesktop) app = bench::DesktopApp("save_page");
    wiring::RegisterAll();
    if (!Main()) {
        std::fprintf(stderr, "save_page: the program did not start\n");
        Leave(1);
    }
    mainwin::StorePref("PrefText03", vb::Variant("True"));  // no display-speed question
    mainwin::StorePref("Pref31", vb::Variant(false), true);  // Quick Save: the saver asks nothing
    Settle(500);

    auto save = [&] {
        if (command) return savedcopy::SaveWithCommand();
        return links ? savedcopy::SaveWebPage(&savedcopy::TickEveryPage) : savedcopy::SaveWebPage();
    };
    if (cached) {
        if (!OpenLive(url)) Leave(1);
        if (save().docNum <= 0) {
            std::fprintf(stderr, "save_page: the first save made no record\n");
            Leave(1);
        }
        std::fprintf(stderr, "first save done\n");
    }
    if (!OpenLive(url)) Leave(1);

    const auto start = std::chrono::steady_clock::now();
    savedcopy::SaveResult saved = save();
    if (command)
        std::fprintf(stderr, "command ms: %lld\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count()));
    if (command && saved.docNum > 0) {
        // The user's save is over when its copy shows in the record's
        // window and the program has judged it there.
        const std::string folder = "/Web/" + std::to_string(saved.docNum) + "/";
        SettleUntil(
            [&] {
                child::frmChildForm* c = child::ActiveChild();
                return c && !IsImportBusy() && !c->WebBrowser1.Busy() &&
                       c->WebBrowser1.LocationURL().find(folder) != std::string::npos &&
                       !records::ShownPageCheckPending();
            },
            gLoadMs);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "capture ms: %lld\n", static_cast<long long>(ms));
    // The program's own process at its fullest so far (the browser engine's
    // page processes apart).
    struct rusage use {};
    getrusage(RUSAGE_SELF, &use);
    std::fprintf(stderr, "peak rss kb: %ld\n", use.ru_maxrss);
    const bool ok = saved.docNum > 0 && fs::is_regular_file(saved.mainFile);
    Leave(ok ? 0 : 1, ok ? saved.mainFile : std::string());
}
