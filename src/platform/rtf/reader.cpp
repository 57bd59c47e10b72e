// The RTF reader. It walks the bytes once, keeping a stack of group states,
// and inserts text runs and paragraphs at a cursor. It reads the subset the
// program writes and word processors commonly produce (fonts, colours,
// character attributes, alignment, indents, bullets and numbering, tables as
// tab-separated rows) and skips every destination it does not use. Bad input
// never throws and never loops: every step consumes at least one byte, the
// group depth is bounded, and the end of the input closes whatever is open.
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <unordered_map>
#include <vector>

#include "platform/rtf/rtf_io.h"

namespace rtf::detail {
namespace {

constexpr int kMaxDepth = 512;

enum class Dest {
    Text,
    Skip,
    FontTable,
    ColorTable,
    ListText,  // \pntext, \listtext: the marker a writer put before an item
    PnGroup,   // \pn: the bullet or numbering of the paragraph
    FieldInst, // \fldinst: a field's instruction (a hyperlink's address)
};

enum class ListKind { None, Bullet, Numbered, Unresolved };

struct CharState {
    int font = -1;  // -1: the document's default font
    int halfPoints = 0;  // 0: the default size
    bool bold = false, italic = false, underline = false, strike = false;
    bool hidden = false;  // \v: text a writer keeps out of sight
    int fg = 0, bg = 0;  // colour table indexes; 0 is "auto"
    int uc = 1;
    QString href;  // the address of the hyperlink field the text is in
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0;  // twips
    bool inTable = false;
    ListKind list = ListKind::None;
    int ls = 0;
    bool restart = false;  // \pnstart: a new list begins here
};

struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    bool star = false;  // \* seen: an unknown destination word means skip
    bool upr = false;   // \upr: the ANSI twin of the \*\ud group that follows
};

struct Font {
    QString name;
    int charset = 0;
    int codePage = 0;
};

struct Color {
    bool automatic = true;
    int r = 0, g = 0, b = 0;
};

int CharsetCodePage(int charset) {
    switch (charset) {
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        case 254: return 437;
        case 255: return 850;
        default: return 0;  // ANSI, default, symbol: the document's code page
    }
}

// Destinations whose content is never text of the document. Every control
// word of a text is looked up here, so the names are kept sorted.
bool IsSkippedDestination(std::string_view w) {
    static const auto kSkip = [] {
        std::vector<std::string_view> names = {
            "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
            "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
            "atnauthor", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
            "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles",
            "pgdsctbl", "filetbl", "private", "bkmkstart", "bkmkend", "shp", "shppict",
            "nonshppict", "fldinst", "template", "userprops", "docvar", "txe", "xe", "tc",
            "rxe", "sp", "sn", "sv", "mmathPr", "pntxtb", "pntxta", "objdata", "ftnsep",
            "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "listpicture", "panose",
            "falt", "pnseclvl", "protusertbl", "defchp", "defpap", "fchars", "lchars",
            "docinfo", "pgptbl", "author", "operator", "title", "subject", "keywords",
            "comment", "doccomm", "company", "buptim", "creatim", "printim", "revtim",
            "blipuid", "picprop", "wgrffmtfilter", "passwordhash", "background"};
        std::sort(names.begin(), names.end());
        return names;
    }();
    return std::binary_search(kSkip.begin(), kSkip.end(), w);
}

// The address of a field instruction HYPERLINK "address" (switches such as
// \\l after it ignored); empty for any other field.
QString HyperlinkTarget(const std::string& inst) {
    const std::size_t at = inst.find("HYPERLINK");
    if (at == std::string::npos) return {};
    const std::size_t open = inst.find('"', at);
    if (open == std::string::npos) return {};
    const std::size_t close = inst.find('"', open + 1);
    if (close == std::string::npos) return {};
    return QString::fromUtf8(inst.substr(open + 1, close - open - 1));
}

class Reader {
public:
    Reader(QTextCursor& cursor, std::string_view in, ReadMode mode, const Defaults& defaults)
        : cur_(&cursor), in_(in), mode_(mode), defaults_(defaults) {}
    // Reads only the text, into `text`, as the document's plain text would
    // give it: no document is built.
    Reader(QString& text, std::string_view in, const Defaults& defaults)
        : text_(&text), in_(in), mode_(ReadMode::WholeDocument), defaults_(defaults) {}

