/*
 * Sorts a file dropped on the target by its place and extension, then imports it, opens it
 * elsewhere or refuses it with a message. FileSteps stores the path and extension in file_ and
 * ext_, and PathInCache with the page addresses decides between CachedFile and LocalFile. Those
 * two pick a route, and CachedFile hands text types on to LocalFile. Steps run through Do, so an
 * ordinary vb::Error in one step does not stop the later ones. The routes share globals such as
 * gsTask, gbLocalFile and gfDropPadDrop, which must be put back before the next drop is sorted.
 */
#include "capture/droptarget/drop_router.h"

#include <algorithm>
#include <filesystem>

#include "app/files.h"
#include "app/settings.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/droptarget/cmd_wait.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/drop_images.h"
#include "capture/droptarget/drop_route.h"
#include "capture/droptarget/drop_notes.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/os/shell.h"
#include "platform/rtf/document.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace capture {
namespace droproute {

namespace {

// Is compares without regard to case, so "JPG" matches the entry "jpg" and the lists need lower
// case only.
bool InList(const std::string& ext, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* e) { return Is(ext, e); });
}

// The image, text and program extensions the drop target knows.
const std::initializer_list<const char*> kLocalImageExts = {"gif", "jpg", "png", "jpeg", "jpe", "ico", "pcx",
                                                             "bmp", "tif", "wmf", "art", "sid", "jp2"};
// The word processor extensions and url stand here so that LocalFile's text branch catches them;
// it then sends them to their own routes before LocalTextRoute can read them as plain text. Pdf is
// left out because it is tested by name.
const std::initializer_list<const char*> kLocalTextExts = {
    "txt", "doc", "docx", "docm", "rtf", "adp", "asc", "ans",   "asp",  "bas",   "bat", "c",   "cls", "frm",
    "h",   "htm", "html", "inf",  "ini", "jhtml", "js", "jsp", "log",  "mhtml", "odt", "php", "phtml", "pl",
    "ps",  "ram", "reg",  "sam",  "shtml", "url", "vbp", "vbw", "wpd", "wpf",   "wri", "xml", "xsl"};
// LocalFile alone consults this list. A file from the cache with one of these extensions gets
// CachedFile's image question instead of ProgramRefusal.
const std::initializer_list<const char*> kProgramExts = {
    "386", "acl", "acm", "ani", "avi", "ax",  "bin", "cab", "clp", "cnt", "com", "cpl", "cpx", "dat",
    "dll", "drv", "exe", "fnt", "fts", "gid", "grp", "hlp", "mp3", "mpg", "nls", "ocx", "pif", "psp",
    "pwl", "qtc", "rar", "scr", "sys", "thd", "tlb", "ttf", "vxd", "vwp", "wab", "wav", "xls", "zip"};

// A refused file: nothing made, the page addresses forgotten.
void EndRefusedFile(int& effect, bool reload) {
    // The effect is the caller's own variable, taken by reference, so the source program learns
    // that nothing was taken.
    effect = ui::vbDropEffectNone;
    // A refused file names no source of the next capture.
    records::gsLocalFile.clear();
    gbLocalFile = false;
    if (reload) mainwin::Skip([] { ReloadDropTarget(); });
    gfDropPadDrop = false;
    // Both addresses are tested for an http start when a drop is sorted, so those of a refused
    // file must not stay behind.
    gUrlCheck.clear();
    gUrl.clear();
    mainwin::Skip([] { child::FinalIconCheck(); });
}

}  // namespace

// ---- Files ----

void Drop::FileSteps() {
    // Only the first file of the drop is asked for. The path must be in file_ before the name
    // check, and ext_ must be set before either sorting method runs, since both choose by it.
    Do(401, [this] {
        file_ = data_.Files(1);
    });
    // A name the program could not keep in a record, or that leads out of
    // where it claims to be, is refused before anything is read.
    if (BadDropName(file_)) {
        effect_ = ui::vbDropEffectNone;
        BadNameNote(file_);
        gfDropPadDrop = false;
        EndDrop();
        return;
    }
    Do(402, [this] { ext_ = GetFileExt(file_); });
    // A path outside the cache is the user's own file, so it is recorded as the local source
    // before sorting. A cached path skips this, and gsLocalFile is then set only if LocalTextRoute
    // makes a record.
    if (!PathInCache(file_)) {
        gbLocalFile = true;
        records::gsLocalFile = file_;
        LocalFile();
        return;
    }
    // A cached file counts as a web file when either address starts with http, which includes
    // https, or when the drag came from Firefox, even with both addresses empty. Otherwise it is
    // sorted like a local file.
    if (!Begins(gUrlCheck, "http") && !Begins(gUrl, "http") && !Is(records::LastApp, "Firefox")) LocalFile();
    else CachedFile();
}

