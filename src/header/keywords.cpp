/*
 * Adds, deletes and lists the keywords of the current record. A word comes from the entry box
 * (button, Enter or drop), from a text selection or from a page selection; each path tidies it,
 * checks its length, adds a row and has the list read again. A keyword the record already has
 * comes back as a DuplicateKey error, which the handlers turn into a message. Selecting the
 * entry's text on focus is shared between the focus, timer and mouse handlers through
 * mbSelectAddKey and the text remembered at focus.
 */
#include "header/keywords.h"

#include <string>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "header/fields.h"
#include "header/header_internal.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "child/nav_state.h"
#include "platform/ui/data_object.h"
#include "platform/ui/keys.h"
#include "platform/ui/services.h"
#include "platform/ui/text_compare.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"

// Starts false in each run. FlipDeveloperSwitch changes it, and the navigation hook set in
// RegisterKeywordCommands reads it.
bool gbSkipCancel = false;

namespace header {

using namespace detail;

namespace {

// Counted in characters with vb::Len, not in bytes. Every path that adds a keyword here tests it
// before the row is written.
constexpr long kKeywordLimit = 255;

void Info(std::initializer_list<std::string> lines, const std::string& title = {}) {
    app::Box(app::Lines(lines), app::vbInformation, title);
}

void Duplicate(const std::string& key) { Info({"You already used ", "  \"" + key + "\"", " as a keyword."}); }

void FocusEntry() {
    if (mainwin::Form1Form* f = MainWindow()) Step([f] { f->txtAddKey.SetFocus(); });
}

void SelectAllEntry() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    Step([f] {
        f->txtAddKey.SelStart(0);
        f->txtAddKey.SelLength(static_cast<int>(f->txtAddKey.Text().size()));
    });
}

// The Record box's number: the record the header shows.
std::int32_t ShownDocNum() {
    // Uses the main window without testing it, so a caller must have found it loaded. Callers also
    // stay inside a try block, since a box that holds no number can't be converted.
    return vb::CLng(vb::Variant(vb::Trim(MainWindow()->txtRecNum.Text())));
}

// The developer switches: the box holding exactly one of the words (any
// letter case) and a release of Shift flips that switch. Each flip is shown
// in the status bar and written to the flow log; none is stored.
void FlipDeveloperSwitch(const std::string& text) {
    // Each entry points at the global itself, so one loop can flip whichever switch matches and
    // name it in the status text.
    struct Switch {
        const char* word;
        const char* name;
        bool* value;
    };
    const Switch switches[] = {{"goog", "gbSkipGoog", &gbSkipGoog},
                               {"skipcancel", "gbSkipCancel", &gbSkipCancel},
                               {"pagead", "gbSkipPagead", &gbSkipPagead},
                               {"allowfacebook", "gbAllowFacebook", &gbAllowFacebook}};
    for (const Switch& w : switches) {
        // The whole text must match: \"goog\" flips its switch, \"google\" does not. The box isn't
        // cleared, so a second release of Shift over the same word flips the switch back.
        if (!ui::TextEquals(text, w.word)) continue;
        *w.value = !*w.value;
        const std::string state = std::string(w.name) + " = " + (*w.value ? "True" : "False");
        Step([&] {
            // Panels are numbered from 1, so one panel is enough for the text; without it the new
            // state still goes to the log.
            if (mainwin::Form1Form* f = MainWindow(); f && f->StatusBar1.PanelCount() >= 1)
                f->StatusBar1.Panels(vb::Variant(1)).Text(state);
        });
        Log("txtAddKey_KeyUp", "", state);
        if (giDebug > 0) app::Box(state);
        return;
    }
}

// The entry's text as it was when the box got the focus: once the user has
// typed, nothing selects it again (the next key would replace what was
// typed).
std::string& EntryAtFocus() {
    // One copy for the whole run, written when the entry gets the focus and compared by
    // Timer22_Timer and txtAddKey_MouseUp.
    static std::string text;
    return text;
}


}  // namespace

