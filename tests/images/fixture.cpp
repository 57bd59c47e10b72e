/*
 * Runs the whole program under scripted dialog answers and gives the image tests their helpers.
 * Answers are queued before the step that raises the box; Start queues those of the first run,
 * then calls Main and lets it settle. The helpers that read results go to the loaded main window,
 * the global db or the recorded boxes, so they need a started program. TearDown reports leftover
 * answers and recorded failures before it closes the window.
 */
#include "fixture.h"

#include <QImage>
#include <fstream>
#include <stdexcept>

#include "app/globals.h"
#include "app/startup.h"
#include "platform/vb/numbers.h"
#include "child/child_globals.h"
#include "db/dblife.h"
#include "platform/dao/dao.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace fs = std::filesystem;

namespace imagestest {

// Failures throw because a gtest ASSERT here would only leave this helper and let the test body
// run on.
void ImagesTest::Start() {
    // A new process has let no new window through its one-call guard yet.
    child::gfNewChildRecent = false;
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    if (!Main()) throw std::runtime_error("the program did not start");
    Settle(3000);
    if (!db) throw std::runtime_error("the program started without its database");
}

void ImagesTest::Restart() {
    // Spare OKs, tied to no text, for boxes the unload may raise. The Reset below drops the unused
    // ones, which TearDown would otherwise report.
    for (int i = 0; i < 6; ++i) AnswerMsgBox(ui::vbOK);
    F().Unload();
    Settle(1000);
    if (mainwin::Form1.IsLoaded()) throw std::runtime_error("the main window stayed after its unload");
    Services().Reset();
    NewRun();
    if (!Main()) throw std::runtime_error("the program did not start again");
    Settle(3000);
}

void ImagesTest::TearDown() {
    // Must come before the spare answers queued below, or those would count as never asked for.
    for (const auto& a : Services().UnusedAnswers()) ADD_FAILURE() << "scripted answer never asked for: " << a;
    for (const auto& f : Services().Failures()) ADD_FAILURE() << f;
    ForgetProblems();
    Services().Reset();
    // IfLoaded rather than F(), which throws when the window is already gone or never came up.
    if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) {
        for (int i = 0; i < 6; ++i) AnswerMsgBox(ui::vbOK);
        try {
            f->Unload();
            RunFor(500);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "closing the program: " << e.what();
        }
    }
    Services().Reset();
    ProgramStart::TearDown();
}

mainwin::Form1Form& ImagesTest::F() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) throw std::runtime_error("the main window is not loaded");
    return *f;
}

fs::path ImagesTest::Home() const { return const_cast<ImagesTest*>(this)->S().Root() / "pictures"; }

std::string ImagesTest::ImagesFolder() const { return gsDataPath + "/Images"; }

std::string ImagesTest::Picture(const std::string& name, int w, int h, const std::string& folder) {
    const fs::path dir = folder.empty() ? Home() : fs::path(folder);
    fs::create_directories(dir);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    const fs::path p = dir / name;
    // QImage picks the format from the name's ending, so the name needs one Qt can write.
    if (!img.save(QString::fromStdString(p.string()))) throw std::runtime_error("cannot write " + p.string());
    return p.string();
}

std::string ImagesTest::File(const std::string& name, const std::string& bytes, const std::string& folder) {
    const fs::path dir = folder.empty() ? Home() : fs::path(folder);
    fs::create_directories(dir);
    const fs::path p = dir / name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

// Sorted by path, not by order of attaching: a.jpg added after banana.jpg in the same folder still
// comes first.
std::vector<std::string> ImagesTest::Rows(std::int32_t docNum) const {
    std::vector<std::string> out;
    dao::RecordsetPtr r = db->OpenRecordset("SELECT ImagePath FROM Images WHERE DocNum = ? ORDER BY ImagePath",
                                            dao::dbOpenSnapshot, {vb::Variant(docNum)});
    for (; !r->EOF_(); r->MoveNext()) out.push_back(vb::CStr(r->Value("ImagePath")));
    return out;
}

// Val reads only the leading number, so "0 OR 1=1" gives 0, as does an empty box.
std::int32_t ImagesTest::CurrentRecord() { return static_cast<std::int32_t>(vb::Val(F().txtRecNum.Text())); }

bool ImagesTest::ImageButtonPressed() { return F().Toolbar1.Buttons(vb::Variant(13)).Value() == 1; }

std::size_t ImagesTest::BoxesShown(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& b : Boxes())
        if (b.prompt.find(text) != std::string::npos) ++n;
    return n;
}

std::string ImagesTest::LastBoxPrompt() const {
    const auto boxes = Boxes();
    return boxes.empty() ? std::string() : boxes.back().prompt;
}

std::vector<ui::HeadlessServices::Record> ImagesTest::Dialogs() const {
    std::vector<ui::HeadlessServices::Record> out;
    for (const auto& r : ui::DefaultHeadlessServices().Records())
        if (r.kind == "ShowOpen") out.push_back(r);
    return out;
}

}  // namespace imagestest
