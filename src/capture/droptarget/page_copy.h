// The text of a web page taken into a record: the user's selection
// (Save Selected Text) or the whole page (Save All Text). The page of the
// program's own browser is read from its document (its selection, its body),
// never through the clipboard, which stays the user's; its markup becomes the
// record's rich text. Another program's page cannot be read here; what the
// user copied on it can (OtherProgramText).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/ui/data_object.h"

namespace capture {

// The text the user copied in another program (the clipboard), with the
// HTML and the address of the page a browser gives with it. Empty when the
// clipboard holds no text.
ui::DataObject OtherProgramText();
// The address of the page `data` came from, when a browser named a web page.
std::string SourcePageOf(const ui::DataObject& data);

// The external page's selection into the active child and the current
// record (the caller has made both). Another program's selection cannot be
// read: False; with the table prompt wanted (not a drop, which carries its
// own text) the failure box, then, unless a copy is being added, the advice
// to drag the selection onto the drop target.
bool CopySelectionOnPage(bool noTablePrompt);
// The external page's selection for the caller to paste: never to be had
// here; the box, False. Nothing calls it on this desktop: no other
// program's page can be found or told to copy its selection, so the drop
// target's Add Web Page Selection takes what the user copied or selected
// there (OtherProgramText) instead.
bool CopySelectionOnPage2();
// The selection of the active child's browser into a new record (made here
// through AddRec) as rich text, or as plain text when the user keeps table
// data as plain text; True when the record's box holds text.
bool CopySelectionOnPageWB();

// The external page's selection holds table cells: never known here.
// Nothing calls it on this desktop: the drop target's drop handler counts
// the cells of the HTML the drop carries, which is that page's selection
// (four cells, as here).
bool IsWebTable();
// The active child's browser's selection holds table cells. Nothing calls
// it: the drop pad counts the cells of the HTML the drop carries, the
// page's selection as it was dragged (from any frame), since by the time
// of its table question the active child is the new record's window.
bool IsWebTableWB();
// How many table cells ("<td", any letter case) `html` opens.
std::size_t TableCells(const std::string& html);
// The table prompt on a copy that holds table cells: Yes to the first
// question shows the copy's plain text (`showPlain`), and No to the second
// puts its rich text back (`showRich`). True when the plain text stays.
bool AskTableQuestions(const std::function<void()>& showPlain, const std::function<void()>& showRich);

// The external page's whole text into the active child and the current
// record: the body text of the page the external page window shows; False
// (nothing written) when it shows none.
bool CopyAllText();
// The whole page of the active child's browser into a new record (made here
// through AddRecWB): its rich text, or `pageText` (the page's plain text the
// caller read) when the copy looks wrong or is empty.
bool CopyAllTextWB(const std::string& pageText);

// The copied text looks like markup or an address rather than page text.
bool SuspectCopy(const std::string& text);

}  // namespace capture