// Rewrites the box step by step, so the text stored is the text the user sees. The word stays in
// the box afterwards, selected, and the next one typed replaces it.
void cmdAdd_Key() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    ui::TextBox& box = f->txtAddKey;
    try {
        // Counted in characters, before any trimming.
        if (vb::Len(box.Text()) > kKeywordLimit) {
            // The text is left as it is, so the user can shorten it. Spaces count as well: 250
            // letters followed by 6 spaces make 256 and are refused.
            Info({"This keyword is too long.", "It can only be up to 255", "characters."});
            UpdateEditButtons();
            return;
        }
        // Runs before the trim and the insert, so the row gets the replaced form: say \"hi\" is
        // stored as say 'hi'.
        if (box.Text().find('"') != std::string::npos) {
            Info({"Double-quotes ( \" )  are not allowed in", "keywords.   They will be replaced with  ",
                  "single-quotes ( ' )."});
            box.Text(vb::Replace(box.Text(), "\"", "'"));
        }
        box.Text(vb::Trim(box.Text()));
        // The Add button and the Enter key both stop at an empty box, so from them this message
        // appears when the box held nothing but spaces.
        if (box.Text().empty()) {
            Info({"Enter a keyword or phrase to ", "the right of the Add Keyword", "button (plus sign)."});
            FocusEntry();
        } else {
            // The row comes first: if adding it throws, ShowKeys is skipped and the list stays as
            // it was.
            records::AddKeywordRow(box.Text(), ShownDocNum());
            records::ShowKeys();
        }
        FocusEntry();
        SelectAllEntry();
        CutCopy(!box.SelText().empty());
    } catch (const vb::Error& e) {
        // The box already holds the trimmed text with its quotes replaced, so the message names
        // the keyword in the form that was refused.
        if (e.Number() == vb::err::DuplicateKey) {
            Duplicate(box.Text());
            FocusEntry();
            return;
        }
        Info({"Error # " + std::to_string(e.Number()) + " occurred", "when trying to add a keyword."});
        LogErr("cmdAdd_Key", e.Number(), e.Description(), 0, "Len(txtAddKey) = " + std::to_string(box.Text().size()));
    }
}

void cmdAddKey_Click() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    try {
        PlayClick();
        if (IsImportBusy()) return;
        // A deleted record takes no keyword; the focus goes to Picture1 instead.
        if (records::gfRecDeleted) {
            Step([f] { f->Picture1.SetFocus(); });
            return;
        }
        // An entirely empty box ends the click without a message, unlike a box of spaces, which
        // cmdAdd_Key answers.
        if (f->txtAddKey.Text().empty()) return;
        cmdAdd_Key();
        SelectAllEntry();
        CutCopy(true);
    } catch (const vb::Error&) {
    }
}

void cmdDelKey_Click() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    if (IsImportBusy()) return;
    try {
        PlayClick();
        int chosen = -1;
        // Stops at the first selected row. An empty list, or one with no selection, leaves -1.
        for (int i = 0; i < f->lstKeys.ListCount() && chosen < 0; ++i)
            if (f->lstKeys.Selected(i)) chosen = i;
        if (chosen < 0) {
            // The word being typed in the entry box stays there.
            Info({"To delete a keyword,", "first select one in the", "Keywords list."});
            return;
        }
        // Read before the delete, because ShowKeys reads the list again and the row number would
        // no longer point at this word.
        const std::string key = f->lstKeys.List(chosen);
        if (!records::DeleteKeywordRow(key)) return;
        records::ShowKeys();
        // The deleted word goes back to the entry box, so a mistaken delete can be undone with the
        // Add button.
        f->txtAddKey.Text(key);
        FocusEntry();
    } catch (const vb::Error& e) {
        LogErr("cmdDelKey", e.Number(), e.Description(), 0, "");
    }
}

void txtAddKey_GotFocus() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    try {
        // Saving comes before the test for a deleted record, so it happens even when the focus is
        // then sent away.
        Step(records::SaveText1);
        if (records::gfRecDeleted) {
            Step([f] { f->Picture1.SetFocus(); });
            return;
        }
        // The page's own selection would take the keys typed here.
        ClearPageSelection(false);
        Step([f] { f->txtAddress.SelLength(0); });
        ReattachPage();
        gbAddKeyFocus = true;
        gsLastFocus = "txtAddKey";
        SelectAllEntry();
        child::frmChildForm* c = child::MDI(child::giMDI);
        // The browser keys hint and gsLastHeaderFocus apply only while the child is the active
        // form and shows a page.
        if (child::IsActiveForm() && c && c->WebBrowser1.Visible()) {
            gsLastHeaderFocus = "txtAddKey";
            ShowBrowserKeysHint();
        }
        // The click that brings the focus also places the caret and drops the selection made
        // above. The flag and the remembered text let the mouse release or the timer, whichever
        // comes first, select once more.
        f->mbSelectAddKey = true;
        EntryAtFocus() = f->txtAddKey.Text();
        // 600 milliseconds, started after the flag and the text are set, since the timer handler
        // reads both.
        f->Timer22.Interval(600);
        f->Timer22.Enabled(true);
    } catch (const vb::Error& e) {
        if (giDebug > 0)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, "txtAddKey_GotFocus");
    }
}

