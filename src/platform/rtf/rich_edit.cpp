/*
 * Holds the state and behaviour of a rich-text box on top of a QTextDocument: content, selection,
 * formatting, search, loading and saving, undo and user input. One long-lived cursor is the
 * selection; property reads collect values across it and answer Null when they differ, while
 * property writes apply a format to what it covers. Edits run inside a Batch, so nested calls and
 * the document's own change signal add up to one onChange, followed by onSelChange if the
 * selection moved. A depth counter tells the user's edits from the program's. The User... methods
 * respect the lock and the length limit, which the program's own setters do not consult.
 */
#include "platform/rtf/rich_edit.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <optional>

#include "platform/rtf/document_impl.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

namespace rtf {

// The selection itself: anchor and position of this one cursor. Qt shifts it when the document is
// edited through other cursors, so methods can work with temporary cursors and need not restore
// it.
struct RichEdit::Cursor {
    QTextCursor c;
};

// Everything one property assignment or method does counts as one change:
// Change is raised once, when the outermost batch ends, then SelChange when
// the selection moved.
struct RichEdit::Batch {
    explicit Batch(RichEdit& e) : e_(e) { ++e_.batchDepth_; }
    // Destructors are noexcept by default, and an exception leaving an event handler would then
    // end the program; noexcept(false) lets it reach whoever made the change.
    ~Batch() noexcept(false) {
        // The depth drops before the handlers run, so a handler that sets a property opens a new
        // outermost batch, which raises events of its own.
        if (--e_.batchDepth_ > 0) return;
        if (e_.changed_) {
            // Cleared before the handler is called; clearing it afterwards would wipe out the mark
            // of an edit the handler itself makes.
            e_.changed_ = false;
            if (e_.onChange) e_.onChange();
        }
        e_.ReportSelection();
    }
    RichEdit& e_;
};

// The whole content set by the program: its change is not the user's, also
// when a user's edit is what made the program set it. Declared before the
// batch, so it outlives the change the batch reports.
struct RichEdit::ProgramWrite {
    // The depth reads 0 for the length of the write and then gets its old value back: a handler
    // that runs at depth 1 and sets Text sees 1 again once the write has raised its events.
    explicit ProgramWrite(RichEdit& e) : e_(e), saved_(std::exchange(e.userDepth_, 0)) {}
    ~ProgramWrite() { e_.userDepth_ = saved_; }
    RichEdit& e_;
    int saved_;
};

namespace {

QTextDocument& QDoc(Document& d) { return d.impl().doc; }
const QTextDocument& QDoc(const Document& d) { return d.impl().doc; }

QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The runtime's &H00BBGGRR colour of a text brush; the automatic colour is
// the window text, black.
std::int32_t ColorOf(const QBrush& b) {
    if (b.style() == Qt::NoBrush) return 0;
    const QColor c = b.color();
    // Red sits in the lowest byte: red 255, green 128, blue 0 gives &H0080FF, which is 33023.
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}

// The blocks a selection touches: a selection that ends right at the start
// of a paragraph does not touch that paragraph.
template <class F>
void ForEachBlock(const QTextDocument& doc, int s, int e, F f) {
    // With a first paragraph "ab" at 0 to 2 and the next starting at 3, the selection 0 to 3 looks
    // up position 2 and stays in the first paragraph. An empty selection yields the one paragraph
    // holding the caret.
    QTextBlock first = doc.findBlock(s);
    QTextBlock last = doc.findBlock(e > s ? e - 1 : s);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        f(b);
        if (b == last) break;
    }
}

// One value for all of them, or Null.
vb::Variant Uniform(const std::vector<vb::Variant>& values) {
    if (values.empty()) return vb::Variant::Null();
    // Comparing with the first value is enough: one that differs settles the answer as Null.
    for (const vb::Variant& v : values)
        if (!vb::Equals(v, values.front())) return vb::Variant::Null();
    return values.front();
}

// Fifteen twips to the pixel, that is 1440 to the inch at 96 pixels. Setters store twips / 15.0,
// and rounding here restores the exact number: 100 twips are kept as 6.667 pixels and read back as
// 100.
int Twips(double px) { return static_cast<int>(std::lround(px * 15)); }

// Null, meaning a paragraph in no list, is accepted and is not a bullet; neither is a numbered
// list.
bool IsBulletList(const QTextList* l) {
    if (!l) return false;
    const auto s = l->format().style();
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare;
}

int CheckedTwips(const vb::Variant& v) { return vb::CLng(v); }

}  // namespace

