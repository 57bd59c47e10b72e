/*
 * Carries the record header's edits into the current row of the shared recordset and keeps the
 * toolbar, status bar and edit flags in step. The leave and drag handlers ask OnShownRecord first,
 * then store through Write, directly or by StoreSourceAndNotes; a false result tells them the edit
 * is not in the record. The main window is looked up on each call, so helpers that need it do
 * nothing once it is unloaded.
 */
#include "header/header_internal.h"

#include "app/errlog.h"
#include "app/program_state.h"
#include "app/text.h"
#include "child/child_globals.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "child/main_hooks.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "platform/ui/data_object.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace header::detail {

mainwin::Form1Form* MainWindow() { return mainwin::Form1.IfLoaded(); }

void ToolbarButton(int index, bool on) {
    // Buttons count from 1, so Save, index 17, needs a toolbar of at least 17 buttons.
    if (mainwin::Form1Form* f = MainWindow(); f && f->Toolbar1.ButtonCount() >= index)
        f->Toolbar1.Buttons(vb::Variant(index)).Enabled(on);
}

std::int32_t CurrentDocNum() {
    if (!rst) vb::Raise(vb::err::ObjectVariableNotSet);
    return vb::CLng(rst->Value("DocNum"));
}

bool OnShownRecord() {
    mainwin::Form1Form* f = MainWindow();
    if (!f || !rst) return false;
    try {
        // With no current row there is nothing to compare, and an error counts as a mismatch, so
        // callers leave the record alone.
        if (rst->BOF() || rst->EOF_()) return false;
        return records::HeaderOnCurrent();
    } catch (const vb::Error&) {
        return false;
    }
}

bool Write(const std::function<void(dao::Recordset&)>& assign) {
    try {
        rst->Edit();
        assign(*rst);
        rst->Update();
        return true;
    } catch (const vb::Error& e) {
        // The open edit is dropped before anything is reported; Step keeps a failing cancel from
        // replacing the first error.
        Step([] {
            if (rst->EditMode() != 0) rst->CancelUpdate();
        });
        // The disk or the database's rights refused it: the user is told,
        // and the edit stays pending until a save stores it.
        if (records::IsRefusedWrite(e.Number())) {
            LogErr("HeaderWrite", e.Number(), e.Description(), 1, "DocNum = " + std::to_string(records::HeaderDocNum()));
            records::RefuseEdit(records::HeaderDocNum(), 0, e);
        }
        return false;
    }
}

bool StoreSourceAndNotes(const std::string* source, const std::string* notes, const std::string& date) {
    // Both boxes go into one Edit/Update pair, so a failure on either stores neither.
    return Write([&](dao::Recordset& r) {
        if (source) r.Fields("SectionName") = vb::Variant(vb::Left(*source, 255));
        if (notes) {
            r.Fields("ForumName") = vb::Variant(vb::Left(*notes, 255));
            r.Fields("FileName") = vb::Variant(records::CombinedField(*notes, date));
        }
    });
}

bool& PendingAtBoxEntry() {
    static bool pending = false;
    return pending;
}

void UnmarkWhenAsStored() {
    mainwin::Form1Form* f = MainWindow();
    if (!f || PendingAtBoxEntry() || !gfRecChanged || records::EditRefused() || !OnShownRecord()) return;
    try {
        auto asStored = [](const ui::TextBox& box, const char* column) {
            const vb::Variant v = rst->Value(column);
            // A Null column matches an empty box. The comparison is exact: a 250-character title
            // stored as 245 does not match, so the record stays marked.
            return (v.IsNull() ? std::string() : vb::CStr(v)) == box.Text();
        };
        if (!asStored(f->txtTitle, "Title") || !asStored(f->txtURL, "SectionName") ||
            !asStored(f->txtSource, "ForumName"))
            return;
    } catch (const vb::Error&) {
        return;
    }
    gfRecChanged = false;
    gfTitleChanged = false;
    records::mbTextChange = false;
    // Zero means no child has a changed record; SavingCaption and StoreAfterDrag then return at
    // once.
    child::giChangedMDI = 0;
    SaveButton(false);
}

void HintOff() {
    mainwin::Form1Form* f = MainWindow();
    if (!f || f->StatusBar1.PanelCount() < 1) return;
    ui::Panel& p = f->StatusBar1.Panels(vb::Variant(1));
    // Searched for anywhere in the text, since the hint has up to 23 leading blanks while it
    // scrolls in.
    if (!InStrText(p.Text(), "Browser keys")) return;
    p.Text("");
    p.Picture(nullptr);
}

void RunMainCommand(const std::string& name) {
    auto& commands = child::Main().Commands;
    // Calling an empty std::function throws something other than vb::Error, which Step would not
    // catch.
    if (auto it = commands.find(name); it != commands.end() && it->second) it->second();
}

bool CtrlShiftShortcut(int& KeyCode, int Shift) {
    if (Shift != kMaskCtrlShift) return false;
    if (KeyCode == Letter('S')) {
        KeyCode = 0;
        RunMainCommand("mnuFileSave_Click");
    } else if (KeyCode == Letter('L')) {
        KeyCode = 0;
        if (mainwin::Links().mnuNewOpenWeb) mainwin::Links().mnuNewOpenWeb();
    }
    return true;
}

void ArmKeyUpGuard() {
    mainwin::Form1aForm* t = mainwin::Form1a.IfLoaded();
    // Returning before the interval is set keeps the first release's 300 ms running.
    if (!t || t->Timer36.Running()) return;
    gbCtrl = true;
    t->Timer36.Interval(300);
    t->Timer36.Enabled(true);
}

void PasteIfClipboardText() {
    try {
        if (ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF)) ToolbarButton(9, true);
    } catch (const vb::Error&) {
    }
}

}  // namespace header::detail
