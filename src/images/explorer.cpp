#include "images/explorer.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "capture/parse/parse_text.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "images/image_state.h"
#include "images/open_dialog.h"
#include "images/open_image.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/os/files.h"
#include "platform/os/shell.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace images {

namespace {

mainwin::Form1Form* F1() { return mainwin::Form1.IfLoaded(); }

// The command's error convention: at a raised debug level the error is
// shown, and the next step runs.
void Step(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        if (giDebug > 1)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, "cmdExplore_Click");
    } catch (...) {
        app::PassOver();
    }
}

void ArmFocusReturn(bool unlessRunning) {
    Step([unlessRunning] {
        gbFocusReturnPending = true;
        mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded();
        if (!a || (unlessRunning && a->Timer39.Enabled())) return;
        a->Timer39.Interval(1500);
        a->Timer39.Enabled(true);
    });
}

void ClearStatusPanel(bool picture) {
    Step([picture] {
        mainwin::Form1Form* f = F1();
        if (!f) return;
        ui::Panel& p = f->StatusBar1.Panels(vb::Variant(1));
        p.Text("");
        if (picture) p.Picture(nullptr);
    });
}

// The three ways of opening a file come to one here: the desktop's opener,
// by argument vector. Other programs' windows are not placed.
void Open(const std::string& path) { os::ShellOpen(path); }

// How long a viewing copy is kept: the program that shows it may hold it
// open long after the explorer made it.
constexpr auto kViewingCopyAge = std::chrono::hours(24);

// Writes a copy of a file for viewing (its text cleaned, or a page's source
// as plain text) into a folder of the data folder's temp that holds nothing
// but these copies. The copies another program may still show stay; those
// untouched for a day go as a new one is made. "" when it could not be
// written.
std::string WriteViewingCopy(const std::string& name, const std::string& ending, const std::string& text) {
    const std::string folder = CleanedCopyFolder();
    const std::string path = folder + "/" + name + ending;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (!e.is_regular_file(ec) || e.path().string() == path) continue;
        const auto written = e.last_write_time(ec);
        if (!ec && now - written > kViewingCopyAge) std::filesystem::remove(e.path(), ec);
    }
    os::MakeFolders(folder);
    if (!os::WriteFileAtomically(path, text)) return "";
    return path;
}

std::string ShareText(float share) {
    const double rounded = std::round(static_cast<double>(share) * 10.0) / 10.0;
    return vb::Format(vb::Variant(rounded));
}

void EmptyFileBox() {
    app::Box(app::Lines({"The file you selected ", "doesn't  contain  any ", "data."}), app::vbInformation,
             "          Empty File");
}

void WordpadMissingBox() {
    app::Box(app::Lines({"Couldn't find a program on this", "desktop to open this file. ", "",
                         "To  choose  a  program,  right-click", "the  file  in  your  file  manager,",
                         "choose \"Open With\"  and  pick  a", "text editor or word  processor",
                         "that lets you drag and drop text."}),
             app::vbInformation, "  No Program to Open This File");
}

void RunnableFileBox(const std::string& name) {
    app::Box(app::Lines({"\"" + name + "\"", "is a program or a script. ", "",
                         "eNotra does not start programs, ", "so it does not open this file."}),
             app::vbInformation);
}

enum class Outcome {
    Cancelled,      // no file chosen
    Opened,         // a file was dealt with: the closing steps are due
    AgainEmpty,     // "Empty File": the explorer opens again
    AgainNoWordpad  // "Wordpad May Not Be Installed": again, closing steps after it
};