RichEdit::RichEdit() : cursor_(std::make_unique<Cursor>()) {
    QTextDocument& d = QDoc(doc_);
    cursor_->c = QTextCursor(&d);
    // Edits the view makes to the document directly (typing in the desktop
    // widget) come through here; our own edits are batched.
    QObject::connect(&d, &QTextDocument::contentsChanged, &d, [this] {
        // Inside a batch the signal only leaves a mark; raising the event here would fire it in
        // the middle of a method, perhaps several times.
        if (batchDepth_ > 0) {
            changed_ = true;
            return;
        }
        // Outside a batch the edit came straight from the view and so counts as the user's. ByUser
        // is declared before the batch and therefore still holds when the batch's destructor
        // raises the events.
        ByUser user(*this);
        Batch b(*this);
        changed_ = true;
    });
}

// The connected lambda captures this, so it is cut off before the members are torn down.
RichEdit::~RichEdit() { QObject::disconnect(&QDoc(doc_), nullptr, nullptr, nullptr); }

void RichEdit::ReportSelection() {
    // Only start and length are compared: turning a selection round, so that anchor and position
    // swap, raises nothing. The new values are stored before the handler runs, so a batch opened
    // inside it compares with the current selection and does not report the same move again.
    const int s = SelStart(), l = SelLength();
    if (s == lastStart_ && l == lastLength_) return;
    lastStart_ = s;
    lastLength_ = l;
    if (onSelChange) onSelChange();
}

// ---- content ---------------------------------------------------------

std::string RichEdit::Text() const { return doc_.Text(); }

void RichEdit::Text(std::string_view text) {
    ProgramWrite program(*this);
    Batch b(*this);
    doc_.SetText(text);
    // Undo must not lead back to the content that was just replaced.
    QDoc(doc_).clearUndoRedoStacks();
    cursor_->c.setPosition(0);
    // Set by hand, so Change is raised for each assignment whether or not the document signalled
    // one.
    changed_ = true;
}

std::string RichEdit::TextRTF() const { return doc_.Rtf(); }

void RichEdit::TextRTF(std::string_view rtf) {
    ProgramWrite program(*this);
    Batch b(*this);
    doc_.SetRtf(rtf);
    QDoc(doc_).clearUndoRedoStacks();
    cursor_->c.setPosition(0);
    changed_ = true;
}

// ---- selection -------------------------------------------------------

int RichEdit::SelStart() const { return cursor_->c.selectionStart(); }
int RichEdit::SelLength() const { return cursor_->c.selectionEnd() - cursor_->c.selectionStart(); }
// Anchor and Position keep the direction of the selection, SelStart and SelLength do not: after
// Select(8, 3) they are 8 and 3, while SelStart is 3 and SelLength 5.
int RichEdit::Anchor() const { return cursor_->c.anchor(); }
int RichEdit::Position() const { return cursor_->c.position(); }

// Negative values raise an error, values past the end are pulled back to it. The move drops any
// selection, so a caller sets SelStart first and SelLength second.
void RichEdit::SelStart(int start) {
    if (start < 0) vb::Raise(vb::err::InvalidPropertyValue);
    Batch b(*this);
    cursor_->c.setPosition(std::min(start, doc_.Length()));
}

void RichEdit::SelLength(int length) {
    if (length < 0) vb::Raise(vb::err::InvalidPropertyValue);
    Batch b(*this);
    const int s = SelStart();
    cursor_->c.setPosition(s);
    // The sum is taken in 64 bits, since a start of 10 plus the largest int as length would
    // overflow; the result is then cut to the end of the text. The anchor is at the start by now,
    // so the selection runs forwards afterwards.
    cursor_->c.setPosition(static_cast<int>(std::min<long long>(static_cast<long long>(s) + length, doc_.Length())),
                           QTextCursor::KeepAnchor);
}

