/*
 * Ends a capture: FinishCapture either runs the function stored in ImportWizard() or calls
 * SkipWizard. SkipWizard fills in title, size and date in turn, mostly by setting a text box of
 * the main form and then reading that box back into the current record. Its statements run through
 * Step, so one that fails does not stop those after it. The capture state is reset after them,
 * because they still read its globals.
 */
#include "capture/quick_save.h"

#include <functional>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "capture/capture_reset.h"
#include "capture/cmd_state.h"
#include "capture/import_state.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/vb/datetime.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

// One statement of Quick Save: a failure is logged and the run goes on.
void Step(const std::function<void()>& statement) {
    mainwin::Guard(statement, [](const vb::Error& e) {
        std::string title;
        if (auto* f = mainwin::Form1.IfLoaded()) title = f->txtTitle.Text();
        // Logs the title's length, not its text.
        LogErr("SkipWizard", e.Number(), e.Description(), 0, "Len(Title) = " + std::to_string(title.size()));
    });
}

// A Null setting counts as not chosen and is never handed to CBool.
bool IsTrue(const char* column) {
    const vb::Variant v = mainwin::PrefValue(column);
    return !vb::IsNull(v) && vb::CBool(v);
}

bool Holds(const std::string& text, const char* part) { return vb::InStr(1, text, part, vb::vbTextCompare) > 0; }

std::string ActiveText() {
    child::frmChildForm* a = child::ActiveChild();
    return a ? a->Text1.Text() : std::string();
}

std::string SizeText(long n) { return vb::Format(vb::Variant(static_cast<std::int32_t>(n)), "##,###,###"); }

}  // namespace

// CR and LF each end a line, so a CRLF adds an empty line that is passed over: for "\r\n  Hi\r\nx"
// the first two rounds find nothing and the third returns "Hi". A text without a visible character
// gives an empty string.
std::string FirstTextLine(const std::string& text) {
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = vb::Trim(text.substr(pos, end - pos));
        // Tabs, vertical tabs and form feeds are tested for as well, so a line of nothing else is
        // passed over.
        if (line.find_first_not_of(" \t\v\f") != std::string::npos) return line;
        pos = end + 1;
    }
    return {};
}

