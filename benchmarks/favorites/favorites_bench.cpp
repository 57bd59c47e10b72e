// The favourites tree of the whole program, started as the desktop starts
// it: 20 000 nodes in five levels loaded from the table into the tree until
// the tree's first paint, against the same rows read with plain SQLite into
// a Qt tree built by hand; and a folder of 1 000 nodes dragged onto another
// and stored.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "support/first_paint.h"

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "db/dblife.h"
#include "favorites/load.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "support/harness/harness.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;

namespace {

QApplication& App() {
    // The record window shows its page in Qt WebEngine, whose sandbox cannot
    // start for root (as on the build machines).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return bench::App("bench_favorites");
}

// Waits for the first paint of the tree that draws its rows (not a paint
// of the emptied tree before them).
void WaitForRows(QTreeWidget* tree) {
    struct Watch : QObject {
        QTreeWidget* tree = nullptr;
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && tree->topLevelItemCount() > 0) painted = true;
            return false;
        }
    } watch;
    watch.tree = tree;
    tree->viewport()->installEventFilter(&watch);
    tree->viewport()->update();
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tree->viewport()->removeEventFilter(&watch);
}

void Settle(harness::Session& s, int ms) {
    for (int t = 0; t < ms; t += 20) {
        s.Loop().RunFor(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The program started once in a scratch home (once per process: its exit
// ends the run for good, as the program's does) with a tree of `nodes` rows:
// 20 root folders, each with four sub-folders down to the fourth level,
// and the records spread over the folders of the fourth level.
class Program {
public:
    explicit Program(long nodes) {
        App();
        const fs::path built(ENOTRA_PROGRAM_DIR);
        for (const auto& e : fs::directory_iterator(built))
            if ((e.is_regular_file() || e.is_directory()) && e.path().filename() != "enotra")
                s_.InstallProgramFile(e.path());
        os::App.SetPath(s_.ProgramDir().string());
        os::App.SetLockFolder((s_.Root() / "locks").string());
        wiring::RegisterAll();
        s_.Services().AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        s_.Services().AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        gui::View::Instance().Install();
        if (!Main()) {
            for (const std::string& problem : s_.Problems()) fprintf(stderr, "%s\n", problem.c_str());
            for (const auto& r : s_.Services().Records()) fprintf(stderr, "%s: %s\n", r.kind.c_str(), r.prompt.c_str());
            throw std::runtime_error("the program did not start");
        }
        Settle(s_, 2000);
        Fill(nodes);
    }
    ~Program() {
        for (int i = 0; i < 8; ++i) s_.Services().AnswerMsgBox(ui::vbOK);
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->Unload();
        Settle(s_, 300);
        for (ui::Form* f : ui::Forms()) f->AttachPeer(nullptr);
        gui::View::Instance().Uninstall();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::Startup() = {};
    }
    harness::Session& S() { return s_; }
    mainwin::Form1Form& F() { return *mainwin::Form1.IfLoaded(); }
    std::string DatabaseFile() const { return gsDataPath + "/eNotra.mdb"; }
    QTreeWidget* Tree() { return qobject_cast<QTreeWidget*>(gui::View::Instance().WidgetOf(F().TreeView1)); }
    std::string big, targetA, targetB;

private:
    void Fill(long nodes) {
        dao::Database& d = *db;
        d.Execute("DELETE FROM tv");
        d.BeginTrans();
        long made = 0;
        std::vector<std::string> leaves;
        auto row = [&](const std::string& parent, const std::string& text, int image) {
            const std::string key = "k" + std::to_string(++made);
            d.Execute("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES (?, ?, ?, ?, ?)", 0,
                      {vb::Variant(parent), vb::Variant(key), vb::Variant(text), vb::Variant(image),
                       vb::Variant(image == 1 ? 2 : 4)});
            return key;
        };
        std::function<void(const std::string&, int)> folder = [&](const std::string& parent, int level) {
            const std::string key = row(parent, "Folder " + std::to_string(made + 1), 1);
            if (level == 4) {
                leaves.push_back(key);
                return;
            }
            for (int i = 0; i < 4; ++i) folder(key, level + 1);
        };
        for (int r = 0; r < 20; ++r) folder("0_", 1);
        // The records, in pre-order under their folders: rows are appended
        // folder by folder, so each folder's records follow the folder rows.
        const long records = nodes - made;
        // A folder of exactly 1 000 records to move, and two to move it to.
        targetA = row("0_", "Target A", 1);
        targetB = row("0_", "Target B", 1);
        big = row("0_", "Big folder", 1);
        for (int i = 0; i < 999; ++i) row(big, "Record in the big folder " + std::to_string(i), 3);
        const long rest = records - 1002;
        for (long i = 0; i < rest; ++i)
            row(leaves[static_cast<std::size_t>(i) % leaves.size()], "Saved page title " + std::to_string(i), 3);
        d.CommitTrans();
        rstTV->Requery();
    }
    harness::Session s_;
};

std::unique_ptr<Program>& Started() {
    static std::unique_ptr<Program> program;
    return program;
}

// The one run of the program, with the tree of `nodes` rows; the benchmark
// runs each function more than once.
Program& TheProgram(long nodes) {
    if (!Started()) Started() = std::make_unique<Program>(nodes);
    return *Started();
}

void BM_LoadFromTableToFirstPaint(benchmark::State& state) {
    Program& p = TheProgram(state.range(0));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        favorites::LoadFromTableTV();
        WaitForRows(p.Tree());
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    state.counters["nodes"] = p.F().TreeView1.Nodes().Count();
}
BENCHMARK(BM_LoadFromTableToFirstPaint)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same rows with plain SQLite into a tree widget of the same size, shown
// once as the program's tree is: each round empties it and fills it anew, as
// the program's load does.
void BM_HandBuiltQtTreeFromSqlite(benchmark::State& state) {
    Program& p = TheProgram(state.range(0));
    const std::string file = p.DatabaseFile();
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(p.Tree()->size());
    tree.show();
    QCoreApplication::processEvents();
    long count = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        tree.clear();
        sqlite3* h = nullptr;
        sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT parent, key, text, image FROM tv ORDER BY rowid", -1, &st, nullptr);
        std::unordered_map<std::string, QTreeWidgetItem*> byKey;
        QList<QTreeWidgetItem*> roots;
        auto col = [&](int i) {
            const unsigned char* s = sqlite3_column_text(st, i);
            return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
        };
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string parent = col(0), key = col(1);
            auto* it = new QTreeWidgetItem(QStringList{QString::fromStdString(col(2))});
            if (sqlite3_column_int(st, 3) <= 2) it->setForeground(0, QColor(0, 0, 0x40));
            byKey.emplace(key, it);
            if (parent == "0_") roots.push_back(it);
            else if (auto f = byKey.find(parent); f != byKey.end()) f->second->addChild(it);
            else delete it;
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        tree.addTopLevelItems(roots);
        WaitForRows(&tree);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        count = static_cast<long>(byKey.size());
    }
    state.counters["nodes"] = static_cast<double>(count);
}
BENCHMARK(BM_HandBuiltQtTreeFromSqlite)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The folder of 1 000 records Alt-dragged onto one folder and back onto
// the other, each drop confirmed and stored in one transaction.
void BM_MoveAThousandNodeFolder(benchmark::State& state) {
    Program& p = TheProgram(state.range(0));
    favorites::LoadFromTableTV();
    Settle(p.S(), 200);
    ui::TreeView& t = p.F().TreeView1;
    bool toA = true;
    for (auto _ : state) {
        const std::string target = toA ? p.targetA : p.targetB;
        toA = !toA;
        ui::Node& from = t.Nodes()(p.big);
        from.EnsureVisible();
        t.UserMouseMove(0, 0, 300, t.NodeTop(&from) + t.RowHeight() / 2);
        p.S().Services().AnswerMsgBox(ui::vbOK, "Confirm Drag and Drop");
        QElapsedTimer timer;
        timer.start();
        t.UserClickNode(from, ui::vbLeftButton, ui::vbAltMask);
        ui::Node& to = t.Nodes()(target);
        to.EnsureVisible();
        t.UserDragDrop(t, 300, t.NodeTop(&to) + t.RowHeight() / 2);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (t.Nodes()(p.big).Parent() == nullptr || t.Nodes()(p.big).Parent()->Key() != target)
            state.SkipWithError("the folder did not move");
        Settle(p.S(), 40);
    }
}
BENCHMARK(BM_MoveAThousandNodeFolder)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    Started().reset();
    benchmark::Shutdown();
    return 0;
}