// Unlike the SelStart and SelLength setters, this clamps negative values instead of raising an
// error, and it keeps the direction given.
void RichEdit::Select(int anchor, int position) {
    Batch b(*this);
    const int len = doc_.Length();
    cursor_->c.setPosition(std::clamp(anchor, 0, len));
    cursor_->c.setPosition(std::clamp(position, 0, len), QTextCursor::KeepAnchor);
}

// The word is looked up with a copy of the cursor, so the present selection stays as it is when
// there is no word at the caret.
void RichEdit::SelectWord() {
    QTextCursor c = cursor_->c;
    c.clearSelection();
    c.select(QTextCursor::WordUnderCursor);
    if (c.hasSelection()) Select(c.selectionStart(), c.selectionEnd());
}

// Moves a copy, leaving the selection alone. At the end of the document going forward, or the
// start going back, the result is the position passed in.
int RichEdit::WordStep(int from, bool forward) const {
    QTextCursor c = cursor_->c;
    c.clearSelection();
    c.setPosition(from);
    c.movePosition(forward ? QTextCursor::NextWord : QTextCursor::PreviousWord);
    return c.position();
}

std::string RichEdit::SelText() const { return doc_.RangeText(SelStart(), SelLength()); }

void RichEdit::SelText(std::string_view text) {
    Batch b(*this);
    const int s = SelStart();
    // The caret advances by the returned count and not by text.size(), which counts UTF-8 bytes:
    // "é" is two bytes but one document position. Empty text simply deletes the selection.
    const int n = doc_.ReplaceText(s, SelLength(), text);
    cursor_->c.setPosition(s + n);
}

std::string RichEdit::SelRTF() const { return doc_.RangeRtf(SelStart(), SelLength()); }

std::string RichEdit::SelHTML() const { return QTextDocumentFragment(cursor_->c).toHtml().toStdString(); }

void RichEdit::SelRTF(std::string_view rtf) {
    Batch b(*this);
    const int s = SelStart();
    const int n = doc_.ReplaceRtf(s, SelLength(), rtf);
    cursor_->c.setPosition(s + n);
}

// ---- character formats -----------------------------------------------

namespace {

// With no selection the answer is the format at the caret, the one typed text would get. Otherwise
// each run of equal format that overlaps the selection gives one value, and Uniform merges them.
template <class Get>
vb::Variant CharProp(const QTextDocument& doc, const QTextCursor& cur, Get get) {
    const int s = cur.selectionStart(), e = cur.selectionEnd();
    if (s == e) return get(cur.charFormat());
    std::vector<vb::Variant> values;
    ForEachBlock(doc, s, e, [&](const QTextBlock& b) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Runs that merely touch the selection are left out: for 4 to 9, a run covering 0 to 4
            // and one starting at 9 are both skipped.
            if (f.position() + f.length() <= s || f.position() >= e) continue;
            values.push_back(get(f.charFormat()));
        }
    });
    // A selection can hold no run at all, for instance just the break between two empty
    // paragraphs.
    if (values.empty()) return get(cur.charFormat());
    return Uniform(values);
}

}  // namespace

// Defines getter and setter of one on/off property. Read is evaluated with the run's format as f;
// Write sees an empty format f and the flag on. Merging carries over only what Write set, so the
// other attributes of mixed text survive. Assigning Null does nothing, which lets a caller write
// back the Null it read from a mixed selection.
#define RTF_CHAR_FLAG(Name, Read, Write)                                                        \
    vb::Variant RichEdit::Name() const {                                                        \
        return CharProp(QDoc(doc_), cursor_->c, [](const QTextCharFormat& f) { return vb::Variant(Read); }); \
    }                                                                                           \
    void RichEdit::Name(const vb::Variant& v) {                                                 \
        if (v.IsNull()) return;                                                                 \
        const bool on = vb::CBool(v);                                                           \
        Batch b(*this);                                                                         \
        QTextCharFormat f;                                                                      \
        Write;                                                                                  \
        cursor_->c.mergeCharFormat(f);                                                          \
    }

