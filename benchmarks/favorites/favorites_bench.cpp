// The favourites tree of the whole program, started as the desktop starts
// it: 20 000 nodes in five levels loaded from the table into the tree until
// the tree's first paint, against the same rows read with plain SQLite into
// a Qt tree built by hand; and a folder of 1 000 nodes dragged onto another
// and stored.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "support/first_paint.h"
#include "support/program_run.h"
#include "support/sqlite_tree.h"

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

using bench::Settle;

// The program started once in a scratch home (once per process: its exit
// ends the run for good, as the program's does) with a tree of `nodes` rows:
// 20 root folders, each with four sub-folders down to the fourth level,
// and the records spread over the folders of the fourth level.
class Program {
public:
    explicit Program(long nodes) {
        App();
        bench::StartProgram(s_, ENOTRA_PROGRAM_DIR);
        Settle(s_, 2000);
        Fill(nodes);
    }
    ~Program() { bench::EndProgram(s_); }
    harness::Session& S() { return s_; }
    mainwin::Form1Form& F() { return *mainwin::Form1.IfLoaded(); }
    std::string DatabaseFile() const { return gsDataPath + "/eNotra.mdb"; }
    QTreeWidget* Tree() { return qobject_cast<QTreeWidget*>(gui::View::Instance().WidgetOf(F().TreeView1)); }
    std::string big, targetA, targetB;

private:
    void Fill(long nodes) {
        dao::Database& d = *db;
        bench::TreeRows t(d);
        d.BeginTrans();
        const std::vector<std::string> leaves = t.Folders(20, 4);
        auto row = [&](const std::string& parent, const std::string& text, int image) { return t.Row(parent, text, image); };
        // The records, in pre-order under their folders: rows are appended
        // folder by folder, so each folder's records follow the folder rows.
        const long records = nodes - t.made;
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
        bench::WaitForRows(p.Tree());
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
        count = bench::FillTreeFromSqlite(tree, file);
        bench::WaitForRows(&tree);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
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

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, Started()); }
