#include "support/savedcopy/save_command.h"

#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "capture/import_engine.h"
#include "capture/import_state.h"
#include "capture/leaf_name.h"
#include "capture/links_collect.h"
#include "capture/links_dialog.h"
#include "capture/links_run.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"

namespace savedcopy {

namespace {

void EndCapture() {
    gsTask.clear();
    records::gfWBCapture = false;
    gfWebImport = false;
    gfSaveWebPage = false;
    gsLinksPageUrl.clear();
    gsLinksPageHtml.clear();
    gbLinksImport = false;
    gbCancelImport = gbSalvageImport = false;
    capture::gbLinksAbort = false;
    capture::gbLinksChosen = capture::gbLinksCancel = false;
    capture::gsSelLinks.clear();
    gsDupes.clear();
}

}  // namespace

SaveResult SaveWebPage(const std::function<void(capture::frmLinksForm&)>& choose) {
    SaveResult out;
    child::frmChildForm* live = child::ActiveChild();
    if (!live) return out;
    const bool links = static_cast<bool>(choose);
    capture::gbLinksAbort = capture::gbLinksChosen = capture::gbLinksCancel = false;
    gbCancelImport = gbSalvageImport = false;
    gsDupes.clear();
    gsTask = links ? "Internal Web page and links import" : "Internal Web page import";
    records::gfWBCapture = gfWebImport = true;
    gfSaveWebPage = !links;
    gUrl = links ? live->WebBrowser1.LocationURL() : StripUrlFragment(live->WebBrowser1.LocationURL());
    if (links) {
        capture::PreSavePageLinks();
        if (capture::gbLinksAbort) {
            EndCapture();
            return out;
        }
        if (capture::frmLinks.IsLoaded()) choose(capture::frmLinks.Get());
        if (!capture::gbLinksChosen || capture::gbLinksCancel) {
            if (capture::frmLinks.IsLoaded()) capture::frmLinks->Unload();
            EndCapture();
            return out;
        }
        gsLinksPageUrl = gUrl;
    }
    glLastDocNum = records::GetLastDBRecord();
    glLastCurRec = glLastDocNum;
    records::AddRec("");
    const std::int32_t doc = records::glAppendedDocNum;
    gUrlCheck = gUrl;
    bool ok = doc > 0 && !gbCancelImport && capture::GetWebDataWB();
    // The main file's name, before the linked-page run clears it.
    const std::string mainName = capture::msFile;
    if (ok && links && !gbCancelImport) {
        gbLinksImport = true;
        capture::GetLinks(gsLinksPageHtml, gUrl);
        if (gbCancelImport && !gbSalvageImport) ok = false;
    }
    if (!ok && !gbSalvageImport && doc > 0) {
        RmTree(capture::RecordFolder(std::to_string(doc)));
        records::DelRec(false);
    } else if (doc > 0) {
        out.docNum = doc;
        out.mainFile = capture::RecordPath(std::to_string(doc), mainName);
    }
    EndCapture();
    return out;
}

void TickEveryPage(capture::frmLinksForm& f) {
    for (int i = 1; i <= f.lvwLinks.ListItems().Count(); ++i) {
        ui::ListItem& row = f.lvwLinks.ListItems()(i);
        const std::string address = row.SubItems(1);
        if (IsHtmlFileName(address) || address.back() == '/') f.lvwLinks.UserCheck(row, true);
    }
    f.cmdOk.UserClick(15, 15);
}

}  // namespace savedcopy
