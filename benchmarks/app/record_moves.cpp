// bench_record_moves [--rounds N]
//
// Moves between records as a user makes them, on the desktop view
// (offscreen) with Qt WebEngine, at the user's own pace (the program's
// pauses as long as a user's): Next pressed on the main window's toolbar
// from each record to the next, round after round. Between the text
// records stand three saved pages: a short one (a few words and two
// pictures), a long one (many paragraphs and three hundred pictures) and
// one that lacks a picture its server never sent. For each move to a saved
// page: the time from the click to the page drawn (a grab of the record's
// browser shows the page's own colour band), the time the click took to
// return, and what else the move brought: boxes, display notices and loads
// of the page beyond the first (refreshes). The notices are on, as a new
// collection has them, and a question about them is answered Yes, so every
// round meets them alike.
//
// The data folder is made by a first start in a process of its own (the
// template database and the tutorial), the records added by bound inserts;
// the timed moves run in a second process.
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"
#include "db/shown_page_check.h"
#include "gui/view.h"
#include "mainwin/form1.h"
#include "mainwin/navigation.h"
#include "platform/ui/services.h"
#include "support/program_home.h"
#include "support/run_self.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct SavedPage {
    int docNum;
    const char* kind;
    QRgb band;
};

// Record 1 is the tutorial; the even records are text records.
const SavedPage kPages[] = {
    {3, "short page", qRgb(200, 40, 40)},
    {5, "long page", qRgb(40, 160, 60)},
    {7, "missing a picture", qRgb(40, 60, 200)},
};
constexpr int kLastRecord = 8;

std::string Hex(QRgb c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
    return b;
}

void WritePng(const fs::path& file, QRgb colour, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    image.save(QString::fromStdString(file.string()), "PNG");
}

std::string PageOf(const SavedPage& p) {
    std::ostringstream html;
    html << "<!DOCTYPE html><html><head><title>" << p.kind << "</title></head><body style=\"margin:0\">"
         << "<div style=\"background:" << Hex(p.band) << ";height:60px\"></div>";
    if (p.docNum == 5) {
        for (int i = 0; i < 60; ++i)
            html << "<p>Paragraph " << i << " of a long saved page, with words enough to wrap a line or two on "
                 << "a window of ordinary width, as an article has them.</p>";
        for (int i = 0; i < 300; ++i) html << "<img src=\"img/" << i << ".png\" width=\"24\" height=\"24\">";
    } else {
        html << "<p>A few words of a short saved page.</p><img src=\"a.png\"><img src=\"b.png\">";
        if (p.docNum == 7) html << "<img src=\"gone.png\">";
    }
    html << "</body></html>";
    return html.str();
}

fs::path DataFolderOf(const fs::path& root) { return root / "home" / "Documents" / "eNotra Scrivlet" / "eNotra"; }

bool AddRecords(const fs::path& root) {
    const fs::path data = DataFolderOf(root);
    for (const SavedPage& p : kPages) {
        const fs::path folder = data / "Web" / std::to_string(p.docNum);
        fs::create_directories(folder / "img");
        std::ofstream(folder / "page.htm") << PageOf(p);
        WritePng(folder / "a.png", p.band, 32);
        WritePng(folder / "b.png", p.band, 32);
        if (p.docNum == 5)
            for (int i = 0; i < 300; ++i) WritePng(folder / "img" / (std::to_string(i) + ".png"), qRgb(i % 256, 90, 120), 24);
    }
    // Through the program's own database layer, whose functions the text
    // index's triggers call.
    try {
        auto d = dao::DBEngine.OpenDatabase((data / "eNotra.mdb").string());
        for (int doc = 2; doc <= kLastRecord; ++doc) {
            const SavedPage* page = nullptr;
            for (const SavedPage& p : kPages)
                if (p.docNum == doc) page = &p;
            const std::string title = page ? page->kind : "Notes " + std::to_string(doc);
            d->Execute("INSERT INTO Imports (DocNum, Title, WebRoot, Text1) VALUES (?, ?, ?, ?)", 0,
                       {vb::Variant(doc), vb::Variant(title),
                        page ? vb::Variant(std::string("page.htm")) : vb::Variant::Null(),
                        vb::Variant("Words of record " + std::to_string(doc) + ".")});
        }
        // The display notices on, as a new collection has them; the start
        // on the first record.
        d->Execute("UPDATE UserSelections SET PrefText03 = 'False', LastCurrentRec = 1");
        d->Close();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "prepare: %s\n", e.Description().c_str());
        return false;
    }
    return true;
}

