/*
 * Passes the program's requests for boxes, dialogs, the clipboard and the pointer to whichever
 * Services object is current, and implements the headless one that answers from a script. Answers
 * are queued first; a later box or dialog takes the first queued one that fits its kind and text,
 * adds a record and returns the result. When none fits, Unscripted is thrown, unless a standing
 * answer covers a message box. The clipboard object holds no data itself but reads and writes
 * through the current services.
 */
#include "platform/ui/services.h"

#include "platform/ui/loop.h"

#include <algorithm>
#include <functional>

#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/text_compare.h"

namespace ui {

namespace {
// Not owned: SetServices stores the bare pointer and nothing here deletes it, so the object must
// stay alive until another one, or null, is set.
Services* gServices = nullptr;
// Built on first use, so code that runs during static initialisation can already ask for the
// title.
std::string& Title() {
    static std::string t = "eNotra";
    return t;
}
// Carriage returns become bars to keep a failure message on one line: kind MsgBox, title T and
// prompt "A\rB" give MsgBox "T": "A|B".
std::string Describe(const std::string& kind, const std::string& title, const std::string& prompt) {
    std::string p = prompt;
    for (char& c : p)
        if (c == '\r') c = '|';
    return kind + " \"" + title + "\": \"" + p + "\"";
}
}  // namespace

HeadlessServices& DefaultHeadlessServices() {
    static HeadlessServices* s = new HeadlessServices;  // lives as long as any form
    return *s;
}

// Standing answers go too, and the printer list returns to its single default name, so a test that
// called SetPrinters must call it again. The application title, the current services and the count
// behind MessageBoxesAsked are not touched.
void HeadlessServices::Reset() {
    answers_.clear();
    standing_.clear();
    records_.clear();
    failures_.clear();
    clipboard_.Clear();
    selection_.Clear();
    printers_ = {"Headless Printer"};
    jobs_.clear();
    pdfJobs_.clear();
    beeps_ = 0;
    pointer_ = 0;
    openDialogs_.clear();
    raised_.clear();
    toolTips_.clear();
    whatsThis_ = 0;
    windowMenus_.clear();
    windowMoves_.clear();
    cursor_ = {0, 0};
}
// Looked up afresh on each call, so SetServices takes effect with the next request; a reference
// kept from before still names the old object.
Services& CurrentServices() { return gServices ? *gServices : DefaultHeadlessServices(); }
void SetServices(Services* s) { gServices = s; }

const std::string& AppTitle() { return Title(); }
void SetAppTitle(std::string title) { Title() = std::move(title); }

// Only the low three bits choose the buttons: flags 36 (vbYesNo 4 + vbQuestion 32) masks to 4 and
// gives vbYes, vbNo. The values 6 and 7 fall to OK alone. The order matters, because headless
// MsgBox uses the first entry as its fallback.
std::vector<int> MessageBoxRequest::Answers() const {
    switch (Buttons()) {
        case vbOKCancel: return {vbOK, vbCancel};
        case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
        case vbYesNo: return {vbYes, vbNo};
        case vbRetryCancel: return {vbRetry, vbCancel};
        default: return {vbOK};
    }
}

namespace {
// Raised before the box is shown, so a box that ends in an exception still counts, and so does a
// notice. It is never set back; callers compare the values from before and after a routine.
unsigned gBoxesAsked = 0;
}

unsigned MessageBoxesAsked() { return gBoxesAsked; }

int MsgBox(const std::string& prompt, int flags, const std::string& title) {
    ++gBoxesAsked;
    MessageBoxRequest box{prompt, title.empty() ? AppTitle() : title, flags};
    // A named local, so that it lives across the whole call below and is also destroyed when that
    // call throws.
    const TurnInside turn;
    return CurrentServices().MsgBox(box);
}

void ShowNotice(const std::string& prompt, int flags, const std::string& title) {
    ++gBoxesAsked;
    CurrentServices().ShowNotice(MessageBoxRequest{prompt, title.empty() ? AppTitle() : title, flags});
}

// Input boxes do not add to the count that MessageBoxesAsked returns.
std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText, float x,
                     float y) {
    InputBoxRequest box{prompt, title.empty() ? AppTitle() : title, defaultText, x, y};
    const TurnInside turn;
    return CurrentServices().InputBox(box).value_or("");
}

