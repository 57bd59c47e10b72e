#include "capture/droptarget/add_to_current.h"

#include <functional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/drop_router.h"
#include "capture/import/import_engine.h"
#include "capture/droptarget/page_copy.h"
#include "capture/droptarget/source_app.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/rtf/document.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/engine.h"
#include "platform/web/web_browser.h"

namespace capture {

namespace {

void Step(const std::function<void()>& statement) { mainwin::Skip(statement); }

bool ValidSlot(int slot) {
    return slot > 0 && slot <= child::UBoundMDI() && child::MDI(slot) && !child::fState(slot).Deleted;
}

// The slot shows the current record as a word-processor record: the only
// place added text may go.
bool ShowsCurrentTextRecord(int slot) {
    if (!ValidSlot(slot) || vb::LCase(child::fState(slot).Icon) != "rtb") return false;
    const std::string shown = vb::CStr(child::MDI(slot)->Text1.Tag());
    return shown == vb::CStr(records::Rst()->Value("DocNum"));
}

std::string PlainOf(const std::string& rich) {
    rtf::Document doc;
    doc.SetRtf(rich);
    return doc.Text();
}

// The clipboard's text: its rich text, else (or when that is empty) its
// plain text, marked plain. False when it holds neither.
bool ClipboardText(std::string& text, bool& plain) {
    ui::ClipboardObject& clip = ui::Clipboard();
    plain = false;
    if (clip.GetFormat(ui::vbCFRTF)) {
        text = clip.GetText(ui::vbCFRTF);
        if (!rtf::IsRtf(text) || vb::Trim(PlainOf(text)).empty()) {
            text = clip.GetText(ui::vbCFText);
            plain = true;
        }
        return true;
    }
    if (clip.GetFormat(ui::vbCFText)) {
        text = clip.GetText(ui::vbCFText);
        plain = true;
        return true;
    }
    return false;
}

// The record may take added text: a word-processor record (no saved page)
// that the slot shows.
bool TakesAddedText(int slot) {
    bool savedPage = true;
    Step([&] { savedPage = vb::HasValue(records::Rst()->Value("WebRoot")); });
    return !savedPage && ShowsCurrentTextRecord(slot);
}

// Why text cannot be added to the current record: it is a saved page (the
// lines the command gives for that), or a word-processor record that no
// window shows, where the text would have nowhere to go.
void RefuseAddToCurrent(std::initializer_list<std::string> webPageLines) {
    bool savedPage = true;
    std::string docNum;
    Step([&] {
        savedPage = vb::HasValue(records::Rst()->Value("WebRoot"));
        docNum = vb::CStr(records::Rst()->Value("DocNum"));
    });
    if (savedPage) {
        app::Box(app::Lines(webPageLines), app::vbInformation);
        return;
    }
    app::Box(app::Lines({"The current record (Record #" + docNum + ")", "is a word processor record, but",
                         "no window shows it now.", "", "Show it in a window, and then", "add the text again."}),
             app::vbInformation);
}

// The clipboard holds text that is more than blanks.
bool ClipboardHoldsText(std::string& text, bool& plain) {
    bool found = false;
    Step([&] { found = ClipboardText(text, plain); });
    return found && !vb::Trim(text).empty();
}

// The record's child takes the focus and the edit; the main window's Back
// and Forward have nothing to go to.
void FocusTarget(mainwin::Form1Form& f, int slot) {
    Step([&] {
        child::MDI(slot)->SetFocus();
        child::giChangedMDI = static_cast<std::int16_t>(slot);
    });
    Step([&] {
        f.cmdBackWB.Enabled(false);
        f.cmdForwardWB.Enabled(false);
        child::fState(slot).BF.clear();
    });
}

void SavedState(mainwin::Form1Form& f) {
    cmd::ShowSavedStatus(f);
    Step([&] { f.rtbDropPad.Visible(false); });
}

// The size box and the child's size follow the added text; the record
// stores it at once.
void SaveAdded(mainwin::Form1Form& f, int slot) {
    Step([&] {
        if (child::frmChildForm* a = child::ActiveChild())
            f.txtSize.Text(vb::Format(vb::Variant(static_cast<std::int32_t>(a->Text1.Text().size())), "##,###,###"));
    });
    Step([&] {
        if (ValidSlot(slot))
            child::fState(slot).Size = static_cast<std::int32_t>(child::MDI(slot)->Text1.TextRTF().size());
    });
    gfRecChanged = true;
    Step([] { records::SaveText1(); });
}

// The text the page's own frames have selected (frames 0 and 1), where the
// browser's copy did not reach.
std::string FramesSelection() {
    std::string text;
    try {
        child::frmChildForm* a = child::ActiveChild();
        web::DocumentPtr doc = a ? a->WebBrowser1.Document() : nullptr;
        if (!doc) return text;
        const auto frames = doc->frames();
        for (std::size_t i = 0; i < frames.size() && i < 2; ++i) {
            web::DocumentPtr fd = frames[i] ? frames[i]->document() : nullptr;
            if (!fd) continue;
            auto sel = fd->selection();
            auto range = sel ? sel->createRange() : nullptr;
            if (range) text += range->text();
        }
    } catch (const vb::Error&) {
    }
    return text;
}

}  // namespace

void AppendAddedText(rtf::RichTextBox& box, const std::string& address, const std::string& text, bool plain) {
    box.SelStart(static_cast<int>(box.Text().size()));
    box.SelLength(0);
    box.SelBold(vb::Variant(true));
    box.SelColor(vb::Variant(static_cast<std::int32_t>(0x800000)));
    box.SelFontSize(vb::Variant(11));
    std::string header = "\r\n    " + records::FormatShowDateValue(vb::Now());
    if (!address.empty()) header += "    " + address;
    box.SelText(header + "\r\n\r\n");
    if (plain) {
        box.SelBold(vb::Variant(false));
        box.SelColor(vb::Variant(static_cast<std::int32_t>(0)));
        box.SelFontSize(vb::Variant(8));
        box.SelText("  " + text + "\r\n\r\n");
    } else {
        box.SelText("\r\n");
        box.SelRTF(text);
        box.SelStart(static_cast<int>(box.Text().size()));
        box.SelText("\r\n\r\n");
    }
    Step([] { PlayClick(); });
    ui::DoEvents();
    box.SelStart(static_cast<int>(box.Text().size()));
}

void GetActiveBrowserUrl() {
    Step([] {
        child::frmChildForm* a = child::ActiveChild();
        gUrl = a ? a->WebBrowser1.LocationURL() : std::string();
    });
    Step([] { gUrl = StripUrlFragment(gUrl); });
    Step([] {
        if ((vb::InStr(1, gUrl, ".pdf", vb::vbTextCompare) > 0 || vb::InStr(1, gUrl, ":pdf", vb::vbTextCompare) > 0) &&
            IsPdfUrl(gUrl))
            gfPdfUrl = true;
    });
}

namespace {

void EndAddFromDropTarget() {
    gUrl.clear();
    gbCaptureNav = false;
    gfExternalSave = false;
    gfAddSelection = false;
    gsTask.clear();
    records::gfForceSaveText = false;
}

}  // namespace

void AddCopiedToCurrentFromDropTarget() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    auto reset = [] { EndAddFromDropTarget(); };
    if (!f || CaptureRefused()) return;
    // Only into a word-processor record the current child shows: never
    // into a saved page, and never into a record no window shows.
    const int slot = child::giMDI;
    if (!TakesAddedText(slot)) {
        RefuseAddToCurrent({"You can only add  copied   ", "text to a word processor  ", "document. ", "",
                            "The  current  record  is  a   ", "Web  page."});
        reset();
        return;
    }
    gsTask = "External add copied text to current";
    gfAddSelection = true;
    records::gfForceSaveText = true;
    if (IsBrowserSource()) gbCaptureNav = true;
    RaiseMainWindow();
    Step([&] { f->Toolbar1.Visible(true); });

