#include "app/windows.h"

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/text.h"
#include "app/waits.h"
#include "platform/os/windows.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/services.h"

namespace {

ui::Form* OwnWindow(std::int64_t handle) {
    if (handle == 0) return nullptr;
    for (ui::Form* f : ui::Forms())
        if (f->hWnd() == handle) return f;
    return nullptr;
}

// Other programs' windows carry the desktop's ids; they are told apart from
// the program's own handles by the top bit.
constexpr std::int64_t kForeign = std::int64_t{1} << 62;

}  // namespace

namespace app {

std::string WithoutFragment(const std::string& url) {
    auto hash = url.find('#');
    if (hash == std::string::npos) return url;
    std::string fragment = url.substr(hash);
    if (fragment.find_first_of("=?&%,") != std::string::npos) return url;
    return url.substr(0, hash);
}

}  // namespace app

void WindowHandle(std::int64_t window, std::int32_t action) {
    try {
        ui::Form* f = OwnWindow(window);
        if (!f) return;
        switch (action) {
            case 0: f->Unload(ui::vbFormControlMenu); break;
            case 1: f->Show(); break;
            case 2: f->Hide(); break;
            case 3: f->WindowState(ui::vbMaximized); break;
            case 4: f->WindowState(ui::vbMinimized); break;
            // Brought back as its user left it: a maximised window stays so.
            case 5: f->Unminimize(); break;
            default: break;
        }
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        LogErr("WindowHandle", e.Number(), e.Description(), 0, "");
    }
}

std::string ReadWindowText(std::int64_t window, std::int64_t, std::string& className) {
    className.clear();
    if (OwnWindow(window)) className = "ThunderForm";
    return TrimAtNul(GetWindowTextByMessage(window));
}

std::string GetWindowTextByMessage(std::int64_t window) {
    std::string text;
    if (ui::Form* f = OwnWindow(window)) {
        text = f->Caption();
    } else if (window & kForeign) {
        text = os::WindowText(static_cast<std::uint64_t>(window & ~kForeign));
    }
    return text.empty() ? ">No text<" : text;
}

int FindAddressChildProc(const std::string& windowText) {
    try {
        std::string text = TrimAtNul(windowText);
        std::string head = LowerAscii(text.substr(0, 4));
        if (head != "http" && head != "ftp:" && head != "feed") return 1;
        // Only a well-formed web address with a host is taken; the text of a
        // window is anything its program puts there. A news feed's address
        // is judged as the web address it is fetched by.
        const std::string& candidate = text;
        const std::string judged =
            head == "feed" ? (LowerAscii(text.substr(0, 7)) == "feed://" ? "http://" + text.substr(7) : std::string())
                           : text;
        app::ParsedUrl url;
        if (judged.empty() || !app::IsWebAddress(judged) || !app::ParseUrl(judged, url)) return 1;
        // A page of the web-mail service is somebody's mail, not a page to
        // capture; any other site's "mail." host is a site like another.
        const std::string host = LowerAscii(url.host), mail = kWebMailDomain;
        if (host == mail || host.ends_with("." + mail)) return 1;
        gUrl = app::WithoutFragment(candidate);
        if (IsPdfUrl(gUrl)) gfPdfUrl = true;
        return 0;
    } catch (...) {
        app::PassOver();
        return 1;
    }
}

std::int64_t FindWindowPartial(const std::string& text) {
    for (ui::Form* f : ui::Forms()) {
        if (f->Caption().empty()) continue;
        if (InStrText(f->Caption(), text)) return f->hWnd();
    }
    for (const auto& w : os::TopLevelWindows()) {
        std::string caption = w.title.substr(0, 255);
        if (caption.empty()) continue;
        if (InStrText(caption, text)) return static_cast<std::int64_t>(w.id) | kForeign;
    }
    return 0;
}

void ActivateWindowPartial(const std::string& text, std::int64_t& window) {
    std::int64_t found = FindWindowPartial(text);
    if (found == 0) {
        if (giDebug != 0) app::Box("No matching applications found.");
        return;
    }
    window = found;
    if (ui::Form* f = OwnWindow(found)) {
        f->Unminimize();
        f->Activate();
    }
}

void CloseeNotraExplorer() {
    // The explorer is a window of this program: its file dialog is closed as
    // a Cancel would close it, and a form of that caption is asked to close,
    // a few times at most; no process is ever ended for it.
    try {
        ui::CloseFileDialogs(" eNotra Explorer ");
        // Closed now, though its dialog's loop only ends once the caller is
        // done: what the caller shows meanwhile may take the pad away.
        gfExplorerOpen = false;
    } catch (...) {
        app::PassOver();
    }
    for (int pass = 0; pass < 6; ++pass) {
        ui::Form* explorer = nullptr;
        for (ui::Form* f : ui::Forms())
            if (f->Caption() == " eNotra Explorer ") explorer = f;
        if (!explorer) return;
        try {
            explorer->Unload(ui::vbFormCode);
        } catch (...) {
            app::PassOver();
            if (giDebug > 1) {
                vb::Error e = vb::CurrentError();
                app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbOKOnly, "CloseeNotraExplorer");
            }
        }
        app::DoEventsOnce();
    }
}

bool IsLButtonDown() { return ui::Keyboard().IsDown(1); }