std::string BrowseForFolder(const std::string& title, const std::string& initialFolder) {
    return CurrentServices().FolderDialog(FolderDialogRequest{title, initialFolder}).value_or("");
}

void Beep() { CurrentServices().Beep(); }
bool RaiseFileDialog(const std::string& titlePart) { return CurrentServices().RaiseFileDialog(titlePart); }
void CloseFileDialogs(const std::string& titlePart) { CurrentServices().CloseFileDialogs(titlePart); }
void ShowToolTip(const ToolTipRequest& tip) { CurrentServices().ShowToolTip(tip); }
void EnterWhatsThisMode() { CurrentServices().EnterWhatsThisMode(); }
void ShowWindowMenu(Form& form, const WindowMenuRequest& menu) { CurrentServices().ShowWindowMenu(form, menu); }
void StartWindowMove(Form& form) { CurrentServices().StartWindowMove(form); }
std::pair<int, int> CursorPos() { return CurrentServices().CursorPos(); }

void HeadlessServices::ShowWindowMenu(Form& form, const WindowMenuRequest& menu) {
    windowMenus_.push_back(WindowMenuShown{form.Name(), menu});
}
void HeadlessServices::StartWindowMove(Form& form) { windowMoves_.push_back(form.Name()); }

// ---- Clipboard

ClipboardObject& Clipboard() {
    static ClipboardObject c;
    return c;
}
bool ClipboardObject::GetFormat(int format) const { return CurrentServices().ReadClipboard().GetFormat(format); }
std::string ClipboardObject::GetText(int format) const {
    DataObject d = CurrentServices().ReadClipboard();
    // Picture formats give "" even when they are present.
    if (!d.GetFormat(format) || format == vbCFBitmap || format == vbCFDIB) return "";
    if (format == vbCFFiles) return vb::CStr(d.GetData(format));
    return d.GetText(format);
}
void ClipboardObject::SetText(const std::string& text, int format) {
    // WriteClipboard takes the whole contents, so the text is added to what was read; starting
    // from an empty DataObject would drop the other formats.
    DataObject d = CurrentServices().ReadClipboard();
    d.SetText(text, format);
    CurrentServices().WriteClipboard(d);
}
// The format only decides whether there is an answer; GetPicture is not told which format was
// asked for.
PicturePtr ClipboardObject::GetData(int format) const {
    DataObject d = CurrentServices().ReadClipboard();
    if (!d.GetFormat(format)) return nullptr;
    return d.GetPicture();
}
void ClipboardObject::SetData(PicturePtr picture, int format) {
    DataObject d = CurrentServices().ReadClipboard();
    d.SetPicture(std::move(picture), format);
    CurrentServices().WriteClipboard(d);
}
void ClipboardObject::Clear() { CurrentServices().WriteClipboard(DataObject{}); }
DataObject PrimarySelection() { return CurrentServices().ReadSelection(); }
DataObject ClipboardObject::Contents() const { return CurrentServices().ReadClipboard(); }
void ClipboardObject::SetContents(const DataObject& data) { CurrentServices().WriteClipboard(data); }

// ---- Headless answers

HeadlessServices::Answer HeadlessServices::MakeAnswer(std::string kind, std::string match) {
    // The kind must be spelled exactly as the dialog method passes it to Take; text stays unset,
    // which the dialogs read as Cancel.
    Answer a;
    a.kind = std::move(kind);
    a.match = std::move(match);
    return a;
}

void HeadlessServices::Fail(const std::string& message) {
    // Stored before the throw, so Failures still shows the message if the program catches the
    // exception.
    failures_.push_back(message);
    throw Unscripted(message);
}

