// Quick Save: a capture's new record finished without the import wizard,
// by the choices the wizard remembered (the eWiz columns of the settings
// row): title, size, date, source address and keywords; the saved page
// shown offline, the record filed in the selected favourites folder, the
// capture state reset and the page's display checked.
#pragma once

#include <functional>
#include <string>

namespace rtf {
class RichTextBox;
}

namespace capture {

void SkipWizard();

// The display check of a capture's saved page: a page that shows blank or
// cut short is refreshed (after the notice while PrefText03 is "False")
// until it shows, then the user is asked whether to be told again. A record
// without a page has nothing to check. The check is made after this has
// returned, a copy still loading once its load has ended; `then` runs once
// it has been made (not when its page was gone by then).
void CheckDisplay(std::function<void()> then = {});
// Refreshes the current child's page and lets the loop run until the page
// has come back, at most `ms`.
void RefreshShownPage(int ms);

// How a capture that has made its record ends: the import wizard when it is
// asked for (Pref31) and the program has one (ImportWizard() set: it shows
// the wizard modeless, owned by the main window), else Quick Save.
void FinishCapture();
std::function<void()>& ImportWizard();

// What the captured text's preparation hands to the title choice: the
// title the source offers, the text's first line, and whether the source
// is a newsreader or mail program showing a group or message.
struct PreparedText {
    std::string sourceTitle;
    std::string firstLine;
    bool newsSource = false;
};
// The preparation of the captured text in the active child, before a title,
// date or keywords are chosen: its look reset, rich text and the e-mail
// filter applied as the settings ask, the page title cleaned, the source's
// own title worked out, a dropped file's path shown as the source.
PreparedText PrepareCapturedText();

// A source program's caption without the program names and separators a
// window caption adds ("Report - Microsoft Word" -> "Report").
std::string CleanCaption(std::string caption);
// The source caption names a newsgroup or message of a newsreader or mail
// program.
bool IsNewsCaption(const std::string& caption);
// A newsreader's group or a mail program's folder as the record's source,
// when the source caption names one (Forte Agent with its hint when the
// headers are hidden, MicroPlanet Gravity, Outlook Express); `titleGone`
// runs when the caption's program gives no page title.
void NewsSources(const std::function<void()>& titleGone);
// A dropped file's path as the source box shows it.
std::string CleanLocalPath(const std::string& path);

// A Yes/No setting of the settings rows; Null and a missing column read
// False.
bool PrefIsTrue(const char* column, bool second = false);
// A setting holds something other than nothing or a single blank.
bool PrefHasValue(const char* column, bool second = false);

// The captured text's look, as the settings ask: the whole text aligned
// left; its paragraphs with no indent on either side.
void AlignLeft(rtf::RichTextBox& box);
void ZeroMargins(rtf::RichTextBox& box);
// The file-name part of a path.
std::string FileNameOf(const std::string& path);

}  // namespace capture
