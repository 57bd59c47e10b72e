/*
 * Lends out one registered view by raw pointer and never deletes it, so the view must outlive its
 * registration.
 */
#include "app/records_view.h"

#include "app/boxes.h"

namespace app {
namespace {
RecordsView* gView = nullptr;
}
RecordsView* Records() { return gView && gView->Exists() ? gView : nullptr; }
void SetRecords(RecordsView* view) { gView = view; }

std::string CurrentDocNumText() {
    RecordsView* view = Records();
    if (!view) return {};
    // A row that cannot be read gives empty text, not an error.
    try {
        return std::to_string(vb::CLng(view->Field("DocNum")));
    } catch (...) {
        app::PassOver();
        return {};
    }
}
}  // namespace app