RTF_CHAR_FLAG(SelBold, detail::IsBold(f), f.setFontWeight(on ? QFont::Bold : QFont::Normal))
RTF_CHAR_FLAG(SelItalic, f.fontItalic(), f.setFontItalic(on))
RTF_CHAR_FLAG(SelUnderline, f.fontUnderline(), f.setFontUnderline(on))
RTF_CHAR_FLAG(SelStrikeThru, f.fontStrikeOut(), f.setFontStrikeOut(on))
#undef RTF_CHAR_FLAG

vb::Variant RichEdit::SelFontName() const {
    // Runs without a family of their own report the document's default, so they compare equal to
    // runs that name that same font.
    const std::string def = doc_.DefaultFontName();
    return CharProp(QDoc(doc_), cursor_->c, [&](const QTextCharFormat& f) {
        const QString family = f.fontFamilies().toStringList().value(0);
        return vb::Variant(family.isEmpty() ? def : family.toStdString());
    });
}

void RichEdit::SelFontName(const vb::Variant& v) {
    if (v.IsNull()) return;
    const std::string name = vb::CStr(v);
    Batch b(*this);
    QTextCharFormat f;
    f.setFontFamilies({FromUtf8(name)});
    cursor_->c.mergeCharFormat(f);
}

vb::Variant RichEdit::SelFontSize() const {
    const double def = doc_.DefaultFontSize();
    return CharProp(QDoc(doc_), cursor_->c, [&](const QTextCharFormat& f) {
        // The point size is 0 when a run sets none; the document's default stands in for it.
        return vb::Variant(static_cast<float>(f.fontPointSize() > 0 ? f.fontPointSize() : def));
    });
}

void RichEdit::SelFontSize(const vb::Variant& v) {
    if (v.IsNull()) return;
    const double pt = vb::CDbl(v);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(pt > 0 && pt <= 1638)) vb::Raise(vb::err::InvalidPropertyValue);
    Batch b(*this);
    QTextCharFormat f;
    f.setFontPointSize(pt);
    cursor_->c.mergeCharFormat(f);
}

vb::Variant RichEdit::SelColor() const {
    return CharProp(QDoc(doc_), cursor_->c, [](const QTextCharFormat& f) {
        return vb::Variant::Long(ColorOf(f.foreground()));
    });
}

void RichEdit::SelColor(const vb::Variant& v) {
    if (v.IsNull()) return;
    const std::int32_t c = vb::CLng(v);
    Batch b(*this);
    if (c < 0) {
        // A system colour: the automatic text colour.
        const int s = SelStart(), e = s + SelLength();
        if (s == e) {
            // Merging can add or change a property but not take one away, so the full format is
            // read, the colour cleared and the whole set again.
            QTextCharFormat f = cursor_->c.charFormat();
            f.clearForeground();
            cursor_->c.setCharFormat(f);
            return;
        }
        // Done run by run, because setCharFormat replaces everything: one format for the whole
        // selection would flatten bold, fonts and sizes into one.
        ForEachBlock(QDoc(doc_), s, e, [&](const QTextBlock& blk) {
            for (auto it = blk.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                // Clips the run to the selection: for a selection 3 to 10 and a run 0 to 5, only 3
                // to 5 is recoloured.
                const int fs = std::max(s, fr.position()), fe = std::min(e, fr.position() + fr.length());
                if (fe <= fs) continue;
                QTextCursor cc(&QDoc(doc_));
                cc.setPosition(fs);
                cc.setPosition(fe, QTextCursor::KeepAnchor);
                QTextCharFormat f = fr.charFormat();
                f.clearForeground();
                cc.setCharFormat(f);
            }
        });
        return;
    }
    QTextCharFormat f;
    // The reverse of ColorOf: &H0080FF gives red 255, green 128, blue 0. Bits above the lowest 24
    // are ignored.
    f.setForeground(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    cursor_->c.mergeCharFormat(f);
}

// ---- paragraph formats -----------------------------------------------

namespace {

// Paragraph properties have no caret case: ForEachBlock yields the caret's paragraph even for an
// empty selection.
template <class Get>
vb::Variant ParaProp(const QTextDocument& doc, const QTextCursor& cur, Get get) {
    std::vector<vb::Variant> values;
    ForEachBlock(doc, cur.selectionStart(), cur.selectionEnd(),
                 [&](const QTextBlock& b) { values.push_back(get(b)); });
    return Uniform(values);
}

// Applies set to the format of each paragraph touched. The edit block makes it one undo step, and
// the local cursor leaves the selection where it is.
template <class Set>
void EachParagraph(QTextDocument& doc, const QTextCursor& cur, Set set) {
    std::vector<QTextBlock> blocks;
    ForEachBlock(doc, cur.selectionStart(), cur.selectionEnd(), [&](const QTextBlock& b) { blocks.push_back(b); });
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const QTextBlock& b : blocks) {
        c.setPosition(b.position());
        QTextBlockFormat f = b.blockFormat();
        set(f);
        // setBlockFormat replaces the whole format, so it is given the paragraph's existing one
        // with just the changes from set.
        c.setBlockFormat(f);
    }
    c.endEditBlock();
}

}  // namespace

