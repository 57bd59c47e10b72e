/*
 * Handles key releases in the record header's text boxes through one handler that is told which
 * box it serves. AttachKeys binds it to the boxes, and each release looks the box up again through
 * the main window. Date and Size take a short path of their own and return. The other boxes go on
 * through shortcuts, find, select-all and Escape, where an early return skips whatever follows.
 * The caret kept in mainwin::giSelStart is the one Escape in Notes goes back to.
 */
#include "header/keys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/uistate.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "header/header_internal.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "mainwin/wp_commands.h"
#include "platform/ui/keys.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"

namespace header {

using namespace detail;

namespace {

ui::TextBox& BoxOf(mainwin::Form1Form& f, Box b) {
    switch (b) {
        case Box::Title: return f.txtTitle;
        case Box::Source: return f.txtURL;
        case Box::Notes: return f.txtSource;
        case Box::Date: return f.txtDate;
        case Box::Size: return f.txtSize;
    }
    return f.txtTitle;
}

void SelectAll(ui::TextBox& box) {
    box.SelStart(0);
    box.SelLength(static_cast<int>(vb::Len(box.Text())));
}

bool PageChildShown() {
    child::frmChildForm* c = child::MDI(child::giMDI);
    return c && c->WebBrowser1.Visible();
}

// The stored value of the current record's column, when it is not Null.
void Restore(ui::TextBox& box, const char* column) {
    // With no recordset, or a Null in the column, the box keeps what the user typed.
    if (!rst) return;
    vb::Variant v = rst->Value(column);
    if (v.IsNull()) return;
    // A date as the header shows every date, not as the desktop's own
    // short form (its zeros, its order where the user chose another).
    box.Text(v.IsDate() ? records::FormatShowDateValue(vb::CDate(v)) : vb::CStr(v));
}

}  // namespace

void HeaderKeyUp(Box b, int& KeyCode, int Shift) {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    ui::TextBox& box = BoxOf(*f, b);
    if (b == Box::Date || b == Box::Size) {
        Step([&] {
            if (Shift == kMaskCtrl && KeyCode == Letter('A')) SelectAll(box);
            if (Shift == kMaskCtrl && KeyCode == Letter('C')) PasteIfClipboardText();
            if (b == Box::Date && KeyCode == ui::vbKeyEscape) Restore(box, "File Date");
            if (b == Box::Size) CutCopy(!box.SelText().empty());
        });
        return;
    }
    // A running import stops the Source box here; Title and Notes go on.
    if (b == Box::Source && IsImportBusy()) return;
    if (b != Box::Source) {
        // Taken before a shortcut can return and before Escape replaces the text, which would move
        // the caret.
        Step([&box] { mainwin::giSelStart = box.SelStart(); });
        // The page's events come from the document it shows now.
        Step(ReattachPage);
    }
    if (CtrlShiftShortcut(KeyCode, Shift)) return;
    if (b == Box::Notes && KeyCode == ui::vbKeyF(5)) Step([f] { f->cmdRefreshWB.Click(); });
    if (KeyCode == ui::vbKeyControl || Shift == kMaskCtrl) ArmKeyUpGuard();
    if (b == Box::Source) Step([&box] { mainwin::giSelStart = box.SelStart(); });
    if (Shift == kMaskCtrl && KeyCode == Letter('C')) Step([] { RunMainCommand("mnuEditCopy_Click"); });
    const bool page = PageChildShown();
    // Find is served here when no page is showing. The return applies even when FindText isn't
    // linked, so Ctrl+F never reaches the steps below.
    if (!page && Shift == kMaskCtrl && KeyCode == Letter('F')) {
        if (mainwin::Links().FindText) Step([] { mainwin::Links().FindText(); });
        return;
    }
    if (page && Shift == kMaskCtrl && KeyCode == Letter('A')) {
        Step([&] { SelectAll(box); });
        Step([] {
            if (child::frmChildForm* a = child::ActiveChild()) ClearSelectionIn(a->WebBrowser1);
        });
    }
    PasteIfClipboardText();
    if (KeyCode == ui::vbKeyEscape) {
        // Indexed by the Box value: Title 0, Source 1, Notes 2. Date and Size have returned above,
        // so a change in the order of the enum must be matched here.
        static const char* const kColumn[] = {"Title", "SectionName", "ForumName"};
        if (b == Box::Notes) KeyCode = 0;
        Step([&] { Restore(box, kColumn[static_cast<int>(b)]); });
        // The notes come back with the caret where it stood.
        if (b == Box::Notes)
            Step([&box] {
                // The caret can't stand past the end of the restored text: kept at 40 with 25
                // stored characters, it goes to 25. A Null column restored nothing, so the caret
                // is left alone too.
                if (rst && !rst->Value("ForumName").IsNull())
                    box.SelStart(std::min<std::int32_t>(mainwin::giSelStart, static_cast<std::int32_t>(vb::Len(box.Text()))));
            });
        UnmarkWhenAsStored();
    }
    // The title as it is typed names the active child's window.
    if (b == Box::Title)
        Step([&box] { child::CaptionActiveChild(box.Text()); });
    CutCopy(!box.SelText().empty());
}

void AttachKeys(ui::Form& form) {
    auto* f = dynamic_cast<mainwin::Form1Form*>(&form);
    if (!f) return;
    const std::pair<ui::TextBox*, Box> boxes[] = {{&f->txtTitle, Box::Title},   {&f->txtURL, Box::Source},
                                                  {&f->txtSource, Box::Notes},  {&f->txtDate, Box::Date},
                                                  {&f->txtSize, Box::Size}};
    for (auto [box, which] : boxes) {
        // A structured binding can't be captured by a lambda before C++20, so the box kind is
        // first copied to a plain constant.
        const Box b = which;
        box->KeyUp = [b](int& k, int s) { HeaderKeyUp(b, k, s); };
    }
}

}  // namespace header
