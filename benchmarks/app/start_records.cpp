// bench_start_records [--sizes 1,1000,100000,1000000] [--runs N]
//
// The program's start as a user meets it, on data folders holding more and
// more records: a process per start, on the desktop view (offscreen) with
// Qt WebEngine, through the whole registration and the start routine, until
// the main window first paints. Beside it: the records list scrolled from
// its first to its last row, and the process's peak memory.
//
// Each data folder is made once by a first start of the program (the
// template database and the tutorial), then filled up to its size by bound
// inserts into Imports, and kept in a cache under the build folder, so that
// a rerun starts at once. The runs go round the sizes in turn, so that a
// change in the machine's load falls on every size alike.
//
// The start's own splash pause (a fixed 1600 ms sleep before the main
// window loads) is given apart: "start" is the time to the first paint
// without it.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "db/dblife.h"
#include "gui/qt_loop.h"
#include "gui/view.h"
#include "mainwin/form1.h"
#include "platform/ui/form.h"
#include "support/program_home.h"
#include "support/run_self.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kSplashPauseMs = 1600;

fs::path DatabaseOf(const fs::path& root) {
    return root / "home" / "Documents" / "eNotra Scrivlet" / "eNotra" / "eNotra.mdb";
}

// Adds records numbered after the last one until Imports holds `count`.
bool FillImports(const fs::path& dbFile, long count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbFile.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    long have = 0, last = 0;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*), COALESCE(MAX(DocNum), 0) FROM Imports", -1, &q, nullptr);
    if (sqlite3_step(q) == SQLITE_ROW) {
        have = sqlite3_column_int64(q, 0);
        last = sqlite3_column_int64(q, 1);
    }
    sqlite3_finalize(q);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Imports (DocNum, Title, [File Date], SectionName, ForumName, WebRoot, Text1, "
                       "FileName, PartNumber, LastMsgNum) VALUES (?1, ?2, ?3, ?2, ' ', '', ?4, '', 0, 0)",
                       -1, &ins, nullptr);
    bool ok = ins != nullptr;
    static const char* kWords[] = {"Garden", "Recipe", "Travel", "Invoice", "Letter", "Notes", "Article", "Manual"};
    for (long i = have; ok && i < count; ++i) {
        const long doc = ++last;
        const std::string title = std::string(kWords[doc % 8]) + " " + std::to_string(doc);
        const std::string text = "Text of record " + std::to_string(doc) + ".";
        sqlite3_bind_int64(ins, 1, doc);
        sqlite3_bind_text(ins, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 3, 41061.0 + static_cast<double>(doc % 5000));
        sqlite3_bind_text(ins, 4, text.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(ins) == SQLITE_DONE;
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok;
}

// --prepare ROOT N: a first start in a fresh installation, then the records.
int Prepare(const fs::path& root, long count) {
    fs::remove_all(root);
    bench::LayDownInstallation(root, ENOTRA_PROGRAM_DIR, ENOTRA_GENERATED_RESOURCES, ENOTRA_SOURCE_DIR);
    bench::StartAnswers answers;
    ui::SetServices(&answers);
    auto app = bench::DesktopApp("bench_start_records");
    wiring::RegisterAll();
    if (!Main()) {
        std::fprintf(stderr, "prepare: the first start failed\n");
        return 1;
    }
    if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
    if (db) CloseDB();
    if (!FillImports(DatabaseOf(root), count)) {
        std::fprintf(stderr, "prepare: the records could not be added\n");
        return 1;
    }
    std::ofstream(root / "ready") << count << "\n";
    std::fflush(stderr);
    _exit(0);
}

long PeakRssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The first paint of the main window (or of anything inside it).
class FirstPaint : public QObject {
public:
    Clock::time_point at{};
    bool seen = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!seen && e->type() == QEvent::Paint && o->isWidgetType()) {
            if (auto* f = mainwin::Form1.IfLoaded()) {
                QWidget* w = gui::View::Instance().WindowOf(*f);
                if (w && static_cast<QWidget*>(o)->window() == w) {
                    at = Clock::now();
                    seen = true;
                }
            }
        }
        return false;
    }
};