std::deque<HeadlessServices::Answer>::iterator HeadlessServices::Find(const std::string& kind, const std::string& title,
                                                                      const std::string& prompt) {
    // Queue order decides among the answers that fit, and those that do not fit are passed over
    // but kept. With "Save" queued before an answer without a match, a box saying "Delete?" takes
    // the second and leaves "Save" for a later box.
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (it->kind != kind) continue;
        if (!it->match.empty() && prompt.find(it->match) == std::string::npos &&
            title.find(it->match) == std::string::npos)
            continue;
        return it;
    }
    return answers_.end();
}

HeadlessServices::Answer HeadlessServices::Take(const std::string& kind, const std::string& title,
                                                const std::string& prompt) {
    auto it = Find(kind, title, prompt);
    // Fail never returns, so the end iterator is not dereferenced below.
    if (it == answers_.end()) Fail("no scripted answer for " + Describe(kind, title, prompt));
    // Copied out before the erase, which invalidates the iterator.
    Answer a = *it;
    answers_.erase(it);
    return a;
}

void HeadlessServices::AnswerWheneverAsked(std::string match, int result) {
    standing_.emplace_back(std::move(match), result);
}

std::vector<std::string> HeadlessServices::UnusedAnswers() const {
    std::vector<std::string> out;
    for (const Answer& a : answers_)
        out.push_back(a.kind + (a.match.empty() ? "" : " matching \"" + a.match + "\""));
    return out;
}

// The result is not checked against any buttons here; that happens when the box comes up.
void HeadlessServices::AnswerMsgBox(int result, std::string match, std::function<void()> whileOpen) {
    Answer a = MakeAnswer("MsgBox", std::move(match));
    a.result = result;
    a.whileOpen = std::move(whileOpen);
    answers_.push_back(a);
}
void HeadlessServices::AnswerInputBox(std::optional<std::string> text, std::string match) {
    Answer a = MakeAnswer("InputBox", std::move(match));
    a.text = std::move(text);
    answers_.push_back(a);
}
void HeadlessServices::AnswerFileDialog(std::optional<std::string> path, std::string match) {
    Answer a = MakeAnswer("FileDialog", std::move(match));
    a.text = std::move(path);
    answers_.push_back(a);
}
void HeadlessServices::AnswerFontDialog(std::optional<FontInfo> font, std::int32_t color) {
    Answer a = MakeAnswer("ShowFont", "");
    if (font) {
        // Giving text any value marks the answer as OK; FontDialog tests only whether it is set.
        // AnswerColorDialog does the same.
        a.text = "";
        a.font = *font;
    }
    a.color = color;
    answers_.push_back(a);
}
void HeadlessServices::AnswerColorDialog(std::optional<std::int32_t> color) {
    Answer a = MakeAnswer("ShowColor", "");
    if (color) {
        a.text = "";
        a.color = *color;
    }
    answers_.push_back(a);
}
// Borrows the general fields: text holds the printer and, by being set, means OK; result holds the
// copies; color is 1 when the selection is to be printed.
void HeadlessServices::AnswerPrinterDialog(bool ok, int copies, bool selection, std::string printer) {
    Answer a = MakeAnswer("ShowPrinter", "");
    if (ok) a.text = std::move(printer);
    a.result = copies;
    a.color = selection ? 1 : 0;
    answers_.push_back(a);
}
void HeadlessServices::AnswerFolderDialog(std::optional<std::string> folder) {
    Answer a = MakeAnswer("BrowseForFolder", "");
    a.text = std::move(folder);
    answers_.push_back(a);
}
void HeadlessServices::ChoosePopupItem(std::string itemName) {
    Answer a = MakeAnswer("PopupMenu", "");
    a.text = std::move(itemName);
    answers_.push_back(a);
}

