/*
 * Opens a child window for the record the record set stands on and fills it from that record. A
 * slot and a form come first, then title and size, then the content: a saved page or PDF goes to
 * the browser control, a text record to the text box, and a record whose file is missing gets a
 * blank page and a warning. Most steps run under a guard of their own, so that one failing leaves
 * the others to go on. The slot number ties together the form, its state and the global for the
 * current child.
 */
#include "wiring/first_child.h"

#include <functional>

#include "app/datafolder.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/text_hooks.h"
#include "child/window_size.h"
#include "db/recstore.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace wiring {

namespace {

// Every statement goes on after a failure: the window is shown as far as
// it can be.
void Try(const std::function<void()>& f) {
    // A failure ends only the step it happens in: the rest of that function is skipped and the
    // caller goes on. The message is shown only when giDebug is above 0.
    try {
        f();
    } catch (const vb::Error& e) {
        if (giDebug > 0) ui::MsgBox(e.Description(), ui::vbOKOnly, "ShowFirstChild");
    } catch (const std::exception& e) {
        if (giDebug > 0) ui::MsgBox(e.what(), ui::vbOKOnly, "ShowFirstChild");
    }
}

// Null and Empty fields become an empty string here, so CStr is not asked to convert them.
std::string Text(const vb::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v); }

void SaveButtonOff(mainwin::Form1Form* f) {
    if (f) f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false);
}

}  // namespace