void Timer22_Timer() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    // Worked out before the flag is cleared on the next line. If the box held \"tax\" at focus and
    // the user has typed \"taxi\" since, the texts differ and nothing is selected.
    const bool untouched = f->mbSelectAddKey && f->txtAddKey.Text() == EntryAtFocus();
    f->mbSelectAddKey = false;
    // The timer runs once for each time the entry gets the focus; left on, it would keep firing.
    f->Timer22.Enabled(false);
    if (untouched) SelectAllEntry();
}

void txtAddKey_LostFocus() {
    HintOff();
    CutCopy(false);
}

void txtAddKey_MouseUp(int, int, float, float) {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    Step([f] {
        // Only the first release after the focus selects everything. With the flag cleared, later
        // clicks place the caret or drag out a selection as usual.
        if (f->mbSelectAddKey && f->txtAddKey.Text() == EntryAtFocus()) {
            SelectAllEntry();
            f->mbSelectAddKey = false;
        }
        CutCopy(f->txtAddKey.SelLength() > 0);
        if (ui::Clipboard().GetFormat(ui::vbCFText)) ToolbarButton(9, true);
    });
}

void txtAddKey_KeyUp(int& KeyCode, int Shift) {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    ui::TextBox& box = f->txtAddKey;
    constexpr int kCtrl = kMaskCtrl;
    try {
        // Done before the shortcuts, which may return, so a release of Shift always gets its
        // comparison.
        if (KeyCode == ui::vbKeyShift) FlipDeveloperSwitch(box.Text());
        Step(ReattachPage);
        // Shift is compared for equality, not tested as a bit, so Ctrl+Shift+C doesn't count as
        // Ctrl+C.
        if (Shift == kCtrl && KeyCode == Letter('C')) RunMainCommand("mnuEditCopy_Click");
        if (CtrlShiftShortcut(KeyCode, Shift)) return;
        if (KeyCode == ui::vbKeyControl || Shift == kCtrl) ArmKeyUpGuard();
        child::frmChildForm* c = child::MDI(child::giMDI);
        const bool page = c && c->WebBrowser1.Visible();
        if (!page && Shift == kCtrl && KeyCode == Letter('F')) {
            if (mainwin::Links().FindText) mainwin::Links().FindText();
            return;
        }
        // The page's selection is cleared as the entry's is made, so Ctrl+A doesn't leave both
        // marked. There is no return: the CutCopy call at the end then sees the new selection.
        if (page && Shift == kCtrl && KeyCode == Letter('A')) {
            SelectAllEntry();
            Step([] {
                if (child::frmChildForm* a = child::ActiveChild()) ClearSelectionIn(a->WebBrowser1);
            });
        }
        // Enter adds the keyword whatever the current child shows: a text
        // record's keywords are typed here as a page's are.
        if (KeyCode == ui::vbKeyReturn && !box.Text().empty()) {
            cmdAdd_Key();
            SelectAllEntry();
            CutCopy(true);
            return;
        }
        PasteIfClipboardText();
        CutCopy(box.SelLength() > 0);
    } catch (const vb::Error& e) {
        LogErr("txtAddKey_KeyUp", e.Number(), e.Description(), 0, "KeyCode = " + std::to_string(KeyCode));
    }
}

void txtAddKey_OLEDragDrop(ui::DataObject& Data, int& Effect) {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    try {
        // Anything that offers neither rich text nor plain text is refused, and the box keeps its
        // content.
        if (!Data.GetFormat(ui::vbCFRTF) && !Data.GetFormat(ui::vbCFText)) {
            Effect = ui::vbDropEffectNone;
            if (giDebug > 0) PlaySnd(7);
            return;
        }
        Effect = ui::vbDropEffectCopy;
        std::string text;
        Step([&] { text = Data.GetText(ui::vbCFText); });
        // The drop replaces the whole entry instead of being inserted at the caret, and is then
        // added at once with the same checks as typed text.
        f->txtAddKey.Text(StripCtrlChars(text));
        if (!vb::Trim(f->txtAddKey.Text()).empty()) cmdAdd_Key();
    } catch (const vb::Error& e) {
        if (giDebug > 0) app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, "txtAddKey_OLEDragDrop");
    }
}

