// A rich-text document: paragraphs of formatted text that read and write
// RTF. It is the content of every rich-text box, and a standalone scratch
// document where only the conversion is needed.
//
// Positions count characters as the rich-text box does: a paragraph break
// (and a line break inside a paragraph) counts as ONE character, while the
// plain text gives it as CR LF. So position p is p characters into the
// document, but not always p characters into Text().
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rtf {

// Whether a text is RTF: it starts with "{\rtf" (leading blanks and line
// ends allowed). Anything else assigned as RTF is shown as plain text.
bool IsRtf(std::string_view text);

// The RTF of an HTML fragment (a browser's dropped or copied selection):
// its text with its character and paragraph formats. Nothing the HTML
// refers to (pictures, style sheets) is loaded.
std::string RtfFromHtml(std::string_view html);

// The plain text a document shows of `rtf`: what SetRtf and then Text()
// give, read without building the document (a search reads thousands).
std::string PlainTextOf(std::string_view rtf);

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The plain text, CR LF between paragraphs.
    std::string Text() const;
    // Replaces the content with unformatted text in the default font; CR LF,
    // LF and CR each end a paragraph.
    void SetText(std::string_view text);

    // The content as RTF, the same bytes for the same document.
    std::string Rtf() const;
    // Replaces the content with the RTF; a text that is not RTF becomes the
    // content as plain text.
    void SetRtf(std::string_view rtf);

    // Number of characters (positions 0 .. Length()).
    int Length() const;

    // The plain text and the RTF of [start, start + length), clamped to the
    // document.
    std::string RangeText(int start, int length) const;
    std::string RangeRtf(int start, int length) const;

    // Replace [start, start + length) with plain text (in the format of the
    // character before it) or with RTF (a text that is not RTF is inserted
    // as plain text). Return the number of characters inserted.
    int ReplaceText(int start, int length, std::string_view text);
    int ReplaceRtf(int start, int length, std::string_view rtf);

    // The font of plain text and of RTF that names none.
    void SetDefaultFont(std::string_view name, double points);
    std::string DefaultFontName() const;
    double DefaultFontSize() const;

    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rtf
