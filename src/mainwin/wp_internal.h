// What the word processor's commands of the main window share: the active
// child's controls, the clipboard test and the menu busy test.
#pragma once

#include <string>

#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"
#include "platform/web/web_browser.h"

namespace mainwin::wp {

// The main window's active child window, null when none.
ui::Form* ActiveChild();
// Its word processor and its browser; null when there is no active child.
rtf::RichTextBox* ActiveText1();
web::WebBrowser* ActiveBrowser();
// The word processor of the active child, raising 91 when there is none.
rtf::RichTextBox& NeedText1();
// The clipboard holds plain text or rich text.
bool ClipboardHasText();
// An information box with the program's title.
void Inform(const std::string& text);
// The current record's number as text, "" when there is none.
std::string CurrentDocNum();
// The active child's word processor shows the current record (its Tag is
// the record's number): only then may a command store its text.
bool ShowsCurrentRecord(const rtf::RichTextBox& t);

}  // namespace mainwin::wp
