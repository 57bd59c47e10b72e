// The rich-text box control: a ui control around the editing logic of
// RichEdit (see rich_edit.h for positions, Null for mixed formats, files and
// find). Its content is one document that the desktop view shows and edits
// directly (platform/rtf/qt_access.h); typing there raises Change here.
//
// Setting Text or TextRTF raises Change, also for the same text; the
// default property is the RTF source, as TextRTF.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtf/rich_edit.h"
#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace rtf {

class RichTextBox : public ui::Control {
public:
    RichTextBox(ui::Form* form, std::string name, ui::Control* container = nullptr);
    ~RichTextBox() override;

    std::string TypeName() const override { return "RichTextBox"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(TextRTF()); }

    RichEdit& Edit() { return edit_; }
    const RichEdit& Edit() const { return edit_; }

    std::string Text() const { return edit_.Text(); }
    void Text(std::string_view text);
    std::string TextRTF() const { return edit_.TextRTF(); }
    void TextRTF(std::string_view rtf);

    int SelStart() const { return edit_.SelStart(); }
    void SelStart(int v) { edit_.SelStart(v); }
    int SelLength() const { return edit_.SelLength(); }
    void SelLength(int v) { edit_.SelLength(v); }
    std::string SelText() const override { return edit_.SelText(); }
    void SelText(std::string_view t);
    std::string SelRTF() const { return edit_.SelRTF(); }
    void SelRTF(std::string_view rtf);
    // The selection on the clipboard in place of what it held: as text, as
    // rich text and as markup; the rich text put there.
    std::string CopySelection() const;

    vb::Variant SelBold() const { return edit_.SelBold(); }
    void SelBold(const vb::Variant& v) { edit_.SelBold(v); }
    vb::Variant SelItalic() const { return edit_.SelItalic(); }
    void SelItalic(const vb::Variant& v) { edit_.SelItalic(v); }
    vb::Variant SelUnderline() const { return edit_.SelUnderline(); }
    void SelUnderline(const vb::Variant& v) { edit_.SelUnderline(v); }
    vb::Variant SelStrikeThru() const { return edit_.SelStrikeThru(); }
    void SelStrikeThru(const vb::Variant& v) { edit_.SelStrikeThru(v); }
    vb::Variant SelFontName() const { return edit_.SelFontName(); }
    void SelFontName(const vb::Variant& v) { edit_.SelFontName(v); }
    vb::Variant SelFontSize() const { return edit_.SelFontSize(); }
    void SelFontSize(const vb::Variant& v) { edit_.SelFontSize(v); }
    vb::Variant SelColor() const { return edit_.SelColor(); }
    void SelColor(const vb::Variant& v) { edit_.SelColor(v); }
    vb::Variant SelBullet() const { return edit_.SelBullet(); }
    void SelBullet(const vb::Variant& v) { edit_.SelBullet(v); }
    vb::Variant SelIndent() const { return edit_.SelIndent(); }
    void SelIndent(const vb::Variant& v) { edit_.SelIndent(v); }
    vb::Variant SelRightIndent() const { return edit_.SelRightIndent(); }
    void SelRightIndent(const vb::Variant& v) { edit_.SelRightIndent(v); }
    vb::Variant SelHangingIndent() const { return edit_.SelHangingIndent(); }
    void SelHangingIndent(const vb::Variant& v) { edit_.SelHangingIndent(v); }
    vb::Variant SelAlignment() const { return edit_.SelAlignment(); }
    void SelAlignment(const vb::Variant& v) { edit_.SelAlignment(v); }

    int Find(std::string_view text, int start = -1, int end = -1, int options = 0) {
        return edit_.Find(text, start, end, options);
    }
    void LoadFile(const std::string& path, int type = rtfRTF);
    void SaveFile(const std::string& path, int type = rtfRTF) const { edit_.SaveFile(path, type); }
    // Prints the selection (everything when nothing is selected) as rich
    // text on the printer's current page; the device context names the
    // printer, the only device there is to print to. 482 without a printer.
    void SelPrint(long hDC);

    bool Locked() const { return edit_.Locked(); }
    void Locked(bool v);
    int MaxLength() const { return edit_.MaxLength(); }
    void MaxLength(int v);
    // The undo the edit commands ask for (EM_CANUNDO, EM_UNDO).
    bool CanUndo() const { return edit_.CanUndo(); }
    void Undo() { edit_.Undo(); }

    // Whether the change being raised is the user's own edit (typed,
    // deleted, dropped, or a command the user gave inside a ByUser scope);
    // setting Text or TextRTF never is.
    bool UserChange() const { return edit_.UserChange(); }
    // Held by a command that edits the box for the user (paste, cut, a
    // format), so that its change counts as the user's.
    class ByUser : public RichEdit::ByUser {
    public:
        explicit ByUser(RichTextBox& box) : RichEdit::ByUser(box.Edit()) {}
    };

    UI_PROPERTY(bool, HideSelection, true)
    UI_PROPERTY(std::string, FileName, "")
public:
    ui::Event<> Change;
    ui::Event<> SelChange;

    // ---- input from the view ----
    // The user moved the caret or selected (anchor to caret).
    void UserSelect(int anchor, int caret);
    // A double click selects the word at the caret before DblClick runs.
    void UserDblClick(float x = 15, float y = 15, int shift = 0) override;

protected:
    void DefaultKeyDown(int keyCode, int shift) override;
    void DefaultKeyPress(int ascii) override;
    void AutomaticDrop(ui::DataObject& data, float x, float y) override;
    void FillAutomaticDrag(ui::DataObject& data) override;

private:
    // The control's font is the font of text that names none.
    void UseControlFont();

    RichEdit edit_;
};

}  // namespace rtf