void SkipWizard() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    // Without the main form there is nothing to fill in, but the capture state must still be
    // cleared.
    if (!f) {
        ResetCaptureState();
        return;
    }
    const std::string sSourceTitle = records::gsPageTitle;
    // A web import's own first line comes first; the active window's text stands in when there is
    // none.
    std::string sFirstLine = gfWebImport ? gFirstWebLine : std::string();
    if (sFirstLine.empty()) sFirstLine = FirstTextLine(ActiveText());
    // The same limit as for the Title field below, counted in bytes.
    if (sFirstLine.size() > 245) sFirstLine = sFirstLine.substr(0, 245);

    // The title: local text by its first line (a PDF by its page title),
    // every other capture by the first remembered title choice.
    Step([&] {
        std::string title = f->txtTitle.Text();
        if (records::gbLocalText) {
            title = Holds(sSourceTitle, ".pdf") ? sSourceTitle : (sFirstLine.empty() ? title : sFirstLine);
        } else if (IsTrue("eWizWebTitle")) {
            // Each choice falls back on the other source when its own is empty, and the box keeps
            // its title when both are.
            if (!sSourceTitle.empty()) title = sSourceTitle;
            else if (!sFirstLine.empty()) title = sFirstLine;
        } else if (IsTrue("eWizLineNum")) {
            if (!sFirstLine.empty()) title = sFirstLine;
            else if (!sSourceTitle.empty()) title = sSourceTitle;
        } else if (IsTrue("eWizSubject")) {
            if (!sSourceTitle.empty()) title = sSourceTitle;
            else if (!sFirstLine.empty()) title = sFirstLine;
        } else if (!IsTrue("eWizTitleLater")) {
            LogErr("SkipWizard", 0, "", 0, "No default title in UserSelections");
            // With no choice stored, the page title is used and remembered as the choice for later
            // captures.
            mainwin::StorePref("eWizWebTitle", vb::Variant(true));
            title = sSourceTitle;
        }
        f->txtTitle.Text(title);
    });
    // With "title later" chosen the record's Title stays unwritten, except for local text.
    if (!IsTrue("eWizTitleLater") || records::gbLocalText) {
        Step([&] {
            // Trimmed after the replacement, so a title of only "|" ends up empty and gets the
            // record number instead.
            std::string title = vb::Trim(vb::Replace(f->txtTitle.Text(), "|", " "));
            if (title.empty()) title = "Record #" + f->txtRecNum.Text();
            f->txtTitle.Text(title);
            auto& rs = records::Rst();
            // DAO takes field values only between Edit and Update, and without Update they are
            // lost.
            rs->Edit();
            rs->Fields("Title") = vb::Variant(vb::Left(title, 245));
            rs->Update();
        });
        // A step of its own, so the navigation box is brought up to date even if writing the field
        // failed.
        Step([&] {
            if (f->txtTitle.Text().empty()) return;
            records::ChangeDupeTitle(f->txtTitle.Text());
            records::SyncNavBox(true);
        });
    }
    // The size: the record's text, or a PDF's file.
    Step([&] {
        const std::string text = ActiveText();
        const vb::Variant webRoot = records::Rst()->Value("WebRoot");
        if (!text.empty()) {
            // For a PDF the size is that of the file in the record's own folder under Web;
            // otherwise it is the text's length in bytes. With neither text nor WebRoot the box is
            // left alone.
            if (!vb::IsNull(webRoot) && Holds(vb::CStr(webRoot), ".pdf"))
                f->txtSize.Text(SizeText(static_cast<long>(vb::FileLen(gsDataPath + "/Web/" + f->txtRecNum.Text() + "/" +
                                                     vb::CStr(webRoot)))));
            else f->txtSize.Text(SizeText(static_cast<long>(text.size())));
        } else if (!vb::IsNull(webRoot)) {
            f->txtSize.Text("0");
        }
    });
    // The date: the first remembered date choice.
    Step([&] {
        std::string date;
        // The last record's date wins if it is not blank. The other three choices all give the
        // present time, and with no choice the box keeps its date.
        if (IsTrue("eWizLastDate"))
            date = !vb::Trim(records::gsLastRecDate).empty() ? records::gsLastRecDate : vb::CStr(vb::Variant(vb::Now()));
        else if (IsTrue("eWizCurrentDate") || IsTrue("eWizLastModified") || IsTrue("eWizFindDate"))
            date = vb::CStr(vb::Variant(vb::Now()));
        if (!date.empty()) f->txtDate.Text(records::FormatShowDate(date));
    });
    Step([&] {
        // Reads back what the box shows, whether or not the step above changed it; a date that
        // cannot be read leaves the field as it was.
        auto date = records::ReadShownDate(f->txtDate.Text());
        if (!date) return;
        auto& rs = records::Rst();
        rs->Edit();
        rs->Fields("File Date") = vb::Variant(*date);
        rs->Update();
    });
    Step([] {
        // Must come before the reset, which clears gfRecChanged and would drop the pending
        // changes.
        if (gfRecChanged) records::SaveChanges();
    });
    ResetCaptureState();
    Step([&] { f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false); });
}

// Returned by reference so that the program can store its wizard here; empty until then.
std::function<void()>& ImportWizard() {
    static std::function<void()> show;
    return show;
}

void FinishCapture() {
    bool useWizard = false;
    // If the setting cannot be read, useWizard stays false and Quick Save runs.
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue("Pref31", true);
        useWizard = !vb::IsNull(v) && vb::CBool(v);
    });
    // Tested before the call, since calling an empty std::function throws.
    if (useWizard && ImportWizard()) ImportWizard()();
    else SkipWizard();
}

}  // namespace capture