// Paints of one widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// --start ROOT: one timed start; prints its figures as "name value" lines.
int TimedStart(const fs::path& root) {
    const auto t0 = Clock::now();
    bench::UseHome(root);
    bench::StartAnswers answers;
    ui::SetServices(&answers);
    auto app = bench::DesktopApp("bench_start_records");
    FirstPaint paint;
    app->installEventFilter(&paint);
    wiring::RegisterAll();
    const bool started = Main();
    for (int i = 0; i < 200 && !paint.seen; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!started || !paint.seen) {
        std::fprintf(stderr, "start: the main window did not paint\n");
        _exit(1);
    }
    const long rss = PeakRssKb();
    mainwin::Form1Form& f = *mainwin::Form1.IfLoaded();
    std::printf("start %.1f\n", Ms(paint.at - t0) - kSplashPauseMs);
    std::printf("rss %ld\n", rss);
    std::printf("records %d\n", f.lstAllRecs.RowCount());

    // The records list shown and scrolled from its first row to its last.
    f.lstAllRecs.Visible(true);
    auto* list = qobject_cast<QAbstractItemView*>(gui::View::Instance().WidgetOf(f.lstAllRecs));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (list) {
        PaintCount painted(list->viewport());
        // Drawn as the screen would get it: grabbing the view paints it.
        list->scrollToTop();
        list->viewport()->grab();
        const int before = painted.count;
        const auto s0 = Clock::now();
        list->scrollToBottom();
        list->viewport()->grab();
        const auto s1 = Clock::now();
        std::printf("scroll %.2f\n", Ms(s1 - s0));
        // The list drew its last rows: a paint of the view, and the last row in sight.
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        std::printf("drawn %d\n", painted.count > before && list->viewport()->rect().contains(list->visualRect(last).center()) ? 1 : 0);
        std::printf("shown %d\n", list->model() ? list->model()->rowCount() : -1);
        std::printf("visible %d\n", list->isVisible() && list->viewport()->height() > 0 ? 1 : 0);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && !std::strcmp(argv[1], "--prepare")) return Prepare(fs::absolute(argv[2]), std::atol(argv[3]));
    if (argc >= 3 && !std::strcmp(argv[1], "--start")) return TimedStart(fs::absolute(argv[2]));

    std::vector<long> sizes{1, 1000, 100000, 1000000};
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--sizes")) {
            sizes.clear();
            std::stringstream ss(argv[i + 1]);
            std::string part;
            while (std::getline(ss, part, ',')) sizes.push_back(std::atol(part.c_str()));
        }
    }
    const fs::path cache = fs::path(ENOTRA_BINARY_DIR) / "benchmarks" / "app" / "start-cache";
    for (long n : sizes) {
        const fs::path root = cache / std::to_string(n);
        if (fs::exists(root / "ready")) continue;
        std::fprintf(stderr, "making a data folder of %ld records in %s\n", n, root.c_str());
        std::string out;
        if (!bench::RunSelf(argv[0], {"--prepare", root.string(), std::to_string(n)}, out)) {
            std::fprintf(stderr, "could not make the data folder of %ld records\n", n);
            return 1;
        }
        // The first start after the records came: what it does once is no part of the figures.
        bench::RunSelf(argv[0], {"--start", root.string()}, out);
    }

    std::map<long, std::map<std::string, std::vector<double>>> figures;
    for (int r = 0; r < runs; ++r)
        for (long n : sizes) {
            std::string out;
            if (!bench::RunSelf(argv[0], {"--start", (cache / std::to_string(n)).string()}, out)) {
                std::fprintf(stderr, "the start on %ld records failed\n", n);
                return 1;
            }
            std::stringstream ss(out);
            std::string name;
            double value;
            while (ss >> name >> value) figures[n][name].push_back(value);
        }

    const double base = bench::Median(figures[sizes.front()]["start"]);
    std::printf("%10s %12s %8s %10s %12s %12s  (medians of %d runs; splash pause of %.0f ms left out)\n", "records",
                "start ms", "ratio", "list rows", "scroll ms", "peak RSS MB", runs, kSplashPauseMs);
    for (long n : sizes) {
        auto& f = figures[n];
        const double start = bench::Median(f["start"]);
        std::printf("%10ld %12.0f %8.2f %10.0f %12.2f %12.1f   starts:", n, start, base > 0 ? start / base : 0,
                    bench::Median(f["records"]), bench::Median(f["visible"]) > 0 && bench::Median(f["drawn"]) > 0 ? bench::Median(f["scroll"]) : -1.0,
                    bench::Median(f["rss"]) / 1024.0);
        for (double s : f["start"]) std::printf(" %.0f", s);
        std::printf("\n");
    }
    return 0;
}
