// Showing a large form through the view against the same widgets built by
// hand in Qt: 300 controls and a tree of 20 000 nodes, from the show to the
// first paint of the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "support/first_paint.h"

#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "gui/view.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/tree_view.h"

namespace {

// Measures how long a window with many controls and a large tree takes to reach its first paint,
// once through the program's form model and view and once in plain Qt. Both benchmarks draw their
// counts from the constants here and cycle through the same four control kinds, so the two windows
// match in content. Each round makes a fresh window, times it by hand up to the paint and destroys
// it after the clock has been read.
constexpr int kControls = 300;
constexpr int kRoots = 100;
constexpr int kChildrenPerRoot = 199;  // 100 + 100 * 199 = 20 000 nodes

using bench::PaintWatch;
using bench::WaitForPaint;
QApplication& App() { return bench::App("bench_gui"); }

// The controls are held here as well as naming the form as parent. Members are destroyed before
// the base class, so tree and controls go while the form part still exists.
struct BigForm : ui::Form {
    std::vector<std::unique_ptr<ui::Control>> controls;
    ui::TreeView tree{this, "TreeView1"};
    BigForm() : Form("frmBig") {
        Width(15000);
        Height(11000);
        for (int i = 0; i < kControls; ++i) {
            std::string n = std::to_string(i);
            // Ten columns by thirty rows: control 299 lands at x 8220, y 9690, and its right edge
            // at 9060 stays clear of the tree at 9300.
            float x = 120 + (i % 10) * 900, y = 120 + (i / 10) * 330;
            ui::Control* c;
            switch (i % 4) {
                case 0: c = new ui::Label(this, "lbl" + n, nullptr, "Label " + n); break;
                case 1: {
                    auto* t = new ui::TextBox(this, "txt" + n);
                    t->Text("Text " + n);
                    c = t;
                    break;
                }
                case 2: c = new ui::CommandButton(this, "cmd" + n, nullptr, "Button " + n); break;
                default: c = new ui::CheckBox(this, "chk" + n, nullptr, "Check " + n); break;
            }
            c->Move(x, y, 840, 300);
            controls.emplace_back(c);
        }
        tree.Move(9300, 120, 5400, 9600);
        for (int r = 0; r < kRoots; ++r) {
            std::string rk = "r" + std::to_string(r);
            tree.Nodes().Add(vb::Variant(), ui::tvwLast, rk, "Folder " + std::to_string(r));
            // The "c" keeps keys distinct: without it, child 12 of r1 and child 2 of r11 would
            // both be "r112".
            for (int c = 0; c < kChildrenPerRoot; ++c)
                tree.Nodes().Add(vb::Variant(rk), ui::tvwChild, rk + "c" + std::to_string(c),
                                 "Record " + std::to_string(c));
        }
    }
};

void BM_ViewShowsBigForm(benchmark::State& state) {
    App();
    bench::DesktopView view;
    for (auto _ : state) {
        // The form and its nodes are built before the clock starts, so only showing and painting
        // are timed.
        auto form = std::make_unique<BigForm>();
        QElapsedTimer t;
        t.start();
        form->Show();
        PaintWatch watch(gui::View::Instance().WindowOf(*form));
        WaitForPaint(watch);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        form->Unload();
        form.reset();
        // Runs pending deleteLater calls now, outside the timing, so old widgets neither pile up
        // nor burden the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
// Manual time makes the two seconds count only what SetIterationTime reports, not the building and
// teardown.
BENCHMARK(BM_ViewShowsBigForm)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HandBuiltQtBigForm(benchmark::State& state) {
    App();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto window = std::make_unique<QMainWindow>();
        auto* client = new QWidget(window.get());
        window->setCentralWidget(client);
        // Sizes here are the other form's divided by 15: 15000 by 11000 becomes 1000 by 733, and
        // the column step of 900 becomes 60.
        window->resize(1000, 733);
        for (int i = 0; i < kControls; ++i) {
            QString n = QString::number(i);
            QWidget* w;
            switch (i % 4) {
                case 0: w = new QLabel("Label " + n, client); break;
                case 1: w = new QLineEdit("Text " + n, client); break;
                case 2: w = new QPushButton("Button " + n, client); break;
                default: w = new QCheckBox("Check " + n, client); break;
            }
            w->setGeometry(8 + (i % 10) * 60, 8 + (i / 10) * 22, 56, 20);
        }
        auto* tree = new QTreeWidget(client);
        tree->setHeaderHidden(true);
        // Lets Qt take one row's height for all instead of measuring each.
        tree->setUniformRowHeights(true);
        tree->setGeometry(620, 8, 360, 640);
        QList<QTreeWidgetItem*> roots;
        for (int r = 0; r < kRoots; ++r) {
            auto* root = new QTreeWidgetItem(QStringList{"Folder " + QString::number(r)});
            QList<QTreeWidgetItem*> kids;
            for (int c = 0; c < kChildrenPerRoot; ++c)
                kids.push_back(new QTreeWidgetItem(QStringList{"Record " + QString::number(c)}));
            // Children join their root before it enters the tree, so the widget sees a single
            // insertion of 100 finished branches.
            root->addChildren(kids);
            roots.push_back(root);
        }
        tree->addTopLevelItems(roots);
        window->show();
        PaintWatch watch(window.get());
        WaitForPaint(watch);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        // Deletes the client, the controls and the tree too, as the window owns them through their
        // parents.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_HandBuiltQtBigForm)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
