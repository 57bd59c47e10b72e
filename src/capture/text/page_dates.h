// The page's plain text for the analysers, and the page's last-modified
// date for Quick Save's date choice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace capture {

// The body text of the active child's page (at most 10000 characters) into
// the hidden plain-text box; read from the page, never through the
// clipboard. A record without a page (a word-processor record) gives its
// own text.
void FillTxtPlain();

// One browser window of another program as the walk sees it.
struct OtherBrowserWindow {
    std::string name;          // the window's program name
    std::string documentType;  // "HTMLDocument" for a web page
    std::string locationUrl;
    std::string title;
    std::string lastModified;  // "MM/DD/YYYY hh:mm:ss", as documents give it
};
// The other browsers' windows: the external page window when it shows the
// address being captured (matched exactly), else none.
std::vector<OtherBrowserWindow> OtherBrowserWindows();
// The last-modified date of the window whose title holds the start of the
// source caption (the first ten characters, fewer after a shorter title);
// local files, embedded browser controls and empty addresses are passed
// over. nullopt when no window matched: an unrelated page gives no date.
std::optional<vb::DateTime> LastModOfWindows(const std::vector<OtherBrowserWindow>& windows,
                                             const std::string& caption);
// gsPageDate from the other browser's window of the capture, when its date
// is not the present hour and minute.
void GetLastModSW();
// gsPageDate (and during Save All Text gvAllTextDate) from the active
// child's page.
void GetPageDateWB();
// The same date into the import wizard's last-modified box. A page whose
// date cannot be read leaves the box as it was.
void SetFileDateFromPage();

// A saved page's file takes the date its server gave the page (as a
// document's lastModified text), so that the saved copy shows the page's
// own date; a date that is the present hour and minute changes nothing.
void KeepPageDate(const std::string& path, const std::string& lastModified);

// A last-modified date counts only when its hour and minute are not the
// present ones (a server that dates every answer "now").
bool CountsAsPageDate(vb::DateTime lastModified);
// A document's lastModified text read as a date (month first).
std::optional<vb::DateTime> ReadLastModified(const std::string& text);
// A page date text as the program shows dates read back.
std::optional<vb::DateTime> ReadPageDate(const std::string& text);

}  // namespace capture