// Sorts a file that a browser left in the cache. Images are attached as web images, while text
// types go through LocalFile, which sorts them again by extension and turns gbCaptureNav off.
void Drop::CachedFile() {
    if (InList(ext_, kLocalImageExts) || Is(ext_, "tiff")) {
        ImageRoute(true);
    } else if (InList(ext_, kLocalTextExts) || Is(ext_, "pdf") || Is(ext_, "xhtml")) {
        LocalFile();
    } else if (Is(ext_, "lnk")) {
        ShortcutRefusal(true);
    } else {
        Do(431, [] { records::GetRecNotes(); });
        // Starting from No means that a message box that fails inside Do leads to the refusal
        // below, not to an image import.
        int answer = app::vbNo;
        Do(432, [&] {
            answer = app::Box(app::Lines({"Couldn't determine the file type ", "dropped on the Drop Target. ", "",
                                          "Was it an image ? "}),
                              app::vbYesNo + app::vbQuestion);
        });
        if (answer == app::vbYes) {
            // ImageRoute resets the capture state and ends the drop itself, so the refusal steps
            // below must be skipped.
            ImageRoute(true);
            return;
        }
        EndRefusedFile(effect_, true);
        ResetCaptureState();
    }
}

// Picks the route by extension. An extension in none of the lists is still accepted when the drag
// carries text of its own; otherwise it ends in UnlistedRefusal.
void Drop::LocalFile() {
    gbCaptureNav = false;
    if (InList(ext_, kLocalImageExts)) {
        ImageRoute(false);
    } else if (Is(ext_, "pdf")) {
        LocalPdfRoute();
    } else if (InList(ext_, kLocalTextExts)) {
        // The special types must be tested before the final else, which reads the file as text.
        // For example "docx" goes to WordRoute and "odt" to DocumentAdvice(false), while "ini"
        // reaches LocalTextRoute.
        if (InList(ext_, {"doc", "docx", "docm"})) WordRoute();
        else if (InList(ext_, {"wpf", "wpd"})) DocumentAdvice(true);
        else if (Is(ext_, "odt")) DocumentAdvice(false);
        else if (Is(ext_, "url")) ShortcutRoute();
        else LocalTextRoute();
    } else if (InList(ext_, kProgramExts)) {
        ProgramRefusal();
    } else if (Is(ext_, "lnk")) {
        ShortcutRefusal(false);
    } else {
        // A file manager names the dropped file as the drag's text too: that
        // is no text of the file's.
        bool carriesText = HasRich();
        if (!carriesText && HasText()) {
            const std::string t = vb::Trim(text_);
            carriesText = !t.empty() && t != file_ && t != "file://" + file_ && t.find(file_) == std::string::npos;
        }
        if (carriesText) {
            // With selection_ set, the text branches call the CopySelectionOnPage hook first
            // instead of filling the document straight from the dropped data.
            selection_ = true;
            WebTextRoute();
        } else {
            UnlistedRefusal();
        }
    }
}

void Drop::LocalPdfRoute() {
    Do(441, [] {
        gsTask = "Local pdf file drop";
        gbPdfCapture = true;
        records::GetRecNotes();
        records::gbLocalText = true;
    });
    Do(442, [] { RaiseMainWindow(); });
    // The record number is read straight after the import, while the new record is the current
    // one. Both statements share a step, so a failed import leaves record_ as it was.
    Do(443, [this] {
        records::AddDroppedPdf(file_);
        record_ = vb::CLng(records::Rst()->Value("DocNum"));
    });
    Do(444, [] { FinishCapture(); });
    Do(445, [this] {
        mainwin::Form1Form* f = Main();
        // The path is filled in only when the field is empty, so an address already there is kept.
        if (f && f->txtURL.Text().empty()) f->txtURL.Text(file_);
    });
    // The effect is none although a record was made: the file stays where it is, and the source
    // program has no move to complete.
    effect_ = ui::vbDropEffectNone;
    Do(446, [this] { Release(); });
    gsTask.clear();
    gfDropPadDrop = false;
    EndDrop();
}