// --prepare ROOT: a first start in a fresh home, then the records.
int Prepare(const fs::path& root) {
    fs::remove_all(root);
    bench::LayDownInstallation(root, ENOTRA_PROGRAM_DIR, ENOTRA_GENERATED_RESOURCES, ENOTRA_SOURCE_DIR);
    bench::StartAnswers answers;
    ui::SetServices(&answers);
    auto app = bench::DesktopApp("bench_record_moves");
    wiring::RegisterAll();
    if (!Main()) {
        std::fprintf(stderr, "prepare: the first start failed\n");
        _exit(1);
    }
    if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
    if (db) CloseDB();
    const bool ok = AddRecords(root);
    std::fflush(stderr);
    _exit(ok ? 0 : 1);
}

// The answers of a user who keeps the display notices: a question about
// them is answered Yes. Every box is counted.
class MoveAnswers : public bench::StartAnswers {
public:
    int boxes = 0;

protected:
    int Special(const std::string& prompt) override {
        ++boxes;
        return prompt.find("seems to be having display") != std::string::npos ? ui::vbYes : 0;
    }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool TurnUntil(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The record's browser shows the page of this band: its top left corner
// has the band's colour.
bool BandShown(QWidget* view, QRgb band) {
    if (!view || !view->isVisible()) return false;
    const QImage shot = view->grab(QRect(0, 0, 40, 30)).toImage();
    if (shot.isNull()) return false;
    const QRgb c = shot.pixel(shot.width() / 2, shot.height() / 2);
    return std::abs(qRed(c) - qRed(band)) < 8 && std::abs(qGreen(c) - qGreen(band)) < 8 &&
           std::abs(qBlue(c) - qBlue(band)) < 8;
}

struct Figures {
    std::vector<double> drawn, returned;
    int boxes = 0, notices = 0, refreshes = 0, undrawn = 0;
};

// --moves ROOT ROUNDS: the timed moves; prints one "kind figure value" line
// each.
int Moves(const fs::path& root, int rounds) {
    bench::UseHome(root);
    MoveAnswers answers;
    ui::SetServices(&answers);
    auto app = bench::DesktopApp("bench_record_moves");
    wiring::RegisterAll();
    if (!Main()) {
        std::fprintf(stderr, "moves: the start failed\n");
        _exit(1);
    }
    int notices = 0;
    auto show = app::Startup().ShowMessage;
    app::Startup().ShowMessage = [&](const std::string& text, bool bold) {
        if (text.find("problem displaying") != std::string::npos) ++notices;
        if (show) show(text, bold);
    };
    mainwin::Form1Form& f = *mainwin::Form1.IfLoaded();
    auto* bar = qobject_cast<QToolBar*>(gui::View::Instance().WidgetOf(f.Toolbar1));
    if (!bar || bar->actions().size() < 3) {
        std::fprintf(stderr, "moves: no toolbar\n");
        _exit(1);
    }
    auto record = [] { return child::MDI(child::giMDI); };
    auto settled = [&] {
        child::frmChildForm* c = record();
        return !gfStartup && !mainwin::MoveRunning() && c && !c->WebBrowser1.Busy() &&
               !records::ShownPageCheckPending();
    };
    if (!TurnUntil(settled, 60000)) {
        std::fprintf(stderr, "moves: the start did not settle\n");
        _exit(1);
    }
    // Every load of the record's page, refreshes included.
    int loads = 0;
    QObject* watched = nullptr;
    auto watchLoads = [&] {
        child::frmChildForm* c = record();
        auto* view = c ? qobject_cast<QWebEngineView*>(gui::View::Instance().WidgetOf(c->WebBrowser1)) : nullptr;
        if (!view || view->page() == watched) return;
        watched = view->page();
        QObject::connect(view->page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
    };
    std::map<std::string, Figures> figures;
    auto press = [&](int button) {
        QWidget* w = bar->widgetForAction(bar->actions()[button - 1]);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };
    for (int round = 0; round < rounds; ++round) {
        press(1);  // First: the tutorial
        TurnUntil(settled, 60000);
        for (int doc = 2; doc <= kLastRecord; ++doc) {
            watchLoads();
            const SavedPage* page = nullptr;
            for (const SavedPage& p : kPages)
                if (p.docNum == doc) page = &p;
            const int boxesBefore = answers.boxes, noticesBefore = notices, loadsBefore = loads;
            child::frmChildForm* c = record();
            QWidget* view = c ? gui::View::Instance().WidgetOf(c->WebBrowser1) : nullptr;
            // The page's band looked for all through the click, which lets
            // the loop run while the move waits.
            Clock::time_point drawnAt{};
            QTimer look;
            look.setTimerType(Qt::PreciseTimer);
            QObject::connect(&look, &QTimer::timeout, [&] {
                if (page && drawnAt == Clock::time_point{} && BandShown(view, page->band)) drawnAt = Clock::now();
            });
            look.start(4);
            const auto clicked = Clock::now();
            press(3);  // Next
            const auto returned = Clock::now();
            TurnUntil([&] { return settled() && (!page || drawnAt != Clock::time_point{}); }, 60000);
            TurnUntil(settled, 60000);
            look.stop();
            if (vb::CLng(records::Rst()->Value("DocNum")) != doc) {
                std::fprintf(stderr, "moves: Next did not reach record %d\n", doc);
                _exit(1);
            }
            if (!page) continue;
            Figures& fig = figures[page->kind];
            if (drawnAt == Clock::time_point{}) ++fig.undrawn;
            else fig.drawn.push_back(Ms(drawnAt - clicked));
            fig.returned.push_back(Ms(returned - clicked));
            fig.boxes += answers.boxes - boxesBefore;
            fig.notices += notices - noticesBefore;
            fig.refreshes += std::max(0, loads - loadsBefore - 1);
        }
    }
    for (const auto& [kind, fig] : figures) {
        std::string name = kind;
        std::replace(name.begin(), name.end(), ' ', '_');
        for (double v : fig.drawn) std::printf("%s drawn %.1f\n", name.c_str(), v);
        for (double v : fig.returned) std::printf("%s returned %.1f\n", name.c_str(), v);
        std::printf("%s boxes %d\n%s notices %d\n%s refreshes %d\n%s undrawn %d\n", name.c_str(), fig.boxes,
                    name.c_str(), fig.notices, name.c_str(), fig.refreshes, name.c_str(), fig.undrawn);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    // The user's pace: the program's pauses as long as a user's.
    unsetenv("ENOTRA_PAUSE_SCALE");
    if (argc >= 3 && !std::strcmp(argv[1], "--prepare")) return Prepare(fs::absolute(argv[2]));
    if (argc >= 4 && !std::strcmp(argv[1], "--moves")) return Moves(fs::absolute(argv[2]), std::atoi(argv[3]));
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    const fs::path root = fs::temp_directory_path() / ("enotra-moves-" + std::to_string(getpid()));
    std::string out;
    if (!bench::RunSelf("bench_record_moves", {"--prepare", root.string()}, out)) {
        std::fprintf(stderr, "could not make the data folder\n");
        return 1;
    }
    out.clear();
    const bool ran = bench::RunSelf("bench_record_moves", {"--moves", root.string(), std::to_string(rounds)}, out);
    std::error_code gone;
    fs::remove_all(root, gone);
    if (!ran) {
        std::fprintf(stderr, "the moves failed\n%s", out.c_str());
        return 1;
    }
    std::map<std::string, std::map<std::string, std::vector<double>>> figures;
    std::stringstream ss(out);
    std::string kind, name;
    double value;
    while (ss >> kind >> name >> value) figures[kind][name].push_back(value);
    std::printf("Next to a saved page, %d rounds, at the user's pace (load %s):\n", rounds,
                [] {
                    static char load[64] = "?";
                    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
                        if (!std::fgets(load, sizeof load, f)) load[0] = 0;
                        std::fclose(f);
                        load[std::strcspn(load, "\n")] = 0;
                    }
                    return load;
                }());
    std::printf("%-20s %14s %14s %14s %7s %8s %10s %8s\n", "page", "drawn ms (med)", "drawn ms (max)",
                "click ms (med)", "boxes", "notices", "refreshes", "undrawn");
    for (auto& [k, f] : figures) {
        std::string label = k;
        std::replace(label.begin(), label.end(), '_', ' ');
        const auto& d = f["drawn"];
        std::printf("%-20s %14.0f %14.0f %14.0f %7.0f %8.0f %10.0f %8.0f\n", label.c_str(), bench::Median(d, -1),
                    d.empty() ? -1.0 : *std::max_element(d.begin(), d.end()), bench::Median(f["returned"]),
                    f["boxes"].empty() ? 0 : f["boxes"][0], f["notices"].empty() ? 0 : f["notices"][0],
                    f["refreshes"].empty() ? 0 : f["refreshes"][0], f["undrawn"].empty() ? 0 : f["undrawn"][0]);
    }
    return 0;
}