Outcome RunOnce() {
    mainwin::Form1Form* f = F1();
    if (!f) return Outcome::Cancelled;
    Step([] {
        if (ui::Form* drop = ui::FindForm("form4")) drop->Unload();
    });
    Step([f] { f->rtbDropPad.Visible(true); });
    Step([f] { f->lblImportStatus.Caption(kExplorerStatus); });
    Step([f] { f->Picture1.Picture(ui::LoadPicture(gsAppPath + "/blueled.gif")); });
    Step([f] { f->Picture1.SetFocus(); });
    std::string P;
    Step([&P] {
        giExploreMode = 1;
        P = MainOpenImage().OpenImage();
    });
    // Another explorer dialog still open comes to the front.
    Step([] { ui::RaiseFileDialog("eNotra Explorer"); });

    if (P.empty()) {
        glExplorerHwnd = 0;
        Step([f] { f->Picture1.SetFocus(); });
        Step([] { child::FinalIconCheck(); });
        ClearStatusPanel(true);
        ArmFocusReturn(false);
        return Outcome::Cancelled;
    }

    Outcome outcome = Outcome::Opened;
    Step([&] {
        records::gsLocalFile = P;
        SaveInitDir(P);
        const std::string N = GetFileName(P);
        const std::size_t dot = P.rfind('.');
        const std::string E = LowerAscii(dot == std::string::npos ? P : P.substr(dot + 1));
        const std::string W = GetWordpadPath();
        const bool wordpad = !W.empty();
        auto textOpen = [&](const std::string& path) { Open(path); };
        auto associated = [&](const std::string& path) { Open(path); };

        if (os::IsRunnableFile(P)) {
            // Opening a program runs it: never from here.
            RunnableFileBox(N);
        } else if (E == "doc") {
            associated(P);
        } else if (IsHtmlFileName(N) && !InStrText(N, ".xml") && !InStrText(N, ".xsl") && !InStrText(N, ".mht")) {
            const int answer =
                app::Box(app::Lines({"This  appears  to  be  an ", "HTML-type  file. ", "", "Do you want to view the  ",
                                     "contents of the file ? ", "", "If you choose \"No,\" then ",
                                     "eNotra  will  try  to  open", "this  file  in your default", "Web browser."}),
                         app::vbYesNo | app::vbQuestion);
            if (answer == app::vbYes) {
                // The page's own text (its markup), not the page it makes:
                // a plain-text copy, which the desktop opens as text.
                if (wordpad) {
                    const std::optional<std::string> source = os::ReadWholeFile(P);
                    const std::string copy = source ? WriteViewingCopy(N, ".txt", *source) : std::string();
                    if (copy.empty())
                        app::Box(app::Lines({"The text of " + N + " could not be copied to",
                                             CleanedCopyFolder() + "."}),
                                 app::vbInformation);
                    else
                        textOpen(copy);
                } else {
                    WordpadMissingBox();
                    outcome = Outcome::AgainNoWordpad;
                }
            } else {
                Open(P);
            }
        } else if (E == "mht") {
            Open(P);
        } else {
            bool empty = false;
            float share = 0;
            std::string cleaned;
            if (capture::IsTextFile(P, empty, share, cleaned)) {
                if (empty) {
                    EmptyFileBox();
                    ClearStatusPanel(false);
                    ArmFocusReturn(false);
                    outcome = Outcome::AgainEmpty;
                } else if (IsImageFile(N) || IsVideo(N)) {
                    associated(P);
                    child::FinalIconCheck();
                } else if (share < 95 && share != 0) {
                    const int answer = app::Box(
                        app::Lines({"This file contains " + ShareText(share) + "% printable characters  ",
                                    "(human-readable text).", "", "Do you  want to open  this file  without  the",
                                    "non-printable  characters  so you  can view", "the text more easily ?"}),
                        app::vbYesNo | app::vbQuestion, "                     Non-Text File");
                    if (answer == app::vbYes) {
                        const std::string copy = WriteViewingCopy(N, wordpad ? ".tmp" : ".doc", cleaned);
                        if (copy.empty()) {
                            app::Box(app::Lines({"The copy of " + N + " without its non-printable ",
                                                 "characters could not be written to", CleanedCopyFolder() + "."}),
                                     app::vbInformation);
                        } else {
                            P = copy;
                            if (wordpad) textOpen(P);
                            else associated(P);
                        }
                    } else {
                        if (wordpad) textOpen(P);
                        else associated(P);
                    }
                } else {
                    if (wordpad) textOpen(P);
                    else associated(P);
                }
            } else if (IsImageFile(N) || IsVideo(N)) {
                associated(P);
                child::FinalIconCheck();
            } else {
                associated(P);
            }
        }
    });
    return outcome;
}

