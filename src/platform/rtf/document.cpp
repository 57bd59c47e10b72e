/*
 * Keeps rich text in a QTextDocument and converts it to and from plain text, RTF and HTML. Input
 * that does not start as RTF is treated as plain text by the setters and replacers alike. Plain
 * text and RTF of the whole content are computed on demand and cached, and changes to the content
 * or the default font call Forget so that stale results are not served. Positions count the
 * document's own characters, with a paragraph break as one, and the final paragraph mark is left
 * out.
 */
#include "platform/rtf/document.h"

#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtf/document_impl.h"

namespace rtf {

bool IsRtf(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n' || text[i] == '\t'))
        ++i;
    // With only blanks or nothing in the text, i equals the size, for which substr gives an empty
    // view and the answer is false.
    return text.substr(i, 5) == "{\\rtf";
}

std::string PlainTextOf(std::string_view rtf) {
    if (!IsRtf(rtf)) {
        // Passing plain text through a document gives it the same line breaks as Text(): "a\nb"
        // comes back as "a\r\nb".
        Document d;
        d.SetRtf(rtf);
        return d.Text();
    }
    return detail::ReadRtfText(rtf, detail::Defaults{}).toStdString();
}

namespace {
// A document that never loads what its HTML refers to.
class InertDocument : public QTextDocument {
protected:
    // The base class would try to read local files named by images or style sheets; an invalid
    // value leaves them unresolved.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Elements that stand as blocks of their own on a page but that the rich
// text reader does not know: it would run their texts together ("Section
// oneSection two"). Each is read as a <div>, which starts a line of its own.
// An SVG's text labels are blocks of the picture, not words of a sentence.
bool BlockTheReaderLacks(std::string_view name) {
    static constexpr std::string_view kBlocks[] = {
        "article", "aside",  "details", "dialog", "fieldset", "figcaption", "figure", "footer", "form",
        "header",  "hgroup", "legend",  "main",   "menu",     "nav",        "search", "section", "summary",
        "svg",     "text",   "caption", "audio",  "video",    "canvas",     "math",   "noscript"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

// Only the element name is exchanged, so brackets and attributes stay: "<section id=x>" becomes
// "<div id=x>" and "</section>" becomes "</div>". Throughout, `from` marks the first input
// character not yet copied, and text between replacements is copied in one piece.
std::string BlocksAsDivisions(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    std::size_t from = 0;
    for (std::size_t lt = html.find('<'); lt != std::string_view::npos; lt = html.find('<', lt + 1)) {
        std::size_t n = lt + 1;
        if (n < html.size() && html[n] == '/') ++n;
        std::size_t e = n;
        std::string name;
        while (e < html.size() && (std::isalnum(static_cast<unsigned char>(html[e])) || html[e] == '-'))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[e++])));
        // The name must end at a bracket, slash or space. Hyphens were read as part of it, so
        // "nav-bar" is not mistaken for "nav", and a tag cut off at the end of the input stays as
        // it is.
        if (e == n || e >= html.size() || !(html[e] == '>' || html[e] == '/' || std::isspace(static_cast<unsigned char>(html[e]))))
            continue;
        if (!BlockTheReaderLacks(name)) continue;
        out.append(html, from, n - from);
        out += "div";
        from = e;
    }
    out.append(html, from, std::string_view::npos);
    return out;
}
}  // namespace

std::string RtfFromHtml(std::string_view html) {
    InertDocument doc;
    const std::string blocks = BlocksAsDivisions(html);
    doc.setHtml(QString::fromUtf8(blocks.data(), static_cast<qsizetype>(blocks.size())));
    // The markup reader gives a heading a size relative to the text's, which
    // rich text has no word for: the heading keeps its size as points.
    const detail::Defaults defaults;
    struct Sized { int from, to; double points; };
    // Ranges are gathered first and formatted afterwards, because merging a format can split or
    // join the fragments being walked. The positions stay valid, as formatting does not change the
    // text's length.
    std::vector<Sized> sizes;
    static constexpr double kScale[] = {0.8, 0.9, 1.0, 1.2, 1.5, 2.0, 2.4};  // steps -2 .. +4
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            // An explicit point size wins over the relative one.
            if (!f.hasProperty(QTextFormat::FontSizeAdjustment) || f.hasProperty(QTextFormat::FontPointSize)) continue;
            const int step = std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment), -2, 4);
            // The offset of 2 maps step -2 to index 0. With a default of 10 points, step 2 reads
            // kScale[4] = 1.5 and gives 15 points.
            sizes.push_back({frag.position(), frag.position() + frag.length(), defaults.fontSize * kScale[step + 2]});
        }
    for (const Sized& z : sizes) {
        QTextCharFormat sized;
        sized.setFontPointSize(z.points);
        QTextCursor c(&doc);
        c.setPosition(z.from);
        c.setPosition(z.to, QTextCursor::KeepAnchor);
        c.mergeCharFormat(sized);
    }
    return detail::WriteRtf(doc, 0, std::max(0, doc.characterCount() - 1), true, defaults);
}

namespace detail {
QString NormalizeBreaks(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Pairs must go before lone carriage returns, or "\r\n" would turn into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    // Other control characters are not text; the RTF reader drops them too.
    s.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QChar('\t') && c != QChar('\n'); });
    return s;
}
}  // namespace detail