void ShowFirstChild() {
    // Null while the main form is not loaded, so each use of it below is tested first.
    mainwin::Form1Form* f1 = mainwin::Form1.IfLoaded();
    dao::RecordsetPtr& rs = records::Rst();
    if (!rs || rs->BOF() || rs->EOF_()) return;  // no record to show
    const int i = child::AddChildSlot();
    Try([&] {
        if (f1 && !f1->txtTitle.Enabled()) records::EnableFields();
    });
    std::shared_ptr<child::frmChildForm> form;
    Try([&] {
        form = child::NewChild();
        child::SetMDI(i, form);
        form->Load();
    });
    // Gives up only when no form was made. If Load fails, `form` is already set and the window is
    // filled all the same.
    if (!form) return;
    child::frmChildForm& c = *form;
    child::ChildState& st = child::fState(i);
    Try([&] {
        c.Tag(vb::Variant(std::to_string(i)));
        st.ChildNum = static_cast<std::int16_t>(i);
    });
    // Read outside a guard, because the folder and the messages below are built from this number;
    // an error here leaves the function.
    const std::int32_t docNum = vb::CLng(rs->Value("DocNum"));
    Try([&] {
        vb::Variant title = rs->Value("Title");
        if (!title.IsNull()) {
            if (f1) f1->txtTitle.Text(vb::CStr(title));
            c.Caption(vb::CStr(title));
            st.Caption = c.Caption();
        } else if (!f1 || f1->txtTitle.Text().empty()) {
            // A record without a title, while the title box is empty or not there, is named by its
            // number, such as "Record #12". The name is written back to the record, which then has
            // a title the next time.
            const std::string made = "Record #" + std::to_string(docNum);
            if (f1) f1->txtTitle.Text(made);
            c.Caption(made);
            st.Caption = made;
            rs->Edit();
            rs->Fields("Title").SetValue(vb::Variant(made));
            rs->Update();
        }
    });
    Try([&] { c.WebBrowser1.Silent(true); });
    child::giMDI = static_cast<std::int16_t>(i);
    Try([&] { c.Text1.Tag(vb::Variant(std::to_string(docNum))); });
    Try([&] { c.Move(0, 0); });
    // As the user left the record window: its size, and maximised when it
    // was.
    int state = ui::vbNormal;
    // The state is only noted here and applied after Show; if the call fails it stays normal.
    Try([&] { state = child::SizeNewRecordWindow(c); });

    const std::string webRoot = Text(rs->Value("WebRoot"));
    const std::string folder = gsDataPath + "/Web/" + std::to_string(docNum);
    // A stored name that is no plain file name would lead the window out of
    // the record's folder: such a record counts as one whose file is missing.
    const bool badName = vb::HasValue(rs->Value("WebRoot")) && app::SavedPagePath(docNum, webRoot).empty();
    const std::string file = badName ? std::string() : folder + "/" + webRoot;
    // Compared without regard to case, so "A.PDF" counts; InStr gives a position from 1, or 0 when
    // nothing is found.
    const bool pdf = vb::InStr(1, webRoot, ".pdf", vb::vbTextCompare) > 0;
    const vb::Variant text1 = rs->Value("Text1");
    // Set before the guarded check, so that a bad name still counts when the check itself fails.
    bool corrupt = badName;
    // Only a saved page or PDF can lack its file: a text record (pictures
    // may give it a folder too) opens as text.
    Try([&] { corrupt = badName || (vb::HasValue(rs->Value("WebRoot")) && DirExists(folder) && !FileExist(file)); });

    if (!corrupt) {
        if (vb::HasValue(rs->Value("WebRoot"))) {
            c.Text1.Visible(false);
            c.WebBrowser1.Visible(true);
            Try([&] { c.WebBrowser1.Navigate(file); });
            // Gives the ui loop a turn between Navigate and SetDoc, as the headless engine's
            // events arrive only at later turns.
            app::DoEventsOnce();
            Try([] {
                // The hook may be unset, and calling an empty std::function would throw.
                if (child::Main().SetDoc) child::Main().SetDoc();
            });
            Try([&] { c.Icon(child::ChildIcon(pdf ? 5 : 1)); });
            st.Icon = pdf ? "pdf" : "web";
            Try([&] {
                // The text goes into the hidden box too; the size shown for a page that is no PDF
                // is counted from it below.
                if (!text1.IsNull()) child::ShowRecordText(c.Text1, vb::CStr(text1));
            });
        } else {
            c.Text1.Visible(true);
            c.WebBrowser1.Visible(false);
            Try([&] { c.Icon(child::ChildIcon(2)); });
            if (f1) f1->txtAddress.Text("");
            Try([&] {
                if (!text1.IsNull()) child::ShowRecordText(c.Text1, vb::CStr(text1));
            });
            gfRecChanged = false;
            SaveButtonOff(f1);
            child::giChangedMDI = 0;
            st.Icon = "rtb";
            // Counts the RTF with its formatting codes, while the size box below counts the plain
            // text.
            st.Size = static_cast<std::int32_t>(c.Text1.TextRTF().size());
        }
        Try([&] {
            if (!f1) return;
            if (pdf) {
                // A PDF shows its size in bytes, any other record the length of its text; 1234567
                // appears as "1,234,567".
                f1->txtSize.Text(vb::Format(vb::Variant(static_cast<std::int32_t>(vb::FileLen(file))), "##,###,###"));
            } else {
                std::string n = vb::Format(vb::Variant(static_cast<std::int32_t>(vb::Len(c.Text1.Text()))), "##,###,###");
                // A format of '#' places gives an empty text for 0, so "0" is put in its place; a
                // length of 1 is shown as 0 as well.
                f1->txtSize.Text(n.empty() || n == "1" ? "0" : n);
            }
        });
        app::DoEventsOnce();
        // Cleared after the boxes are filled and the loop has had its turn, so that nothing those
        // steps set off leaves the record marked as changed.
        gfRecChanged = false;
        SaveButtonOff(f1);
        Try([&] { c.Show(); });
        if (state == ui::vbMaximized) Try([&] { c.WindowState(ui::vbMaximized); });
        app::DoEventsOnce();
        Try([] { records::ShowFields(); });
        return;
    }

    // The record's folder is there but its main file is not: a blank child
    // and a warning.
    Try([&] { c.Icon(child::ChildIcon(1)); });
    st.Icon = "web";
    Try([&] {
        if (!f1) return;
        // This path does not reach ShowFields, so the record's number and section are put into the
        // main form here.
        f1->txtRecNum.Text(std::to_string(docNum));
        vb::Variant section = rs->Value("SectionName");
        if (!section.IsNull()) f1->txtURL.Text(vb::CStr(section));
    });
    Try([&] { c.WebBrowser1.Navigate("about:blank"); });
    c.Caption("");
    ui::MsgBox("Couldn't find " + webRoot + ".\r\rRecord  #" + std::to_string(docNum) +
                   " may be corrupt, and it is   \rrecommended  that  you  delete  it  and\rre-import it.\r\rThis record "
                   "may not be corrupt, but may  \rsimply be the result of a failed import.",
               ui::vbOKOnly | ui::vbExclamation, "     Error - Possibly  Corrupt  Record");
}

}  // namespace wiring
