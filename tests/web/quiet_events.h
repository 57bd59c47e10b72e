// Browser events that do nothing, for tests that watch only some of them.
#pragma once

#include "platform/web/engine.h"

// Each handler has an empty body, so a test's own struct derives from this and overrides just the
// events it records.
struct QuietEvents : web::EngineEvents {
    // The cancel flag is left as the caller set it, so a navigation is not refused from here.
    void BeforeNavigate2(const web::FramePtr&, const std::string&, int, const std::string&, const std::string&,
                         const std::string&, bool&) override {}
    void NavigateComplete2(const web::FramePtr&, const std::string&) override {}
    void DocumentComplete(const web::FramePtr&, const std::string&) override {}
    void NavigateError(const web::FramePtr&, const std::string&, const std::string&, int, bool&) override {}
    // Neither argument is touched: no other window is offered for the page, and the flag keeps the
    // caller's value.
    void NewWindow2(web::FramePtr&, bool&) override {}
    void NewWindow3(web::FramePtr&, bool&, int, const std::string&, const std::string&) override {}
    void NewWindow(const std::string&, int, const std::string&, const std::string&, const std::string&,
                   bool&) override {}
    void StatusTextChange(const std::string&) override {}
    void CommandStateChange(int, bool) override {}
    void TitleChange(const std::string&) override {}
    void ProgressChange(int, int) override {}
    void DownloadBegin() override {}
    void DownloadComplete() override {}
};
