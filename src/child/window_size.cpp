#include "child/window_size.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/boxes.h"
#include "app/settings.h"
#include "platform/ui/form.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace child {

namespace {

constexpr char kSection[] = "frmChild";

struct Noted {
    bool pending = false;
    float width = 0, height = 0;
    int state = ui::vbNormal;
};
Noted& Last() {
    static Noted noted;
    return noted;
}

// A stored number, or 0 when the store holds none.
float Stored(const char* key) {
    const std::string text = GetSetting(kSection, key, "");
    if (!vb::IsNumeric(vb::Variant(text))) return 0;
    return static_cast<float>(vb::CDbl(vb::Variant(text)));
}

std::string Twips(float v) { return std::to_string(static_cast<long long>(std::lround(v))); }

}  // namespace

void NoteRecordWindowSize(const ui::Form& window) {
    Noted& n = Last();
    // A window put in the task bar keeps the size and state it had.
    if (window.WindowState() == ui::vbMinimized) return;
    n.state = window.WindowState();
    // A maximised one keeps the size it comes back to.
    if (n.state == ui::vbNormal) {
        n.width = window.Width();
        n.height = window.Height();
    }
    n.pending = true;
}

void KeepRecordWindowSize() {
    Noted& n = Last();
    if (!n.pending) return;
    n.pending = false;
    try {
        std::vector<std::pair<std::string, std::string>> entries;
        if (n.width > 0 && n.height > 0) {
            entries.emplace_back("Height", Twips(n.height));
            entries.emplace_back("Width", Twips(n.width));
        }
        entries.emplace_back("WindowState", std::to_string(n.state));
        SaveSettings(kSection, entries);
    } catch (...) {
        // A store that cannot be written keeps the windows' designed size.
        app::PassOver();
    }
}

int SizeNewRecordWindow(ui::Form& window) {
    Noted& n = Last();
    float width = n.width > 0 ? n.width : Stored("Width");
    float height = n.height > 0 ? n.height : Stored("Height");
    const int state = n.pending ? n.state : static_cast<int>(Stored("WindowState"));
    // The workspace: what the main window's bars leave of its inside.
    const ui::MDIForm* frame = ui::TheMDIForm();
    const float roomWidth = frame ? frame->ScaleWidth() : 0;
    const float roomHeight = frame ? frame->ScaleHeight() : 0;
    if (width <= 0 || height <= 0) {
        width = roomWidth;
        height = roomHeight;
    }
    if (roomWidth > 0) width = std::min(width, roomWidth);
    if (roomHeight > 0) height = std::min(height, roomHeight);
    if (width > 0 && height > 0) {
        window.Height(height);
        window.Width(width);
    }
    return state == ui::vbMaximized ? ui::vbMaximized : ui::vbNormal;
}

}  // namespace child