    void Run() {
        if (cur_) {
            if (cur_->hasSelection()) cur_->removeSelectedText();
            cur_->beginEditBlock();
            // Where a break splits the paragraph the RTF lands in, the rest
            // of that paragraph keeps its own format.
            hostFormat_ = cur_->blockFormat();
        }
        stack_.push_back(Group{});
        bool started = false;
        // Whatever comes before the document's group is not part of it.
        while (pos_ < in_.size() && in_[pos_] != '{') ++pos_;
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                if (!started) {
                    started = true;  // the outermost group is the document
                    continue;
                }
                OpenGroup();
            } else if (c == '}') {
                ++pos_;
                if (overflow_ > 0) {
                    --overflow_;
                } else if (stack_.size() <= 1) {
                    break;  // the document's own group has closed
                } else {
                    CloseGroup();
                }
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                ++pos_;
            } else if (!PlainSpan()) {
                ++pos_;
                Byte(static_cast<unsigned char>(c));
            }
        }
        FlushBytes();
        FlushRun();
        if (pendingBreak_) {
            // A paragraph mark at the very end closes the last paragraph of a
            // whole document; an insertion keeps it as a break.
            if (mode_ == ReadMode::Insert) MaterializeBreak();
        } else if (mode_ == ReadMode::WholeDocument) {
            ApplyParagraph();
        }
        if (cur_) cur_->endEditBlock();
    }

private:
    Group& G() { return stack_.back(); }

    void OpenGroup() {
        FlushBytes();
        skip_ = 0;
        if (stack_.size() >= kMaxDepth) {
            ++overflow_;
            return;
        }
        Group g = G();
        g.star = false;
        g.upr = false;
        // Inside \upr only the Unicode group counts; the ANSI one is a copy.
        if (G().upr) g.dest = Dest::Skip;
        stack_.push_back(g);
    }

    void CloseGroup() {
        FlushBytes();
        skip_ = 0;
        Group closed = G();
        stack_.pop_back();
        if (closed.dest == Dest::FontTable) CommitFont();
        if (closed.dest == Dest::PnGroup && G().dest != Dest::PnGroup) {
            // The numbering a \pn group describes belongs to the paragraph.
            G().para.list = closed.para.list;
            G().para.restart = closed.para.restart;
        }
        if (closed.dest == Dest::ListText && G().dest != Dest::ListText) inListText_ = false;
    }

    // ---- control words -------------------------------------------------

    void ControlWord() {
        ++pos_;  // the backslash
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        bool hasParam = false;
        std::int64_t param = 0;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        std::size_t digits = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            if (digits < 10) param = param * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        hasParam = digits > 0;
        if (negative) param = -param;
        param = std::clamp<std::int64_t>(param, INT32_MIN, INT32_MAX);
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter
        Word(word, hasParam, static_cast<int>(param));
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void ControlSymbol(char c) {
        switch (c) {
            case '\'': {
                int value = 0;
                int n = 0;
                while (n < 2 && pos_ < in_.size() && Hex(in_[pos_]) >= 0) {
                    value = value * 16 + Hex(in_[pos_]);
                    ++pos_;
                    ++n;
                }
                if (n == 0) return;
                if (SkipFallback()) return;
                if (G().dest == Dest::Text || G().dest == Dest::ListText || G().dest == Dest::FontTable)
                    AddByte(static_cast<char>(value), false);
                return;
            }
            case '\\': case '{': case '}': Byte(static_cast<unsigned char>(c)); return;
            case '~': Special(0x00A0); return;
            case '_': Special(0x2011); return;
            case '-': return;  // optional hyphen: not shown
            case '*': G().star = true; return;
            case '\r': case '\n': Word("par", false, 0); return;
            case '\t': Special(u'\t'); return;
            default: return;
        }
    }

    // A run of plain characters in the text of the run being gathered, taken
    // at once: the same as each going through Byte and Emit, without the
    // turns per character that make a long document slow to read.
    bool PlainSpan() {
        const Group& g = G();
        if (skip_ > 0 || g.dest != Dest::Text || g.chr.hidden || pendingBreak_ || pendingCells_ > 0 ||
            !bytes_.isEmpty() || !runValid_ || !(g.chr == runState_))
            return false;
        const std::size_t end = PlainEnd(in_, pos_);
        if (end == pos_) return false;
        run_.append(QLatin1StringView(in_.data() + pos_, static_cast<qsizetype>(end - pos_)));
        pos_ = end;
        return true;
    }

    // Where the run of plain characters from `at` ends: the first byte below
    // a blank, outside ASCII, or one of \ { }. A search reads the text of
    // thousands of records, so many bytes are tested at a time.
    static std::size_t PlainEnd(std::string_view in, std::size_t at) {
#ifdef __SSE2__
        const __m128i blank = _mm_set1_epi8(0x20), slash = _mm_set1_epi8('\\'), open = _mm_set1_epi8('{'),
                      close = _mm_set1_epi8('}');
        while (at + 16 <= in.size()) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + at));
            // Taken as signed, the bytes from 0x80 up are below a blank too.
            const __m128i stop = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi8(v, blank), _mm_cmpeq_epi8(v, slash)),
                _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)));
            if (const int mask = _mm_movemask_epi8(stop)) return at + static_cast<std::size_t>(__builtin_ctz(mask));
            at += 16;
        }
