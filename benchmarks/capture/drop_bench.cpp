// A 1 MB rich text dropped on the drop target, from the drop to the
// finished word-processor record (the router, the record and its window,
// Quick Save, the row stored), on the program started as the desktop starts
// it (headless); against the least the drop must do, in the same run: that
// rich text set on a rich-text box and one plain SQLite insert of it. The
// drop should take at most twice as long.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/globals.h"
#include "app/startup.h"
#include "capture/droptarget/form4.h"
#include "child/child_globals.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "platform/rtf/document.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/data_object.h"
#include "platform/ui/form.h"
#include "support/harness/harness.h"
#include "support/runstate/run_state.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;

namespace {

// About 1 MB of formatted paragraphs as a word processor hands them over.
const std::string& DroppedRtf() {
    static const std::string rtf = [] {
        std::string body = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}"
                           "{\\colortbl ;\\red128\\green0\\blue0;}\\viewkind4\\uc1";
        for (int i = 0; body.size() < 1000 * 1000; ++i)
            body += "\\pard Paragraph " + std::to_string(i) +
                    " of the letter with {\\b bold}, {\\i italic} and {\\cf1 coloured} words, caf\\'e9 cr\\'e8me, "
                    "{\\f1\\fs28 a larger serif run} and more plain words to fill the line.\\par\r\n";
        return body + "}";
    }();
    return rtf;
}

// The program, started once for the whole run in a home of its own.
class Program {
public:
    Program() {
        for (const auto& e : fs::directory_iterator(ENOTRA_PROGRAM_DIR))
            if ((e.is_regular_file() || e.is_directory()) && e.path().filename() != "enotra")
                session_.InstallProgramFile(e.path());
        os::App.SetPath(session_.ProgramDir().string());
        os::App.SetLockFolder((session_.Root() / "locks").string());
        wiring::RegisterAll();
        runstate::ForgetEarlierRun();
        child::ResetChildState();
        Answer(ui::vbOK, "Final Setup  1 of 2");
        Answer(ui::vbNo, "Final Setup  2 of 2");
        Answer(ui::vbOK, "This  feature can  be turned on");
        started_ = ::Main();
        if (!started_) return;
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        // Quick Save finishes each record, as after the user turned the
        // wizard off.
        mainwin::StorePref("Pref31", vb::Variant(false), true);
        session_.Loop().RunFor(2000);
        Answer(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        if (auto* f = mainwin::Form1.IfLoaded()) f->Toolbar1.UserClickButton(15);
        session_.Loop().RunFor(500);
    }
    bool Ready() const { return started_ && capture::form4.IsLoaded(); }
    void Answer(int result, const std::string& match) { session_.Services().AnswerMsgBox(result, match); }
    harness::Session& S() { return session_; }

private:
    harness::Session session_;
    bool started_ = false;
};

void BM_RtfDropToRecord(benchmark::State& state) {
    static Program* program = new Program;  // kept to the end of the process, as the program's own
    if (!program->Ready()) {
        state.SkipWithError("the program did not start with its drop target");
        return;
    }
    // A word processor hands its plain text over beside the rich text.
    rtf::Document plain;
    plain.SetRtf(DroppedRtf());
    const std::string text = plain.Text();
    for (auto _ : state) {
        state.PauseTiming();
        ui::DataObject data;  // each drop brings its own data
        data.SetText(text, ui::vbCFText);
        data.SetText(DroppedRtf(), ui::vbCFRTF);
        state.ResumeTiming();
        const long before = records::Rst()->RecordCount();
        capture::form4->DropPad.UserDrop(data);
        program->S().Loop().DoEvents();
        if (records::Rst()->RecordCount() != before + 1) {
            state.SkipWithError("the drop made no record");
            return;
        }
    }
    state.counters["rtf_bytes"] = static_cast<double>(DroppedRtf().size());
    state.counters["row_bytes"] = static_cast<double>(vb::ToText(records::Rst()->Value("Text1")).size());
}
BENCHMARK(BM_RtfDropToRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The least the drop has to do: show the rich text in a box, store it once.
void BM_RichTextBoxAndInsert(benchmark::State& state) {
    const fs::path file = fs::temp_directory_path() / ("enotra-drop-bench-" + std::to_string(getpid()) + ".db");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE Records (DocNum INTEGER PRIMARY KEY, Title TEXT, Text1 TEXT)", nullptr, nullptr,
                 nullptr);
    ui::Form form("frmBench");
    rtf::RichTextBox box(&form, "Text1");
    for (auto _ : state) {
        box.TextRTF(DroppedRtf());
        const std::string stored = box.TextRTF();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Records (Title, Text1) VALUES (?, ?)", -1, &insert, nullptr);
        sqlite3_bind_text(insert, 1, "Dropped text", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, stored.data(), static_cast<int>(stored.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
    std::error_code ec;
    fs::remove(file, ec);
    state.counters["rtf_bytes"] = static_cast<double>(DroppedRtf().size());
}
BENCHMARK(BM_RichTextBoxAndInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
