// libFuzzer target for a record's stored text as the record window loads
// it: the stored bytes go into the window's rich-text box the way the window
// puts them there, the window reads back its text and size, the user selects,
// formats, types and pastes, and the text is stored and loaded again. Nothing
// may crash, hang or give a sanitizer report; the text the search reads of
// the stored bytes is the text the window shows; and a text the window
// stored reads back to the same bytes, so a record nobody edited never
// counts as changed.
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "child/text_hooks.h"
#include "platform/rtf/document.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace {

[[noreturn]] void Fail(const std::string& what, std::string_view a = {}, std::string_view b = {}) {
    std::fprintf(stderr, "%s\n--- first\n%.*s\n--- second\n%.*s\n", what.c_str(), static_cast<int>(a.size()), a.data(),
                 static_cast<int>(b.size()), b.data());
    std::abort();
}

struct RecordWindow : ui::Form {
    rtf::RichTextBox Text1{this, "Text1"};
    RecordWindow() : Form("frmChild") {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The box lays out its text as the desktop shows it.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string stored(reinterpret_cast<const char*>(data), size);
    static RecordWindow* window = new RecordWindow;
    rtf::RichTextBox& box = window->Text1;

    child::ShowRecordText(box, stored);
    const std::string shown = box.Text();
    (void)vb::Len(shown);
    const std::string saved = box.TextRTF();
    if (rtf::IsRtf(stored) && rtf::PlainTextOf(stored) != shown)
        Fail("the search reads another text than the window shows", rtf::PlainTextOf(stored), shown);

    child::ShowRecordText(box, saved);
    if (box.TextRTF() != saved) Fail("a stored text loaded again is stored otherwise", saved, box.TextRTF());

    // The user's hands, at places taken from the input: a selection made
    // bold, a word typed over it, the stored text pasted into the middle.
    const int length = static_cast<int>(shown.size());
    const int at = size ? data[0] % (length + 1) : 0;
    const int span = size > 1 ? data[1] % (length - at + 1) : 0;
    box.SelStart(at);
    box.SelLength(span);
    (void)box.SelText();
    (void)box.SelRTF();
    box.SelBold(vb::Variant(true));
    box.SelText("typed");
    box.SelStart(box.SelStart() / 2);
    box.SelRTF(stored);
    (void)box.Find(shown.substr(0, 8), 0);
    const std::string edited = box.TextRTF();
    child::ShowRecordText(box, edited);
    if (box.TextRTF() != edited) Fail("an edited text loaded again is stored otherwise", edited, box.TextRTF());
    return 0;
}