// Imports the file's text as a new record. The size is checked before any record is made, and each
// failure goes through refused, which clears the local file globals so that they cannot describe a
// later capture.
void Drop::LocalTextRoute() {
    // A file that makes no record names no source of the next capture.
    auto refused = [this] {
        effect_ = ui::vbDropEffectNone;
        records::gbLocalText = false;
        gbLocalFile = false;
        records::gsLocalFile.clear();
        gsTask.clear();
        gfDropPadDrop = false;
        EndDrop();
    };
    std::error_code ec;
    // The error_code form reports a missing or unreadable file without throwing. A filesystem
    // exception would not be caught by Do, which handles vb::Error only.
    const auto size = fs::file_size(file_, ec);
    // A failed call returns the largest possible size, so ec has to decide which note is shown. A
    // file of exactly kMaxDropText bytes is still accepted.
    if (ec || size > kMaxDropText) {
        if (ec) UnreadableNote(file_);
        else TooLargeNote();
        refused();
        return;
    }
    Do(451, [] {
        records::GetRecNotes();
        gsTask = "Local text file drop";
        records::gbLocalText = true;
    });
    Do(452, [] { RaiseMainWindow(); });
    // Stays false both when GetTextFromDisk returns false and when it raises a vb::Error that Do
    // absorbs, so one test below covers both failures.
    bool made = false;
    Do(453, [&] {
        made = GetTextFromDisk(file_);
        if (made) record_ = vb::CLng(records::Rst()->Value("DocNum"));
    });
    if (!made) {
        refused();
        return;
    }
    // Needed even though FileSteps sets it for files outside the cache, because a cached file can
    // reach this route with the global unset.
    records::gsLocalFile = file_;
    Do(455, [] { FinishCapture(); });
    Do(456, [this] {
        mainwin::Form1Form* f = Main();
        if (f && f->txtURL.Text().empty()) f->txtURL.Text(file_);
    });
    effect_ = ui::vbDropEffectNone;
    Do(457, [this] { Release(); });
    gsTask.clear();
    gfDropPadDrop = false;
    Do(458, [] { child::FinalIconCheck(); });
    EndDrop();
}

// Makes no record from the document itself. The user may open it in a word processor and drag text
// from there, and whatever the answer, this drop ends as a refused file.
void Drop::WordRoute() {
    Do(461, [] { records::GetRecNotes(); });
    int answer = app::vbNo;
    Do(462, [&] {
        answer = app::Box(app::Lines({"This appears to be a word processor ", "document.", "",
                                      "The best way to import this file is to:", "",
                                      "    1. Open it in your word processor.",
                                      "    2. Select the text of interest.", "    3. Drag the text to the eNotra Drop ",
                                      "        Target.", "", "Do you want to open this file in your  ",
                                      "word processor now ?"}),
                          app::vbYesNo + app::vbQuestion);
    });
    if (answer == app::vbYes) {
        records::GetRecNotes();
        // Starts as false, so the advice about installing a word processor appears unless
        // ShellOpen reports success.
        bool opened = false;
        mainwin::Skip([&] { opened = os::ShellOpen(file_); });
        if (!opened)
            app::Box(app::Lines({"No program is registered  ", "to read  files of this type ", "by default."}) +
                         "\r\n\r\n" +
                         app::Lines({"To correct this  problem, ", "you should install a word ", "processor,  for example ",
                                     "with:  sudo apt install ", "libreoffice-writer"}),
                     app::vbInformation, "     Can't Read Doc Files");
    }
    Do(463, [this] { Release(); });
    EndRefusedFile(effect_, true);
    ResetCaptureState();
}

// Only shows advice and creates no record; true selects the text for wpf and wpd files, false the
// one for odt.
void Drop::DocumentAdvice(bool wordPerfect) {
    Do(471, [&] {
        if (wordPerfect)
            Info({"This appears to be a WordPerfect document.", "", "The best way to import this file is to:", "",
                  "    1. Open it with WordPerfect.", "    2. Select the text of interest.",
                  "    3. Drag the text to the eNotra Drop Target."});
        else
            OpenOfficeAdvice();
    });
    effect_ = ui::vbDropEffectNone;
    Do(472, [this] { Release(); });
    Do(473, [] { ReloadDropTarget(); });
    gfDropPadDrop = false;
    EndDrop();
}

