#include "app/records_view.h"

#include "app/boxes.h"

namespace app {
namespace {
RecordsView* gView = nullptr;
}
RecordsView* Records() { return gView; }
void SetRecords(RecordsView* view) { gView = view; }

std::string CurrentDocNumText() {
    if (!gView) return {};
    try {
        return std::to_string(vb::CLng(gView->Field("DocNum")));
    } catch (...) {
        app::PassOver();
        return {};
    }
}
}  // namespace app
