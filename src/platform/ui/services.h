// The services behind message boxes, input boxes, common dialogs, popup
// menus, the clipboard and the printer. The program calls the free functions
// (MsgBox, InputBox, Clipboard(), ...); they ask the current Services, which
// the desktop view answers with real dialogs and a headless run answers from
// a script (HeadlessServices).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/data_object.h"

namespace ui {

class Form;
class Menu;

// ---- Message box flags and answers ----
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
inline constexpr int vbApplicationModal = 0;
inline constexpr int vbSystemModal = 4096;
inline constexpr int vbMsgBoxSetForeground = 0x10000;

inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

struct MessageBoxRequest {
    std::string prompt;  // lines joined by CR
    std::string title;
    int flags = 0;
    int Buttons() const { return flags & 7; }
    int Icon() const { return flags & 0x70; }
    int DefaultButton() const { return (flags >> 8) & 3; }  // 0 first, 1 second, 2 third
    bool SystemModal() const { return (flags & vbSystemModal) != 0; }
    // The answers the box offers, in button order.
    std::vector<int> Answers() const;
};

struct InputBoxRequest {
    std::string prompt, title, defaultText;
    float x = -1, y = -1;
};

struct FileDialogRequest {
    bool save = false;
    std::string title, initDir, filter, fileName, defaultExt;
    int filterIndex = 1;
    long flags = 0;
    // The program's own open dialog (the image viewer's Add, the file
    // explorer) asks for more:
    // - a band of instructions below the dialog's own controls (lines
    //   joined by CR; empty: none), hidden for good once bandStops says so
    //   (asked now and then while the dialog is open);
    std::string band;
    std::function<bool()> bandStops;
    // - no modality: the other windows stay usable while it is open (the
    //   call still returns only when the dialog closes);
    bool modeless = false;
    // - to hear when it is up, each folder the user browses into or whose
    //   file they select (its path, without a trailing "/"), and when it
    //   goes away (after the answer is known, before the call returns).
    std::function<void()> shown;
    std::function<void(const std::string& folder)> folderShown;
    std::function<void()> closed;
    // Answered:
    std::string chosenPath;
};

struct FontDialogRequest {
    FontInfo font;
    std::int32_t color = 0;
    long flags = 0;
};

struct ColorDialogRequest {
    std::int32_t color = 0;
    long flags = 0;
};

struct PrinterDialogRequest {
    long flags = 0;
    int copies = 1;
    int fromPage = 0, toPage = 0;
    bool printerDefault = true;
    std::string printerName;
};

struct FolderDialogRequest {
    std::string title;
    std::string initialFolder;
};

// A short text shown at the mouse pointer until the user moves on (a help
// popup), in its own font and colours.
struct ToolTipRequest {
    std::string text;
    FontInfo font;
    std::int32_t foreColor = 0;
    std::int32_t backColor = 0;
};

// What the printer was given: pages of text lines and rich text.
struct PrintItem {
    enum Kind { Text, RichText } kind = Text;
    float x = 0, y = 0;  // twips on the page
    std::string text;    // a line of text, or RTF
    FontInfo font;
    // A range of rich text (`document` set): the document laid out at
    // `width` twips, and of that layout the band from `layoutTop` to
    // `layoutBottom` (twips) drawn at x, y. The characters `start` up to
    // `end` are the ones that band holds. Every page of one text shares the
    // one document. Without it, `text` is RTF laid out from x, y on.
    std::shared_ptr<const std::string> document;
    float width = 0, layoutTop = 0, layoutBottom = 0;
    int start = 0, end = 0;
};
struct PrintedPage {
    std::vector<PrintItem> items;
};
struct PrintJob {
    std::string printer;
    std::vector<PrintedPage> pages;
};

// A window's own menu (restore, move, size, minimise, maximise, close) as
// the program describes it: the commands in order, each enabled or greyed.
struct WindowMenuItem {
    enum Command { Restore, Move, Size, Minimize, Maximize, Close, Separator };
    Command command = Separator;
    bool enabled = true;
};
struct WindowMenuRequest {
    int x = 0, y = 0;  // where it opens, in screen pixels
    std::vector<WindowMenuItem> items;
};

class Services {
public:
    virtual ~Services() = default;
    virtual int MsgBox(const MessageBoxRequest& box) = 0;
    // A box with an OK button that stays up beside the program's windows:
    // the call returns at once and the program goes on; the box goes when
    // its user closes it.
    virtual void ShowNotice(const MessageBoxRequest& box) {}
    virtual std::optional<std::string> InputBox(const InputBoxRequest& box) = 0;  // nullopt: Cancel
    virtual bool FileDialog(FileDialogRequest& req) = 0;                          // false: Cancel
    virtual bool FontDialog(FontDialogRequest& req) = 0;
    virtual bool ColorDialog(ColorDialogRequest& req) = 0;
    virtual bool PrinterDialog(PrinterDialogRequest& req) = 0;
    virtual std::optional<std::string> FolderDialog(const FolderDialogRequest& req) = 0;
    // The item the user picks from a popup menu; null when dismissed.
    virtual Menu* PopupMenu(Form& form, Menu& menu, float x, float y) = 0;
    virtual DataObject ReadClipboard() = 0;
    virtual void WriteClipboard(const DataObject& data) = 0;
    // What the user has selected in any program now, as the desktop's
    // primary selection offers it (text, HTML, the page it is on); empty
    // where the desktop keeps no such selection.
    virtual DataObject ReadSelection() { return {}; }
    virtual std::vector<std::string> PrinterNames() = 0;
    virtual void Print(const PrintJob& job) = 0;
    // A document already laid out as PDF (a web page printed by the
    // browser engine) for the printer named; false when it cannot be
    // printed.
    virtual bool PrintPdf(const std::string& pdf, const std::string& printer, int copies) { return false; }
    // Jobs go to a file the user chose in the print dialog (Print to
    // File), which needs no printer installed.
    virtual bool PrintsToFile() const { return false; }
    virtual void MousePointerChanged(int pointer) {}
    virtual void Beep() {}
    virtual void ShowToolTip(const ToolTipRequest& tip) {}
    // The pointer turns into the What's-This pointer; the next click on a
    // control shows that control's help text.
    virtual void EnterWhatsThisMode() {}
    // The file dialogs still open (a modeless one, or one under another):
    // brings the newest whose title contains `titlePart` forward (false when
    // there is none), or closes every such one as if cancelled.
    virtual bool RaiseFileDialog(const std::string& titlePart) { return false; }
    virtual void CloseFileDialogs(const std::string& titlePart) {}
    // Opens the window's own menu; the command picked acts on the window as
    // from its frame.
    virtual void ShowWindowMenu(Form& form, const WindowMenuRequest& menu) {}
    // The desktop moves the window with the mouse from now on, as when its
    // caption is dragged, until the button is released.
    virtual void StartWindowMove(Form& form) {}
    // The mouse pointer on the screen, in pixels.
    virtual std::pair<int, int> CursorPos() { return {0, 0}; }
};

Services& CurrentServices();
void SetServices(Services* s);  // nullptr: the built-in headless services

// The program's title: the default title of every box ("eNotra").
const std::string& AppTitle();
void SetAppTitle(std::string title);

// ---- What the program calls ----
// A box with no title shows the program's title. Returns vbOK, vbYes, ...
int MsgBox(const std::string& prompt, int flags = vbOKOnly, const std::string& title = "");
// The same words in a box that waits for nobody (see Services::ShowNotice).
void ShowNotice(const std::string& prompt, int flags = vbOKOnly, const std::string& title = "");
// How many message boxes the program has asked for so far: a routine's
// caller can tell whether the routine said something to the user.
unsigned MessageBoxesAsked();
// "" when the user cancels (as when they clear the text and press OK).
std::string InputBox(const std::string& prompt, const std::string& title = "", const std::string& defaultText = "",
                     float x = -1, float y = -1);
// The folder picker: the chosen folder, "" on cancel.
std::string BrowseForFolder(const std::string& title, const std::string& initialFolder = "");
void Beep();
// The open file dialogs by part of their title (see Services).
bool RaiseFileDialog(const std::string& titlePart);
void CloseFileDialogs(const std::string& titlePart);
void ShowToolTip(const ToolTipRequest& tip);
void EnterWhatsThisMode();
void ShowWindowMenu(Form& form, const WindowMenuRequest& menu);
void StartWindowMove(Form& form);
std::pair<int, int> CursorPos();

class ClipboardObject {
public:
    bool GetFormat(int format) const;
    // "" when no text of that format is there.
    std::string GetText(int format = vbCFText) const;
    // Adds a format; the others stay until Clear.
    void SetText(const std::string& text, int format = vbCFText);
    // A picture (null when none) for the picture formats.
    PicturePtr GetData(int format = vbCFBitmap) const;
    void SetData(PicturePtr picture, int format = vbCFBitmap);
    void Clear();
    // Everything on the clipboard at once (drag and drop of a copy).
    DataObject Contents() const;
    void SetContents(const DataObject& data);
};
ClipboardObject& Clipboard();
// The desktop's primary selection: what the user has selected anywhere.
DataObject PrimarySelection();

// ---- The headless answers ----

// Raised when a box, dialog or popup shows that nothing was scripted for, or
// a scripted answer the box does not offer. It is not a vb::Error, so the
// program's error handling does not swallow it; the harness also fails the
// test for every such box.
class Unscripted : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class HeadlessServices : public Services {
public:
    // One entry per box, dialog and popup shown: what was asked and answered.
    struct Record {
        std::string kind;  // "MsgBox", "Notice", "InputBox", "ShowOpen", "ShowSave", "ShowFont", "ShowColor",
                           // "ShowPrinter", "BrowseForFolder", "PopupMenu"
        std::string title;
        std::string prompt;  // the text; for a popup the menu's name
        int flags = 0;
        int result = 0;      // the answer code (vbYes, ...; 1 OK / 2 Cancel for dialogs)
        std::string answer;  // the text or path answered, the item picked
        // A file dialog's filter, band of instructions (empty when it showed
        // none or it was stopped) and whether it left its owner usable.
        std::string filter;
        std::string band;
        bool modeless = false;
    };

