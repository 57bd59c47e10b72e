/*
 * Has the browser that shows a page built of frames save it whole into the record folder, and
 * reads the saved copy back for the record's text. SaveFramesWB picks one of the program's
 * browsers and SaveFrames the one in the external page window; both go through SaveInto, which
 * guards the saved pages before it reports success. SaveFrameHtml works on the saved files alone,
 * so it has to run after a save. The waits share one timer and the flag gfWaitTimedOut: each
 * clears the flag and arms the timer before it starts, and GoOnWaiting asks the user once the flag
 * is found set.
 */
#include "capture/import/import_frames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/waits.h"
#include "capture/common/external_page.h"
#include "capture/import/import_steps.h"
#include "capture/common/leaf_name.h"
#include "capture/common/markup_spans.h"
#include "capture/common/page_guard.h"
#include "capture/common/page_text.h"
#include "capture/common/write_file.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "mainwin/flags.h"
#include "mainwin/form1a.h"
#include "platform/ui/basic_controls.h"
#include "platform/vb/bytes.h"
#include "platform/web/web_browser.h"

namespace fs = std::filesystem;

namespace capture {

using namespace importsteps;

namespace {

// The warnings of the systems where saving a frame set was known to fail.
bool SystemWarnings() {
    // Each question appears only where the system's name holds that text, and any answer but OK
    // refuses the save. On other systems the result is true without a box.
    if (Holds(gOS, "2000") &&
        app::Box("The method used to save Web  \rpages with frames may freeze\reNotra on some machines using\rWindows "
                 " 2000®  that do  not \rhave the  latest  service packs \rinstalled. \r\rDo you want to continue?",
                 app::vbOKCancel + app::vbQuestion) != app::vbOK)
        return false;
    if (Holds(gOS, "Vista") &&
        app::Box("The method used to save Web  \rpages with frames will not work  \rin Windows Vista® unless UAC  "
                 "\r(User  Account  Control)  is not \renabled.  \r\rBefore disabling UAC,  be sure \ryou  have  a  "
                 "strong  antivirus,  \rantispyware,  and  firewall  in \rplace.\r\rDo you want to continue ?",
                 app::vbOKCancel + app::vbQuestion) != app::vbOK)
        return false;
    return true;
}

ui::Timer& Watchdog() { return mainwin::Form1a->Timer6; }

// Asked whenever the page-load watchdog has run out: OK waits on for another
// while, Cancel gives up.
bool GoOnWaiting() {
    // With the flag down there is nothing to ask, so a waiting loop may call this on each turn.
    if (!gfWaitTimedOut) return true;
    gfWaitTimedOut = false;
    if (app::Box("This page is taking a long\rtime to load in eNotra. Do\ryou want to continue? ",
                 app::vbOKCancel + app::vbQuestion) == app::vbOK) {
        // Armed anew after the answer, so the time the box stood open is not taken from the page's
        // next span.
        mainwin::Arm(Watchdog(), 15000);
        return true;
    }
    Watchdog().Enabled(false);
    return false;
}

// Waits, with the loop running, until the browser's page is complete.
bool WaitForPage(web::WebBrowser& b) {
    gfWaitTimedOut = false;
    mainwin::Arm(Watchdog(), 15000);
    bool ok = true;
    // 4 is the control's value for a complete page. Both conditions must clear in the same turn;
    // the only other way out is the user giving up.
    while (b.Busy() || b.ReadyState() != 4) {
        WaitMs(10);
        if (!GoOnWaiting()) {
            ok = false;
            break;
        }
    }
    // A time-out noted in the last turn is dropped and the timer stopped, so nothing of this wait
    // reaches a later one.
    gfWaitTimedOut = false;
    Watchdog().Enabled(false);
    return ok;
}

// The live child showing the page of another program's capture: an online
// child showing gUrl, else one sent there, else a new one.
child::frmChildForm* LiveChildForCapture() {
    // Slot 0 means no online child. The result is null when the record header holds no web
    // address, when no child appears after one was opened, or when the user gives up on the load.
    std::int16_t slot = child::FindOnlineChild(0);
    if (!slot) {
        records::RecordHeader& H = records::Header();
        const std::string source = H.txtURL ? H.txtURL->Text() : std::string();
        if (!BeginsWith(source, "http")) {
            app::Box(records::LastApp.empty() ? "Couldn't retrieve the URL."
                                              : "Couldn't retrieve the URL from\r" + records::LastApp,
                     app::vbOKOnly + app::vbInformation);
            return nullptr;
        }
        // The address has to be in place before ShowNewChild runs; the slot is looked up again
        // afterwards because the first search found none.
        child::gsTxtAddressSave = source;
        child::ShowNewChild("frmaddress");
        slot = child::FindOnlineChild(0);
        if (!slot) return nullptr;
    }
    child::frmChildForm* c = child::MDI(slot);
    if (!c) return nullptr;
    c->SetFocus();
    // A child already at gUrl is not sent there again, which would load the page a second time.
    if (!vb::bytes::EqualsNoCase(c->WebBrowser1.LocationURL(), gUrl)) c->WebBrowser1.Navigate(gUrl);
    // The wait is on the browser that loads the page, and the save acts on it.
    return WaitForPage(c->WebBrowser1) ? c : nullptr;
}

bool SaveInto(web::WebBrowser& b, const std::string& docNum, const std::string& fileName) {
    const std::string target = RecordPath(docNum, LeafName(fileName, "index.htm"));
    if (target.empty()) {
        LogErr("SaveFramesWB", 75, "Path/File access error", 4, "sDownloadDir = " + RecordFolder(docNum) + fileName);
        return false;
    }
    gfWaitTimedOut = false;
    mainwin::Arm(Watchdog(), 15000);
    // The save is handed GoOnWaiting as its callback, so a slow save puts the same question as a
    // slow load.
    const bool saved = b.SaveCompletePage(target, [] { return GoOnWaiting(); });
    Watchdog().Enabled(false);
    gfWaitTimedOut = false;
    // The browser's own report is not enough: the main file must also be on the disk.
    if (!saved || !FileExist(target)) return false;
    // The name is taken from the target path, since LeafName may have turned fileName into another
    // one.
    GuardSavedFrames(docNum, fs::path(target).filename().string());
    return true;
}

}  // namespace

bool SaveFramesWB(const std::string& docNum, const std::string& fileName) {
    if (!SystemWarnings()) return false;
    // Noted before LiveChildForCapture can move the focus to another child.
    const std::int16_t remembered = child::giMDI;
    web::WebBrowser* page = nullptr;
    child::frmChildForm* moved = nullptr;
    web::WebBrowser* shown = PageBrowser();
    records::ChildWindow rec = RecordChild();
    // PageBrowser falls back to the record's own browser, so getting that one back may mean that
    // no child shows gUrl. A different browser is taken at once. Otherwise a capture from another
    // program goes to a live child, and only then does the record's browser serve.
    if (shown && shown != rec.WebBrowser1) {
        page = shown;
    } else if (records::gfOtherBrowser) {
        moved = LiveChildForCapture();
        if (!moved) return false;
        page = &moved->WebBrowser1;
    } else {
        page = shown;
    }
    if (!page) return false;
    ui::DoEvents();
    const bool saved = SaveInto(*page, docNum, fileName);
    // The child that was current before is current again.
    if (moved && remembered > 0 && remembered <= child::UBoundMDI())
        if (child::frmChildForm* c = child::MDI(remembered)) c->SetFocus();
    return saved;
}

// No child is brought forward here, so there is no focus to give back. Without an external window
// showing gUrl the result is false.
bool SaveFrames(const std::string& docNum, const std::string& fileName) {
    if (!SystemWarnings()) return false;
    ExternalPage* page = ExternalPage::Showing(gUrl);
    if (!page) return false;
    ui::DoEvents();
    return SaveInto(page->Browser(), docNum, fileName);
}

namespace {

// A folder that can't be opened gives an empty list, and an error on the way ends the list early.
// The file system promises no order, and SaveFrameHtml rests its choice of folder and its frame
// numbers on this one.
std::vector<fs::directory_entry> SortedEntries(const std::string& folder) {
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return out;
}

}  // namespace

void GuardSavedFrames(const std::string& docNum, const std::string& fileName) {
    const std::string folder = RecordFolder(docNum);
    auto guard = [](const std::string& path) {
        const std::string html = ReadFileQuick(path);
        // A file that is empty or can't be read stays as it is, and one the guard leaves unchanged
        // is not written again.
        if (html.empty()) return;
        const std::string guarded = GuardSavedPage(html);
        if (guarded != html) WriteFileQuick(path, guarded);
    };
    if (const std::string main = RecordPath(docNum, fileName); !main.empty()) guard(main);
    for (const auto& e : SortedEntries(folder)) {
        std::error_code ec;
        // Links are passed over, so the guard doesn't follow one to files kept elsewhere.
        if (!e.is_directory(ec) || e.is_symlink(ec) || !Holds(e.path().filename().string(), "_files")) continue;
        for (const auto& f : SortedEntries(e.path().string())) {
            const std::string n = f.path().filename().string();
            // Matching a part of the name takes in ".html" and ".xhtml" as well.
            if (f.is_regular_file(ec) && !f.is_symlink(ec) && (Holds(n, ".htm") || Holds(n, ".xht")))
                guard(f.path().string());
        }
    }
}

std::string SaveFrameHtml(const std::string& docNum, const std::string& fileName) {
    const std::string folder = RecordFolder(docNum);
    std::string framesDir;
    for (const auto& e : SortedEntries(folder)) {
        std::error_code ec;
        if (e.is_directory(ec) && !e.is_symlink(ec) && Holds(e.path().filename().string(), "_files")) {
            // The first such folder in name order is used. The slash is added because file names
            // are appended to it directly.
            framesDir = e.path().string() + "/";
            break;
        }
    }
    if (framesDir.empty()) return {};
    // Frame documents that a server named ".jsp" are pages: they and the
    // main file's references to them become ".htm".
    const std::string mainPath = RecordPath(docNum, fileName);
    if (!mainPath.empty()) {
        std::string main = ReadFileQuick(mainPath);
        // The files are renamed only when the main file's markup mentions ".jsp". Then "menu.jsp"
        // becomes "menu.htm", and the pass over ".htm" files below finds it.
        if (InMarkup(main, ".jsp")) {
            WriteFileQuick(mainPath, ReplaceInMarkup(main, ".jsp", ".htm"));
            for (const auto& e : SortedEntries(framesDir)) {
                const std::string n = e.path().filename().string();
                std::error_code ec;
                if (e.is_regular_file(ec) && Holds(n, ".jsp")) fs::rename(e.path(), framesDir + ReplaceAll(n, ".jsp", ".htm"), ec);
            }
        }
    }
    std::string html, text;
    int count = 0;
    // Each frame taken adds its heading to `text` even when it holds no words, so `text` is empty
    // afterwards only if no file was taken.
    auto take = [&](const fs::directory_entry& e, bool markInlineFrames) {
        const std::string frame = ReadFileQuick(e.path().string());
        ++count;
        if (markInlineFrames && HasStartTag(frame, "iframe")) SetColumn("PartNumber", vb::Variant(static_cast<std::int16_t>(1)));
        html += "\r\n" + frame;
        // The frame's own text, read from its markup: no window's page
        // stands in for it.
        text += "\r\n\r\nFRAME " + std::to_string(count) + "\r\n=======\r\n" + GetOuterText3(frame);
    };
    for (const auto& e : SortedEntries(framesDir)) {
        std::error_code ec;
        if (e.is_regular_file(ec) && Holds(e.path().filename().string(), ".htm")) take(e, true);
    }
    // Reached when the folder has no ".htm" file: whatever isn't a web resource file is then read
    // as a frame, numbered from 1 and without marking the record.
    if (text.empty())
        for (const auto& e : SortedEntries(framesDir)) {
            std::error_code ec;
            if (e.is_regular_file(ec) && !IsWebResourceFile(e.path().filename().string())) take(e, false);
        }
    if (!gsLinksPageUrl.empty()) return html;
    return text.empty() ? html : text;
}

}  // namespace capture
