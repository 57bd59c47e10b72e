// A record's stored text into its window's text box. Kept apart from the
// window so that the stored bytes can be fed to it with nothing else around
// (the fuzz target of the record text loads them this way).
#include "child/text_hooks.h"
#include "platform/rtf/document.h"
#include "platform/rtf/rich_text_box.h"

namespace child {

void ShowRecordText(rtf::RichTextBox& box, const std::string& text) {
    if (rtf::IsRtf(text)) box.TextRTF(text);
    else box.Text(text);
}

}  // namespace child
