// Filling the long lists the program shows: the records list box (100 000
// titles) and the favourites tree (20 000 nodes). The cost must grow in a
// straight line with the count, with a view peer attached as in the desktop.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/tree_view.h"

namespace {

struct CountingPeer : ui::Peer {
    long changes = 0;
    void Changed(const ui::Change&) override { ++changes; }
};

struct BenchForm : ui::Form {
    ui::ListBox lstAllRecs{this, "lstAllRecs"};
    ui::TreeView TreeView1{this, "TreeView1"};
    BenchForm() : Form("frmBench") {}
};

std::string Title(long i) { return "Record #" + std::to_string(i) + " saved page title"; }

void BM_ListBoxAddItem(benchmark::State& state) {
    const long n = state.range(0);
    for (auto _ : state) {
        BenchForm f;
        CountingPeer peer;
        f.lstAllRecs.AttachPeer(&peer);
        for (long i = 0; i < n; ++i) f.lstAllRecs.AddItem(Title(i));
        benchmark::DoNotOptimize(peer.changes);
        f.lstAllRecs.AttachPeer(nullptr);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListBoxAddItem)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A sorted list filled in the database's order (titles ascending).
void BM_SortedListBoxAddItem(benchmark::State& state) {
    const long n = state.range(0);
    for (auto _ : state) {
        BenchForm f;
        f.lstAllRecs.Sorted(true);
        for (long i = 0; i < n; ++i) {
            char key[24];
            std::snprintf(key, sizeof key, "%09ld", i);
            f.lstAllRecs.AddItem(key);
        }
        benchmark::DoNotOptimize(f.lstAllRecs.ListCount());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SortedListBoxAddItem)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Folders of 50 records each, as the favourites tree is built from its table.
void BM_TreeViewAddNodes(benchmark::State& state) {
    const long n = state.range(0);
    for (auto _ : state) {
        BenchForm f;
        CountingPeer peer;
        f.TreeView1.AttachPeer(&peer);
        auto& nodes = f.TreeView1.Nodes();
        std::string folder;
        for (long i = 0; i < n; ++i) {
            std::string key = "k" + std::to_string(i);
            if (i % 50 == 0) {
                nodes.Add(vb::Variant(), ui::tvwLast, key, "Folder " + std::to_string(i), 1, 2);
                folder = key;
            } else {
                nodes.Add(folder, ui::tvwChild, key, Title(i), 3, 4);
            }
        }
        benchmark::DoNotOptimize(nodes.Count());
        f.TreeView1.AttachPeer(nullptr);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TreeViewAddNodes)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