void lstKeys_MouseMove(int Button, int, float X, float Y) {
    mainwin::Form1Form* f = MainWindow();
    if (!f || Button != 0) return;
    Step([&] {
        const int i = f->lstKeys.ItemFromPoint(X, Y);
        std::string tip;
        // The pointer may be below the last row, so the index is tested at both ends. A word of 28
        // characters or more gets a tip, one of 27 does not, and the empty string removes the tip
        // of the row left behind.
        if (i >= 0 && i < f->lstKeys.ListCount() && vb::Len(f->lstKeys.List(i)) >= 28) tip = f->lstKeys.List(i);
        f->lstKeys.ToolTipText(tip);
    });
}

void AddtoKeywords_Click() {
    if (AnyCaptureFlag()) return;
    // Declared outside the try so that the handlers below can still name the word.
    std::string key;
    try {
        child::frmChildForm* a = child::ActiveChild();
        if (!a) return;
        // Double quotes are dropped here, while the entry box turns them into single ones: a
        // selected \"tax\" becomes tax.
        key = vb::Replace(a->Text1.SelText(), "\"", "");
        if (key.empty()) {
            Info({"You didn't select a word or phrase", "to add to the Keywords List."},
                 "                No Keyword Selected");
            return;
        }
        key = StripCtrlChars(key);
        if (vb::Len(key) > kKeywordLimit) {
            Info({"The  word(s)  you tried to add", "as a keyword is too large. The", "keyword or phrase can't be any",
                  "longer than 255 characters."},
                 "            Keyword or Phrase Is Too Long");
            return;
        }
        records::AddKeywordRow(key, header::detail::CurrentDocNum());
        records::ShowKeys();
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::DuplicateKey) return Duplicate(key);
        Info({"Error " + std::to_string(e.Number()) + "  occurred when trying  ", "to add a keyword.", "",
              "Error: " + e.Description()});
        LogErr("AddToKeywords", e.Number(), e.Description(), 0, "Len(Keyword) = " + std::to_string(key.size()));
    }
}

// The page's selection read from its document: the user's clipboard keeps
// what it holds.
void mnuAddToKeywords_Click() {
    if (IsImportBusy()) return;
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    std::string key;
    // Blocks the page menu and starts Timer19 for three seconds. It is called at the very end,
    // after a keyword was added, refused for its length or failed; the earlier returns leave the
    // menu alone.
    auto guard = [] {
        gbPageMenuBlocked = true;
        Step([] {
            mainwin::Form1a.IfLoaded()->Timer19.Interval(3000);
            mainwin::Form1a.IfLoaded()->Timer19.Enabled(true);
        });
    };
    try {
        child::frmChildForm* a = child::ActiveChild();
        if (!a) return;
        web::DocumentPtr doc = a->WebBrowser1.Document();
        if (!doc) {
            Info({"The  eNotra  browser  isn't    ", "responding  correctly.", "There  may  be  an  error",
                  "in  this  page's  HTML.", "", "Please  close  eNotra  and ", "reopen it. ", "",
                  "Sorry for the inconvenience."});
            return;
        }
        // The key starts out empty, so a page with nothing selected ends at the message below.
        Step([&] { key = doc->selection()->createRange()->text(); });
        // At most one hyphen or apostrophe goes from each end: -tax- becomes tax, --tax becomes
        // -tax. The empty tests matter because front, back and pop_back need at least one
        // character, and the first erase may have taken the last one.
        if (!key.empty() && (key.front() == '-' || key.front() == '\'')) key.erase(0, 1);
        if (!key.empty() && (key.back() == '-' || key.back() == '\'')) key.pop_back();
        // Trimmed after the quotes are gone, so spaces that stood just inside them go too.
        key = vb::Trim(vb::Replace(key, "\"", ""));
        if (key.empty()) {
            Info({"You didn't select a word ", "to add to the Keywords Box."});
            return;
        }
        key = StripCtrlChars(key);
        if (vb::Len(key) > kKeywordLimit) {
            Info({"The word(s) you tried to add", "as a keyword is too large. The", "keyword or phrase can't be any",
                  "longer than 255 characters."});
        } else {
            // The word is read from the page: the clipboard, and Paste, stay
            // as the user left them.
            records::AddKeywordRow(key, ShownDocNum());
            records::ShowKeys();
        }
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::DuplicateKey) {
            Duplicate(key);
        } else {
            Info({"Error # " + std::to_string(e.Number()) + " occurred", "when trying to add a keyword.", "",
                  "Error: " + e.Description()});
            LogErr("mnuAddToKeywords", e.Number(), e.Description(), 0, "Len(LastKey) = " + std::to_string(key.size()));
        }
    }
    guard();
}

