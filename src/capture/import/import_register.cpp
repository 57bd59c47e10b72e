// What the import engine answers for the subsystems below it.
#include "app/capture_state.h"
#include "capture/import/import_engine.h"
#include "capture/common/page_text.h"
#include "child/nav_state.h"
#include "db/recstore.h"

namespace capture {

void RegisterImport() {
    records::ChildHooks& c = records::Children();
    if (!c.ActivePageText) c.ActivePageText = [] { return GetOuterText3(GetHtmlWB()); };
    nav::Hooks& n = nav::Hook();
    if (!n.CaptureNav) n.CaptureNav = [] { return gbCaptureNav; };
}

}  // namespace capture