// Turns any start and length into positions inside the text. With 10 characters, start 8 and
// length 5 give {8, 10}, start 12 gives {10, 10}, and a negative length gives an empty range at
// the start. The sum is made in long long so that a huge length cannot overflow.
std::pair<int, int> Document::Impl::Range(int start, int length) const {
    const int len = doc.characterCount() - 1;
    int s = std::clamp(start, 0, len);
    int e = length < 0 ? s : static_cast<int>(std::clamp<long long>(static_cast<long long>(s) + length, s, len));
    return {s, e};
}

QTextCharFormat Document::Impl::DefaultCharFormat() const {
    QTextCharFormat f;
    f.setFontFamilies({defaults.fontName});
    f.setFontPointSize(defaults.fontSize);
    f.setFontWeight(QFont::Normal);
    return f;
}

Document::Document() : impl_(std::make_unique<Impl>()) {
    // Every change of the document reaches it through this signal, the
    // editor's own typing and formatting included.
    QObject::connect(&impl_->doc, &QTextDocument::contentsChanged, [impl = impl_.get()] { impl->Forget(); });
    impl_->doc.setUndoRedoEnabled(true);
    impl_->doc.setDefaultFont(QFont(impl_->defaults.fontName, static_cast<int>(impl_->defaults.fontSize)));
}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
Document::~Document() = default;

std::string Document::Text() const {
    if (!impl_->text) impl_->text = detail::PlainText(impl_->doc, 0, impl_->doc.characterCount() - 1).toStdString();
    return *impl_->text;
}

void Document::SetText(std::string_view text) {
    impl_->Forget();
    QTextDocument& d = impl_->doc;
    d.clear();
    d.setUndoRedoEnabled(false);
    QTextCursor c(&d);
    // One edit block makes the format changes and the insertion a single change for the document's
    // listeners.
    c.beginEditBlock();
    c.setBlockFormat(QTextBlockFormat());
    // The paragraph's own character format is set too, so that an empty text still leaves the
    // default font for what is typed next.
    c.setBlockCharFormat(impl_->DefaultCharFormat());
    c.insertText(detail::NormalizeBreaks(text), impl_->DefaultCharFormat());
    c.endEditBlock();
    d.setUndoRedoEnabled(true);
}

std::string Document::Rtf() const {
    if (!impl_->rtf) impl_->rtf = detail::WriteRtf(impl_->doc, 0, impl_->doc.characterCount() - 1, true, impl_->defaults);
    return *impl_->rtf;
}

void Document::SetRtf(std::string_view rtf) {
    if (!IsRtf(rtf)) {
        SetText(rtf);
        return;
    }
    impl_->Forget();
    QTextDocument& d = impl_->doc;
    d.clear();
    // A new content has no history to undo; recording it would only cost.
    d.setUndoRedoEnabled(false);
    QTextCursor c(&d);
    detail::ReadRtf(c, rtf, detail::ReadMode::WholeDocument, impl_->defaults);
    d.setUndoRedoEnabled(true);
}

// Not the size of Text(): after SetText("a\nb") this is 3, while Text() has 4 bytes because the
// break is written as "\r\n". Letters beyond ASCII differ as well, since Text() is UTF-8.
int Document::Length() const { return impl_->doc.characterCount() - 1; }

std::string Document::RangeText(int start, int length) const {
    auto [s, e] = impl_->Range(start, length);
    return detail::PlainText(impl_->doc, s, e).toStdString();
}

std::string Document::RangeRtf(int start, int length) const {
    auto [s, e] = impl_->Range(start, length);
    return detail::WriteRtf(impl_->doc, s, e, false, impl_->defaults);
}

int Document::ReplaceText(int start, int length, std::string_view text) {
    auto [s, e] = impl_->Range(start, length);
    QTextCursor c(&impl_->doc);
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    // The length as it will be once the selection is gone, so the difference at the end is what
    // was inserted. Replacing 4 of 10 characters with "hello" gives 11 - 6 = 5; an empty text only
    // deletes and gives 0.
    const int before = Length() - (e - s);
    c.insertText(detail::NormalizeBreaks(text));
    return Length() - before;
}

int Document::ReplaceRtf(int start, int length, std::string_view rtf) {
    if (!IsRtf(rtf)) return ReplaceText(start, length, rtf);
    auto [s, e] = impl_->Range(start, length);
    QTextCursor c(&impl_->doc);
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    const int before = Length() - (e - s);
    // Insert mode works at the cursor's selection, unlike the whole-document read in SetRtf. Undo
    // recording is not switched off here.
    detail::ReadRtf(c, rtf, detail::ReadMode::Insert, impl_->defaults);
    return Length() - before;
}

void Document::SetDefaultFont(std::string_view name, double points) {
    impl_->defaults.fontName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    impl_->defaults.fontSize = points > 0 ? points : 10.0;
    // The defaults are an input of the RTF writer, so the cached RTF is out of date even though no
    // text changed. Text put in by SetText carries its own family and size and keeps them.
    impl_->Forget();
    QFont f(impl_->defaults.fontName);
    f.setPointSizeF(impl_->defaults.fontSize);
    impl_->doc.setDefaultFont(f);
}

std::string Document::DefaultFontName() const { return impl_->defaults.fontName.toStdString(); }
double Document::DefaultFontSize() const { return impl_->defaults.fontSize; }

}  // namespace rtf

#include "platform/rtf/qt_access.h"

namespace rtf {
// The pointer belongs to `document` and must not outlive it. Edits made through it still reach
// Forget by way of the contentsChanged signal.
QTextDocument* QtDocument(Document& document) { return &document.impl().doc; }
}  // namespace rtf
