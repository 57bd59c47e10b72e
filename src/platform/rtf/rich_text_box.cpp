#include "platform/rtf/rich_text_box.h"

#include <algorithm>

#include <QTextCursor>
#include <QTextDocument>

#include "platform/rtf/qt_access.h"
#include "platform/ui/data_object.h"
#include "platform/ui/keys.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"

namespace rtf {

RichTextBox::RichTextBox(ui::Form* form, std::string name, ui::Control* container)
    : ui::Control(form, std::move(name), container) {
    edit_.onChange = [this] { Change(); };
    edit_.onSelChange = [this] {
        Changed("SelStart");
        SelChange();
    };
    UseControlFont();
}

RichTextBox::~RichTextBox() {
    edit_.onChange = nullptr;
    edit_.onSelChange = nullptr;
}

void RichTextBox::UseControlFont() {
    const ui::FontInfo& f = Font();
    if (f.Name != edit_.Doc().DefaultFontName() || f.Size != edit_.Doc().DefaultFontSize())
        edit_.Doc().SetDefaultFont(f.Name, f.Size);
}

// A whole text put in puts the caret at its start. Where it was at the
// start before, the caret has not moved and nothing reports it; the view's
// caret, pushed along by the new text, is told where the box has it, so
// the first key typed goes where the caret is drawn.
void RichTextBox::Text(std::string_view text) {
    UseControlFont();
    edit_.Text(text);
    Changed("SelStart");
}

void RichTextBox::TextRTF(std::string_view rtf) {
    UseControlFont();
    edit_.TextRTF(rtf);
    Changed("SelStart");
}

void RichTextBox::SelText(std::string_view t) {
    UseControlFont();
    edit_.SelText(t);
}

void RichTextBox::SelRTF(std::string_view rtf) {
    UseControlFont();
    edit_.SelRTF(rtf);
}

void RichTextBox::LoadFile(const std::string& path, int type) {
    UseControlFont();
    edit_.LoadFile(path, type);
    Changed("SelStart");
    FileName(path);
}

void RichTextBox::SelPrint(long) {
    ui::Printer().PrintRichText(SelLength() > 0 ? SelRTF() : TextRTF());
}

void RichTextBox::Locked(bool v) {
    if (v == edit_.Locked()) return;
    edit_.Locked(v);
    Changed("Locked");
}

void RichTextBox::MaxLength(int v) {
    if (v == edit_.MaxLength()) return;
    edit_.MaxLength(v);
    Changed("MaxLength");
}

void RichTextBox::UserSelect(int anchor, int caret) { edit_.Select(anchor, caret); }

void RichTextBox::UserDblClick(float x, float y, int shift) {
    if (EnabledForInput()) edit_.SelectWord();
    ui::Control::UserDblClick(x, y, shift);
}

namespace {
// The start or the end of the line the caret is on: the line as laid out
// where the document is shown (a wrapped line is a line of its own), the
// paragraph's edge where it is not laid out.
int LineEdge(RichEdit& edit, bool toEnd) {
    QTextCursor c(QtDocument(edit.Doc()));
    c.setPosition(edit.Position());
    if (!c.movePosition(toEnd ? QTextCursor::EndOfLine : QTextCursor::StartOfLine))
        c.movePosition(toEnd ? QTextCursor::EndOfBlock : QTextCursor::StartOfBlock);
    return c.position();
}
}  // namespace

void RichTextBox::DefaultKeyDown(int keyCode, int shift) {
    if (!EnabledForInput()) return;
    const int len = edit_.Doc().Length();
    const int s = SelStart(), e = s + SelLength();
    const bool extend = (shift & ui::vbShiftMask) != 0;
    // Ctrl with an arrow moves by words, as every editor does.
    const bool byWord = (shift & ui::vbCtrlMask) != 0;
    auto moveTo = [&](int p) { edit_.Select(extend ? edit_.Anchor() : p, p); };
    switch (keyCode) {
        case ui::vbKeyDelete: edit_.UserDelete(true); break;
        case ui::vbKeyLeft:
            if (byWord) moveTo(edit_.WordStep(edit_.Position(), false));
            else moveTo(extend || s == e ? std::max(0, edit_.Position() - 1) : s);
            break;
        case ui::vbKeyRight:
            if (byWord) moveTo(edit_.WordStep(edit_.Position(), true));
            else moveTo(extend || s == e ? std::min(len, edit_.Position() + 1) : e);
            break;
        // Home and End keep to the line, as in every editor; with Ctrl they
        // go to the start and the end of the whole text.
        case ui::vbKeyHome: moveTo(byWord ? 0 : LineEdge(edit_, false)); break;
        case ui::vbKeyEnd: moveTo(byWord ? len : LineEdge(edit_, true)); break;
        default:
            if ((shift & ui::vbCtrlMask) && keyCode == ui::vbKeyA) edit_.Select(0, len);
            if (shift == ui::vbCtrlMask && keyCode == 'Z' && edit_.CanUndo()) edit_.Undo();
            // The clipboard keys every editor has: the selection goes out as
            // text and as rich text, and rich text comes in with its format.
            if (shift == ui::vbCtrlMask && (keyCode == 'C' || keyCode == 'X') && s != e) {
                CopySelection();
                if (keyCode == 'X') edit_.UserDelete(true);
            }
            if (shift == ui::vbCtrlMask && keyCode == 'V') {
                if (ui::Clipboard().GetFormat(ui::vbCFRTF)) edit_.UserInsertRtf(ui::Clipboard().GetText(ui::vbCFRTF));
                else if (ui::Clipboard().GetFormat(ui::vbCFText)) edit_.UserInsert(ui::Clipboard().GetText(ui::vbCFText));
            }
            break;
    }
}

void RichTextBox::DefaultKeyPress(int ascii) {
    if (!EnabledForInput()) return;
    if (ascii == ui::vbKeyBack) {
        edit_.UserDelete(false);
        return;
    }
    if (ascii == -1) {  // a character beyond ASCII
        edit_.UserInsert(typedText_);
        return;
    }
    if (ascii == ui::vbKeyReturn) {
        edit_.UserInsert("\r");
        return;
    }
    if (ascii == ui::vbKeyTab) {
        edit_.UserInsert("\t");
        return;
    }
    if (ascii < 32 || ascii == 127) return;
    edit_.UserInsert(std::string(1, static_cast<char>(ascii)));
}

// Text for plain-text programs, rich text for word processors and the
// program's own boxes, markup for browsers and web mail, which take no
// rich text: each gets the selection with its formats as far as it can.
std::string RichTextBox::CopySelection() const {
    ui::DataObject data;
    data.SetText(SelText(), ui::vbCFText);
    std::string rtf = SelRTF();
    data.SetText(rtf, ui::vbCFRTF);
    data.SetText(edit_.SelHTML(), ui::vbCFHTML);
    ui::Clipboard().SetContents(data);
    return rtf;
}

void RichTextBox::AutomaticDrop(ui::DataObject& data, float, float) {
    if (!EnabledForInput()) return;
    // The control takes the dropped data itself: rich text keeps its format.
    if (data.GetFormat(ui::vbCFRTF)) {
        edit_.UserInsertRtf(data.GetText(ui::vbCFRTF));
    } else if (data.GetFormat(ui::vbCFText)) {
        edit_.UserInsert(data.GetText(ui::vbCFText));
    }
}

void RichTextBox::FillAutomaticDrag(ui::DataObject& data) {
    if (SelLength() == 0) return;
    data.SetText(SelText(), ui::vbCFText);
    data.SetText(SelRTF(), ui::vbCFRTF);
}

QTextDocument* QtDocument(RichTextBox& box) { return QtDocument(box.Edit().Doc()); }

}  // namespace rtf