void Drop::ShortcutRoute() {
    gsTask = "Navigate to url file";
    // Both globals are emptied first, so an address from an earlier shortcut cannot pass for this
    // one's if GetUrlFile fails.
    gsUrlFileTarget.clear();
    gsShortcutUrl.clear();
    Do(481, [this] {
        GetUrlFile(file_);
        gsUrlFileTarget = gsShortcutUrl;
    });
    gsShortcutUrl.clear();
    // The copy keeps the address fixed while Release lets other events run, and it outlives the
    // clearing of the global below.
    const std::string target = gsUrlFileTarget;
    if (target.empty())
        Do(482, [] { NoUrlFoundNote(); });
    // Only a web address is handed to the desktop's browser: anything else
    // a shortcut names (a program, a local file) is read as text.
    const bool web = Begins(target, "http://") || Begins(target, "https://") || Begins(target, "ftp://");
    // An empty target fails the three prefix tests too, so after the note a shortcut without an
    // address is imported as plain text.
    if (!web) {
        LocalTextRoute();
        return;
    }
    gfDropPadDrop = false;
    effect_ = ui::vbDropEffectNone;
    Do(484, [this] { Release(); });
    Do(485, [] {
        if (mainwin::Form1Form* f = Main()) f->Toolbar1.Visible(true);
    });
    Do(486, [&] { UrlTargetNote(target); });
    Do(487, [&] { os::ShellOpen(target); });
    gsTask.clear();
    gUrlCheck.clear();
    gUrl.clear();
    gsUrlFileTarget.clear();
    gfDropPadDrop = false;
    Do(488, [] { child::FinalIconCheck(); });
}

void Drop::ProgramRefusal() {
    Do(491, [this] {
        Info({"You dropped a program or program-related", "file on the eNotra Drop Target. This type",
              "of file cannot be imported into eNotra.", "The filename extension was " + ext_ + ".", "",
              "If you want this file type to be added to a", "future version of eNotra, please contact us",
              "at " + app::SupportAddress() + "."});
    });
    EndRefusedFile(effect_, true);
}

// Reload is true for a shortcut from the cache and false for a local one, and it decides whether
// EndRefusedFile reloads the drop target.
void Drop::ShortcutRefusal(bool reload) {
    Do(501, [] { records::GetRecNotes(); });
    Do(502, [] { ShortcutNote(); });
    EndRefusedFile(effect_, reload);
    ResetCaptureState();
}

// Reached when the extension is in no list and the drag offers no text apart from the file's own
// path.
void Drop::UnlistedRefusal() {
    Do(511, [this] {
        Info({"You dropped  an unknown  file  type", "on the eNotra Drop Target.",
              "The filename extension was " + kQuote + ext_ + kQuote + ".", "", "Please report this file type to:",
              app::SupportAddress() + ", ", "and we will try to include it in  future", "versions of eNotra.", "",
              "If you want to save any readable text   ", "in this file, use eNotra Explorer."});
    });
    gsTask.clear();
    EndRefusedFile(effect_, true);
}

// ---- Pictures ----

void Drop::BitmapRefusal() {
    // Classify comes here for picture data without a file list. The data is cleared directly
    // instead of through Release, so no events are processed here.
    Do(601, [] { BitmapNote(); });
    effect_ = ui::vbDropEffectNone;
    Do(602, [this] { data_.Clear(); });
    gfDropPadDrop = false;
}

// Attaches the file as an image; web is true for files CachedFile accepts and false for local
// ones. The effect is not touched, so the value the drop came with stands.
void Drop::ImageRoute(bool web) {
    Do(611, [web] {
        records::GetRecNotes();
        gsTask = web ? "External Web image drop" : "Local image drop";
        // LocalFile turned this flag off for local images, so it is set only for those from the
        // Web. EndDrop turns it off again.
        if (web) gbCaptureNav = true;
    });
    Do(613, [] { RaiseMainWindow(); });
    Do(614, [this, web] { AttachDroppedImage(file_, web); });
    // Lets waiting window events run after the image is attached and before the capture state they
    // may depend on is reset.
    Do(615, [] { ui::DoEvents(); });
    if (web) gfExternalSave = false;
    gfDropPadDrop = false;
    gsTask.clear();
    ResetCaptureState();
    EndDrop();
}

}  // namespace droproute
}  // namespace capture
