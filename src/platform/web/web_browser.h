// The browser control: the members and events the program's windows use,
// over an engine (engine.h). A new control runs the engine the installed
// engine maker gives it (the desktop view's, for the windows it shows), or
// else the headless engine, whose events arrive at later turns of the ui
// loop. A control made before the view was there gets the view's engine
// with UseEngine when it is first shown.
//
//   WebBrowser1.BeforeNavigate2 = [this](const web::FramePtr& pDisp, const std::string& URL, int Flags,
//       const std::string& TargetFrameName, const std::string& PostData, const std::string& Headers,
//       bool& Cancel) { WebBrowser1_BeforeNavigate2(...); };
//
// Event handlers tell the top page from its frames by comparing pDisp with
// Object().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/web/engine.h"

namespace web {

class HeadlessEngine;

class WebBrowser;

// Makes the engine of each browser control created while it is installed;
// an answer of null leaves that control on the headless engine. The maker
// decides at construction, so a page the program loads before its window is
// first shown is loaded by the engine that will show it.
using EngineMaker = std::function<std::unique_ptr<Engine>(WebBrowser&)>;
void SetEngineMaker(EngineMaker maker);
// Puts every browser control that runs another engine back on the headless
// engine, so that no page of the desktop view outlives the view: the
// controls belong to forms that last to the end of the process.
void ReturnBrowsersToHeadless();
// The name and version of the engine that shows pages, for the error log
// ("headless" until a desktop engine says otherwise).
std::string EngineName();
void SetEngineName(std::string name);

class WebBrowser : public ui::Control, private BrowserHost {
public:
    WebBrowser(ui::Form* form, std::string name, ui::Control* container = nullptr);
    ~WebBrowser() override;

    std::string TypeName() const override { return "WebBrowser"; }

    // Replaces the engine (the desktop view's); the old engine's page is gone.
    void UseEngine(std::unique_ptr<Engine> engine);
    Engine& engine() const { return *engine_; }
    // The headless engine, or null when another engine is in use.
    HeadlessEngine* Headless() const;
    // The clipboard, printer and save dialog the commands use; null goes
    // back to the built-in ones over the ui services.
    void SetHost(BrowserHost* host);

    // ---- Methods ----
    void Navigate(const std::string& URL, int Flags = 0, const std::string& TargetFrameName = {},
                  const std::string& PostData = {}, const std::string& Headers = {});
    void Navigate2(const std::string& URL, int Flags = 0, const std::string& TargetFrameName = {},
                   const std::string& PostData = {}, const std::string& Headers = {});
    // Back and Forward raise an error when there is no page to go to.
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Stop();
    // Commands: OLECMDID_SELECTALL, _COPY, _CLEARSELECTION, _PRINT,
    // _PRINTPREVIEW, _PAGESETUP, _SAVEAS. A command that cannot be carried out
    // here raises errCommandNotSupported.
    void ExecWB(int cmdID, int cmdexecopt, const vb::Variant& pvaIn = {}, vb::Variant* pvaOut = nullptr);
    int QueryStatusWB(int cmdID) const;
    // The page's find: the next occurrence of the text after the selection
    // becomes the selection; false when there is none.
    bool FindInPage(const std::string& text, bool matchCase);
    // Saves the page shown whole (engine.h, SaveCompletePage): the page at
    // `path`, its frames and files in "<name>_files" beside it.
    bool SaveCompletePage(const std::string& path, const std::function<bool()>& keepWaiting = {});
    // The engine's archive of the page shown, with the files it holds
    // (engine.h, SaveArchive); false when it keeps none.
    bool SaveArchive(const std::string& path, const std::function<bool()>& keepWaiting = {});

    // ---- Properties ----
    bool Busy() const;
    // Showing a page from disk (or none) with its load at its end: what it
    // shows now, every file of it come or failed, it shows for good.
    bool SavedPageSettled() const;
    // Still loading a page from disk (or before its first address is known).
    bool LoadingSavedPage() const;
    int ReadyState() const;
    // How the page is drawn, as far as its engine can tell (engine.h).
    Drawing PageDrawing() const { return engine_->PageDrawing(); }
    std::string LocationURL() const;
    std::string LocationName() const;
    // Why the page shown did not load (engine.h); status 0 when it did.
    const Engine::LoadFailure& LoadFailure() const { return engine_->TopLoadFailure(); }
    // The address of the last whole-page Navigate (no frame, no form data):
    // what an engine put in the place of the one that took it must show.
    const std::string& LastNavigated() const { return lastNavigated_; }
    // The top page's HTML document; null (Nothing) when there is none.
    DocumentPtr Document() const;
    // The top-level window: the pDisp of the events for the top page.
    FramePtr Object() const;
    bool Silent() const { return silent_; }
    void Silent(bool v);
    bool Offline() const { return offline_; }
    void Offline(bool v);
    // The pages' own scripts run (on unless switched off).
    bool ScriptsEnabled() const { return scripts_; }
    void ScriptsEnabled(bool v);
    bool RegisterAsDropTarget() const { return registerAsDropTarget_; }
    void RegisterAsDropTarget(bool v);
    // Where GoHome and GoSearch go.
    const std::string& HomePage() const { return homePage_; }
    void HomePage(std::string url) { homePage_ = std::move(url); }
    const std::string& SearchPage() const { return searchPage_; }
    void SearchPage(std::string url) { searchPage_ = std::move(url); }

    // ---- Events ----
    ui::Event<const FramePtr&, const std::string&, int, const std::string&, const std::string&, const std::string&,
              bool&>
        BeforeNavigate2;  // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel
    ui::Event<const FramePtr&, const std::string&> NavigateComplete2;  // pDisp, URL
    ui::Event<const FramePtr&, const std::string&> DocumentComplete;   // pDisp, URL
    ui::Event<const FramePtr&, const std::string&, const std::string&, int, bool&>
        NavigateError;                                                   // pDisp, URL, Frame, StatusCode, Cancel
    ui::Event<FramePtr&, bool&> NewWindow2;                              // ppDisp, Cancel
    ui::Event<FramePtr&, bool&, int, const std::string&, const std::string&>
        NewWindow3;  // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
    ui::Event<const std::string&, int, const std::string&, const std::string&, const std::string&, bool&>
        NewWindow;  // URL, Flags, TargetFrameName, PostData, Headers, Processed (the older form)
    ui::Event<const std::string&> StatusTextChange;
    ui::Event<int, bool> CommandStateChange;  // Command, Enable
    ui::Event<const std::string&> TitleChange;
    ui::Event<int, int> ProgressChange;  // Progress, ProgressMax
    ui::Event<> DownloadBegin;
    ui::Event<> DownloadComplete;

private:
    std::string lastNavigated_;
    // Hands the engine's events to the event members above.
    class Sink;
    friend class Sink;

    // BrowserHost over the ui services: the clipboard, the printer dialog and
    // printer, the save dialog. There is no preview window or page setup
    // dialog without the desktop view.
    bool CopyToClipboard(const std::string& text, const std::string& html) override;
    bool Print(const DocumentPtr& doc, bool prompt) override;
    bool PrintPreview(const DocumentPtr& doc) override;
    bool PageSetup() override;
    bool SaveAs(const DocumentPtr& doc, bool prompt) override;

    std::unique_ptr<Sink> sink_;
    std::unique_ptr<Engine> engine_;
    BrowserHost* host_ = nullptr;
    bool silent_ = false;
    bool offline_ = false;
    bool scripts_ = true;
    bool registerAsDropTarget_ = true;
    std::string homePage_ = "about:blank";
    std::string searchPage_ = "about:blank";
};

}  // namespace web
