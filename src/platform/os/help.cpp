/*
 * Holds one shared viewer and forwards help requests to it, answering false or 0 while none is
 * registered.
 */
#include "platform/os/help.h"

namespace os {

namespace {
std::shared_ptr<HelpViewer>& Current() {
    static std::shared_ptr<HelpViewer> v;
    return v;
}
}  // namespace

void SetHelpViewer(std::shared_ptr<HelpViewer> viewer) { Current() = std::move(viewer); }
std::shared_ptr<HelpViewer> GetHelpViewer() { return Current(); }

bool ShowHelp(const std::string& helpFile, const std::string& topic) {
    // The local copy keeps the viewer alive through the call, even if Show replaces the registered
    // one.
    auto v = Current();
    return v && v->Show(helpFile, topic);
}

void CloseHelp() {
    if (auto v = Current()) v->Close();
}

long HelpWindowHandle() {
    auto v = Current();
    return v ? v->Handle() : 0;
}

bool HelpIsOpen() {
    auto v = Current();
    return v && v->IsOpen();
}

}  // namespace os