    std::string text;
    bool plain = false;
    const bool found = ClipboardHoldsText(text, plain);
    // The source page's address, for a browser that could give it.
    if (gbCaptureNav) {
        Step([] {
            if (!gUrl.empty()) return;
            if (records::Others().GetUrl) records::Others().GetUrl();
        });
    } else {
        gUrl.clear();
    }
    if (!found) {
        app::Box("No text is on the Clipboard.", app::vbInformation);
        reset();
        return;
    }
    FocusTarget(*f, slot);
    SavedState(*f);
    Step([&] { AppendAddedText(child::MDI(slot)->Text1, gUrl, text, plain); });
    SaveAdded(*f, slot);
    reset();
}

// The text the user copied in the other program, headed by the page a
// browser names beside it.
void AddSelectionToCurrentFromDropTarget() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f || CaptureRefused()) return;
    auto step = [](const std::function<void()>& statement) {
        mainwin::Guard(statement, [](const vb::Error& e) {
            LogErr("AddSelectionToCurrent_Click", e.Number(), e.Description(), 0, "Last App = " + records::LastApp);
        });
    };
    const int slot = child::giMDI;
    if (!TakesAddedText(slot)) {
        RefuseAddToCurrent({"You can only add selected  ", "text to a word processor   ", "document. ", "",
                            "The  current  record  is  a ", "Web  page."});
        EndAddFromDropTarget();
        return;
    }
    gsTask = "External add selection to current";
    gfAddSelection = true;
    records::gfForceSaveText = true;
    const ui::DataObject selection = OtherProgramText();
    std::string text;
    bool plain = false;
    step([&] {
        if (selection.GetFormat(ui::vbCFRTF)) text = selection.GetText(ui::vbCFRTF);
        else if (selection.GetFormat(ui::vbCFHTML)) text = rtf::RtfFromHtml(selection.GetText(ui::vbCFHTML));
        if (!text.empty() && vb::Trim(PlainOf(text)).empty()) text.clear();
        if (text.empty() && selection.GetFormat(ui::vbCFText)) {
            text = selection.GetText(ui::vbCFText);
            plain = true;
        }
    });
    if (vb::Trim(text).empty()) {
        app::Box(app::Lines({"Couldn't find any selected   ", "text on this Web page."}), app::vbInformation);
        EndAddFromDropTarget();
        return;
    }
    gUrl = StripUrlFragment(SourcePageOf(selection));
    if (!gUrl.empty()) gbCaptureNav = true;
    RaiseMainWindow();
    step([&] { f->Toolbar1.Visible(true); });
    FocusTarget(*f, slot);
    step([&] { AppendAddedText(child::MDI(slot)->Text1, gUrl, text, plain); });
    SaveAdded(*f, slot);
    EndAddFromDropTarget();
}