vb::Variant RichEdit::SelBullet() const {
    return ParaProp(QDoc(doc_), cursor_->c, [](const QTextBlock& b) { return vb::Variant(IsBulletList(b.textList())); });
}

// The variable list carries the bullet list last met or made from one paragraph to the next, so
// neighbours share it. Take A plain, B bulleted, C plain, with no bullets before A: A gets a new
// list, B keeps its own, and C joins B's.
void RichEdit::SelBullet(const vb::Variant& v) {
    if (v.IsNull()) return;
    const bool on = vb::CBool(v);
    Batch b(*this);
    QTextDocument& d = QDoc(doc_);
    std::vector<QTextBlock> blocks;
    ForEachBlock(d, SelStart(), SelStart() + SelLength(), [&](const QTextBlock& blk) { blocks.push_back(blk); });
    QTextCursor c(&d);
    c.beginEditBlock();
    QTextList* list = nullptr;
    for (const QTextBlock& blk : blocks) {
        QTextList* current = blk.textList();
        if (on && IsBulletList(current)) {
            list = current;
            continue;
        }
        // A paragraph belongs to one list at a time, so it leaves a numbered list before it gets a
        // bullet. When turning bullets off this takes it out of whatever list it is in, numbered
        // ones included.
        if (current) current->remove(blk);
        if (!on) continue;
        if (list) {
            list->add(blk);
        } else {
            // Join the bullet list just before, so the items stay together.
            QTextList* prev = blk.previous().isValid() ? blk.previous().textList() : nullptr;
            if (IsBulletList(prev)) {
                list = prev;
                list->add(blk);
            } else {
                c.setPosition(blk.position());
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                // A paragraph that already has a left margin has room for the bullet; a list
                // indent on top would push it further right.
                lf.setIndent(blk.blockFormat().leftMargin() > 0 ? 0 : 1);
                list = c.createList(lf);
            }
        }
    }
    c.endEditBlock();
}

vb::Variant RichEdit::SelIndent() const {
    return ParaProp(QDoc(doc_), cursor_->c, [](const QTextBlock& b) {
        const QTextBlockFormat f = b.blockFormat();
        // The position of the first line: a left margin of 720 twips with a text indent of -360
        // reads as 360.
        return vb::Variant::Long(Twips(f.leftMargin()) + Twips(f.textIndent()));
    });
}

void RichEdit::SelIndent(const vb::Variant& v) {
    if (v.IsNull()) return;
    const int twips = CheckedTwips(v);
    Batch b(*this);
    // The first line moves to `twips`; the other lines keep their distance.
    EachParagraph(QDoc(doc_), cursor_->c, [&](QTextBlockFormat& f) {
        // Margin 720 and text indent -360 mean a hanging indent of 360. Setting 1440 makes the
        // margin 1800 and keeps the text indent, so the first line starts at 1440 and the others
        // at 1800. The margin is never set below 0.
        const int hanging = -Twips(f.textIndent());
        f.setLeftMargin(std::max(0, twips + hanging) / 15.0);
        f.setTextIndent(-hanging / 15.0);
    });
}

vb::Variant RichEdit::SelRightIndent() const {
    return ParaProp(QDoc(doc_), cursor_->c,
                    [](const QTextBlock& b) { return vb::Variant::Long(Twips(b.blockFormat().rightMargin())); });
}

