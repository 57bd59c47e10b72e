// The editing logic of a rich-text box: a document, a selection in it, the
// formats of that selection, finding, files and undo. The box control wraps
// one of these; it can also stand alone (a hidden scratch box).
//
// Positions (SelStart, SelLength, Find) count characters as the document does:
// a paragraph break is ONE character, although Text gives it as CR LF. So
// after `Text("ab\r\ncd")`, "c" is at position 3, and selecting from 0 with
// the length of Text selects everything (lengths past the end are clamped).
//
// Properties are a getter and a setter of the same name. A selection format
// read over a selection whose characters (or paragraphs) differ gives Null;
// assigning Null to one leaves the selection as it is, so a toggle written
// as `SelBold(Not SelBold())` does nothing on a mixed selection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtf/document.h"
#include "platform/vb/variant.h"

namespace rtf {

// SelAlignment values.
inline constexpr int rtfLeft = 0;
inline constexpr int rtfRight = 1;
inline constexpr int rtfCenter = 2;
// Find options.
inline constexpr int rtfWholeWord = 2;
inline constexpr int rtfMatchCase = 4;
inline constexpr int rtfNoHighlight = 8;
// LoadFile and SaveFile kinds.
inline constexpr int rtfRTF = 0;
inline constexpr int rtfText = 1;

class RichEdit {
public:
    RichEdit();
    ~RichEdit();
    RichEdit(const RichEdit&) = delete;
    RichEdit& operator=(const RichEdit&) = delete;

    Document& Doc() { return doc_; }
    const Document& Doc() const { return doc_; }

    // ---- the whole content; setting either raises Change, puts the caret
    // at the start and forgets the undo history.
    std::string Text() const;
    void Text(std::string_view text);
    std::string TextRTF() const;
    void TextRTF(std::string_view rtf);  // a text that is not RTF shows as plain text

    // ---- the selection
    int SelStart() const;
    void SelStart(int start);    // the caret moves there, nothing selected; 380 when negative
    int SelLength() const;
    void SelLength(int length);  // from SelStart; 380 when negative
    std::string SelText() const;
    void SelText(std::string_view text);  // replaces the selection; the caret follows the text
    std::string SelRTF() const;
    void SelRTF(std::string_view rtf);    // "" removes the selection
    std::string SelHTML() const;          // the selection as a page's markup
    // Selects [start, start + length) in one step (for the view).
    void Select(int anchor, int position);
    int Anchor() const;
    int Position() const;
    // Selects the word at the caret (what a double click does).
    void SelectWord();
    // Where the caret goes from `from` by one word (Ctrl with an arrow key):
    // the start of the next word, or of this or the previous one.
    int WordStep(int from, bool forward) const;

    // ---- character formats of the selection (of the caret when empty)
    vb::Variant SelBold() const;
    void SelBold(const vb::Variant& v);
    vb::Variant SelItalic() const;
    void SelItalic(const vb::Variant& v);
    vb::Variant SelUnderline() const;
    void SelUnderline(const vb::Variant& v);
    vb::Variant SelStrikeThru() const;
    void SelStrikeThru(const vb::Variant& v);
    vb::Variant SelFontName() const;
    void SelFontName(const vb::Variant& v);
    vb::Variant SelFontSize() const;  // points
    void SelFontSize(const vb::Variant& v);
    vb::Variant SelColor() const;     // &H00BBGGRR
    void SelColor(const vb::Variant& v);

    // ---- paragraph formats of the paragraphs the selection touches
    vb::Variant SelBullet() const;
    void SelBullet(const vb::Variant& v);
    vb::Variant SelIndent() const;         // twips, where the first line starts
    void SelIndent(const vb::Variant& v);
    vb::Variant SelRightIndent() const;    // twips
    void SelRightIndent(const vb::Variant& v);
    vb::Variant SelHangingIndent() const;  // twips the other lines start after the first
    void SelHangingIndent(const vb::Variant& v);
    vb::Variant SelAlignment() const;      // rtfLeft, rtfRight, rtfCenter
    void SelAlignment(const vb::Variant& v);

    // Finds `text` in [start, end) (end -1: to the end of the text; start -1:
    // from the selection's start) with rtfWholeWord and rtfMatchCase. Selects
    // the match (unless rtfNoHighlight) and returns its start, or -1. Never
    // wraps around.
    int Find(std::string_view text, int start = -1, int end = -1, int options = 0);

    // Files: rtfRTF reads RTF (a file that is not RTF shows as plain text),
    // rtfText reads text (UTF-8 when valid, else code page 1252). Errors: 53
    // for a missing file, 75 for one that cannot be read or written.
    void LoadFile(const std::string& path, int type = rtfRTF);
    void SaveFile(const std::string& path, int type = rtfRTF) const;

    bool CanUndo() const;
    void Undo();

    // ---- input from the user: refused while Locked, and never beyond
    // MaxLength (0: no limit) characters. Return whether anything changed.
    bool Locked() const { return locked_; }
    void Locked(bool v) { locked_ = v; }
    int MaxLength() const { return maxLength_; }
    void MaxLength(int v);
    bool UserInsert(std::string_view text);
    bool UserInsertRtf(std::string_view rtf);
    bool UserDelete(bool forward);  // Delete (forward) or Backspace
    // How many characters of `count` the user may still add over the
    // selection (for a view that edits the document itself).
    int RoomFor(int count) const;

    // Raised after every change of the content or its formats, by code or by
    // the user, once per operation; and after every change of the selection.
    std::function<void()> onChange;
    std::function<void()> onSelChange;

    // Whether the change being reported is the user's own: typed, deleted,
    // dropped or edited in the view, or made by a command the user gave
    // while a ByUser scope is open. Setting the whole content (Text,
    // TextRTF, LoadFile) is the program's own, even inside such a scope, so
    // a handler can always tell the user's edit from the program filling
    // the box.
    bool UserChange() const { return userDepth_ > 0; }
    class ByUser {
    public:
        explicit ByUser(RichEdit& e) : e_(e) { ++e_.userDepth_; }
        ~ByUser() { --e_.userDepth_; }
        ByUser(const ByUser&) = delete;
        ByUser& operator=(const ByUser&) = delete;

    private:
        RichEdit& e_;
    };

private:
    struct ProgramWrite;
    struct Batch;
    struct Cursor;
    void ReportSelection();

    Document doc_;
    std::unique_ptr<Cursor> cursor_;
    bool locked_ = false;
    int maxLength_ = 0;
    int batchDepth_ = 0;
    int userDepth_ = 0;
    bool changed_ = false;
    int lastStart_ = 0, lastLength_ = 0;
};

}  // namespace rtf
