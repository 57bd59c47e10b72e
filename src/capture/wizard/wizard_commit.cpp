// The import wizard's unload: the capture it finishes is committed. The
// saved page shown from the record's folder, the record's text filled from
// the page when the import left it empty, the record filed in the chosen
// favourites folder, the source address repaired, the header saved, the
// capture state reset and the saved page's display checked.
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/common/leaf_name.h"
#include "capture/common/page_text.h"
#include "capture/quicksave/quick_save.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/text_common.h"
#include "capture/wizard/wizard.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "favorites/commands.h"
#include "favorites/sync.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/picture.h"
#include "platform/ui/services.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

using text::Has;

mainwin::Form1Form& F() { return ui::Need(mainwin::Form1.IfLoaded()); }

bool IsWebAddress(const std::string& s) {
    return text::StartsWith(s, "http") || text::StartsWith(s, "ftp:") || text::StartsWith(s, "feed:");
}

void WriteColumn(const char* column, const vb::Variant& value) {
    auto& rs = records::Rst();
    rs->Edit();
    rs->Fields(column) = value;
    rs->Update();
}

void Yield() { app::DoEventsOnce(); }

}  // namespace

void eWizForm::Form_Unload(int& Cancel) {
    (void)Cancel;
    WizardBoxes& boxes = Wizard();
    // A. Quick Save closing a wizard left open: only hidden.
    if (gbSkipWizardUnload) {
        mbTreeLoaded = false;
        Visible(false);
        boxes = WizardBoxes{};
        return;
    }
    // Up to the favourites a failing statement is logged and the next runs.
    int line = 0;
    auto step = [&line](int n, const std::function<void()>& statement) {
        line = n;
        mainwin::Guard(statement, [&](const vb::Error& e) { LogErr("eWiz_Unload", e.Number(), e.Description(), line, ""); });
    };
    std::string doc;
    step(1, [&] { doc = vb::CStr(records::Rst()->Value("DocNum")); });
    mbTreeLoaded = false;
    step(3, [] {
        F().Toolbar1.Visible(true);
        F().txtTitle.Text(text::Trim(F().txtTitle.Text()));
    });
    step(4, [this] { SaveFormGeometry(*this); });
    const bool cancelled = gbCancelImport;
    if (cancelled) {
        Visible(false);
        Yield();
    } else if (gfExternalSave || gfWebImport) {
        // C. The page import finished: the saved page shown from its folder.
        gfExternalSave = false;
        gfWebImport = false;
        child::frmChildForm* a = child::ActiveChild();
        step(5, [&] {
            if (a) a->WebBrowser1.Silent(true);
        });
        step(6, [&] {
            const std::string webRoot = vb::CStr(records::Rst()->Value("WebRoot"));
            const std::string path = RecordPath(doc, webRoot);
            // The page named by the record is shown only from inside its
            // own folder.
            if (webRoot.empty() || !InRecordFolder(path, doc) || !FileExist(path)) return;
            F().txtAddress.Text(path);
            Visible(false);
            Yield();
            if (a && !Has(a->WebBrowser1.LocationURL(), doc)) {
                Yield();
                a->WebBrowser1.Navigate(path);
                Yield();
            }
            Yield();
        });
        step(7, [this] {
            Visible(false);
            Yield();
        });
        if (a && !IsPdfUrl(gUrl) && a->Text1.Text().empty()) {
            step(8, [&] {
                Yield();
                const std::string html = GetHtmlWB();
                if (html.empty()) return;
                a->Text1.Text(html);
                WriteColumn("Text1", vb::Variant(a->Text1.Text()));
            });
            if (a->Text1.Text().empty()) {
                ui::MsgBox("Couldn't save Web page text in  \rthe eNotra database. \r\rIt  is  highly  recommended "
                           "that   \ryou add one or more keywords  \ror phrases  so you can find this\rrecord  with "
                           "a keyword search. \r\rIf you  see this  message often, \rit is recommended that you "
                           "use\rthe eNotra browser to save web\rpages.",
                           ui::vbOKOnly | ui::vbInformation);
                LogErr("eWiz_Unload 2", 0, "", line, "");
            }
        }
    }

    // D. The main window back at rest.
    step(9, [] { Yield(); });
    step(10, [] { F().rtbDropPad.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico")); });
    step(11, [] {
        for (int b = 1; b <= 4; ++b) F().Toolbar1.Buttons(vb::Variant(b)).Enabled(true);
    });

    // E. The favourites folder.
    if (chkAddToFavs.Value() == ui::vbChecked) {
        if (!cancelled) step(12, [this] { AddRecToTV2(); });
        step(13, [] { mainwin::StorePref("Pref24", vb::Variant(true)); });
    } else {
        step(14, [] { mainwin::StorePref("Pref24", vb::Variant(false)); });
        bool reminded = true;
        step(15, [&] { reminded = mainwin::ReadsTrue(mainwin::PrefValue("Pref28")); });
        if (!reminded && !cancelled) {
            Yield();
            Visible(false);
            Yield();
            const int answer = ui::MsgBox(
                "You  can  automatically  add  a   \rrecord to eNotra Favorites after\ran import.   Check  the box "
                "on \rthe bottom of the first page of \rthe Import Wizard.\r\rTo use this feature,  be sure to\rselect "
                "a Favorites folder before\ran import.\r\rDo you want to see this message  \rin the future ?",
                ui::vbYesNo | ui::vbQuestion, "               eNotra Mini-Tutorial");
            if (answer == ui::vbNo) step(16, [] { mainwin::StorePref("Pref28", vb::Variant(true)); });
        }
    }

    // From here a failing statement is passed over.
    mainwin::Skip([this] {
        Visible(false);
        Yield();
    });

    // F. The source address the capture kept wins over a wrong one.
    if (!cancelled && IsWebAddress(gUrl)) {
        mainwin::Skip([] {
            const std::string box = F().txtURL.Text();
            if (!gUrlCheck.empty()) {
                if (vb::bytes::EqualsNoCase(box, gUrlCheck) || box.empty() || !IsWebAddress(box)) return;
                F().txtURL.Text(gUrlCheck);
                WriteColumn("SectionName", vb::Variant(gUrlCheck));
                if (Has(gUrlCheck, "http") || Has(gUrlCheck, "ftp:") || Has(gUrlCheck, "feed:"))
                    F().txtURL.FontUnderline(true);
                // The log keeps addresses without their private parts.
                LogErr("eWiz_Unload", 0, "", 0,
                       "txtURL = " + app::AddressForLog(box) + "\r\ngUrlCheck = " + app::AddressForLog(gUrlCheck));
            } else if (!records::gbLocalText) {
                if (giDebug > 0)
                    ui::MsgBox("gUrlCheck wasn't saved\rtxtURL: " + app::AddressForLog(box) + "\rgUrlCheck: ",
                               ui::vbCritical, "eWiz_Unload   <<< BREAK >>>");
                if (text::StartsWith(gUrl, "http") || text::StartsWith(gUrl, "ftp:")) {
                    F().txtURL.Text(gUrl);
                    WriteColumn("SectionName", vb::Variant(gUrl));
                }
            }
        });
    }

    // G. The header saved and the capture's state cleared. A cancelled
    // import's record is gone: nothing of it is written anywhere.
    if (!cancelled) {
        gfRecChanged = true;
        if (!records::gfRecDeleted) mainwin::Skip([] { records::SaveChanges(); });
    }
    records::gfRecDeleted = false;
    if (gfSaveAllText && records::gfOtherBrowser) mainwin::Skip([] { CloseLive(); });
    boxes = WizardBoxes{};
    ResetCaptureState();
    // The record's window named by the title the user chose: a page
    // import's save above wrote nothing, so the window would keep the
    // page's own title.
    mainwin::Skip([] {
        if (!F().txtTitle.Text().empty()) child::CaptionActiveChild(F().txtTitle.Text());
    });

    // H. The saved page's display checked; a copy still loading is checked
    // when its load ends, the wizard gone by then. A page that is still
    // blank after the check is refreshed twice more and then explained.
    if (cancelled) return;
    CheckDisplay([] {
        child::frmChildForm* a = child::ActiveChild();
        if (!a || !a->WebBrowser1.Visible()) return;
        auto blank = [] {
            bool b = false;
            mainwin::Skip([&] { b = IsWBBlank(); });
            return b;
        };
        if (!blank()) return;
        for (int i = 0; i < 2; ++i) {
            RefreshShownPage(1500);
            mainwin::Skip([] {
                if (records::Others().SetDoc) records::Others().SetDoc();
            });
            if (!blank()) return;
        }
        ui::MsgBox("This page seems to be having display \rproblems.  This is  usually  caused by  \ran unrequested "
                   "navigation to a data- \rcollecting/marketing site. \r\rThis can often be fixed by refreshing \rthe "
                   "page, navigating to the previous \rrecord and back again,  or reloading \reNotra. \r\rSorry for the "
                   "inconvenience. ",
                   ui::vbOKOnly | ui::vbInformation, "              Possible Display Problem");
    });
}

void eWizForm::AddRecToTV2() {
    // No folder chosen: nothing is filed, and nothing is said (the page's
    // Finish has told the user already).
    if (!favorites::IsNodeSelected()) return;
    mainwin::Skip([] {
        const vb::Variant title = records::Rst()->Value("Title");
        if (!vb::IsNull(title)) return;
        const std::string doc = vb::CStr(records::Rst()->Value("DocNum"));
        F().txtTitle.Text("Record #" + doc);
        WriteColumn("Title", vb::Variant(F().txtTitle.Text()));
    });
    // The record filed once, the node before its link row, the tree
    // written in one edit.
    favorites::AddRecToTV2();
}

}  // namespace capture