    // Scripted answers, used in order. `match` (optional) must occur in the
    // box's text or title for the answer to be taken; `whileOpen` runs while
    // the box is up, before its answer (what the user sees behind it).
    void AnswerMsgBox(int result, std::string match = "", std::function<void()> whileOpen = {});
    // A standing answer for a box that comes up or not as the machine's speed
    // decides (a slow page's "keep waiting?"): whenever a message box holding
    // `match` comes with no scripted answer of its own, `result` is pressed
    // (0, or a button the box lacks: its first button). Kept until Reset,
    // never counted as unused.
    void AnswerWheneverAsked(std::string match, int result = 0);
    void AnswerInputBox(std::optional<std::string> text, std::string match = "");
    void AnswerFileDialog(std::optional<std::string> path, std::string match = "");
    // A file dialog in which the user first browses the folders (each as the
    // dialog reports it), does `whileOpen` (other windows, a modeless
    // dialog's owner) and then picks `path` or cancels.
    void AnswerFileDialogBrowsing(std::optional<std::string> path, std::vector<std::string> folders,
                                  std::function<void()> whileOpen = {});
    // Titles of the file dialogs open now (inside a whileOpen).
    const std::vector<std::string>& OpenFileDialogs() const { return openDialogs_; }
    void AnswerFontDialog(std::optional<FontInfo> font, std::int32_t color = 0);
    void AnswerColorDialog(std::optional<std::int32_t> color);
    // `selection`: the user chose to print the selection (where the dialog
    // offered it); `printer`: the printer picked (the first when empty).
    void AnswerPrinterDialog(bool ok, int copies = 1, bool selection = false, std::string printer = "");
    void AnswerFolderDialog(std::optional<std::string> folder);
    // The item (by name, "" to dismiss) picked from the next popup menu.
    void ChoosePopupItem(std::string itemName);

