/*
 * Saves the text of the active child window to a file, as plain or rich text. ExportRecord finds
 * the child's controls, asks for the format, shows the save dialog, repairs the chosen name and
 * writes the file. Each step that may fail runs under Guard or Skip, so control goes on after an
 * error, and the flags empty and chosen decide whether the next step makes sense. The last folder
 * is kept in the setting PrefText21.
 */
#include "mainwin/export.h"

#include <cstdlib>
#include <filesystem>

#include "app/files.h"
#include "app/waits.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace mainwin {

namespace {

std::string ReplaceText(const std::string& s, const char* find, const char* with) {
    return vb::Replace(s, find, with, 1, -1, vb::vbTextCompare);
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "/";
}

}  // namespace

// Works on the file name and leaves the folder as it is, dots included. For rich text "x.txt.rtf"
// first becomes "x.rtf.rtf" and the last replacement makes it "x.rtf"; a bare "x" gets the
// extension added.
std::string RepairExportName(const std::string& path, bool rich) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = ReplaceText(name, "..", ".");
    const char* ext = rich ? ".rtf" : ".txt";
    const char* other = rich ? ".txt" : ".rtf";
    name = ReplaceText(name, other, ext);
    if (!ContainsText(name, ext)) name += ext;
    name = ReplaceText(name, rich ? ".rtf.rtf" : ".txt.txt", ext);
    return folder + name;
}

void ExportRecord(Form1Form& form) {
    auto report = [](const vb::Error& e) {
        const int n = e.Number();
        // These three numbers end the failed step without a message.
        if (n == 32755 || n == 94 || n == 3315) return;
        app::Box(app::Lines({"Error " + std::to_string(n) + " occurred: ", "", e.Description()}),
                 app::vbOKOnly | app::vbExclamation, kTitle);
    };
    ui::CommonDialog& dlg = form.CommonDialog1;
    rtf::RichTextBox* text = nullptr;
    web::WebBrowser* wb = nullptr;
    // Starts as true, so a missing child window or Text1 leaves by the same return as an empty
    // document. Past that return, text is known to be set.
    bool empty = true;
    Guard([&] {
        ui::Form& child = ui::Need(form.ActiveForm());
        text = dynamic_cast<rtf::RichTextBox*>(child.FindControl("Text1"));
        wb = dynamic_cast<web::WebBrowser*>(child.FindControl("WebBrowser1"));
        empty = ui::Need(text).Text().empty();
    }, report);
    if (empty) {
        app::Box(app::Lines({"No text was found ", "in this document."}), app::vbOKOnly | app::vbInformation, kTitle);
        dlg.FileName.clear();
        return;
    }
    // Stays false for a visible web page, which is offered as plain text or not at all.
    bool rich = false;
    if (wb && wb->Visible()) {
        int a = app::Box(app::Lines({"Do you want to save the   ", "text on  this  Web  page", "as a text file  (.txt) ?"}),
                         app::vbOKCancel | app::vbQuestion, kTitle);
        if (a == app::vbCancel) return;
    } else {
        int a = app::Box(app::Lines({"Do you want  to save the ", "text in this record as plain   ", "text (.txt) ?", "",
                                     "If  you  answer  No,  the ", "file will  be saved as  rich ", "text (.rtf)."}),
                         app::vbYesNo | app::vbQuestion, kTitle);
        rich = a == app::vbNo;
    }
    std::string docNum;
    Skip([&] { docNum = vb::ToText(Rst().Fields("DocNum").Value()); });
    dlg.DefaultExt = rich ? ".rtf" : ".txt";
    dlg.Filter = rich ? "Rich Text Files (*.rtf)|*.rtf" : "Text Files(*.txt)|*.txt";
    dlg.DialogTitle = "Save Record #" + docNum + (rich ? " as a Rich Text File (.rtf)" : " as a Text File (.txt)");
    std::string initDir;
    Skip([&] { initDir = vb::ToText(PrefValue("PrefText21", true)); });
    dlg.InitDir = vb::HasValue(vb::Variant(vb::Trim(initDir))) ? initDir : HomeFolder();
    dlg.CancelError = true;
    // Set after ShowSave returns, so a cancel, which CancelError turns into an error, leaves it
    // false.
    bool chosen = false;
    Guard([&] {
        dlg.ShowSave();
        chosen = true;
    }, report);
    app::DoEventsOnce();
    if (!chosen || dlg.FileName.empty()) return;
    std::string body;
    Skip([&] { body = rich ? text->TextRTF() : text->Text(); });
    // A closing quote is removed only together with an opening one. The second empty check covers
    // a body that was a single quote.
    if (!body.empty() && body.front() == '"') {
        body.erase(0, 1);
        if (!body.empty() && body.back() == '"') body.pop_back();
    }
    Guard([&] { StorePref("PrefText21", vb::Variant(GetParentFolder(dlg.FileName)), true); }, report);
    // The overwrite question below uses the repaired name, which can differ from the one picked in
    // the dialog: "note" is checked and written as "note.txt".
    const std::string path = RepairExportName(dlg.FileName, rich);
    body += "\r\n";
    Guard([&] {
        if (vb::Trim(path).empty()) return;
        if (std::filesystem::exists(path) && !app::AskOverwrite(path)) return;
        if (!app::WriteWholeFile(path, body)) vb::Raise(75, "The file " + path + " could not be written.");
    }, report);
    dlg.FileName.clear();
}

}  // namespace mainwin
