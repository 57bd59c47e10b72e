/*
 * Checks an address before a fetch and transfers one file at a time into a record folder through
 * the shared inet session. DLLongFile runs first with a progress callback that keeps the window
 * alive and watches the stop flags; when its outcome is one that may mend, it hands the same
 * address and file to DownloadFile_URL. The check reports through giDownloadState, while the two
 * transfers return nothing, so a caller has to look at the file itself.
 */
#include "capture/fetch/fetch_download.h"

#include "app/capture_state.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/common/write_file.h"
#include "capture/common/import_prog.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/video.h"
#include "platform/inet/download.h"
#include "platform/vb/format.h"

namespace capture {

std::int16_t giDownloadState = 0;

namespace {

// Whether the transfer ended in a way a second attempt may mend.
bool WorthAnotherTry(inet::Outcome o) {
    // FileError falls to the default, so a full disk is noted once and not tried again.
    switch (o) {
    case inet::Outcome::Timeout:
    case inet::Outcome::Truncated:
    case inet::Outcome::CannotConnect:
    case inet::Outcome::NetworkError: return true;
    default: return false;
    }
}

// For example, 1234567 becomes 1,234,567; the callers here pass only counts above zero.
std::string Thousands(std::int64_t n) { return vb::Format(vb::Variant(static_cast<double>(n)), "###,###,###"); }

}  // namespace

void DownloadFile(const std::string& sUrl, const std::string& /*sFile*/) {
    std::string domain = GetDomain(sUrl);
    if (gbCancelImport) {
        giDownloadState = 2;
        return;
    }
    // A pass leaves giDownloadState as it was, so a 2 from an earlier address stays until the
    // caller resets it.
    if (!domain.empty() && domain.find('.') != std::string::npos &&
        (nocase::Begins(sUrl, "http") || nocase::Begins(sUrl, "ftp:")))
        return;
    if (giDebug) Log("DownloadFile", "", "ABORTING  sUrl: " + sUrl);
    giDownloadState = 2;
}

void DLLongFile(const std::string& sUrl, const std::string& sFile, const std::string& sName) {
    if (gbCancelImport) return;
    if (!InRecordFolder(sFile)) return;
    if (!sName.empty()) {
        frmImportProg->txtImage.Text(sName);
        gsVideoName.clear();
        frmImportProg->txtImage.Refresh();
    }
    std::int64_t size = 0;
    std::int64_t lastShown = 0;
    inet::Request request;
    request.progress = [&](std::int64_t received, std::int64_t total) {
        // Pending clicks are handled first, so that a Cancel pressed meanwhile is seen by the test
        // that follows.
        app::DoEventsOnce();
        if (gbCancelImport) return false;
        // A total of zero does not wipe out a size learned earlier.
        if (total > 0) size = total;
        // Repaints after more than 1024 new bytes: with 2500 of 10000 received the bar stands at
        // 25, and the next repaint comes at 3525 or later. Skip this link is looked at in this
        // step too.
        if (received - lastShown > 1024) {
            if (size > 0) frmImportProg->CustProgBar(static_cast<double>(received) * 100.0 / static_cast<double>(size));
            std::string sizeText = size >= 1 ? "  of  " + Thousands(size) + " bytes" : "";
            frmImportProg->Label1.Text("Downloading file ...  " + Thousands(received) + sizeText);
            frmImportProg->Refresh();
            lastShown = received;
            if (gbSkipLink) return false;
            app::DoEventsOnce();
        }
        return true;
    };
    inet::Response r = inet::SharedSession().GetToFile(sUrl, sFile, request);
    if (r.outcome == inet::Outcome::FileError && IsNoRoom(r.errorNumber)) NoteNoRoom();
    if (!gbCancelImport) frmImportProg->CustProgBar(0);
    if (!sName.empty()) frmImportProg->Label1.Text("Retrieving images and other files: ");
    // The flags are tested again because a transfer the user stopped must not start over.
    if (r.ok() || !WorthAnotherTry(r.outcome) || gbCancelImport || gbSkipLink) return;
    if (size <= 0) size = r.contentLength;
    frmImportProg->Label1.Text(size > 0 ? "Using alternative download method ...            File size:  " +
                                              Thousands(size) + " bytes"
                                        : "Using alternative download method ... ");
    frmImportProg->Refresh();
    DownloadFile_URL(sUrl, sFile);
}

void DownloadFile_URL(const std::string& sUrl, const std::string& sFile) {
    if (gbCancelImport) return;
    if (!InRecordFolder(sFile)) return;
    inet::Request request;
    request.freshCopy = true;
    inet::Response r = inet::SharedSession().GetToFile(sUrl, sFile, request);
    if (r.outcome == inet::Outcome::FileError && IsNoRoom(r.errorNumber)) NoteNoRoom();
    if (giDebug) Log("    ** DownloadFile_URL", "e", sUrl, 0, 0, " lRet: " + std::to_string(r.errorNumber));
}

}  // namespace capture