// A scripted answer that fits goes before any standing one. Standing answers are tried in the
// order they were added and compared with the prompt only, not the title.
int HeadlessServices::MsgBox(const MessageBoxRequest& box) {
    if (Find("MsgBox", box.title, box.prompt) == answers_.end())
        for (const auto& [match, result] : standing_)
            if (box.prompt.find(match) != std::string::npos) {
                const auto offered = box.Answers();
                // A result the box does not offer becomes its first button: 0 on a vbRetryCancel
                // box presses vbRetry.
                const int pressed = std::find(offered.begin(), offered.end(), result) != offered.end() ? result
                                                                                                        : offered.front();
                records_.push_back(Record{"MsgBox", box.title, box.prompt, box.flags, pressed, ""});
                return pressed;
            }
    Answer a = Take("MsgBox", box.title, box.prompt);
    auto offered = box.Answers();
    // By now the answer has left the queue, and a box that fails here adds no record.
    if (std::find(offered.begin(), offered.end(), a.result) == offered.end())
        Fail("scripted answer " + std::to_string(a.result) + " is not a button of " +
             Describe("MsgBox", box.title, box.prompt));
    // Recorded before whileOpen runs, so boxes opened inside it come later in the records.
    records_.push_back(Record{"MsgBox", box.title, box.prompt, box.flags, a.result, ""});
    if (a.whileOpen) a.whileOpen();
    return a.result;
}

std::optional<std::string> HeadlessServices::InputBox(const InputBoxRequest& box) {
    Answer a = Take("InputBox", box.title, box.prompt);
    records_.push_back(Record{"InputBox", box.title, box.prompt, 0, a.text ? vbOK : vbCancel, a.text.value_or("")});
    return a.text;
}

void HeadlessServices::AnswerFileDialogBrowsing(std::optional<std::string> path, std::vector<std::string> folders,
                                                std::function<void()> whileOpen) {
    Answer a = MakeAnswer("FileDialog", "");
    a.text = std::move(path);
    a.folders = std::move(folders);
    a.whileOpen = std::move(whileOpen);
    answers_.push_back(a);
}

bool HeadlessServices::FileDialog(FileDialogRequest& req) {
    const std::string kind = req.save ? "ShowSave" : "ShowOpen";
    // The answer's match is compared with the title and the filter. Open and save dialogs share
    // the one kind in the queue and differ only in their records.
    Answer a = Take("FileDialog", req.title, req.filter);
    Record r{kind, req.title, req.initDir, static_cast<int>(req.flags), a.text ? vbOK : vbCancel, a.text.value_or("")};
    r.filter = req.filter;
    r.modeless = req.modeless;
    if (req.shown) req.shown();
    if (!req.bandStops || !req.bandStops()) r.band = req.band;
    // An index, not a reference: the callbacks below may show other boxes, and growing records_
    // can move its elements.
    const std::size_t index = records_.size();
    records_.push_back(r);
    // The folders the user goes through, then the chosen file's own.
    std::vector<std::string> folders = a.folders;
    if (a.text) {
        const std::size_t slash = a.text->rfind('/');
        // "/a/b.txt" adds "/a", and "/b.txt" adds "/" where the plain substring would be empty. A
        // path without a slash adds no folder.
        if (slash != std::string::npos) folders.push_back(slash == 0 ? "/" : a.text->substr(0, slash));
    }
    // Listed as open while the callbacks run, so RaiseFileDialog can find it from inside them; the
    // catch block takes it off again if one throws.
    openDialogs_.push_back(req.title);
    try {
        for (const std::string& f : folders)
            if (req.folderShown) req.folderShown(f);
        if (a.whileOpen) a.whileOpen();
        // Asked again once the browsing is over, since a callback may have ended the band; the
        // record then shows none.
        if (req.bandStops && req.bandStops()) records_[index].band.clear();
    } catch (...) {
        openDialogs_.pop_back();
        throw;
    }
    openDialogs_.pop_back();
    // Set before closed is called; on Cancel the request keeps the path it came with.
    if (a.text) req.chosenPath = *a.text;
    if (req.closed) req.closed();
    return a.text.has_value();
}

