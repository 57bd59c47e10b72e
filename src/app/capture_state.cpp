/*
 * Defines the process-wide state that capture commands and shared services have in common. The
 * values are plain globals: whoever sets a flag must also clear it, or AnyCaptureFlag goes on
 * reporting a capture. ForgetCaptureState clears the capture flags together with the texts, record
 * numbers and list of names that go with them.
 */
#include "app/capture_state.h"

bool gfSaveWebPage = false;
bool gfExternalSave = false;
bool gfWebImport = false;
bool gfAddSelection = false;
bool gfSaveAllText = false;
bool gfDropPadDrop = false;
bool gfRtbDropPadDrop = false;
bool gbCancelImport = false;
bool gbSalvageImport = false;
bool gbSkipLink = false;
bool gbLinksImport = false;
std::string gsLinksPageUrl;
std::string gsLinksPageHtml;
bool gbCaptureNav = false;
bool gfPdfUrl = false;
std::string gUrl;
std::string gUrlCheck;
std::string gsTask;
std::string gvAllTextDate;
bool gbOwnBrowserDrag = false;
std::int32_t glLastDocNum = 0;
std::int32_t glLastCurRec = 0;
std::string gLastAppFullCap;
std::string gsImportStart;
std::string gsImportSummary;
std::string gsPageContentType;
std::string gsPageCharset;
std::string gsImportInfo;
app::FramedList gsDupes;
bool gbAllowFacebook = false;
bool gbSkipPagead = false;
bool gbSkipGoog = false;
bool gbInternalDrop = false;
bool gbNoSourceUrl = false;
std::int64_t glExplorerHwnd = 0;
bool gfExplorerOpen = false;

// Built on the first call and shared by all callers; calling a hook that is still empty throws
// std::bad_function_call.
ImageAttachHooks& ImageAttach() {
    static ImageAttachHooks hooks;
    return hooks;
}

void ForgetCaptureState() {
    // These five and the two below are the flags AnyCaptureFlag reads, so it answers false after a
    // reset.
    gfSaveWebPage = gfExternalSave = gfWebImport = gfAddSelection = gfSaveAllText = false;
    gfDropPadDrop = gfRtbDropPadDrop = false;
    gbOwnBrowserDrag = false;
    gbCancelImport = gbSalvageImport = gbSkipLink = gbLinksImport = gbCaptureNav = gfPdfUrl = false;
    // The list holds pointers because a list of strings would hold copies, leaving the globals
    // unchanged.
    for (std::string* s : {&gsLinksPageUrl, &gsLinksPageHtml, &gUrl, &gUrlCheck, &gsTask, &gvAllTextDate, &gLastAppFullCap,
                           &gsImportStart, &gsImportSummary, &gsImportInfo, &gsPageContentType, &gsPageCharset})
        s->clear();
    glLastDocNum = glLastCurRec = 0;
    gsDupes = app::FramedList();
    gbAllowFacebook = gbSkipPagead = gbSkipGoog = false;
}

bool AnyCaptureFlag() {
    return gfSaveWebPage || gfExternalSave || gfWebImport || gfAddSelection || gfSaveAllText ||
           gfDropPadDrop || gfRtbDropPadDrop;
}