namespace {

void EndAddWB() {
    gUrl.clear();
    gsTask.clear();
    records::gfForceSaveText = false;
    gfAddSelection = false;
}

// The word-processor child shown before the live browser, when it shows the
// current record: the text goes only there, never into whatever window
// happens to be active. 0 after the refusal box.
int TargetOfAddWB() {
    const int slot = child::giPrevMDI;
    if (TakesAddedText(slot)) return slot;
    RefuseAddToCurrent({"You can only add copied text", "to a word processor record.", "",
                        "The  current  record is a web", "page."});
    EndAddWB();
    return 0;
}

// The record's child takes over from the live browser, whose page address
// heads the added text.
void ShowTargetOfAddWB(mainwin::Form1Form& f, int slot) {
    GetActiveBrowserUrl();
    FocusTarget(f, slot);
    Step([&] { f.rtbDropPad.Visible(false); });
    Step([] { records::EnableFields(); });
    Step([&] { f.txtAddress.Text(""); });
    SavedState(f);
}

void AddToTargetWB(mainwin::Form1Form& f, int slot, const std::string& text, bool plain) {
    Step([&] { AppendAddedText(child::MDI(slot)->Text1, gUrl, text, plain); });
    SaveAdded(f, slot);
    EndAddWB();
}

}  // namespace

void AddCopiedToCurrentWB() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f || CaptureRefused()) return;
    const int slot = TargetOfAddWB();
    if (slot == 0) return;
    gsTask = "Internal add copied text to current record";
    gfAddSelection = true;
    records::gfForceSaveText = true;
    std::string text;
    bool plain = false;
    if (!ClipboardHoldsText(text, plain)) {
        app::Box(app::Lines({"Couldn't find any text", "on the Clipboard."}), app::vbInformation);
        EndAddWB();
        return;
    }
    ShowTargetOfAddWB(*f, slot);
    AddToTargetWB(*f, slot, text, plain);
}

void AddSelectionToCurrentWB() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f || CaptureRefused()) return;
    const int slot = TargetOfAddWB();
    if (slot == 0) return;
    gsTask = "Internal add selection to current";
    // The live page's selection, copied by its browser.
    Step([] { ui::Clipboard().Clear(); });
    Step([] {
        if (child::frmChildForm* a = child::ActiveChild()) a->WebBrowser1.ExecWB(web::OLECMDID_COPY, 0);
    });
    gfAddSelection = true;
    records::gfForceSaveText = true;
    std::string text;
    bool plain = false;
    Step([&] {
        // This browser copies a selection as HTML: its rich text is made
        // from that, so the selection keeps its look.
        ui::ClipboardObject& clip = ui::Clipboard();
        if (!clip.GetFormat(ui::vbCFRTF) && clip.GetFormat(ui::vbCFHTML)) {
            text = rtf::RtfFromHtml(clip.GetText(ui::vbCFHTML));
            if (vb::Trim(PlainOf(text)).empty()) text.clear();
        }
        if (text.empty()) ClipboardText(text, plain);
    });
    if (vb::Trim(text).empty()) text = FramesSelection();
    // Nothing selected: the user stays on the live page to select something.
    if (vb::Trim(text).empty()) {
        app::Box(app::Lines({"Couldn't find any selected", "text on this Web page."}), app::vbInformation);
        EndAddWB();
        return;
    }
    ShowTargetOfAddWB(*f, slot);
    AddToTargetWB(*f, slot, text, plain);
}

}  // namespace capture