bool HeadlessServices::RaiseFileDialog(const std::string& titlePart) {
    // New dialogs are added at the back, so the walk from the end meets the newest first.
    for (auto it = openDialogs_.rbegin(); it != openDialogs_.rend(); ++it)
        if (it->find(titlePart) != std::string::npos) {
            raised_.push_back(*it);
            return true;
        }
    return false;
}

bool HeadlessServices::FontDialog(FontDialogRequest& req) {
    Answer a = Take("ShowFont", "", req.font.Name);
    records_.push_back(Record{"ShowFont", "", req.font.Name, static_cast<int>(req.flags), a.text ? vbOK : vbCancel,
                              a.text ? a.font.Name : ""});
    // Cancel leaves the caller's font and colour as they were.
    if (!a.text) return false;
    req.font = a.font;
    req.color = a.color;
    return true;
}

bool HeadlessServices::ColorDialog(ColorDialogRequest& req) {
    Answer a = Take("ShowColor", "", "");
    records_.push_back(Record{"ShowColor", "", "", static_cast<int>(req.flags), a.text ? vbOK : vbCancel,
                              a.text ? std::to_string(a.color) : ""});
    if (!a.text) return false;
    req.color = a.color;
    return true;
}

// The selection choice goes back in flags: bit 0x1 is set only when the answer asks for it and bit
// 0x4 is clear. Flags 0x5 therefore come back as 0x4 whatever was scripted.
bool HeadlessServices::PrinterDialog(PrinterDialogRequest& req) {
    Answer a = Take("ShowPrinter", "", "");
    records_.push_back(Record{"ShowPrinter", "", "", static_cast<int>(req.flags), a.text ? vbOK : vbCancel, ""});
    if (!a.text) return false;
    req.copies = a.result > 0 ? a.result : 1;
    // The selection can be chosen only where the dialog offers it.
    if (a.color != 0 && (req.flags & 0x4) == 0) req.flags |= 0x1;
    else req.flags &= ~0x1L;
    // The scripted printer wins, then a name already in the request, then the first in the list;
    // with an empty list the name stays empty.
    if (!a.text->empty()) req.printerName = *a.text;
    else if (req.printerName.empty() && !printers_.empty()) req.printerName = printers_.front();
    return true;
}

std::optional<std::string> HeadlessServices::FolderDialog(const FolderDialogRequest& req) {
    Answer a = Take("BrowseForFolder", req.title, req.initialFolder);
    records_.push_back(Record{"BrowseForFolder", req.title, req.initialFolder, 0, a.text ? vbOK : vbCancel,
                              a.text.value_or("")});
    return a.text;
}

Menu* HeadlessServices::PopupMenu(Form& form, Menu& menu, float x, float y) {
    // The form's name stands in for the title and the menu's name for the prompt, which is how a
    // failure message shows them.
    Answer a = Take("PopupMenu", form.Name(), menu.Name());
    std::string pick = a.text.value_or("");
    records_.push_back(Record{"PopupMenu", form.Name(), menu.Name(), 0, pick.empty() ? vbCancel : vbOK, pick});
    if (pick.empty()) return nullptr;
    // A std::function, because the lambda has to call itself. Each item is tested before its own
    // subitems, and a hidden item of the right name is passed over while the search goes on.
    std::function<Menu*(Menu*)> find = [&](Menu* m) -> Menu* {
        for (Menu* item : m->Items()) {
            if (TextEquals(item->Name(), pick) && item->Visible()) return item;
            if (Menu* deeper = find(item)) return deeper;
        }
        return nullptr;
    };
    Menu* item = find(&menu);
    // The pick is already in the records when this fails.
    if (!item) Fail("popup menu " + menu.Name() + " shows no item \"" + pick + "\"");
    return item;
}

}  // namespace ui
