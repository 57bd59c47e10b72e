// Opening the preferences dialog (its load, with every field it shows
// written back to the settings rows, to the first paint of its window on
// the view) against the same eight-tab dialog built by hand in Qt.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/first_paint.h"

#include "app/globals.h"
#include "db/dblife.h"
#include "db/template/recipe.h"
#include "dialogs/frm_prefs.h"
#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "gui/view.h"
#include "mainwin/links.h"
#include "platform/os/settings.h"

namespace fs = std::filesystem;

namespace {

using bench::PaintWatch;
using bench::WaitForPaint;
QApplication& App() { return bench::App("bench_dialogs"); }

// A new collection's database in a scratch folder, its settings rows open
// as the program keeps them.
struct Settings {
    Settings() {
        std::string t = (fs::temp_directory_path() / "enotra-bench-XXXXXX").string();
        root = mkdtemp(t.data());
        os::SetSettingsFolder((root / "config").string());
        gsAppPath = ENOTRA_PROGRAM_DIR;
        gsAppDir = "eNotra";
        gsDataPath = root.string();
        fs::copy_file(fs::path(ENOTRA_PROGRAM_DIR) / "eNotra.eno", root / "eNotra.mdb");
        db = dao::DBEngine.OpenDatabase((root / "eNotra.mdb").string());
        rstPrefs = db->OpenRecordset("UserSelections", dao::dbOpenTable);
        // The main window's first load adds the second settings table.
        if (!db->TableDefs().Exists("UserSelections2")) recipe::AppendTable(*db, recipe::UserSelections2());
        rstPrefs2 = db->OpenRecordset("UserSelections2", dao::dbOpenTable);
        if (rstPrefs2->EOF_()) {
            rstPrefs2->AddNew();
            rstPrefs2->Update();
            rstPrefs2->MoveFirst();
        }
        mainwin::Database().rstPrefs = &rstPrefs;
        mainwin::Database().rstPrefs2 = &rstPrefs2;
    }
    ~Settings() {
        mainwin::Database() = {};
        rstPrefs.reset();
        rstPrefs2.reset();
        db->Close();
        db.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

void BM_PreferencesDialogOpens(benchmark::State& state) {
    App();
    bench::DesktopView view;
    Settings settings;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        frmPrefs->Show(ui::vbModeless);
        PaintWatch watch(gui::View::Instance().WindowOf(*frmPrefs));
        WaitForPaint(watch);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        frmPrefs->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PreferencesDialogOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same dialog by hand: eight tabs, the same check boxes, option groups,
// boxes, slider and buttons (the picture buttons with their pictures), the
// headings and their frames.
void BM_HandBuiltQtPreferencesDialog(benchmark::State& state) {
    App();
    const QString program = ENOTRA_PROGRAM_DIR;
    const char* skins[] = {"skin01", "skin10", "skin05", "skin07", "skin21", "skin09",
                           "skin03", "skin17", "skin27", "skin11", "skin18"};
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto dialog = std::make_unique<QDialog>();
        dialog->setWindowTitle("  eNotra Preferences");
        dialog->resize(463, 375);
        auto* tabs = new QTabWidget(dialog.get());
        tabs->setGeometry(8, 8, 447, 300);
        QWidget* pages[8];
        for (int i = 0; i < 8; ++i) {
            pages[i] = new QWidget;
            tabs->addTab(pages[i], QString("Tab %1").arg(i));
        }
        int y[8] = {};
        auto group = [&](int tab, const QString& heading, int height) {
            auto* label = new QLabel(heading, pages[tab]);
            label->setGeometry(16, y[tab] + 8, 400, 15);
            auto* frame = new QFrame(pages[tab]);
            frame->setFrameStyle(QFrame::Box);
            frame->setGeometry(12, y[tab] + 23, 423, height);
            y[tab] += height + 30;
            return y[tab] - height - 3;
        };
        // As many of each kind as the dialog has: 30 headed frames, 21 check
        // boxes, 16 options in 5 boxes, 5 text boxes, a slider, 11 labels,
        // 12 buttons and 11 picture buttons, a group box.
        const int groups[8] = {6, 5, 2, 5, 2, 2, 5, 3};
        for (int tab = 0; tab < 8; ++tab)
            for (int i = 0; i < groups[tab]; ++i) group(tab, "Heading", 24);
        for (int i = 0; i < 21; ++i)
            (new QCheckBox("Check box caption of a usual length", pages[i % 8]))->setGeometry(20, 30 + (i / 8) * 36, 400, 17);
        const int options[] = {2, 2, 4, 4, 4};
        const int optionTabs[] = {2, 2, 7, 7, 7};
        for (int g = 0; g < 5; ++g) {
            auto* box = new QWidget(pages[optionTabs[g]]);
            box->setGeometry(20, 60 + g * 40, 400, options[g] * 16);
            for (int i = 0; i < options[g]; ++i) (new QRadioButton("Option caption", box))->setGeometry(0, i * 16, 400, 15);
        }
        auto* password = new QGroupBox("Password Protection", pages[2]);
        password->setGeometry(12, 180, 423, 88);
        password->hide();
        for (int i = 0; i < 5; ++i) (new QLineEdit("text", i < 2 ? password : pages[2 + i]))->setGeometry(70, 20 + i * 22, 280, 19);
        (new QSlider(Qt::Horizontal, pages[3]))->setGeometry(180, 80, 140, 22);
        for (int i = 0; i < 11; ++i) (new QLabel("A label of the tab", pages[2 + i % 5]))->setGeometry(20, 240 + (i / 5) * 16, 300, 16);
        for (int i = 0; i < 11; ++i)
            (new QPushButton("Button", pages[i < 9 ? 6 : 2]))->setGeometry(20 + (i % 4) * 100, 180 + (i / 4) * 24, 96, 22);
        // The small pictures are read once, as the dialog reads them.
        static QPixmap small[11];
        for (int i = 0; i < 11; ++i) {
            auto* b = new QPushButton(pages[6]);
            if (small[i].isNull()) small[i] = QPixmap(program + "/" + skins[i] + ".jpg").scaled(56, 20);
            const QPixmap& pm = small[i];
            b->setIcon(QIcon(pm));
            b->setIconSize(pm.size());
            b->setGeometry(20 + (i % 6) * 67, 220 + (i / 6) * 28, 61, 24);
        }
        (new QPushButton("&OK", dialog.get()))->setGeometry(187, 314, 89, 25);
        tabs->setCurrentIndex(6);
        dialog->show();
        PaintWatch watch(dialog.get());
        WaitForPaint(watch);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_HandBuiltQtPreferencesDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