void AttachKeywords(ui::Form& form) {
    auto* f = dynamic_cast<mainwin::Form1Form*>(&form);
    if (!f) return;
    f->cmdAddKey.Click = [] { cmdAddKey_Click(); };
    f->cmdDelKey.Click = [] { cmdDelKey_Click(); };
    f->cmdAddKey.GotFocus = [] { gsLastFocus = "cmdAddKey"; };
    f->cmdDelKey.GotFocus = [] { gsLastFocus = "cmdDelKey"; };
    for (ui::CommandButton* b : {&f->cmdAddKey, &f->cmdDelKey})
        b->MouseMove = [b](int, int, float, float) {
            // The preference is read at each move, so a change shows without joining the handlers
            // again. The text comes from the Tag set below, which is in place before a move can
            // happen.
            b->ToolTipText(vb::CStr(child::Pref("Pref11")) == "True" ? vb::CStr(b->Tag()) : std::string());
        };
    f->cmdAddKey.Tag(vb::Variant("Add Keyword"));
    f->cmdDelKey.Tag(vb::Variant("Delete Keyword"));
    // Shared by the list's click, press, release and focus handlers, so pending text is saved
    // whichever of them comes first.
    auto saveText = [] { Step(records::SaveText1); };
    f->lstKeys.Click = saveText;
    f->lstKeys.MouseDown = [saveText](int, int, float, float) { saveText(); };
    f->lstKeys.MouseUp = [saveText](int, int, float, float) { saveText(); };
    // Ends the state that txtAddKey_GotFocus began by setting gbAddKeyFocus.
    f->lstKeys.GotFocus = [saveText] {
        saveText();
        gbAddKeyFocus = false;
    };
    f->lstKeys.MouseMove = [](int b, int s, float x, float y) { lstKeys_MouseMove(b, s, x, y); };
    f->txtAddKey.GotFocus = [] { txtAddKey_GotFocus(); };
    f->txtAddKey.LostFocus = [] { txtAddKey_LostFocus(); };
    f->txtAddKey.KeyUp = [](int& k, int s) { txtAddKey_KeyUp(k, s); };
    f->txtAddKey.MouseUp = [](int b, int s, float x, float y) { txtAddKey_MouseUp(b, s, x, y); };
    f->txtAddKey.MouseMove = [f](int, int, float, float) {
        if (vb::Len(f->txtAddKey.Text()) > 16) f->txtAddKey.ToolTipText(f->txtAddKey.Text());
    };
    // In manual mode the drop is handed to the handler below; in automatic mode the box would
    // insert the text by itself and no keyword would be added.
    f->txtAddKey.OLEDropMode(ui::vbOLEDropManual);
    f->txtAddKey.OLEDragDrop = [](ui::DataObject& d, int& effect, int, int, float, float) { txtAddKey_OLEDragDrop(d, effect); };
    // Off until the entry gets the focus, which sets the interval and starts it.
    f->Timer22.Enabled(false);
    f->Timer22.Tick = [] { Timer22_Timer(); };
}

void RegisterKeywordCommands() {
    // The hook reads the switch each time it is called, so a flip in the entry box takes effect
    // without registering again.
    nav::Hook().SkipCancel = [] { return gbSkipCancel; };
    child::Main().Commands["AddtoKeywords_Click"] = [] { AddtoKeywords_Click(); };
    child::Main().Commands["mnuAddToKeywords_Click"] = [] { mnuAddToKeywords_Click(); };
}

}  // namespace header
