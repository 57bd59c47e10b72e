/*
 * Holds a command until a browser has loaded its page, while window messages go on being handled.
 * Both waits poll about every 10 ms, arm a 15-second timer and question the user once
 * gfWaitTimedOut is up; gbCancelImport ends them without a question. The flag and the timer are
 * shared, so a wait started inside another would clear and disarm the outer one's when it ends.
 */
#include "capture/droptarget/cmd_wait.h"

#include "app/boxes.h"
#include "app/program_state.h"
#include "app/capture_state.h"
#include "app/waits.h"
#include "capture/common/import_prog.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1a.h"
#include "platform/ui/loop.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace capture {

namespace {

void ArmWatchdog(bool on) {
    if (auto* a = mainwin::Form1a.IfLoaded()) {
        if (on) a->Timer6.Interval(15000);
        a->Timer6.Enabled(on);
    }
}

bool BeginsWeb(const std::string& s) {
    const std::string head = vb::LCase(vb::Left(s, 4));
    return head == "http" || head == "ftp:";
}

// The capture's progress window over a page's load: up at once, with its
// Cancel; down again at the end unless the page loaded and `stays`.
class LoadProgress {
public:
    explicit LoadProgress(LoadShown shown) : shown_(shown) {
        if (shown_ != LoadShown::NoProgress) mainwin::Skip([] { ShowImportProgress("Loading Web page."); });
    }
    ~LoadProgress() {
        // Runs on every way out of a wait. ProgressGoes takes the window down even after a good
        // load.
        if (shown_ == LoadShown::NoProgress || (loaded_ && shown_ == LoadShown::ProgressStays)) return;
        mainwin::Skip([] {
            if (frmImportProg.IsLoaded()) frmImportProg->Unload();
        });
    }
    void Loaded() { loaded_ = true; }

private:
    LoadShown shown_;
    bool loaded_ = false;
};

}  // namespace

bool WaitForPageLoad(web::WebBrowser& browser, const std::string& question, LoadShown shown) {
    auto loaded = [&] {
        // gbIndexDocComplete can stand in for ready state 4 (complete), but the browser must still
        // be idle and at a web address.
        return !browser.Busy() && (browser.ReadyState() == 4 || gbIndexDocComplete) && BeginsWeb(browser.LocationURL());
    };
    LoadProgress progress(shown);
    bool kept = true;
    mainwin::Skip([&] {
        ui::DoEvents();
        gfWaitTimedOut = false;
        ArmWatchdog(true);
        while (!loaded()) {
            ui::DoEvents();
            WaitMs(10);
            if (gbCancelImport) {
                kept = false;
                // Leaves just the lambda, so the flag and the timer are still reset below.
                return;
            }
            if (!gfWaitTimedOut) continue;
            if (app::Box(question, app::vbOKCancel + app::vbQuestion) == app::vbCancel) {
                kept = false;
                return;
            }
            gfWaitTimedOut = false;
            ArmWatchdog(true);
        }
    });
    gfWaitTimedOut = false;
    mainwin::Skip([] { ArmWatchdog(false); });
    if (kept) progress.Loaded();
    return kept;
}

bool WaitForPageOrAsk(web::WebBrowser& browser, const std::string& stillLoading, LoadShown shown) {
    // A browser that has not begun loading the address is not done with it.
    auto loaded = [&] {
        return !browser.Busy() && browser.ReadyState() == 4 && !browser.LocationURL().empty() &&
               vb::LCase(browser.LocationURL()) != "about:blank";
    };
    auto rearm = [] {
        gfWaitTimedOut = false;
        mainwin::Skip([] {
            ArmWatchdog(false);
            ArmWatchdog(true);
        });
    };
    LoadProgress progress(shown);
    bool kept = true;
    int prompts = 0;
    rearm();
    while (!loaded()) {
        ui::DoEvents();
        WaitMs(10);
        if (gbCancelImport) {
            kept = false;
            break;
        }
        if (!gfWaitTimedOut) continue;
        // The first time-out offers OK or Cancel, and Cancel gives up. From the second on, Yes to
        // `stillLoading` ends the wait with `kept` still true, so a true result does not prove
        // that the page finished loading; No waits another round.
        if (prompts++ > 0) {
            if (app::Box(stillLoading, app::vbYesNo + app::vbQuestion) == app::vbYes) break;
        } else if (app::Box(app::Lines({"This page is taking a long", "time to load.  Do you want", "to keep trying?"}),
                            app::vbOKCancel + app::vbQuestion) == app::vbCancel) {
            kept = false;
            break;
        }
        rearm();
    }
    gfWaitTimedOut = false;
    mainwin::Skip([] { ArmWatchdog(false); });
    if (kept) progress.Loaded();
    return kept;
}

}  // namespace capture
