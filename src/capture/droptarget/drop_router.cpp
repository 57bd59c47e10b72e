/*
 * Takes one drop from its arrival to the route that handles it, and holds the helpers the routes
 * share. RouteDrop builds a Drop and calls Run, which checks that a capture may start, finds the
 * source program, reads the plain text and lets Classify choose. Do and Handle turn vb::Error into
 * a log entry and a message, after which the route continues. The exception is the first format
 * error, which Handle turns into RetryWebText so that Run starts the Web text route once more. The
 * member record_ ties both attempts to one record.
 */
#include "capture/droptarget/drop_router.h"

#include <algorithm>
#include <functional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/drop_route.h"
#include "capture/droptarget/drop_notes.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/rtf/document.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/vb/strings.h"

namespace capture {
namespace droproute {

bool Is(const std::string& a, const char* b) { return vb::LCase(a) == vb::LCase(b); }
bool Holds(const std::string& a, const char* b) { return vb::InStr(1, a, b, vb::vbTextCompare) > 0; }
// Ignores case, so "HTTPS:" begins with "http". A text shorter than the prefix never matches,
// because Left then returns the whole shorter text.
bool Begins(const std::string& a, const char* b) {
    const std::string head(b);
    return vb::LCase(vb::Left(a, static_cast<int>(head.size()))) == vb::LCase(head);
}

// Null while the main window is not loaded, so callers test the result before using it.
mainwin::Form1Form* Main() { return mainwin::Form1.IfLoaded(); }

void Info(std::initializer_list<std::string> lines, const std::string& title) {
    app::Box(app::Lines(lines), app::vbInformation, title);
}

namespace {

// The data could not be read in the format asked for: the web-text route
// runs again, taking the page's selection.
struct RetryWebText {};

form4Form* Pad() { return form4.IfLoaded(); }

}  // namespace

// Runs one step and keeps its number for the log. After an ordinary vb::Error the caller goes on
// with its next step, so later steps must not assume that this one worked. Other exceptions,
// RetryWebText among them, pass through.
void Drop::Do(int step, const std::function<void()>& statement) {
    step_ = step;
    try {
        statement();
    } catch (const vb::Error& e) {
        Handle(e);
    }
}

void Drop::Handle(const vb::Error& e) {
    const int number = e.Number();
    // Only the first format error of a drop is retried. With retried_ set, a second one is logged
    // and reported like any other error.
    if (!retried_ && number == ui::kErrFormatMismatch) {
        selection_ = true;
        retried_ = true;
        throw RetryWebText{};
    }
    // COM failures are large negative numbers: E_FAIL is -2147467259, which contains "-214". They
    // are neither logged nor shown, but they still set errorSeen_, which sends RichTextBranch to
    // the plain text.
    const bool automation = std::to_string(number).find("-214") != std::string::npos;
    if (!automation) LogErr("DropPad_OLEDragDrop", number, e.Description(), step_, "Filename = " + file_);
    errorSeen_ = true;
    if (number == 0 || automation) return;
    if (pasting_)
        Info({"Error number " + std::to_string(number) + " occurred", "in a drag-and-drop operation.", "",
              "Error: " + e.Description(), "", "You may have selected images or", "links with the text you want.", "",
              "You may have to try again."});
    else
        Info({"Error number " + std::to_string(number) + " occurred", "in a drag-and-drop operation.", "",
              "Error: " + e.Description(), "", "You may have to try again."});
}

// RTF is used as it stands when offered; otherwise the HTML is converted. HTML is not tested for
// here, so callers check HasRich first.
std::string Drop::Rich() const {
    if (data_.GetFormat(ui::vbCFRTF)) return data_.GetText(ui::vbCFRTF);
    return rtf::RtfFromHtml(data_.GetText(ui::vbCFHTML));
}

// Looked up afresh on each call because the active child can change while events run. It is null
// without an active child, and the setters below then do nothing.
rtf::RichTextBox* Drop::Document() const {
    child::frmChildForm* a = child::ActiveChild();
    return a ? &a->Text1 : nullptr;
}

// Having no document counts as empty too, so callers need no separate test for it.
bool Drop::DocumentEmpty() const {
    rtf::RichTextBox* d = Document();
    return !d || vb::Trim(d->Text()).empty();
}

void Drop::SetDocumentText(const std::string& text) {
    if (rtf::RichTextBox* d = Document()) d->Text(text);
}

void Drop::SetDocumentRich(const std::string& rtf) {
    if (rtf::RichTextBox* d = Document()) d->TextRTF(rtf);
}

void Drop::StoreDocument() {
    rtf::RichTextBox* d = Document();
    if (!d || record_ == 0) return;
    auto& rs = records::Rst();
    // Events may have moved the record set to another record since NewRecord ran. Without this
    // test the dropped text would overwrite that one.
    if (vb::CLng(rs->Value("DocNum")) != record_) return;
    rs->Edit();
    rs->Fields("Text1") = vb::Variant(records::gfNoRichText ? d->Text() : d->TextRTF());
    rs->Update();
}

void Drop::NewRecord() {
    // One drop, one record: the retry after a format error fills the record
    // the first attempt made.
    if (record_ != 0 && vb::CLng(records::Rst()->Value("DocNum")) == record_) return;
    // Reached on the first call, and again if the current record is no longer the one this drop
    // made.
    records::AddRec("");
    record_ = vb::CLng(records::Rst()->Value("DocNum"));
}

void Drop::ReadSourcePage() {
    // Once per drop: the retry after a format error has read it already.
    if (record_ != 0 || !records::gfOtherBrowser) return;
    if (!Begins(gUrl, "http") && !Begins(gUrl, "ftp:")) return;
    // The text dropped is kept even when its page cannot be read.
    GetWebData();
}

// After this the formats on offer are gone, so the document must be filled and any fallback text
// read beforehand.
void Drop::Release() {
    data_.Clear();
    ui::DoEvents();
}

// Compares the largest form on offer with the limit: 2,000 characters of plain text with 90,000 of
// HTML count as 90,000. A size equal to kMaxDropText still passes.
bool Drop::TooLarge() {
    std::size_t size = text_.size();
    mainwin::Skip([&] {
        if (data_.GetFormat(ui::vbCFRTF)) size = std::max(size, data_.GetText(ui::vbCFRTF).size());
        if (data_.GetFormat(ui::vbCFHTML)) size = std::max(size, data_.GetText(ui::vbCFHTML).size());
    });
    if (size <= kMaxDropText) return false;
    effect_ = ui::vbDropEffectNone;
    TooLargeNote();
    return true;
}

void Drop::Run() {
    // A second drop while a capture runs would mix into its record.
    if (CaptureRefused()) {
        effect_ = ui::vbDropEffectNone;
        return;
    }
    // What comes to the drop target comes from another program: the file
    // the explorer picked last is not its source (a dropped file names
    // itself again).
    records::ForgetExplorerPick();
    // Has to succeed before any route makes a new record or changes the active document; otherwise
    // the drop is turned down.
    if (!cmd::PendingEditsStored()) {
        effect_ = ui::vbDropEffectNone;
        return;
    }
    try {
        {
            Do(2, [] {
                if (form4Form* p = Pad()) p->ShowIcon("dizevoz2a.ico");
            });
            Do(3, [] { ui::DoEvents(); });
            // Must come before Classify, which chooses by records::LastApp.
            Do(4, [this] { GetLastApp(data_); });
            Do(6, [] { ui::DoEvents(); });
            // Caught here and not through Do, so a failure merely leaves text_ empty: it does not
            // use up the one retry or set errorSeen_.
            try {
                if (HasText()) text_ = Plain();
            } catch (const vb::Error&) {
                text_.clear();
            }
            Classify();
        }
    } catch (const RetryWebText&) {
        try {
            // Starts over from the Web text route whichever route failed. Handle has set
            // selection_ by now, so the branches try the selection hook.
            WebTextRoute();
        } catch (const RetryWebText&) {
        }
    }
}

bool IsDroppedAddressText(const std::string& t) {
    // A space or "<" anywhere means prose or markup, so "http is a protocol" is not taken for an
    // address.
    if (t.find(' ') != std::string::npos || t.find('<') != std::string::npos) return false;
    return Begins(t, "http") || Begins(t, "ftp:") || Begins(t, "feed");
}

// The order decides. Addresses come first, but only without a file list, since a dragged file may
// carry its address as text. Files come before bitmaps, and what has no Web source goes to
// OtherProgramRoute.
void Drop::Classify() {
    if (IsDroppedAddressText(text_) && !text_.empty() && !data_.GetFormat(ui::vbCFFiles)) {
        // IsDroppedAddressText lets line breaks and tabs through, so they are refused here before
        // the text is used as an address.
        if (text_.find_first_of("\r\n\t") != std::string::npos) {
            effect_ = ui::vbDropEffectNone;
            Info({"The address dropped on the Drop", "Target holds a line break and", "cannot be opened."});
            return;
        }
        if (IsImageFile(text_)) ImageAddressRoute();
        else AddressRoute();
        return;
    }
    if (TooLarge()) return;
    // Set only once the address and size checks are over, so the early returns above leave the
    // flag untouched.
    gfDropPadDrop = true;
    Do(21, [] {
        if (form4Form* p = Pad()) p->ShowIcon("dizevoz2a.ico");
    });
    Do(22, [] {
        if (form4Form* p = Pad()) p->SetFocus();
    });
    // This pair takes the plain text even when rich text is offered, and comes before the test for
    // files.
    if (Is(records::LastApp, "Chrome") && Holds(gOS, "Vista")) {
        gsTask = "External Web text drop";
        PlainTextBranch();
        return;
    }
    if (data_.GetFormat(ui::vbCFFiles)) {
        FileSteps();
    } else if (data_.GetFormat(ui::vbCFDIB) || data_.GetFormat(ui::vbCFBitmap)) {
        BitmapRefusal();
    } else if (Begins(gUrlCheck, "http") || Is(records::LastApp, "Firefox")) {
        WebTextRoute();
    } else {
        gbNoSourceUrl = true;
        records::gbLocalText = true;
        gbCaptureNav = false;
        Do(27, [] { records::GetRecNotes(); });
        OtherProgramRoute();
    }
}

}  // namespace droproute

using droproute::Drop;
using droproute::IsDroppedAddressText;
using droproute::Main;

bool IsDroppedAddress(const std::string& text) { return !text.empty() && IsDroppedAddressText(text); }

// The main window comes back into view as its user left it: out of the
// task bar when minimised, still maximised when it was.
void RaiseMainWindow() {
    mainwin::Form1Form* f = Main();
    if (!f) return;
    mainwin::Skip([f] { f->Unminimize(); });
    // Gives the window a chance to be restored before it is asked to take the focus.
    mainwin::Skip([] { ui::DoEvents(); });
    mainwin::Skip([f] { f->SetFocus(); });
}

// Clears what belongs to a single drop. It leaves gfDropPadDrop and the address globals alone, so
// a route that must reset those does it itself, as LocalPdfRoute does.
void EndDrop() {
    records::LastApp.clear();
    gbCaptureNav = false;
    gsTask.clear();
    gfExternalSave = false;
}

void RouteDrop(form4Form& form, ui::DataObject& data, int& effect) {
    // A new object for each drop keeps the retry flag, error flag and record number of one drop
    // out of the next. The effect goes in by reference, so the routes' changes reach the caller.
    Drop drop(form, data, effect);
    drop.Run();
}

}  // namespace capture
