// The steps the two page imports share (the program's own browser and the
// page of another program): where the page is read from, the record child
// that receives its text, the record's columns, making scripts and
// advertising code inert, the saved pictures' true types, writing the main
// page file and showing the saved copy.
#pragma once

#include <cstdint>
#include <string>

#include "db/recstore.h"

namespace web {
class WebBrowser;
}

namespace capture::importsteps {

// Text tests of the import ignore letter case (ASCII for markup).
bool Holds(const std::string& text, std::string_view part);
bool BeginsWith(const std::string& text, std::string_view head);
std::string ReplaceAll(const std::string& text, std::string_view find, std::string_view with);
bool Blank(const std::string& text);
// A page's right single quotation mark and em dash that reached it decoded
// in the wrong code page ("â€™", "â€”"), given back as an apostrophe and a
// dash, in the main page file of every page capture.
std::string MendMisdecodedQuoteAndDash(const std::string& html);
// A <frameset> tag beginning within the first 5000 characters.
bool IsFrameSet(const std::string& html);
// gUrl begins with "http" or "ftp:".
bool IsHttpAddress(const std::string& url);

// The child window that shows the capture's record (the active child).
records::ChildWindow RecordChild();
// The browser that shows the page being captured: the live browser child
// whose address is gUrl (or its canonical form), else the record child's.
web::WebBrowser* PageBrowser();

// The cancel checks: a cancel without salvage ends the import; with salvage
// the run keeps what was saved.
enum class Check { Go, Stop, Salvage };
Check CancelCheck();
// The markup holds an html tag ("<html", "</html"), or at least its start
// ("<htm", "</htm").
bool HasHtmlTag(const std::string& html);
bool HasHtm(const std::string& html);
// The mouse pointer the import set back to the default.
void RestorePointer();

// ---- The capture's record (the row this capture made) ----
// True when the current row of the records is the capture's record.
bool OnCaptureRecord();
// Writes one column of the capture's record (nothing when the current row is
// another record's).
void SetColumn(const std::string& column, const vb::Variant& value);
// The record child's text and the record's Text1.
void SetRecordText(const std::string& text);
void ShowText(bool textVisible);  // the record child shows Text1 (or its browser)
// The record's text: the page text, else the text of the page `shown`
// displays, else the HTML.
void FillRecordText(const std::string& pageText, const std::string& html, web::WebBrowser* shown);
// Save All Text on a frame set needs a record of its own: the capture makes
// none before it for other pages. False when there is none to write into.
bool EnsureOwnRecord();

// ---- Files the page lacks ----
// The record's notes name the files of the page that did not come (an
// error, or no answer within the time a file is given): the copy shows
// them missing, and the user knows which they are.
void NoteFilesLeftOut(const std::string& docNum);
// When the disk had no room for some of them: the user is told which disk
// and which files in a box, and the notes say the record is a partial
// copy. True when it was so.
bool TellFilesWithoutRoom(const std::string& docNum);

// ---- Boxes ----
// The page's address could not be read.
void BoxCouldNotRetrieveUrl();
// A page of a web-mail service may not save because of its log-in: the
// box says how to save the mail itself instead.
void BoxWebMail(const std::string& url, bool pageOrAllText, bool page);
// Pages with frames cannot be saved by this command.
void BoxFramesRefused();
// Save Page Links does not follow frame pages (`second`: met while
// saving a linked page).
void BoxNoLinksOnFrames(bool second);
// A PDF neither the cache nor the server gave: how to import it by hand.
void BoxPdfNotRetrieved();
// HTML over the import's limit: refused at once, before any step copies
// it, with the box (counted while linked pages are imported).
bool TooLarge(const std::string& html);
// The page's HTML as the server sends it (OpenUrl): a page over the limit
// stops downloading there and is refused as above. False when refused.
bool ServerPage(std::string& html);

// ---- Save Page Links bookkeeping ----
// A linked page failed: counted for the link summary.
void Counted();

// ---- Steps ----
// The saved-copy address of the data folder's pages gives way to the live
// address the child showed (gUrlWB).
void TakeLiveAddress();
// The main-file name rule: cut at ";" or "?", then a page extension
// (".html" or, for `framesExt`, ".htm").
std::string MainFileName(std::string name, const char* ext);
// Script and advertising constructs made inert, as the two imports do
// (`ownBrowser` adds the PHP script-tag pass and the wider line-end test).
// The PHP pass reads the script names of `received`, the page as it came,
// when given: a name that could not be saved names nothing in the copy.
std::string MakeInert(std::string html, bool frameSet, bool ownBrowser, const std::string& received = {});
// Applets are never fetched: their moving code is turned off and their
// code base made absolute, so they load from the page's own server.
std::string InertApplets(std::string html, const std::string& docNum);
// The progress window, when it is open, shows its bar full for `ms`, then
// closes. Inside a ProgressHold the time runs while the capture finishes its
// record: the window closes once its time is up (at the next turn of the
// loop after it), or when the hold ends.
void CloseProgress(std::uint32_t ms);
// The span of a capture whose last steps may run while its progress window
// shows the full bar. On leaving it, the rest of that time is waited for and
// the window closed; a hold that `endsOnItsTime` (a whole command, whose
// user may go on at once) leaves the window to close when its time is up.
class ProgressHold {
public:
    explicit ProgressHold(bool endsOnItsTime = false);
    ~ProgressHold();
    ProgressHold(const ProgressHold&) = delete;
    ProgressHold& operator=(const ProgressHold&) = delete;

private:
    bool endsOnItsTime_;
};
// The line feeds of a page whose lines end in a bare line feed become CR LF.
std::string CrLfLineEnds(std::string html, bool ownBrowser);
// Saved pictures whose bytes show another type get that type's extension,
// on disk and in the page (whole references only), and in `alsoIn` when
// given (another text of the same page that is written later); the new name
// becomes the one the picture's address is saved under, so a later page of
// the record naming that picture takes the same file.
std::string FixImageTypes(std::string html, const std::string& docNum, std::string* alsoIn = nullptr);
// Writes the main page file; when its name cannot be written, a free name
// after `fallback` ("index.html") is taken and WebRoot follows it. Returns
// the name written, "" when no file could be written.
std::string WriteMainFile(const std::string& docNum, const std::string& name, const std::string& html,
                          const std::string& fallback, bool setWebRoot);
// The record child shows the saved copy: the address box, its browser, and a
// caption when it has none. Without `load` the browser is left as it is (the
// copy is about to be rewritten and shown by what follows).
void ShowSavedCopy(bool caption, bool load = true);
// The PDF capture: the file fetched into the record folder and the record
// filled; False when it could not be fetched.
bool ImportPdf();

}  // namespace capture::importsteps