void RichEdit::SelRightIndent(const vb::Variant& v) {
    if (v.IsNull()) return;
    const int twips = CheckedTwips(v);
    Batch b(*this);
    EachParagraph(QDoc(doc_), cursor_->c, [&](QTextBlockFormat& f) { f.setRightMargin(std::max(0, twips) / 15.0); });
}

vb::Variant RichEdit::SelHangingIndent() const {
    return ParaProp(QDoc(doc_), cursor_->c,
                    [](const QTextBlock& b) { return vb::Variant::Long(-Twips(b.blockFormat().textIndent())); });
}

void RichEdit::SelHangingIndent(const vb::Variant& v) {
    if (v.IsNull()) return;
    const int hanging = CheckedTwips(v);
    Batch b(*this);
    // The first line stays where it is; the other lines move.
    EachParagraph(QDoc(doc_), cursor_->c, [&](QTextBlockFormat& f) {
        // With margin 720 and text indent -360 the first line is at 360. Setting 720 gives margin
        // 1080 and text indent -720, which leaves the first line at 360.
        const int first = Twips(f.leftMargin()) + Twips(f.textIndent());
        f.setLeftMargin(std::max(0, first + hanging) / 15.0);
        f.setTextIndent(-hanging / 15.0);
    });
}

vb::Variant RichEdit::SelAlignment() const {
    return ParaProp(QDoc(doc_), cursor_->c, [](const QTextBlock& b) {
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) return vb::Variant::Int(rtfCenter);
        if ((a & Qt::AlignRight) && !(a & Qt::AlignLeft)) return vb::Variant::Int(rtfRight);
        return vb::Variant::Int(rtfLeft);  // left, and justified, which the box has no value for
    });
}

void RichEdit::SelAlignment(const vb::Variant& v) {
    if (v.IsNull()) return;
    const int a = vb::CInt(v);
    // One range check covers the three values, so rtfRight has to lie between rtfLeft and
    // rtfCenter.
    if (a < rtfLeft || a > rtfCenter) vb::Raise(vb::err::InvalidPropertyValue);
    Batch b(*this);
    const Qt::Alignment q = a == rtfCenter ? Qt::AlignHCenter : a == rtfRight ? Qt::AlignRight : Qt::AlignLeft;
    EachParagraph(QDoc(doc_), cursor_->c, [&](QTextBlockFormat& f) { f.setAlignment(q); });
}

// ---- find ------------------------------------------------------------

int RichEdit::Find(std::string_view text, int start, int end, int options) {
    // Returns the position of the match, or -1 with the selection untouched. A negative start
    // means the start of the selection, so a repeated call finds the highlighted match again
    // unless the caller passes a start beyond it. A negative end means the end of the text.
    const QString what = FromUtf8(text);
    if (what.isEmpty()) return -1;
    const int len = doc_.Length();
    const int from = start < 0 ? SelStart() : std::min(start, len);
    const int to = end < 0 ? len : std::min(end, len);
    QTextDocument::FindFlags flags;
    if (options & rtfWholeWord) flags |= QTextDocument::FindWholeWords;
    if (options & rtfMatchCase) flags |= QTextDocument::FindCaseSensitively;
    const QTextCursor hit = QDoc(doc_).find(what, from, flags);
    // The match must end within the range: "cat" in "a cat" covers 2 to 5, so an end of 4 gives
    // -1.
    if (hit.isNull() || hit.selectionEnd() > to) return -1;
    if (!(options & rtfNoHighlight)) Select(hit.selectionStart(), hit.selectionEnd());
    return hit.selectionStart();
}

// ---- files -----------------------------------------------------------

void RichEdit::LoadFile(const std::string& path, int type) {
    std::error_code ec;
    // The error_code overloads keep the file system from throwing its own exceptions. Something
    // that exists but is no regular file, such as a folder, is an access error; otherwise the file
    // is reported as not found.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (std::filesystem::exists(path, ec)) vb::Raise(vb::err::PathFileAccessError);
        vb::Raise(vb::err::FileNotFound);
    }
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) vb::Raise(vb::err::PathFileAccessError);
    const QByteArray bytes = f.readAll();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Asking for RTF is not enough, the content must look like it too; a plain text file opened as
    // rtfRTF is loaded as text.
    if (type == rtfRTF && IsRtf(view)) {
        TextRTF(view);
        return;
    }
    // Text: UTF-8 when it is valid, the Windows code page otherwise.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // Being stateless, the decoder also counts a sequence cut off at the end as an error. A lone
    // byte E9 is invalid UTF-8, for example, and becomes "é" through code page 1252.
    QString s = utf8.decode(bytes);
    if (utf8.hasError()) s = detail::DecodeCodePage(1252, bytes);
    // A leading byte order mark is no part of the text and would take up position 0.
    if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
    Text(s.toStdString());
}