// The explorer is closed, its file with another program: the main window
// shows its active window's own state again (its light and words, the drop
// pad only beside a live page), in which that window's links and the
// address box work as ever, and the file picked names no source of a later
// drop.
void ClosingSteps() {
    Step([] {
        if (mainwin::Form1Form* f = F1()) f->MousePointer(0);
    });
    ClearStatusPanel(false);
    records::ForgetExplorerPick();
    Step([] { child::FinalIconCheck(); });
    ArmFocusReturn(true);
}

bool CurrentWebRoot(std::int32_t& docNum) {
    try {
        dao::Recordset& r = mainwin::Rst();
        if (r.BOF() || r.EOF_()) return false;
        docNum = vb::CLng(r.Value("DocNum"));
        return vb::HasValue(r.Value("WebRoot"));
    } catch (...) {
        app::PassOver();
        return false;
    }
}

}  // namespace

OpenImageControl& MainOpenImage() {
    static OpenImageControl control;
    return control;
}

std::string CleanedCopyFolder() { return gsDataPath + "/temp/explorer"; }

std::string GetWordpadPath() { return os::GetOpener()->Program(); }

void cmdExplore_Click() {
    // The explorer opens again after "Empty File" and after "Wordpad May Not
    // Be Installed" until the user picks something else or cancels; the
    // closing steps the second one owes run when the last run is over.
    bool owed = false;
    Outcome o = Outcome::Cancelled;
    for (;;) {
        o = RunOnce();
        if (o == Outcome::AgainEmpty) continue;
        if (o == Outcome::AgainNoWordpad) {
            owed = true;
            continue;
        }
        break;
    }
    if (owed || o == Outcome::Opened) ClosingSteps();
}

void cmdExplore_MouseDown(int, int Shift, float, float) {
    if (Shift != ui::vbCtrlMask) return;
    std::int32_t doc = 0;
    if (CurrentWebRoot(doc)) {
        gsOpenStartDir = gsDataPath + "/Web/" + std::to_string(doc);
        return;
    }
    std::string kind;
    try {
        if (child::frmChildForm* a = child::ActiveChild()) kind = child::fState(child::SlotOf(a)).Icon;
    } catch (...) {
        app::PassOver();
    }
    if (kind == "rtb" || kind == "online")
        app::Box(app::Lines({"Ctrl  is used for showing", "the elements of a saved ", "Web page. ", "",
                             "The active  window is a", kind == "rtb" ? "word processor." : "a live Web page."}),
                 app::vbInformation);
    else
        app::Box(app::Lines({"Ctrl  is used for showing", "the elements of a saved ", "Web page."}), app::vbInformation);
}

void cmdExplore_MouseMove(int, int, float, float) {
    mainwin::Form1Form* f = F1();
    if (!f) return;
    bool tips = false;
    try {
        tips = vb::CStr(mainwin::PrefValue("Pref11")) == "True";
    } catch (...) {
        app::PassOver();
    }
    if (!tips) {
        f->cmdExplore.ToolTipText("");
        return;
    }
    std::int32_t doc = 0;
    f->cmdExplore.ToolTipText(CurrentWebRoot(doc) ? "eNotra Explorer - Press Ctrl+Click to see "
                                                    "the page elements for Record #" +
                                                        std::to_string(doc)
                                                  : "eNotra Explorer");
}

}  // namespace images
