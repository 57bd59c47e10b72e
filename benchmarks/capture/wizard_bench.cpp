// The import wizard's opening on the desktop view, from its load to the
// first paint of its favourites tree, over a favourites table of 10 000
// nodes, against the same rows read with plain SQLite into a Qt tree built
// by hand in the same run. The wizard should stay within twice the hand-built
// tree.
//
// The program and the hand-built tree are measured alternately in one run:
// eight rounds each, in an order shuffled anew for every round, so that a
// change of the machine's load falls on both alike; the report gives each
// one's median and the machine's load average over the last minute.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "support/first_paint.h"
#include "support/program_run.h"
#include "support/sqlite_tree.h"

#include "app/globals.h"
#include "app/startup.h"
#include "capture/droptarget/form4.h"
#include "capture/text/quick_save_state.h"
#include "capture/wizard/wizard.h"
#include "db/dblife.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "platform/ui/data_object.h"
#include "support/harness/harness.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;

namespace {

QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return bench::App("bench_wizard");
}

using bench::Settle;

// The program started once, with the wizard chosen, a favourites table of
// `nodes` rows (20 root folders with four sub-folders a level down to the
// third, the rest records in the deepest folders), and one capture made: a
// dropped text whose record window the wizard finishes.
class Program {
public:
    explicit Program(long nodes) {
        App();
        bench::StartProgram(s_, ENOTRA_PROGRAM_DIR);
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        mainwin::StorePref("PrefText14", vb::Variant("True"));
        mainwin::StorePref("Pref28", vb::Variant(true));
        mainwin::StorePref("Pref31", vb::Variant(true), true);
        Settle(s_, 2000);
        Fill(nodes);
        s_.Services().AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        mainwin::Form1.IfLoaded()->Toolbar1.UserClickButton(15);
        Settle(s_, 500);
        ui::DataObject data;
        data.SetText("A benchmark note\r\nof some lines\r\n", ui::vbCFText);
        capture::form4->DropPad.UserDrop(data, 15, 15);
        Settle(s_, 1500);
        if (!capture::eWiz.IsLoaded()) throw std::runtime_error("the wizard did not open");
        Close();
    }
    ~Program() { bench::EndProgram(s_); }
    // The wizard let go as Quick Save lets a leftover one go: the capture
    // stays as it was, ready for the next opening.
    void Close() {
        if (capture::eWizForm* w = capture::eWiz.IfLoaded()) {
            capture::gbSkipWizardUnload = true;
            w->Unload();
            capture::gbSkipWizardUnload = false;
        }
        QCoreApplication::processEvents();
    }
    harness::Session& S() { return s_; }
    std::string DatabaseFile() const { return gsDataPath + "/eNotra.mdb"; }

private:
    void Fill(long nodes) {
        dao::Database& d = *db;
        bench::TreeRows t(d);
        d.BeginTrans();
        const std::vector<std::string> leaves = t.Folders(20, 3);
        for (long i = 0; t.made < nodes; ++i)
            t.Row(leaves[static_cast<std::size_t>(i) % leaves.size()], "Saved page title " + std::to_string(i), 3);
        d.CommitTrans();
        rstTV->Requery();
    }
    harness::Session s_;
};

// The machine's load average over the last minute, as a counter.
void NoteLoad(benchmark::State& state) {
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}

std::unique_ptr<Program>& Started() {
    static std::unique_ptr<Program> program;
    return program;
}
Program& TheProgram(long nodes) {
    if (!Started()) Started() = std::make_unique<Program>(nodes);
    return *Started();
}

QTreeWidget* WizardTree() {
    return qobject_cast<QTreeWidget*>(gui::View::Instance().WidgetOf(capture::eWiz->wizTV));
}

void BM_WizardOpeningToFirstPaint(benchmark::State& state) {
    Program& p = TheProgram(state.range(0));
    long nodes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        capture::ShowImportWizard();
        QTreeWidget* tree = WizardTree();
        if (!tree) {
            state.SkipWithError("the wizard shows no tree");
            break;
        }
        bench::WaitForRows(tree);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        nodes = capture::eWiz->wizTV.Nodes().Count();
        state.PauseTiming();
        p.Close();
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    NoteLoad(state);
}
BENCHMARK(BM_WizardOpeningToFirstPaint)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(8);

// The part of the opening that the favourites tree takes: the open wizard's
// tree built again from the table, to its first paint.
void BM_TreeOnly(benchmark::State& state) {
    Program& p = TheProgram(state.range(0));
    capture::ShowImportWizard();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        capture::eWiz->LoadFromTableWizTV();
        bench::WaitForRows(WizardTree());
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    p.Close();
    NoteLoad(state);
}
BENCHMARK(BM_TreeOnly)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(8);

// The same rows with plain SQLite into a tree widget of the wizard tree's
// size, shown once: each round empties it and fills it anew.
void BM_HandBuiltQtTreeFromSqlite(benchmark::State& state) {
    Program& p = TheProgram(state.range(0));
    const std::string file = p.DatabaseFile();
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(153, 201);  // the wizard tree's 2295 x 3015 twips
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
    NoteLoad(state);
}
BENCHMARK(BM_HandBuiltQtTreeFromSqlite)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(8);

}  // namespace

// The rounds alternate unless the command line says otherwise.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!given) args.insert(args.begin() + 1, interleave.data());
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    return bench::RunBenchmarks(n, args.data(), Started());
}