void RichEdit::SaveFile(const std::string& path, int type) const {
    // Only rtfText writes plain text; other type values write RTF.
    const std::string data = type == rtfText ? Text() : TextRTF();
    // Whole or not at all: a failed save leaves the file as it was. The box
    // reports every failure as the one error it knows.
    try {
        vb::WriteFileBytes(path, data);
    } catch (const vb::Error& e) {
        // The error number is replaced, but the description of the original failure is kept.
        vb::Raise(vb::err::PathFileAccessError, e.Description());
    }
}

// ---- undo ------------------------------------------------------------

bool RichEdit::CanUndo() const { return QDoc(doc_).isUndoAvailable(); }

// Only ever asked for by the user (a key or an edit command): what it puts
// back is the user's edit.
void RichEdit::Undo() {
    ByUser user(*this);
    Batch b(*this);
    // Passing the cursor lets Qt move the caret to the place of the undone change.
    QDoc(doc_).undo(&cursor_->c);
}

// ---- user input ------------------------------------------------------

void RichEdit::MaxLength(int v) {
    if (v < 0) vb::Raise(vb::err::InvalidPropertyValue);
    // Zero means no limit. Text already longer than the new limit is not cut; the limit counts
    // when the user next inserts something.
    maxLength_ = v;
}

// How many of count characters the user may still insert. The selection is about to be replaced,
// so its length counts as free: limit 10, length 9, 3 selected leaves 4, and 5 typed characters
// are cut to 4. Text already over the limit gives 0, not a negative number.
int RichEdit::RoomFor(int count) const {
    if (locked_) return 0;
    if (maxLength_ <= 0) return count;
    const int after = doc_.Length() - SelLength();
    return std::clamp(maxLength_ - after, 0, count);
}

bool RichEdit::UserInsert(std::string_view text) {
    QString s = detail::NormalizeBreaks(text);
    // Measured after the line breaks are normalized and in UTF-16 units, the same units as
    // document positions.
    const int room = RoomFor(static_cast<int>(s.size()));
    if (room <= 0 && !s.isEmpty()) return false;
    s.truncate(room);
    // Never split a surrogate pair at the limit.
    if (!s.isEmpty() && s.back().isHighSurrogate()) s.chop(1);
    // Can be empty after the cut: an emoji of two units with room for one loses both halves.
    // Inserting nothing would still delete the selection, so the call stops here.
    if (s.isEmpty()) return false;
    ByUser user(*this);
    Batch b(*this);
    cursor_->c.insertText(s);
    return true;
}

bool RichEdit::UserInsertRtf(std::string_view rtf) {
    if (locked_) return false;
    if (!IsRtf(rtf)) return UserInsert(rtf);
    // A separate document measures the text length without touching the real one.
    Document probe;
    probe.SetRtf(rtf);
    // RTF cannot be cut in the middle, so content that does not fit whole goes in as plain text,
    // which UserInsert shortens to the limit.
    if (maxLength_ > 0 && RoomFor(probe.Length()) < probe.Length()) return UserInsert(probe.Text());
    ByUser user(*this);
    SelRTF(rtf);
    return true;
}

bool RichEdit::UserDelete(bool forward) {
    if (locked_) return false;
    QTextCursor& c = cursor_->c;
    // With a selection, either direction deletes just that. Without one, a delete at the end or a
    // backspace at the start is refused before a batch opens, so no event is raised.
    if (!c.hasSelection()) {
        if (forward ? c.atEnd() : c.atStart()) return false;
    }
    ByUser user(*this);
    Batch b(*this);
    if (forward) c.deleteChar();
    else c.deletePreviousChar();
    return true;
}

}  // namespace rtf
