// The whole program started once for a benchmark on the desktop view, as
// the desktop starts it, in a scratch home; ended as the program ends.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <stdexcept>

#include "app/startup.h"
#include "gui/view.h"
#include "platform/dao/dao.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "platform/ui/form.h"
#include "support/harness/harness.h"
#include "support/program_start.h"
#include "wiring/wiring.h"

namespace bench {

// Lets both clocks run: the program's loop and Qt's events.
inline void Settle(harness::Session& s, int ms) {
    for (int t = 0; t < ms; t += 20) {
        s.Loop().RunFor(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The program folder laid down from the build, every subsystem registered,
// the first start's two questions answered and the main window shown.
inline void StartProgram(harness::Session& s, const char* programDir) {
    PrepareStart(s, programDir);
    gui::View::Instance().Install();
    if (!Main()) {
        for (const std::string& problem : s.Problems()) fprintf(stderr, "%s\n", problem.c_str());
        for (const auto& r : s.Services().Records()) fprintf(stderr, "%s: %s\n", r.kind.c_str(), r.prompt.c_str());
        throw std::runtime_error("the program did not start");
    }
}

// The main window closed (its questions answered) and the view let go.
inline void EndProgram(harness::Session& s) {
    for (int i = 0; i < 8; ++i) s.Services().AnswerMsgBox(ui::vbOK);
    if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->Unload();
    Settle(s, 300);
    for (ui::Form* f : ui::Forms()) f->AttachPeer(nullptr);
    gui::View::Instance().Uninstall();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app::Startup() = {};
}

// A benchmark program's main: every benchmark run, then the one started
// program ended before the benchmark library shuts down.
template <class Program>
int RunBenchmarks(int argc, char** argv, std::unique_ptr<Program>& started) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    started.reset();
    benchmark::Shutdown();
    return 0;
}

// Rows written into table tv for a benchmark, keys "k1", "k2", ... in the
// order they are made; the caller holds the transaction around them.
class TreeRows {
public:
    explicit TreeRows(dao::Database& d) : d_(d) { d_.Execute("DELETE FROM tv"); }
    std::string Row(const std::string& parent, const std::string& text, int image) {
        const std::string key = "k" + std::to_string(++made);
        d_.Execute("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES (?, ?, ?, ?, ?)", 0,
                   {vb::Variant(parent), vb::Variant(key), vb::Variant(text), vb::Variant(image),
                    vb::Variant(image == 1 ? 2 : 4)});
        return key;
    }
    // `roots` root folders, each with four sub-folders a level down to
    // level `depth`; the folders of the last level.
    std::vector<std::string> Folders(int roots, int depth) {
        std::vector<std::string> leaves;
        std::function<void(const std::string&, int)> folder = [&](const std::string& parent, int level) {
            const std::string key = Row(parent, "Folder " + std::to_string(made + 1), 1);
            if (level == depth) {
                leaves.push_back(key);
                return;
            }
            for (int i = 0; i < 4; ++i) folder(key, level + 1);
        };
        for (int r = 0; r < roots; ++r) folder("0_", 1);
        return leaves;
    }
    long made = 0;

private:
    dao::Database& d_;
};

}  // namespace bench