    const std::vector<Record>& Records() const { return records_; }
    // Messages of the boxes that showed without a scripted answer.
    const std::vector<std::string>& Failures() const { return failures_; }
    std::size_t PendingAnswers() const { return answers_.size(); }

    // Forgets answers, records, the clipboard and print jobs.
    void Reset();
    // Remaining scripted answers, described.
    std::vector<std::string> UnusedAnswers() const;

    void SetPrinters(std::vector<std::string> names) { printers_ = std::move(names); }
    const std::vector<PrintJob>& PrintJobs() const { return jobs_; }
    int Beeps() const { return beeps_; }
    int MousePointerSeen() const { return pointer_; }

    int MsgBox(const MessageBoxRequest& box) override;
    void ShowNotice(const MessageBoxRequest& box) override {
        Record r;
        r.kind = "Notice";
        r.title = box.title;
        r.prompt = box.prompt;
        r.flags = box.flags;
        r.result = vbOK;
        records_.push_back(r);
    }
    std::optional<std::string> InputBox(const InputBoxRequest& box) override;
    bool FileDialog(FileDialogRequest& req) override;
    bool FontDialog(FontDialogRequest& req) override;
    bool ColorDialog(ColorDialogRequest& req) override;
    bool PrinterDialog(PrinterDialogRequest& req) override;
    std::optional<std::string> FolderDialog(const FolderDialogRequest& req) override;
    Menu* PopupMenu(Form& form, Menu& menu, float x, float y) override;
    DataObject ReadClipboard() override { return clipboard_; }
    void WriteClipboard(const DataObject& data) override { clipboard_ = data; }
    DataObject ReadSelection() override { return selection_; }
    // What another program of the test has selected.
    void SetSelection(const DataObject& data) { selection_ = data; }
    std::vector<std::string> PrinterNames() override { return printers_; }
    void Print(const PrintJob& job) override { jobs_.push_back(job); }
    bool PrintPdf(const std::string& pdf, const std::string& printer, int copies) override {
        pdfJobs_.push_back(PdfJob{pdf, printer, copies});
        return true;
    }
    struct PdfJob {
        std::string pdf, printer;
        int copies = 1;
    };
    const std::vector<PdfJob>& PdfJobs() const { return pdfJobs_; }
    void MousePointerChanged(int pointer) override { pointer_ = pointer; }
    void Beep() override { ++beeps_; }
    void ShowToolTip(const ToolTipRequest& tip) override { toolTips_.push_back(tip); }
    void EnterWhatsThisMode() override { ++whatsThis_; }
    bool RaiseFileDialog(const std::string& titlePart) override;
    const std::vector<ToolTipRequest>& ToolTips() const { return toolTips_; }
    int WhatsThisModes() const { return whatsThis_; }
    // Window menus opened and window moves started, by form name; the
    // pointer's position is the test's to set.
    struct WindowMenuShown {
        std::string form;
        WindowMenuRequest menu;
    };
    void ShowWindowMenu(Form& form, const WindowMenuRequest& menu) override;
    void StartWindowMove(Form& form) override;
    std::pair<int, int> CursorPos() override { return cursor_; }
    void SetCursorPos(int x, int y) { cursor_ = {x, y}; }
    const std::vector<WindowMenuShown>& WindowMenus() const { return windowMenus_; }
    const std::vector<std::string>& WindowMoves() const { return windowMoves_; }

private:
    struct Answer {
        std::string kind;
        std::string match;
        int result = 0;
        std::optional<std::string> text;
        FontInfo font;
        std::int32_t color = 0;
        std::vector<std::string> folders;
        std::function<void()> whileOpen;
    };
    static Answer MakeAnswer(std::string kind, std::string match);
    std::deque<Answer>::iterator Find(const std::string& kind, const std::string& title, const std::string& prompt);
    Answer Take(const std::string& kind, const std::string& title, const std::string& prompt);
    [[noreturn]] void Fail(const std::string& message);

    std::deque<Answer> answers_;
    std::vector<std::pair<std::string, int>> standing_;
    std::vector<Record> records_;
    std::vector<std::string> failures_;
    DataObject clipboard_;
    DataObject selection_;
    std::vector<std::string> printers_{"Headless Printer"};
    std::vector<PrintJob> jobs_;
    std::vector<PdfJob> pdfJobs_;
    int beeps_ = 0;
    int pointer_ = 0;
    std::vector<ToolTipRequest> toolTips_;
    int whatsThis_ = 0;
    std::vector<std::string> openDialogs_;
    std::vector<std::string> raised_;
    std::vector<WindowMenuShown> windowMenus_;
    std::vector<std::string> windowMoves_;
    std::pair<int, int> cursor_{0, 0};

public:
    // The dialogs brought forward by RaiseFileDialog, by title.
    const std::vector<std::string>& RaisedFileDialogs() const { return raised_; }
};

// The built-in headless services (current until others are set).
HeadlessServices& DefaultHeadlessServices();

}  // namespace ui
