// A captured page read as text: its title, first line, keywords and body text,
// entities decoded, binary data told from text; and the readers of a page's
// HTML, text, title and date from the program's own browsers and from the
// external page window. Texts handed to these readers are UTF-8 unless a
// routine says it reads bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/binary_text.h"

namespace web {
class WebBrowser;
class Document;
using DocumentPtr = std::shared_ptr<Document>;
}

namespace capture {

// ---- Text utilities ----
// Sets records::gsPageTitle from the title in the hidden HTML box
// (Form1a.txtHtml); else it keeps what it held; "403 Forbidden" or nothing
// gives gUrl (a PDF's file name for a PDF address).
void GetHtmlTitle();
// Entities and text garbled by a wrong decoding replaced as the program's
// titles and first lines want them.
std::string FixHtml(std::string text);
// The keywords of the page's keywords META tag (the last such tag), read
// from the hidden HTML box; "" when there is none.
std::string GetHtmlKeywords();
// The first line of a page's visible text.
std::string GetLineFromHtml(std::string text);
// The text of the page's body with every tag replaced by a line break and
// the entities decoded.
std::string GetOuterText2(const std::string& html);
// Puts the first 10000 characters of a page's HTML (bytes, decoded as a
// browser decodes them: by the server's `contentType` first, else by the
// page's own charset) into the hidden HTML box the title and keyword
// readers read.
void SetHtmlBox(const std::string& htmlBytes, const std::string& contentType = {});

// ---- Page readers ----
// The browser of the current child (slot giMDI), and of the active child;
// null when there is none.
web::WebBrowser* CurrentChildBrowser();
web::WebBrowser* ActiveChildBrowser();

// The HTML of the active child's page: its doctype and the outer HTML of
// its html element, declared UTF-8; "" when it shows no HTML document.
// Outside a capture it first waits up to 5 s while the current child's
// browser is busy.
std::string GetHtmlWB();
// The same for the page a given browser shows.
std::string HtmlOfBrowser(web::WebBrowser& browser);
// The browser is still receiving the page's document itself (its markup
// has not all come), not only the files the page names.
bool DocumentStillComing(web::WebBrowser& browser);
// The text of the active child's page; else GetOuterText3(html); else html.
std::string GetOuterTextWB(const std::string& html);
// The same read from a given browser's page.
std::string OuterTextOf(web::WebBrowser* browser, const std::string& html);
// Each document of the frames of `doc` (inline frames and a frame set's
// frames), in the order the page shows them, those inside them after their
// own; a frame of another site, which the page may not read, has none.
void ForEachFrameDocument(const web::DocumentPtr& doc, const std::function<void(const web::DocumentPtr&)>& visit,
                          int depth = 0);
// The text of the frames of the page `browser` shows, each after a blank
// line; "" when it has none.
std::string FramesText(web::WebBrowser* browser);
// The text of HTML through a document that runs nothing; else
// GetOuterText2(html); else html. "" while the import wizard is loaded, and
// for an empty html during a capture.
std::string GetOuterText3(std::string html);
// The "<html" tag is written by a script.
bool IsScriptWrittenHtml(const std::string& html);

// The external page window (ExternalPage) stands where other programs'
// browser windows stood; it is matched by its exact address only.
// The text of the external page showing gUrl; else GetOuterText3(html);
// else html (NUL characters as blanks).
std::string GetOuterText(std::string html);
// The HTML of the external page showing gUrl; "" when none does.
std::string GetHtmlIE();
// records::gsIETitle from the external page showing gUrl; unchanged when none.
void GetIETitle();
// The import wizard's last-modified box from the external page showing gUrl.
void GetLastMod();

// ---- Full-page test ----
// Whether the saved page in the current child looks shown in full: True
// unless a saved page whose HTML promises a long page (more than one image
// reference, or 500 characters and more) has a body 525 pixels high or less.
bool IsFullPage();

}  // namespace capture
