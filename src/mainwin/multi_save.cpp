/*
 * Exports a range of records as text or RTF files from a modeless dialog. Start checks the
 * entries, turns the name template into a counter and a padding width, raises the shared bulk
 * flags, finds the first record and steps through the recordset, writing one file per record. Each
 * text passes through a hidden rich text box, and each name comes from the counter or the cleaned
 * title before WriteExport settles clashes within the run. Events are let in between records, so
 * Close only sets a flag that the loop reads after a file. The flags must be lowered again however
 * the run ends, or the main window stays in its bulk state.
 */
#include "mainwin/multi_save.h"

#include <filesystem>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/nav_internal.h"
#include "platform/os/sound.h"
#include "platform/rtf/document.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace mainwin {

ui::FormRef<frmMultipleSaveAsForm> frmMultipleSaveAs;

namespace fs = std::filesystem;

// Leading zeros set the width and the digits after them the first number. "001" has two zeros, so
// the width is 3 and the start 1, giving 001, 002 and so on. "7" has none, so its names are 7, 8,
// 9 without padding.
NameTemplate ReadNameTemplate(const std::string& templ) {
    NameTemplate t;
    std::size_t zeros = 0;
    while (zeros < templ.size() && zeros < 4 && templ[zeros] == '0') ++zeros;
    auto digits = [](const std::string& s) {
        if (s.empty()) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (zeros > 0) {
        // One zero more than was typed makes room for the digit that follows, capped at four:
        // "0000" gives width 4, not 5, and starts at 0.
        t.width = static_cast<int>(std::min<std::size_t>(zeros + 1, 4));
        const std::string rest = templ.substr(zeros);
        if (rest.empty()) t.start = 0;
        else if (digits(rest)) t.start = std::stoi(rest);
        return t;  // zeros and then letters: no start number
    }
    // Letters alone or an empty template start at 0 instead of failing. A run named by title may
    // leave the template empty and still needs numbers for records whose title yields no name.
    t.start = digits(templ) ? std::stoi(templ) : 0;
    return t;
}

// Pads but never cuts: with width 3, 12 becomes 012 and 1000 stays 1000. Width 0 leaves the number
// as it is.
std::string CountedName(std::int32_t counter, int width) {
    std::string n = std::to_string(counter);
    if (static_cast<int>(n.size()) < width) n.insert(0, static_cast<std::size_t>(width) - n.size(), '0');
    return n;
}

// Works in two passes, first mapping characters and then dropping what is left over, so a mapped
// character can still be removed by the later rules. The title "What? <A/B>" comes out as "What.
// (A-B)".
std::string FileNameFromTitle(const std::string& title) {
    std::string s;
    for (char c : title) {
        switch (c) {
            case ':': case '\\': case '/': case '|': s += '-'; break;
            case '<': s += '('; break;
            case '>': s += ')'; break;
            case '*': s += ' '; break;
            case '"': s += '\''; break;
            case '?': s += '.'; break;
            default: s += c;
        }
    }
    // Runs after the mapping, so the full stop may have been a question mark: "Why?" becomes
    // "Why." and then "Why". Only one is taken off here.
    if (!s.empty() && s.back() == '.') s.pop_back();
    // What is left of a name a folder would read otherwise: control
    // characters and ";" go, and a name never starts hidden or blank.
    std::string out;
    for (char c : s) {
        // Without the cast, bytes of 0x80 and above could compare as negative, fall under 0x20 and
        // be dropped, which would break every accented or non-Latin character.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ';') continue;
        out += c;
    }
    // A title of three dots has one left off above and the other two here, so it ends up empty and
    // the caller falls back to the number.
    std::size_t lead = 0;
    while (lead < out.size() && (out[lead] == '.' || out[lead] == ' ')) ++lead;
    out.erase(0, lead);
    if (out.size() > 200) {
        // Byte 200 is the first to be dropped. If it continues a UTF-8 character, the cut moves
        // back to that character's first byte: one lying on bytes 199 to 201 moves the cut to 199,
        // and the whole character goes.
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        // The shortened name may now end in a blank, so trailing blanks are trimmed only after
        // this.
        out.resize(cut);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Members are built in the order the header declares them, whatever the order here. Each frame
// must therefore stay declared before the controls that take it as their parent.
frmMultipleSaveAsForm::frmMultipleSaveAsForm()
    : ui::Form("frmMultipleSaveAs"),
      Label1(this, "Label1"),
      Label2(this, "Label2"),
      fraRange(this, "fraRange", nullptr, "Enter a Range of Records"),
      fraNames(this, "fraNames", nullptr, "File Names"),
      fraFormat(this, "fraFormat"),
      fraLocation(this, "fraLocation", nullptr, "File Location"),
      lblFirst(this, "lblFirst", &fraRange),
      lblLast(this, "lblLast", &fraRange),
      lblNames(this, "lblNames", &fraNames),
      Label8(this, "Label8", &fraFormat),
      lblSaveIn(this, "lblSaveIn", &fraLocation),
      txtFirstRecord(this, "txtFirstRecord", &fraRange),
      txtLastRecord(this, "txtLastRecord", &fraRange),
      txtFileName(this, "txtFileName", &fraNames),
      chkUseDocTitle(this, "chkUseDocTitle", &fraNames, "Use the document title as the filename"),
      optSaveAsTxt(this, "optSaveAsTxt", &fraFormat, "Save as plain text (*.txt)"),
      optSaveAsRtf(this, "optSaveAsRtf", &fraFormat, "Save as rich text (*.rtf)"),
      txtFileLocation(this, "txtFileLocation", &fraLocation),
      cmdBrowse(this, "cmdBrowse", &fraLocation, "Browse"),
      cmdStartSave(this, "cmdStartSave", nullptr, "&Start"),
      cmdCancel(this, "cmdCancel", nullptr, "&Close"),
      Label7(this, "Label7"),
      txtSavingFile(this, "txtSavingFile"),
      rtbExport(this, "rtbExport") {
    Caption("eNotra Multiple Save As");
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    // Tall enough for the progress line under the buttons, which a run shows.
    Move(0, 0, 5400, 6000);
    SizeInside(*this, 5280, 5835);
    Label1.Move(120, 120, 5000, 300);
    Label1.Caption("Multiple Save As");
    Label1.FontBold(true);
    Label2.Move(120, 420, 5000, 255);
    Label2.Caption("Save a range of documents as txt or rtf files");
    fraRange.Move(120, 780, 5040, 780);
    lblFirst.Move(120, 330, 900, 255);
    lblFirst.Caption("First Record");
    txtFirstRecord.Move(1080, 300, 1200, 315);
    lblLast.Move(2520, 330, 900, 255);
    lblLast.Caption("Last Record");
    txtLastRecord.Move(3480, 300, 1200, 315);
    fraNames.Move(120, 1680, 5040, 1020);
    lblNames.Move(120, 330, 3000, 255);
    lblNames.Caption("Name files consecutively starting with");
    txtFileName.Move(3240, 300, 900, 315);
    txtFileName.Alignment(ui::vbCenter);
    txtFileName.Text("001");
    chkUseDocTitle.Move(120, 660, 4600, 255);
    fraFormat.Move(120, 2820, 5040, 1020);
    Label8.Move(120, 120, 2000, 255);
    Label8.Caption("Text Format");
    optSaveAsTxt.Move(240, 420, 4000, 255);
    optSaveAsRtf.Move(240, 690, 4000, 255);
    fraLocation.Move(120, 3960, 5040, 780);
    lblSaveIn.Move(120, 330, 900, 255);
    lblSaveIn.Caption("Save files in");
    txtFileLocation.Move(1080, 300, 2760, 315);
    cmdBrowse.Move(3960, 280, 960, 355);
    cmdStartSave.Move(1080, 4920, 1400, 375);
    cmdCancel.Move(2760, 4920, 1400, 375);
    Label7.Move(120, 5460, 700, 255);
    Label7.Caption("Saving");
    txtSavingFile.Move(840, 5460, 4300, 255);
    txtSavingFile.FontBold(true);
    txtSavingFile.ForeColor(ui::RGB(0, 0, 255));
    // Never shown: the box serves only as the converter between stored text, plain text and RTF.
    rtbExport.Visible(false);
    cmdBrowse.Click = [this] { cmdBrowse_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    cmdStartSave.Click = [this] { cmdStartSave_Click(); };
}

void frmMultipleSaveAsForm::Form_Load() {
    Skip([this] { RestoreFormGeometry(*this); });
    optSaveAsTxt.Value(true);
    Label7.Visible(false);
    txtSavingFile.Visible(false);
    // The folder last picked with Browse. A folder typed into the box is used for the run but not
    // stored here.
    Skip([this] {
        const vb::Variant v = PrefValue("PrefText21", true);
        if (vb::HasValue(v)) txtFileLocation.Text(vb::CStr(v));
    });
}

// Closing the window while a run is under way ends the run after the file
// it is writing; the window stays until the run has finished.
void frmMultipleSaveAsForm::Form_QueryUnload(int& Cancel, int) {
    if (!running_) return;
    // The loop in cmdStartSave_Click reads this after each file, then closes the window itself
    // once the run has been wound up.
    stopAfterFile_ = true;
    Cancel = 1;
}

// During a run this does the same as closing the window: it asks for a stop and leaves the
// unloading to the end of the run. Otherwise the window's place is stored first, while the form is
// still loaded.
void frmMultipleSaveAsForm::cmdCancel_Click() {
    if (running_) {
        stopAfterFile_ = true;
        return;
    }
    Skip([this] { SaveFormGeometry(*this); });
    Unload();
}

void frmMultipleSaveAsForm::cmdBrowse_Click() {
    std::string folder;
    Skip([&] { folder = ui::BrowseForFolder("Select a Folder", txtFileLocation.Text()); });
    // No folder chosen: the box and the stored preference keep what they had.
    if (folder.empty()) {
        Skip([this] { txtFileLocation.SetFocus(); });
        return;
    }
    // Paths are made by joining folder and name directly, so the folder must end in a slash. The
    // run adds one too, for a folder typed by hand.
    if (folder.back() != '/') folder += '/';
    Skip([&] { StorePref("PrefText21", vb::Variant(folder), true); });
    txtFileLocation.Text(folder);
}

bool frmMultipleSaveAsForm::WriteExport(const std::string& path, const std::string& text) {
    // A file of this run already has the name: the later record gets a
    // number, so no export replaces another.
    std::string target = path;
    const fs::path p(path);
    // The second record named "Notes.txt" becomes "Notes (2).txt" and the third "Notes (3).txt".
    // Only names used in this run count, so repeating a run meets the same names again instead of
    // piling up numbered copies.
    for (int k = 2; written_.count(target); ++k)
        target = (p.parent_path() / (p.stem().string() + " (" + std::to_string(k) + ")" + p.extension().string())).string();
    // Entered before the write, so the name stays taken even if writing fails.
    written_.insert(target);
    // A file from before with exactly this content stays as it is.
    std::error_code ec;
    if (fs::is_regular_file(target, ec)) {
        bool same = false;
        Skip([&] { same = vb::ReadFileBytes(target) == text; });
        // Counts as saved, since the folder holds what the run would have written.
        if (same) return true;
    }
    if (app::WriteWholeFile(target, text)) return true;
    app::Box(app::Lines({"The file", target, "could not be written."}), app::vbOKOnly | app::vbExclamation, kTitle);
    return false;
}

// Everything up to the name template is checked before any shared state changes, so a refusal can
// simply return. After that come the flags, the search for the first record, the loop, the
// clean-up and the report.
void frmMultipleSaveAsForm::cmdStartSave_Click() {
    if (running_) return;
    // The run steps through the records: a capture still under way (its
    // wizard waiting) would go on in whatever record the run left current,
    // so the run waits for it, as Compact does, and the wizard comes forward.
    if (CaptureRefused()) return;
    // Tells the user what is missing and puts the cursor in the box concerned, if one is given. It
    // returns nothing, which lets the checks write it in their return statement.
    auto refuse = [](std::initializer_list<std::string> lines, ui::TextBox* focus) {
        app::Box(app::Lines(lines), app::vbOKOnly | app::vbInformation, kTitle);
        if (focus) Skip([focus] { focus->SetFocus(); });
    };
    const std::string a = txtFirstRecord.Text(), b = txtLastRecord.Text();
    if (a.empty()) return refuse({"You didn't enter the", "first record number."}, &txtFirstRecord);
    if (!vb::IsNumeric(vb::Variant(a))) return refuse({"You didn't enter a valid ", "record number."}, &txtFirstRecord);
    if (b.empty()) return refuse({"You didn't enter the", "last record number."}, &txtLastRecord);
    if (!vb::IsNumeric(vb::Variant(b))) return refuse({"You didn't enter a valid ", "record number."}, &txtLastRecord);
    std::int32_t first = 0, last = 0;
    // Text can be numeric and still not fit a 32-bit record number, such as 99999999999, so the
    // conversion is caught as well.
    try {
        first = vb::CLng(vb::Variant(a));
        last = vb::CLng(vb::Variant(b));
    } catch (...) {
        app::PassOver();
        return refuse({"You didn't enter a valid ", "record number."}, &txtFirstRecord);
    }
    // Equal numbers are refused too: the smallest range is two numbers, such as 5 to 6.
    if (last <= first)
        return refuse({"The first record number ", "must be smaller than the", "last record number."}, &txtLastRecord);
    std::string folder = txtFileLocation.Text();
    if (folder.empty()) return refuse({"You didn't specify", "a file location."}, nullptr);
    {
        // The error code is not read. The second look at the folder decides, which also covers a
        // folder that appeared in the meantime.
        std::error_code ec;
        if (!DirExists(folder)) fs::create_directories(folder, ec);
        if (!DirExists(folder)) {
            app::Box(app::Lines({"The folder", folder, "could not be made."}), app::vbOKOnly | app::vbExclamation, kTitle);
            return;
        }
    }
    const bool byTitle = chkUseDocTitle.Value() == ui::vbChecked;
    const std::string templ = txtFileName.Text();
    if (templ.empty() && !byTitle) return refuse({"You didn't specify", "a filename template."}, nullptr);
    // This also bounds the number ReadNameTemplate converts: four digits give at most 9999, so the
    // conversion cannot overflow.
    if (vb::Len(templ) > 4) return refuse({"Only four or fewer", "numbers are allowed", "in the filename."}, &txtFileName);
    if (folder.back() != '/') folder += '/';
    const bool plain = optSaveAsTxt.Value();
    const std::string ext = plain ? ".txt" : ".rtf";

    Form1Form* f = Form1.IfLoaded();
    if (!f || !rst) return;
    dao::Recordset& r = *rst;
    // The current row, for the error question.
    auto current = [&r] {
        std::string n;
        Skip([&] { n = vb::ToText(r.Fields("DocNum").Value()); });
        return n;
    };
    // Yes goes on with the next step; No ends the run.
    auto goOn = [&](const vb::Error& e) {
        return app::Box("Error " + std::to_string(e.Number()) + " occurred while" + std::string(1, kCr) +
                            "trying to save record " + current() + kCr + kCr + e.Description() + kCr + kCr +
                            "Do you want to continue saving" + kCr + "records ?",
                        app::vbYesNo | app::vbQuestion, kTitle) == app::vbYes;
    };

    gsTask = "Multiple save as";
    const NameTemplate nt = ReadNameTemplate(templ);
    bool stop = false;
    std::int32_t counter = -1;
    if (nt.start) {
        // The loop raises the counter before it builds a name, so it starts one below the first
        // number.
        counter = *nt.start - 1;
    } else {
        // A template such as "0ab" has no start number. On Yes the count begins at 0 with the
        // width already read, so the names run 00, 01 and so on.
        stop = !goOn(vb::Error(13, "Type mismatch"));
        counter = -1;
    }
    // From here on, any way out has to lower these flags again, through finish or through the
    // shorter reset used when the first record is not found.
    records::gfRecSwitching = true;
    gfBulkJob = true;
    records::gfBulkOperation = true;
    // The loop lets events in, so this flag is what keeps a second Start out and makes Close and
    // the window's close button ask for a stop.
    running_ = true;
    stopAfterFile_ = false;
    // Names of an earlier run must not push this run's files to numbered names.
    written_.clear();
    cmdStartSave.Enabled(false);
    // Brings the recordset, list and tree back in step while the switching flag is still up, and
    // only then lowers the flags. It captures the method's locals by reference, so it must not
    // outlive this call.
    auto finish = [&] {
        Skip([&] { records::RequeryX(r); });
        gsTask.clear();
        Skip([] { records::SyncNavBox(true); });
        Skip([] { nav::SyncTV(); });
        Skip([f] { f->Toolbar1.Visible(true); });
        records::gfRecSwitching = false;
        Skip([] { ui::Screen().MousePointer(0); });
        Skip([] {
            if (FileExist(gsAppPath + "/squawk1.wav")) os::PlaySound(gsAppPath + "/squawk1.wav");
        });
        gfBulkJob = false;
        records::gfBulkOperation = false;
        running_ = false;
        Skip([this] { cmdStartSave.Enabled(true); });
    };
    if (stop) {
        finish();
        return;
    }
    std::int32_t before = 0, tableLast = 0;
    bool found = false;
    try {
        // Remembered so that the user gets back to this record if the first one asked for does not
        // exist.
        before = nav::CurrentDocNum();
        r.MoveLast();
        // Lets the loop stop on the final record instead of moving past it.
        tableLast = vb::CLng(r.Fields("DocNum").Value());
        r.MoveFirst();
        r.FindFirst("DocNum = ?", {vb::Variant(first)});
        found = !r.NoMatch();
    } catch (const vb::Error& e) {
        if (!goOn(e)) {
            finish();
            return;
        }
    }
    // The first number must belong to an existing record, while the last need not. No view has
    // been changed yet, so the old record is found again and the flags are reset without the
    // requery and syncing in finish.
    if (!found) {
        app::Box(app::Lines({"Couldn't find ", "Record " + std::to_string(first) + "."}), app::vbOKOnly | app::vbInformation,
                 kTitle);
        Skip([&] { r.FindFirst("DocNum = ?", {vb::Variant(before)}); });
        gsTask.clear();
        records::gfRecSwitching = false;
        gfBulkJob = false;
        records::gfBulkOperation = false;
        running_ = false;
        Skip([this] { cmdStartSave.Enabled(true); });
        return;
    }
    Skip([] { records::CheckWebRecord(); });
    Skip([] { nav::ShowViews(true); });
    Skip([] { nav::SyncTV(); });
    Label7.Visible(true);
    txtSavingFile.Visible(true);
    Skip([this] {
        Label7.Refresh();
        txtSavingFile.Refresh();
    });
    Skip([] { ui::Screen().MousePointer(11); });
    int saved = 0;
    while (!r.EOF_()) {
        // Clicks on Close arrive here and before the move to the next record. The stop is acted on
        // only after the record in hand has been written.
        app::DoEventsOnce();
        try {
            const std::int32_t n = vb::CLng(r.Fields("DocNum").Value());
            // Covers a last number that has no record: for 3 to 10 with records 3, 5 and 12 in
            // that order, the run writes 3 and 5 and ends at 12.
            if (n > last) break;
            Skip([] { records::CheckWebRecord(); });
            Skip([] { nav::ShowViews(false); });
            Skip([] { nav::SyncTV(); });
            // The record's text as stored, in the chosen format.
            const vb::Variant stored = r.Fields("Text1").Value();
            // A record without text still gets a file, an empty body being passed on.
            const std::string body = stored.IsNull() ? std::string() : vb::CStr(stored);
            // Stored text may be RTF or plain. RTF set as plain text would show its markup in the
            // export, so the two go in by different properties.
            if (rtf::IsRtf(body)) rtbExport.TextRTF(body);
            else rtbExport.Text(body);
            std::string text = plain ? rtbExport.Text() : rtbExport.TextRTF();
            // Takes off a pair of quotes around the whole text. The closing one goes only if an
            // opening one was found, and the inner check covers a text that was a single quote
            // mark.
            if (!text.empty() && text.front() == '"') {
                text.erase(0, 1);
                if (!text.empty() && text.back() == '"') text.pop_back();
            }
            // Counts every record that gets this far, even when titles name the files. Starting
            // from 001, a third record with no usable title is called 003, not 001.
            ++counter;
            std::string name = CountedName(counter, nt.width);
            if (byTitle) {
                const vb::Variant t = r.Fields("Title").Value();
                const std::string clean = FileNameFromTitle(t.IsNull() ? std::string() : vb::CStr(t));
                if (!clean.empty()) name = clean;
            }
            name += ext;
            txtSavingFile.Caption(name);
            Skip([this] { txtSavingFile.Refresh(); });
            // A failed write has already been reported by WriteExport. It is left out of the total
            // and the run goes on.
            if (WriteExport(folder + name, text)) ++saved;
            if (n == tableLast || n == last || stopAfterFile_) break;
            app::DoEventsOnce();
            r.MoveNext();
        } catch (const vb::Error& e) {
            if (!goOn(e)) break;
            // Moves past the record that failed; without this the loop would try the same one
            // again.
            Skip([&] { r.MoveNext(); });
        }
    }
    const bool closeAfter = stopAfterFile_;
    finish();
    // The run says what it wrote and where, so the user can find it: in a
    // box over the dialog, and in the main window's status bar after it;
    // the dialog keeps the last file's name.
    const std::string told = std::to_string(saved) + (saved == 1 ? " record" : " records") + " saved as " + ext +
                             " files in " + folder;
    Skip([&] { f->StatusBar1.Panels(vb::Variant(1)).Text("  " + told); });
    app::Box(app::Lines({std::to_string(saved) + (saved == 1 ? " record was" : " records were") + " saved as " + ext +
                             " files in:",
                         "", folder}),
             app::vbOKOnly | app::vbInformation, kTitle);
    // The running flag is down by now. Were it still up, Form_QueryUnload would cancel this close.
    if (closeAfter) {
        Skip([this] { SaveFormGeometry(*this); });
        Skip([this] { Unload(); });
    }
}

void ShowMultipleSaveAs() {
    // Modeless, so the main window stays usable beside the dialog, with the main form passed as
    // owner when it is loaded.
    Skip([] { frmMultipleSaveAs->Show(ui::vbModeless, Form1.IfLoaded()); });
}

}  // namespace mainwin
