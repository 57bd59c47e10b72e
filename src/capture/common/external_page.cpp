/*
 * Keeps at most one hidden browser window, loads an address into it and hands it to readers. Open
 * makes or reuses the window and waits; Showing and Current give null unless it is loaded, and
 * Close discards it.
 */
#include "capture/common/external_page.h"

#include "app/waits.h"
#include "platform/inet/url.h"

namespace capture {

namespace {

std::unique_ptr<ExternalPage>& Instance() {
    static std::unique_ptr<ExternalPage> page;
    return page;
}

// An address that cannot be canonicalized is compared as it stands.
std::string Canonical(const std::string& url) {
    auto c = inet::CanonicalizeUrl(url, inet::CanonBrowserMode);
    return c ? *c : url;
}

}  // namespace

ExternalPage::ExternalPage() : ui::Form("ExternalPage"), WebBrowser1(this, "WebBrowser1") {
    Caption("External page");
    ShowInTaskbar(false);
    Visible(false);
    WebBrowser1.Silent(true);
}

ExternalPage::~ExternalPage() = default;

ExternalPage& ExternalPage::Open(const std::string& url, int timeoutMs) {
    auto& page = Instance();
    // A window that was unloaded is replaced by a new one, not loaded again.
    if (!page || page->WasUnloaded()) page = std::make_unique<ExternalPage>();
    if (!page->Loaded()) page->Load();
    page->WebBrowser1.Navigate(url);
    const std::uint32_t t0 = app::TickCount();
    // Waits once before the browser is first looked at. The unsigned difference survives a wrap of
    // the tick count: 5 minus 4294967290 gives 11.
    do {
        WaitMs(10);
    } while ((page->WebBrowser1.Busy() || page->WebBrowser1.ReadyState() != 4) &&
             app::TickCount() - t0 < static_cast<std::uint32_t>(timeoutMs));
    return *page;
}

ExternalPage* ExternalPage::Current() {
    auto& page = Instance();
    return page && page->Loaded() ? page.get() : nullptr;
}

ExternalPage* ExternalPage::Showing(const std::string& url) {
    ExternalPage* page = Current();
    if (!page || url.empty()) return nullptr;
    const std::string shown = page->LocationURL();
    return !shown.empty() && Canonical(shown) == Canonical(url) ? page : nullptr;
}

void ExternalPage::Close() {
    auto& page = Instance();
    if (page && page->Loaded()) page->Unload();
    page.reset();
}

}  // namespace capture