#endif
        while (at < in.size()) {
            const auto b = static_cast<unsigned char>(in[at]);
            if (b < 0x20 || b >= 0x80 || b == '\\' || b == '{' || b == '}') break;
            ++at;
        }
        return at;
    }

    // Characters after \uN that stand in for it in readers without Unicode.
    bool SkipFallback() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        return false;
    }

    void Word(std::string_view w, bool hasParam, int p) {
        Group& g = G();
        const bool star = g.star;
        g.star = false;
        FlushBytes();
        if (skip_ > 0 && w != "u" && w != "bin") {
            // A control word stands for one fallback character.
            --skip_;
            return;
        }
        if (w == "bin") {
            // Raw bytes follow; they are never text.
            const std::size_t n = hasParam && p > 0 ? static_cast<std::size_t>(p) : 0;
            pos_ += std::min(n, in_.size() - pos_);
            return;
        }
        if (w == "ud" && stack_.size() >= 2 && stack_[stack_.size() - 2].upr) {
            g.dest = stack_[stack_.size() - 2].dest;
            return;
        }
        if (g.dest == Dest::Skip) return;

        // Destinations.
        if (w == "upr") { g.upr = true; return; }
        if (w == "fonttbl") { g.dest = Dest::FontTable; return; }
        if (w == "colortbl") { g.dest = Dest::ColorTable; return; }
        if (w == "pntext" || w == "listtext") {
            g.dest = Dest::ListText;
            if (!inListText_) listText_.clear();
            inListText_ = true;
            return;
        }
        if (w == "pn") { g.dest = Dest::PnGroup; g.para.list = ListKind::Bullet; return; }
        if (w == "fldinst") {
            g.dest = Dest::FieldInst;
            fieldInst_.clear();
            return;
        }
        if (w == "fldrslt") {
            g.dest = Dest::Text;
            g.chr.href = HyperlinkTarget(fieldInst_);
            fieldInst_.clear();
            return;
        }
        if (IsSkippedDestination(w)) { g.dest = Dest::Skip; return; }

        switch (g.dest) {
            case Dest::FontTable: FontWord(w, hasParam, p); return;
            case Dest::ColorTable: ColorWord(w, p); return;
            case Dest::PnGroup: PnWord(w, p); return;
            default: break;
        }
        if (TextWord(g, w, hasParam, p)) return;
        // An unknown word after \* makes its group a destination we skip.
        if (star) g.dest = Dest::Skip;
    }

    void FontWord(std::string_view w, bool hasParam, int p) {
        if (w == "f") {
            CommitFont();
            fontId_ = p;
            fontName_.clear();
            fontCharset_ = 0;
            fontCodePage_ = 0;
            fontOpen_ = true;
        } else if (w == "fcharset") {
            fontCharset_ = p;
        } else if (w == "cpg") {
            fontCodePage_ = p;
        } else if (w == "u" && hasParam) {
            const int v = p < 0 ? p + 65536 : p;
            if (v >= 0 && v <= 0xFFFF) fontName_.append(QChar(static_cast<char16_t>(v)));
            skip_ = G().chr.uc;
        }
    }

    void CommitFont() {
        FlushBytes();
        if (!fontOpen_) return;
        Font f;
        f.name = CleanFontName(fontName_);
        f.charset = fontCharset_;
        f.codePage = fontCodePage_ ? fontCodePage_ : CharsetCodePage(fontCharset_);
        fonts_[fontId_] = f;
        fontOpen_ = false;
        fontName_.clear();
    }

    void ColorWord(std::string_view w, int p) {
        const int v = std::clamp(p, 0, 255);
        if (w == "red") { color_.r = v; color_.automatic = false; }
        else if (w == "green") { color_.g = v; color_.automatic = false; }
        else if (w == "blue") { color_.b = v; color_.automatic = false; }
    }

    void PnWord(std::string_view w, int p) {
        ParaState& para = G().para;
        if (w == "pnlvlblt") para.list = ListKind::Bullet;
        else if (w == "pnlvlbody" || w == "pndec" || w == "pnucrm" || w == "pnlcrm" ||
                 w == "pnucltr" || w == "pnlcltr")
            para.list = ListKind::Numbered;
        else if (w == "pnstart") para.restart = true;
        else if (w == "pnlvlcont") para.list = ListKind::None;
    }

    // Words of the document body; false when the word is not one of ours.
    bool TextWord(Group& g, std::string_view w, bool hasParam, int p) {
        CharState& c = g.chr;
        ParaState& para = g.para;
        const bool on = !hasParam || p != 0;
        // Character properties.
        if (w == "b") { c.bold = on; return true; }
        if (w == "i") { c.italic = on; return true; }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") {
            c.underline = on;
            return true;
        }
        if (w == "ulnone") { c.underline = false; return true; }
        if (w == "strike" || w == "striked") { c.strike = on; return true; }
        if (w == "v") { c.hidden = on; return true; }
        if (w == "f") { c.font = p; return true; }
        if (w == "fs") { c.halfPoints = p > 0 ? std::min(p, 3276) : 0; return true; }
        if (w == "cf") { c.fg = std::max(p, 0); return true; }
        if (w == "cb" || w == "highlight" || w == "chcbpat") { c.bg = std::max(p, 0); return true; }
        if (w == "plain") {
            const int uc = c.uc;
            c = CharState{};
            c.uc = uc;
            return true;
        }
        if (w == "uc") { c.uc = std::clamp(p, 0, 16); return true; }
        if (w == "u") {
            if (!hasParam) return true;
            FlushBytes();
            int v = p;
            if (v < 0) v += 65536;
            if (v >= 0 && v <= 0xFFFF && (g.dest == Dest::Text || g.dest == Dest::ListText))
                Emit(QChar(static_cast<char16_t>(v)));
            skip_ = c.uc;
            return true;
        }
        // Document properties.
        if (w == "ansicpg") { if (p > 0) codePage_ = p; return true; }
        if (w == "ansi") { codePage_ = 1252; return true; }
        if (w == "mac") { codePage_ = 10000; return true; }
        if (w == "pc") { codePage_ = 437; return true; }
        if (w == "pca") { codePage_ = 850; return true; }
        if (w == "deff") { defaultFont_ = p; return true; }
        // Paragraph properties.
        if (w == "pard") {
            para = ParaState{};
            return true;
        }
        if (w == "ql") { para.align = Qt::AlignLeft; return true; }
        if (w == "qc") { para.align = Qt::AlignHCenter; return true; }
        if (w == "qr") { para.align = Qt::AlignRight; return true; }
        if (w == "qj") { para.align = Qt::AlignJustify; return true; }
        if (w == "li") { para.li = p; return true; }
        if (w == "ri") { para.ri = p; return true; }
        if (w == "fi") { para.fi = p; return true; }
        if (w == "intbl") { para.inTable = true; return true; }
        if (w == "ls") {
            para.ls = p;
            if (para.list == ListKind::None) para.list = ListKind::Unresolved;
            return true;
        }
        // Specials.
        if (w == "par") { Paragraph(); return true; }
        if (w == "line") { Special(u'\u2028'); return true; }
        if (w == "tab") { Special(u'\t'); return true; }
        if (w == "emdash") { Special(0x2014); return true; }
        if (w == "endash") { Special(0x2013); return true; }
        if (w == "bullet") { Special(0x2022); return true; }
        if (w == "lquote") { Special(0x2018); return true; }
        if (w == "rquote") { Special(0x2019); return true; }
        if (w == "ldblquote") { Special(0x201C); return true; }
        if (w == "rdblquote") { Special(0x201D); return true; }
        if (w == "emspace") { Special(0x2003); return true; }
        if (w == "enspace") { Special(0x2002); return true; }
        if (w == "qmspace") { Special(0x2005); return true; }
        if (w == "zwj") { Special(0x200D); return true; }
        if (w == "zwnj") { Special(0x200C); return true; }
        if (w == "cell" || w == "nestcell") { Cell(); return true; }
        if (w == "row" || w == "nestrow") { Row(); return true; }
        if (w == "trowd") { return true; }
        if (w == "sect" || w == "page") { Paragraph(); return true; }
        return false;
    }

    // ---- text ----------------------------------------------------------

    void Byte(unsigned char b) {
        if (SkipFallback()) return;
        Group& g = G();
        switch (g.dest) {
            case Dest::Text:
            case Dest::ListText:
                if (b == '\t') {
                    FlushBytes();
                    Emit(QChar('\t'));
                } else if (b >= 0x80) {
                    AddByte(static_cast<char>(b), true);
                } else if (b >= 0x20) {
                    FlushBytes();
                    Emit(QChar(b));
                }
                return;
            case Dest::FontTable:
                if (b == ';') {
                    CommitFont();
                } else if (b >= 0x80) {
                    AddByte(static_cast<char>(b), true);
                } else if (b >= 0x20) {
                    FlushBytes();
                    fontName_.append(QChar(b));
                }
                return;
            case Dest::FieldInst:
                if (b >= 0x20 && fieldInst_.size() < 4096) fieldInst_.push_back(static_cast<char>(b));
                return;
            case Dest::ColorTable:
                if (b == ';') {
                    colors_.push_back(color_);
                    color_ = Color{};
                }
                return;
            default:
                return;
        }
    }

    // Bytes are gathered so that a double-byte code page sees both halves of
    // a character. Raw bytes (not \'hh) are not proper RTF, but text pasted
    // into RTF by a program is UTF-8; they are read as UTF-8 when valid.
    void AddByte(char b, bool raw) {
        if (!bytes_.isEmpty() && raw != bytesRaw_) FlushBytes();
        bytesRaw_ = raw;
        bytes_.append(b);
    }

    void FlushBytes() {
        if (bytes_.isEmpty()) return;
        const QByteArray b = bytes_;
        bytes_.clear();
        if (bytesRaw_) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
            const QString s = utf8.decode(b);
            if (!utf8.hasError()) {
                if (G().dest == Dest::FontTable) fontName_ += s;
                else for (QChar ch : s) Emit(ch);
                return;
            }
        }
        if (G().dest == Dest::FontTable) {
            fontName_ += DecodeCodePage(fontCodePage_ ? fontCodePage_ : codePage_, b);
            return;
        }
        int cp = codePage_;
        const int fontId = G().chr.font >= 0 ? G().chr.font : defaultFont_;
        auto it = fonts_.find(fontId);
        if (it != fonts_.end() && it->second.codePage > 0) cp = it->second.codePage;
        if (it != fonts_.end() && it->second.charset == 2) {
            // A symbol font: its bullet is the one glyph writers use in text.
            QString s = DecodeCodePage(cp, b);
            for (QChar& ch : s)
                if (ch == QChar(0x2022) || ch == QChar(0xB7)) ch = QChar(0x2022);
            for (QChar ch : s) Emit(ch);
            return;
        }
        for (QChar ch : DecodeCodePage(cp, b)) Emit(ch);
    }

    void Special(char16_t code) {
        const QChar ch(code);
        FlushBytes();
        if (SkipFallback()) return;
        if (G().dest == Dest::Text || G().dest == Dest::ListText) Emit(ch);
    }

    void Emit(QChar ch) {
        if (ch.unicode() < 0x20 && ch != QChar('\t')) return;  // control characters are not text
        if (G().dest == Dest::ListText) {
            listText_.append(ch);
            return;
        }
        if (G().dest != Dest::Text || G().chr.hidden) return;
        if (pendingBreak_) MaterializeBreak();
        if (pendingCells_ > 0) {
            const int n = pendingCells_;
            pendingCells_ = 0;
            for (int i = 0; i < n; ++i) Emit(QChar('\t'));
        }
        if (!(G().chr == runState_) || !runValid_) {
            FlushRun();
            runState_ = G().chr;
            runValid_ = true;
        }
        if (IsBreak(ch)) runHasBreaks_ = true;
        run_.append(ch);
    }

    // The characters that insertText turns into paragraph ends, and line
    // breaks: the plain text gives each as CR LF.
    static bool IsBreak(QChar ch) {
        const char16_t u = ch.unicode();
        return u == 0x2029 || u == 0x2028 || u == 0xFDD0 || u == 0xFDD1;
    }

    QTextCharFormat FormatOf(const CharState& c) const {
        QTextCharFormat f;
        const int id = c.font >= 0 ? c.font : defaultFont_;
        auto it = fonts_.find(id);
        QString family = it != fonts_.end() && !it->second.name.isEmpty() ? it->second.name
                                                                            : defaults_.fontName;
        f.setFontFamilies({family});
        // 12 points is the size RTF means when it names none.
        f.setFontPointSize(c.halfPoints > 0 ? c.halfPoints / 2.0 : 12.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        if (c.fg > 0 && c.fg < static_cast<int>(colors_.size()) && !colors_[c.fg].automatic)
            f.setForeground(QColor(colors_[c.fg].r, colors_[c.fg].g, colors_[c.fg].b));
        if (c.bg > 0 && c.bg < static_cast<int>(colors_.size()) && !colors_[c.bg].automatic)
            f.setBackground(QColor(colors_[c.bg].r, colors_[c.bg].g, colors_[c.bg].b));
        if (!c.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(c.href);
        }
        return f;
    }

    void FlushRun() {
        if (run_.isEmpty()) return;
        if (cur_) {
            cur_->insertText(run_, FormatOf(runState_));
        } else {
            // What the document would make of the run.
            if (!runHasBreaks_) {
                text_->append(run_);
            } else {
                for (QChar ch : run_) {
                    if (IsBreak(ch)) text_->append(QStringLiteral("\r\n"));
                    else text_->append(ch);
                }
            }
        }
        run_.clear();
        runHasBreaks_ = false;
    }

    // ---- paragraphs ----------------------------------------------------

    void Paragraph() {
        if (G().dest != Dest::Text) return;
        if (pendingBreak_) MaterializeBreak();
        pendingCells_ = 0;
        FlushRun();
        ApplyParagraph();
        pendingBreak_ = true;
    }

    void Cell() {
        if (G().dest != Dest::Text) return;
        if (pendingBreak_) MaterializeBreak();
        ++pendingCells_;
    }

    void Row() {
        if (G().dest != Dest::Text) return;
        pendingCells_ = 0;
        if (pendingBreak_) return;  // the row's last paragraph is already closed
        FlushRun();
        ApplyParagraph();
        pendingBreak_ = true;
    }

    void MaterializeBreak() {
        pendingBreak_ = false;
        FlushRun();
        if (!cur_) {
            text_->append(QStringLiteral("\r\n"));
            return;
        }
        cur_->insertBlock(hostFormat_);
        lastWasListItem_ = lastWasListItem_ && cur_->block().previous() == lastListBlock_;
    }

    // Gives the paragraph the cursor is in the current paragraph properties.
    void ApplyParagraph() {
        if (!cur_) {
            // Alignment, indents and lists do not show in the plain text.
            G().para.restart = false;
            listText_.clear();
            return;
        }
        const ParaState& para = G().para;
        QTextBlock block = cur_->block();
        ListKind kind = para.list;
        const bool restart = para.restart;
        G().para.restart = false;  // only the first item starts a new list
        if (kind == ListKind::Unresolved) kind = KindFromMarker(listText_);
        const int number = MarkerNumber(listText_);
        listText_.clear();

        if (QTextList* old = block.textList()) old->remove(block);
        QTextBlockFormat bf;
        bf.setAlignment(para.align);
        bf.setLeftMargin(std::max(0, para.li) / 15.0);
        bf.setRightMargin(std::max(0, para.ri) / 15.0);
        bf.setTextIndent(para.fi / 15.0);
        cur_->setBlockFormat(bf);

        if (kind == ListKind::None) {
            lastWasListItem_ = false;
            return;
        }
        const QTextListFormat::Style style =
            kind == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
        // An item joins the list before it when it follows that list's last
        // item. A numbered item joins the list its marker's number goes on
        // with: the one it follows, or one read earlier, past paragraphs of
        // other kinds and other lists (a list a paste went into the middle
        // of is written so). Read as a new list it would count from 1 again,
        // and joined to the wrong one it would show another number.
        const bool follows = lastWasListItem_ && lastList_ && block.previous() == lastListBlock_ &&
                             lastList_->format().style() == style;
        QTextList* into = nullptr;
        if (!restart) {
            if (style == QTextListFormat::ListDecimal && number > 1) {
                if (follows && lastList_->count() + 1 == number) into = lastList_;
                for (auto it = numbered_.rbegin(); it != numbered_.rend() && !into; ++it)
                    if (*it && (*it)->count() + 1 == number) into = *it;
            }
            if (!into && follows) into = lastList_;
        }
        if (into) {
            into->add(block);
            lastList_ = into;
        } else {
            QTextListFormat lf;
            lf.setStyle(style);
            lf.setIndent(para.li > 0 ? 0 : 1);
            lastList_ = cur_->createList(lf);
            if (style == QTextListFormat::ListDecimal) numbered_.emplace_back(lastList_);
        }
        lastListBlock_ = cur_->block();
        lastWasListItem_ = true;
        // The item's marker is drawn in the paragraph's own character
        // format: it takes that of the item's first letters, so that no
        // marker (the first of a text, which has the document's default)
        // is drawn larger than its neighbours.
        const QTextBlock item = cur_->block();
        if (!item.begin().atEnd()) {
            QTextCursor marker(item);
            marker.setBlockCharFormat(item.begin().fragment().charFormat());
        }
    }

    // The number of a marker such as "3." or "3)", 0 for any other.
    static int MarkerNumber(const QString& marker) {
        const QString m = marker.trimmed();
        if (m.size() < 2 || (m.back() != '.' && m.back() != ')')) return 0;
        bool ok = false;
        const int n = m.left(m.size() - 1).toInt(&ok);
        return ok && n > 0 ? n : 0;
    }

    // A list item's marker as the writer spelled it: "1." or "iv)" means a
    // numbered list, anything else a bulleted one.
    static ListKind KindFromMarker(const QString& marker) {
        const QString m = marker.trimmed();
        if (m.isEmpty()) return ListKind::Bullet;
        const QChar last = m.back();
        if ((last == '.' || last == ')') && m.size() >= 2) {
            const QString body = m.left(m.size() - 1);
            bool allDigits = true, allLetters = true;
            for (QChar ch : body) {
                allDigits = allDigits && ch.isDigit();
                allLetters = allLetters && ch.isLetter() && ch.unicode() < 0x80;
            }
            if (allDigits || (allLetters && body.size() <= 4)) return ListKind::Numbered;
        }
        return ListKind::Bullet;
    }

    QTextCursor* cur_ = nullptr;
    QString* text_ = nullptr;
    std::string_view in_;
    std::size_t pos_ = 0;
    ReadMode mode_;
    const Defaults& defaults_;

    std::vector<Group> stack_;
    int overflow_ = 0;  // groups opened beyond the depth bound
    int skip_ = 0;      // fallback characters still to skip after \uN
    std::string fieldInst_;  // the instruction of the field being read
    QByteArray bytes_;  // bytes not yet decoded
    bool bytesRaw_ = false;

    int codePage_ = 1252;
    int defaultFont_ = 0;
    std::unordered_map<int, Font> fonts_;
    int fontId_ = 0;
    QString fontName_;
    int fontCharset_ = 0;
    int fontCodePage_ = 0;
    bool fontOpen_ = false;
    std::vector<Color> colors_;
    Color color_;

    QString run_;
    bool runHasBreaks_ = false;  // run_ holds a character IsBreak takes
    CharState runState_;
    bool runValid_ = false;

    bool pendingBreak_ = false;
    int pendingCells_ = 0;
    QString listText_;
    bool inListText_ = false;
    QPointer<QTextList> lastList_;
    std::vector<QPointer<QTextList>> numbered_;  // the numbered lists read so far
    QTextBlock lastListBlock_;
    bool lastWasListItem_ = false;
    QTextBlockFormat hostFormat_;
};

}  // namespace

void ReadRtf(QTextCursor& cursor, std::string_view rtf, ReadMode mode, const Defaults& defaults) {
    Reader(cursor, rtf, mode, defaults).Run();
}

QString ReadRtfText(std::string_view rtf, const Defaults& defaults) {
    QString text;
    Reader(text, rtf, defaults).Run();
    return text;
}

}  // namespace rtf::detail
