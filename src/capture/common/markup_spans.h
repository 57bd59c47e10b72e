// Which bytes of a saved page the capture may read and change: its markup
// (tags with their names and attribute values, style attributes included,
// and the contents of <script> and <style> elements), never its words.
//
// A page keeps its own bytes everywhere else: the text between tags,
// wherever it stands (paragraphs, <pre>, <code>, <title>, <textarea>, the
// text of <noscript>), character references written as text
// ("&lt;script src=...&gt;"), and the few attribute values a reader sees
// as words (alt, title, placeholder, a field's value). An article that
// names "Node.js" or "document.cookie", or a tutorial that shows a script
// tag, shows the same words in its copy as it did live. Comments are
// neither: the browser loads nothing named there, so no scanner acts on
// them either.
//
// Nor does the page load what its links lead to: the target of an <a> or an
// image map's <area> (and the pings sent when one is followed), where a form
// or its button sends the form, the source a quotation or an edit cites, and
// a <link> to another document (its canonical address, a translation, a
// feed, the next page). A news site's "/tags/node.js" is a page, not a
// script; its copy leads where the live page led. Those addresses stand
// apart from the markup (SpanKind::Link): no scanner fetches or rewrites
// them, and the links run, which saves linked pages, rewrites them itself. A
// "javascript:" address is a script that runs in the page, so it stays
// markup.
//
// The page is read once, as a browser's tokenizer reads it (raw text and
// script data end only at their own end tag, quoted attribute values may
// hold ">"), and every scanner, every whole-page step of the import and the
// links run's rewrite ask these spans where they may act.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace capture {

enum class SpanKind : std::uint8_t {
    Text,     // words the page shows or keeps as words
    Tag,      // a start or end tag, "<" to ">"
    Script,   // the contents of a <script> element
    Style,    // the contents of a <style> element
    Comment,  // a comment, a doctype, a processing instruction
    Link,     // an address the page leads to but never loads (above)
};

struct PageSpan {
    std::size_t begin, end;  // [begin, end)
    SpanKind kind;
};

class MarkupSpans {
public:
    // A start or end tag: "<" to after its ">", its name in lower case.
    struct TagSpan {
        std::size_t begin, end;
        std::string name;
        bool endTag;
    };

    // One attribute of a tag: its name in lower case and where its value
    // stands in the page (without its quotes).
    struct Attribute {
        std::string name;
        std::size_t valueBegin = 0, valueEnd = 0;
        char quote = 0;
        bool hasValue = false;
    };

    // Where an attribute's value stands, and its quote (0 for none).
    struct Value {
        std::size_t begin, end;
        char quote;
    };

    explicit MarkupSpans(std::string_view page);

    // Every byte of the page in one span, in order.
    const std::vector<PageSpan>& All() const { return spans_; }
    SpanKind KindAt(std::size_t pos) const;
    // True when every byte of [pos, pos + length) is markup a scanner may
    // change (a tag, a script, a style); an empty span at a place counts as
    // that place.
    bool Markup(std::size_t pos, std::size_t length = 1) const;
    // True when putting `with` in place of [pos, pos + length) of `page`
    // leaves the page read as before around it: the bytes lie inside one
    // attribute value and `with` neither closes it nor turns an unquoted
    // value into a quoted or an empty one, or they lie in a script or a
    // style that `with` does not end. An edit that reached over a value's
    // closing quote would join the value to the rest of the tag, and what
    // followed would be read otherwise, the page's words among it.
    bool KeepsShape(std::string_view page, std::size_t pos, std::size_t length, std::string_view with) const;
    // True when markup may be put in at `pos`: right after a tag whose
    // content is markup (no title, text area or script), or inside markup
    // where it keeps the page's shape as above.
    bool MayInsert(std::string_view page, std::size_t pos, std::string_view with) const;
    // The page with every byte that is no markup made a blank (line ends
    // kept, so a script's line comment still ends where it did): what a
    // scanner searches, at the same offsets as the page.
    std::string MarkupOnly(std::string_view page) const;

    // The page's words, every byte of its text in order: what the copy of
    // the page must hold as the page did.
    std::string Words(std::string_view page) const;
    // The contents of the <script> (or <style>) elements, in page order.
    std::vector<std::pair<std::size_t, std::size_t>> Contents(SpanKind kind) const;
    // Every tag of the page, in order, and the start tags named `name`
    // (lower case).
    const std::vector<TagSpan>& Tags() const { return tags_; }
    std::vector<TagSpan> StartTags(std::string_view name) const;
    // A tag's attributes as a browser reads them, and the first one named
    // `name` (lower case).
    static std::vector<Attribute> AttributesOf(std::string_view page, const TagSpan& tag);
    static std::optional<Attribute> AttributeOf(std::string_view page, const TagSpan& tag, std::string_view name);

private:
    std::vector<PageSpan> spans_;
    std::vector<TagSpan> tags_;
    std::vector<Value> values_;  // the attribute values, in order
};

inline bool IsMarkup(SpanKind k) { return k == SpanKind::Tag || k == SpanKind::Script || k == SpanKind::Style; }

// Every occurrence of `find` in the page's markup replaced by `with`
// (letter case ignored, left to right, what was put in not searched
// again); the page's words keep their bytes.
std::string ReplaceInMarkup(std::string_view page, std::string_view find, std::string_view with);
// True when `find` stands somewhere in the page's markup.
bool InMarkup(std::string_view page, std::string_view find);
// True when the page has a start tag named `name` (lower case) that begins
// before `before`: a tag the browser reads, not the name written in the
// page's words, a comment or a script's text.
bool HasStartTag(std::string_view page, std::string_view name, std::size_t before = std::string_view::npos);
// True when the page is made of frames: it has a <frameset> or a <frame>.
bool HoldsFrames(std::string_view page);
// `step`, a change made across a whole page (names replaced, calls made
// inert), made on the page's markup alone: its words, comments and the
// addresses it leads to are set aside while the step runs and put back in
// their places after it, so nothing the step looks for can be found there.
std::string ChangeMarkup(std::string_view page, const std::function<std::string(std::string)>& step);

}  // namespace capture
