// The display check of a saved page: once the current child's page has had
// its time, it must show; one that does not is refreshed until it does, the
// user told and, at the end, asked whether to be told again ("PrefText03").
// Every place that puts up a saved page runs it (the start, a record shown,
// Back and Forward, a click into the page, the load of a record's page,
// Quick Save and the wizard's commit), each with its own waits, all ending
// as soon as the page shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace web {
class WebBrowser;
}

namespace records {

// The page of the current child (MDI(giMDI)) counts as displayed: the
// full-page test and a browser that is not blank, as the browser can tell
// them. The one test every display check makes.
bool CurrentPageShows();

// How one caller's check runs; the page, the browser refreshed and the
// test are the same for every caller.
struct ShownPageCheck {
    // The setting "PrefText03" as text. Empty: the settings row's.
    std::function<std::string()> setting;
    // Waited at most before the page is first judged: the wait ends as soon
    // as the page shows.
    std::int32_t firstWaitMs = 0;
    // The refreshes, each with the wait that follows it and then a look:
    // the wait ends once the refreshed page shows, or has loaded and been
    // drawn to its end without showing (more time shows nothing more).
    std::vector<std::int32_t> testedRefreshes{2500, 3000, 3500};
    // One more refresh after those, and the wait after it with no look,
    // ended the same way (0: none); a negative value: no last refresh.
    std::int32_t lastRefreshMs = 3500;
    // Judged only after the caller has returned (a capture's command, a
    // page's load event, a record's display), the first wait counted from
    // the call.
    bool defer = false;
    // At the end, with the notices on, the question whether to see them in
    // future (and, at a raised debug level, the box for a value of the
    // setting that is neither word).
    bool ask = true;
    // Runs once the check has ended, whatever it found; not when the check
    // was dropped because its page is no longer shown, nor when it ended
    // because the user had left it.
    std::function<void()> then;
};

// Checks the current child's page as `how` says. A page still loading from
// the disk (a copy of thousands of files can take a minute and more) shows
// only what has come so far: its check is not made now but armed for that
// window and record, and made when the load has ended (or has had 20 s and
// 50 ms for each file of the record's folder, at most 5 minutes), so that
// the caller does not wait for the load. An armed check is dropped when its
// window no longer shows that record, the window closed, a capture began
// or the program is closing. One armed check at a time: a newer one takes
// its place. A check asked for while another runs (its waits let other work
// in) is armed behind it. A check is left out where another, running or
// armed, will ask the user about the same window's record; one that asks
// takes the place of an armed one that would not. A check being made ends,
// refreshing and asking nothing more, once the user has left its window
// and record (another record, a live page in its place or in another
// window, the window closed), a capture has begun or the program closes;
// it refreshes only the page it was made for.
void CheckShownPage(ShownPageCheck how = {});

// True while a check is armed or being made.
bool ShownPageCheckPending();

// Forgets an armed check (a new run of the program).
void ForgetShownPageCheck();

}  // namespace records
