/*
 * Fills the hook tables of the record store and the import engine, so that their calls for
 * addresses and page text land in the capture functions.
 */
#include "capture/droptarget/ext_register.h"

#include "capture/import/import_engine.h"
#include "capture/droptarget/other_windows.h"
#include "capture/droptarget/page_copy.h"
#include "db/recstore.h"

namespace capture {

void RegisterExternal() {
    // Bound by reference: a copy would take the hooks and leave the shared table unfilled.
    records::OtherHooks& o = records::Others();
    o.GetUrl = [] { GetUrl(); };
    o.FindUrlInWindows = [] { FindUrlInWindows(); };
    o.GetFF2 = [] { GetFF2(); };
    ImportHooksTable& i = ImportHooks();
    i.CopyAllTextWB = [](const std::string& pageText) { return CopyAllTextWB(pageText); };
    i.CopySelectionOnPageWB = [] { return CopySelectionOnPageWB(); };
    i.CopyAllText = [] { CopyAllText(); };
    // The flag goes through by reference, so the callee gets the caller's own variable.
    i.CopySelectionOnPage = [](bool& noTablePrompt) { return CopySelectionOnPage(noTablePrompt); };
}

}  // namespace capture
