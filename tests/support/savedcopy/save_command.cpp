/*
 * Saves the live page in one of two ways. ByCommand runs a command of the main window and learns
 * of the new record by comparing the last record number before and after. SaveWebPage without
 * `choose` takes the steps itself: raise the capture flags, add a record, import the page, then
 * keep or remove the result and lower the flags. The link selector is operated by a polling
 * callback queued before the command starts, since the command does not return while it waits for
 * the user.
 */
#include "support/savedcopy/save_command.h"

#include <memory>

#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "capture/import/import_engine.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/links_collect.h"
#include "capture/fetch/links_dialog.h"
#include "capture/import/links_run.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/links.h"
#include "platform/ui/loop.h"

namespace savedcopy {

namespace {

// Lowers what SaveWebPage raised for its own import, and the link import's globals with it, so
// that nothing carries over into the next save.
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

// The user's part while the command waits for the link selector: once it is
// up, `choose` acts on it, within a few milliseconds as a user's click would
// come (the benchmarks time the command). Stops polling when `alive` goes
// false.
void ChooseWhenShown(const std::function<void(capture::frmLinksForm&)>& choose, std::shared_ptr<bool> alive) {
    if (!*alive) return;
    if (capture::frmLinks.IsLoaded() && capture::frmLinks->Visible()) {
        *alive = false;
        // The flag is already down and no further poll is posted, so `choose` acts at most once
        // for each watch.
        choose(capture::frmLinks.Get());
        return;
    }
    // Both captures are copies, so the chain of polls does not depend on the caller's frame still
    // existing.
    ui::PostAfter(5, [choose, alive] { ChooseWhenShown(choose, alive); });
}

}  // namespace

std::shared_ptr<bool> WhenSelectorShown(const std::function<void(capture::frmLinksForm&)>& choose) {
    auto alive = std::make_shared<bool>(true);
    // Posted, not called, so that the caller can go on to start the command that opens the
    // selector.
    ui::Post([choose, alive] { ChooseWhenShown(choose, alive); });
    return alive;
}

namespace {

// Runs one of the main window's own page commands and names the record it
// made.
SaveResult ByCommand(const std::function<void()>& command) {
    SaveResult out;
    if (!child::ActiveChild() || !command) return out;
    const std::int32_t last = records::GetLastDBRecord();
    command();
    const std::int32_t doc = records::GetLastDBRecord();
    // An unchanged number means no record was made: 7 before and 7 after leaves docNum at 0, while
    // 8 after names record 8.
    if (doc == last) return out;
    out.docNum = doc;
    out.mainFile = capture::RecordPath(std::to_string(doc), vb::ToText(records::Rst()->Value("WebRoot")));
    return out;
}

}  // namespace

SaveResult SaveWithCommand() { return ByCommand(mainwin::Links().SaveWebPageWB); }

SaveResult SaveWebPage(const std::function<void(capture::frmLinksForm&)>& choose) {
    if (choose) {
        // The main window's own command, as the import popup runs it.
        if (!mainwin::Links().SavePageLinksWB) return {};
        auto alive = WhenSelectorShown(choose);
        SaveResult out = ByCommand(mainwin::Links().SavePageLinksWB);
        *alive = false;
        // With the flag lowered, a selector that never came up leaves no poll behind that could
        // act on a later one.
        return out;
    }
    SaveResult out;
    child::frmChildForm* live = child::ActiveChild();
    if (!live) return out;
    // Both flags are read after the import to decide the record's fate, so a value left by an
    // earlier save must not reach that test.
    gbCancelImport = gbSalvageImport = false;
    gsDupes.clear();
    gsTask = "Internal Web page import";
    records::gfWBCapture = gfWebImport = true;
    gfSaveWebPage = true;
    gUrl = StripUrlFragment(live->WebBrowser1.LocationURL());
    glLastDocNum = records::GetLastDBRecord();
    glLastCurRec = glLastDocNum;
    records::AddRec("");
    const std::int32_t doc = records::glAppendedDocNum;
    gUrlCheck = gUrl;
    // The import runs only when a record was added and nothing has cancelled the save by then.
    const bool ok = doc > 0 && !gbCancelImport && capture::GetWebDataWB();
    // A failed import with nothing to salvage loses its folder and record, and docNum stays 0; a
    // salvaged one is reported like a success.
    if (!ok && !gbSalvageImport && doc > 0) {
        RmTree(capture::RecordFolder(std::to_string(doc)));
        records::DelRec(false);
    } else if (doc > 0) {
        out.docNum = doc;
        out.mainFile = capture::RecordPath(std::to_string(doc), capture::msFile);
    }
    EndCapture();
    return out;
}

void TickEveryPage(capture::frmLinksForm& f) {
    for (int i = 1; i <= f.lvwLinks.ListItems().Count(); ++i) {
        // Rows count from 1. An address ending in a slash is ticked as well, since it has no file
        // name to recognise a page by.
        ui::ListItem& row = f.lvwLinks.ListItems()(i);
        const std::string address = row.SubItems(1);
        if (IsHtmlFileName(address) || address.back() == '/') f.lvwLinks.UserCheck(row, true);
    }
    f.cmdOk.UserClick(15, 15);
}

}  // namespace savedcopy
