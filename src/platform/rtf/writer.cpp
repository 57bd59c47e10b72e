// The RTF writer. Its output depends on nothing but the document: fonts and
// colours are numbered in the order of their first use, every paragraph
// states its properties after \pard, and character properties are written
// as changes from the previous run. The same document therefore always gives
// the same bytes, which the program relies on when it compares the length of
// a record's RTF to notice an edit.
#include <QTextBlock>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rtf/rtf_io.h"

namespace rtf::detail {
namespace {

// Character properties of one run, with fonts and colours as table indexes. The initial values are
// what an RTF reader assumes before any formatting word (font 0, 24 half-points, everything off),
// so a first run at 10 points differs and gets \fs20.
struct RunProps {
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = 0, bg = 0;
};

// Walks the same range twice, first to gather fonts and colours, then to write the body, because
// RTF puts both tables ahead of the text that refers to them. One instance serves one Run, since
// the tables and the output are built up in its members.
class Writer {
public:
    Writer(const QTextDocument& doc, int from, int to, bool whole, const Defaults& defaults)
        : doc_(doc), from_(from), to_(to), whole_(whole), defaults_(defaults) {}

    std::string Run() {
        // The default font goes in first so that it is entry 0, which \deff0 and the \pnf0 of list
        // markers name.
        fonts_.push_back(defaults_.fontName);
        Walk(/*collect=*/true);
        out_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0";
        out_ += "{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            out_ += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
            Text(fonts_[i], /*inTable=*/true);
            out_ += ";}";
        }
        out_ += "}\r\n";
        if (!colors_.empty()) {
            out_ += "{\\colortbl ;";
            for (QRgb c : colors_)
                out_ += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) +
                        "\\blue" + std::to_string(qBlue(c)) + ";";
            out_ += "}\r\n";
        }
        out_ += "\\viewkind4\\uc1";
        delim_ = true;
        Walk(/*collect=*/false);
        out_ += "}\r\n";
        return std::move(out_);
    }

private:
    // In the collecting pass this adds unknown families; the writing pass meets the same runs in
    // the same order, so it finds each family already present and the numbers agree with the table
    // written between them.
    int FontIndex(const QTextCharFormat& f) {
        QString family = CleanFontName(f.fontFamilies().toStringList().value(0));
        if (family.isEmpty()) family = defaults_.fontName;
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i] == family) return static_cast<int>(i);
        fonts_.push_back(family);
        return static_cast<int>(fonts_.size() - 1);
    }

    // Index 0 means no colour of its own and matches the empty entry before the first semicolon of
    // \colortbl, so stored colours count from 1: the first one added returns 1. Alpha is forced to
    // opaque, so colours that differ only in transparency share an entry.
    int ColorIndex(const QBrush& b) {
        if (b.style() == Qt::NoBrush) return 0;
        const QRgb c = b.color().rgb() | 0xFF000000u;
        for (std::size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == c) return static_cast<int>(i + 1);
        colors_.push_back(c);
        return static_cast<int>(colors_.size());
    }

    RunProps PropsOf(const QTextCharFormat& f) {
        RunProps p;
        p.font = FontIndex(f);
        const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : defaults_.fontSize;
        // \fs counts half-points: 10.5 points become 21.
        p.halfPoints = static_cast<int>(std::lround(pt * 2));
        p.bold = IsBold(f);
        p.italic = f.fontItalic();
        p.underline = f.fontUnderline();
        p.strike = f.fontStrikeOut();
        p.fg = ColorIndex(f.foreground());
        p.bg = ColorIndex(f.background());
        return p;
    }

    void Walk(bool collect) {
        // Both passes start from the reader's initial state; the header sets no character format,
        // so the first run is compared with those values.
        state_ = RunProps{};
        QTextBlock block = doc_.findBlock(from_);
        // A whole document writes every paragraph, the empty last one too.
        // Positions are looked up in the document's tree: once each.
        for (int blockPos = block.isValid() ? block.position() : 0;
             block.isValid() && (blockPos < to_ || (whole_ && blockPos <= to_));
             block = block.next(), blockPos = block.isValid() ? block.position() : 0) {
            // The block's length includes its paragraph mark. For "ab" at position 0 the length is
            // 3 and the mark sits at 2, so the range [0, 2) leaves the mark out and [0, 3) takes
            // it.
            const int markPos = blockPos + block.length() - 1;
            if (!collect) Paragraph(block);
            int next = blockPos;  // fragments follow each other without gaps
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int fpos = next;
                next += frag.length();
                // Clips the fragment to the range: one at 10 with length 5, in the range [12, 14),
                // gives fs 12 and fe 14, and so two characters from offset 2.
                const int fs = std::max(from_, fpos);
                const int fe = std::min(to_, fpos + frag.length());
                if (fe <= fs) continue;
                // A picture of copied HTML is a placeholder character, not
                // text: the RTF keeps no picture, so it leaves no trace.
                if (frag.charFormat().isImageFormat()) continue;
                const QString text = fs == fpos && fe == fpos + frag.length() ? frag.text()
                                                                              : frag.text().mid(fs - fpos, fe - fs);
                // A run with nothing to write leaves no trace in the RTF.
                if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 || c == '\t'; }))
                    continue;
                const QTextCharFormat cf = frag.charFormat();
                // Has to come before the collect check, as it is what fills the tables, and after
                // the skips above, so that a run that is not written adds no font or colour.
                const RunProps p = PropsOf(cf);
                if (collect) continue;
                // A link keeps its address: a hyperlink field around its text.
                const QString href = cf.isAnchor() ? cf.anchorHref() : QString();
                if (href.isEmpty()) {
                    Change(p);
                    Text(text, false);
                    continue;
                }
                // A reader restores the character format when a group closes. Formats set inside
                // the field end with its braces, so the state from before it is put back
                // afterwards; otherwise the next run would leave out words it needs.
                const RunProps outside = state_;
                out_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
                delim_ = false;
                QString target = href;
                // A quotation mark inside the address would end the quoted field argument early.
                target.remove(QChar('"'));
                Text(target, /*inTable=*/true);
                out_ += "\"}}{\\fldrslt{";
                delim_ = false;
                Change(p);
                Text(text, false);
                out_ += "}}}";
                delim_ = false;
                state_ = outside;
            }
            // A partial range that stops before the mark gets no \par, so its last piece stays
            // open and can join the paragraph it is inserted into.
            if (!collect && (markPos < to_ || whole_)) {
                out_ += "\\par\r\n";
                delim_ = false;
            }
        }
    }

    // Leaves the separating space pending instead of writing it, because only following plain text
    // needs one; a backslash or brace ends a control word by itself.
    void Word(const char* w) {
        out_ += w;
        delim_ = true;
    }
    void Word(const char* w, int n) {
        out_ += w;
        out_ += std::to_string(n);
        delim_ = true;
    }

    // \pard resets the paragraph properties, so only values that differ from its defaults follow,
    // and left alignment has no word. It does not touch character formats, which is why state_
    // carries over from paragraph to paragraph.
    void Paragraph(const QTextBlock& block) {
        const QTextBlockFormat bf = block.blockFormat();
        Word("\\pard");
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) Word("\\qc");
        else if (a & Qt::AlignJustify) Word("\\qj");
        else if ((a & Qt::AlignRight) || (a & Qt::AlignTrailing)) Word("\\qr");
        // RTF measures indents in twips, and one unit of the document's margin counts as 15 of
        // them: a margin of 48 gives \li720.
        const int li = static_cast<int>(std::lround(bf.leftMargin() * 15));
        const int ri = static_cast<int>(std::lround(bf.rightMargin() * 15));
        const int fi = static_cast<int>(std::lround(bf.textIndent() * 15));
        if (li) Word("\\li", li);
        if (ri) Word("\\ri", ri);
        if (fi) Word("\\fi", fi);
        // The \pntext group holds the marker as literal text for readers that ignore \pn. List
        // styles other than the three bullet shapes are written as decimal numbers.
        if (QTextList* list = block.textList()) {
            const bool bullet = list->format().style() == QTextListFormat::ListDisc ||
                                list->format().style() == QTextListFormat::ListCircle ||
                                list->format().style() == QTextListFormat::ListSquare;
            // Counted from 0 within the whole list, so a range that begins at the third item
            // writes "3." and no \pnstart.
            const int item = list->itemNumber(block);
            if (bullet) {
                out_ += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}";
            } else {
                out_ += "{\\pntext " + std::to_string(item + 1) + ".\\tab}";
                out_ += "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0";
                if (item == 0) out_ += "\\pnstart1";
                out_ += "\\pndec{\\pntxta.}}";
            }
            delim_ = false;
        }
    }

    // Writes only what differs from the previous run, including the words that switch a property
    // off; going from bold to bold italic gives just \i.
    void Change(const RunProps& p) {
        RunProps& s = state_;
        if (p.font != s.font) Word("\\f", p.font);
        if (p.halfPoints != s.halfPoints) Word("\\fs", p.halfPoints);
        if (p.bold != s.bold) Word(p.bold ? "\\b" : "\\b0");
        if (p.italic != s.italic) Word(p.italic ? "\\i" : "\\i0");
        if (p.underline != s.underline) Word(p.underline ? "\\ul" : "\\ulnone");
        if (p.strike != s.strike) Word(p.strike ? "\\strike" : "\\strike0");
        if (p.fg != s.fg) Word("\\cf", p.fg);
        if (p.bg != s.bg) Word("\\highlight", p.bg);
        s = p;
    }

    void Text(const QString& t, bool inTable) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            if (c == '\\' || c == '{' || c == '}') {
                out_ += '\\';
                out_ += static_cast<char>(c);
                delim_ = false;
            } else if (c == '\t' && !inTable) {
                Word("\\tab");
            } else if (c == QChar::LineSeparator && !inTable) {
                Word("\\line");
            } else if (c == 0x00A0 && !inTable) {
                out_ += "\\~";
                delim_ = false;
            } else if (c >= 0x20 && c < 0x80) {
                // The reader swallows one space after a control word. Without this one, "\b"
                // followed by "x" would read as the word \bx, and a text's own leading space would
                // be lost.
                if (delim_) out_ += ' ';
                delim_ = false;
                out_ += static_cast<char>(c);
            } else if (const unsigned char b = To1252(c); b >= 0x80) {
                // Two hex digits, high half first: the euro sign is byte 0x80 in code page 1252
                // and comes out as \'80.
                static const char* hex = "0123456789abcdef";
                out_ += "\\'";
                out_ += hex[b >> 4];
                out_ += hex[b & 15];
                delim_ = false;
            } else if (c >= 0x20 || c == 0x0009) {
                // Beyond 1252: the UTF-16 unit as a signed number, with a
                // question mark for readers that know no Unicode.
                out_ += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
                delim_ = false;
            }
        }
    }

    const QTextDocument& doc_;
    int from_, to_;
    bool whole_;
    const Defaults& defaults_;
    std::vector<QString> fonts_;
    std::vector<QRgb> colors_;
    // The character format a reader has in force at this point of the output; Change compares
    // against it.
    RunProps state_;
    std::string out_;
    bool delim_ = false;  // the last thing written was a control word
};

}  // namespace

// Each call builds a new Writer, so numbering starts afresh and nothing carries over from earlier
// output.
std::string WriteRtf(const QTextDocument& doc, int from, int to, bool wholeDocument,
                     const Defaults& defaults) {
    return Writer(doc, from, to, wholeDocument, defaults).Run();
}

}  // namespace rtf::detail
