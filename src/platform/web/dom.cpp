/*
 * Implements the page tree that the rest of the program reads: elements, text ranges, selections,
 * events and frames. Serialisation and rendered text share one pattern, an explicit stack walked
 * in document order and optionally limited by a Clip, which compares node order numbers with the
 * ends of a range. TextRange uses them to turn a selection into text or markup. Document keeps
 * flat lists of its elements and text nodes and answers lookups from these. Events start at an
 * element, bubble through its parents and then reach the hooks bound to the document, and their
 * result decides whether a clicked link is followed.
 */
#include "platform/web/dom.h"

#include <algorithm>
#include <deque>
#include <cctype>

#include "platform/inet/url.h"
#include "platform/vb/error.h"
#include "platform/web/dom_internal.h"
#include "platform/web/text_util.h"

namespace web {

using detail::IsHtml;

namespace {

using detail::EqualsNoCase;

// The comparison is exact, so the names in `set` must be in the case in which local names are
// stored.
bool IsOneOf(std::string_view tag, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), tag) != set.end();
}

}  // namespace

// The namespace is part of the test, so an SVG "title" or "a" doesn't count as the HTML element of
// that name.
bool detail::IsHtml(const Element& e, std::initializer_list<std::string_view> set) {
    return e.namespaceURI() == Namespace::Html && IsOneOf(e.localName(), set);
}

namespace {

// These are written as a start tag alone, and Serialize doesn't look at their children.
bool IsVoid(const Element& e) {
    return IsHtml(e, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
                      "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose text children are written back unescaped.
bool IsRawTextParent(const Element* e) {
    // A node without a parent comes in as null and is escaped like ordinary text.
    return e && IsHtml(*e, {"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

// Text and attribute values need different escapes: a<"b gives a&lt;"b as text and a<&quot;b as an
// attribute value. An ampersand is escaped in both.
void AppendEscaped(std::string& out, std::string_view s, bool attribute) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"':
            if (attribute) out += "&quot;";
            else out += c;
            break;
        case '<':
            if (!attribute) out += "&lt;";
            else out += c;
            break;
        case '>':
            if (!attribute) out += "&gt;";
            else out += c;
            break;
        case '\xC2':
            // A no-break space is the two UTF-8 bytes C2 A0. Both are consumed here; C2 before
            // another byte begins a different character and is copied through.
            if (i + 1 < s.size() && s[i + 1] == '\xA0') {
                out += "&nbsp;";
                ++i;
            } else {
                out += c;
            }
            break;
        default: out += c;
        }
    }
}

void AppendStartTag(std::string& out, const Element& e) {
    out += '<';
    out += e.localName();
    for (const Attribute& a : e.attributes()) {
        out += ' ';
        out += a.name;
        out += "=\"";
        AppendEscaped(out, a.value, true);
        out += '"';
    }
    out += '>';
}

// Which part of the tree a serialisation or text walk covers: everything, or
// a range of the document in document order.
struct Clip {
    // When true the four positions below are ignored. Orders are places in document order; offsets
    // count bytes within the text of the start and end nodes.
    bool whole = true;
    std::size_t startOrder = 0;
    std::size_t startOffset = 0;
    std::size_t endOrder = 0;
    std::size_t endOffset = 0;

    // Both end nodes must be set. TextRange marks itself empty when one is missing and returns
    // before it gets here.
    static Clip Of(const Range& r) {
        Clip c;
        c.whole = false;
        c.startOrder = r.startNode->order();
        c.startOffset = r.startOffset;
        c.endOrder = r.endNode->order();
        c.endOffset = r.endOffset;
        return c;
    }
    // An element spans order() to lastOrder(), and this asks whether that span overlaps the range.
    // One spanning 5 to 9 touches a range from 8 to 12, though it begins before it.
    bool Touches(const Node& n) const {
        return whole || (n.order() <= endOrder && n.lastOrder() >= startOrder);
    }
    // A node without text: inside when strictly between the two ends.
    bool Contains(const Node& n) const {
        return whole || (n.order() > startOrder && n.order() < endOrder);
    }
    // Returns a view into the node's own data, so it must be used before that text changes. With
    // "hello world" as both start and end node and offsets 6 and 11, the result is "world".
    // Offsets beyond the text are cut back to its length.
    std::string_view TextOf(const Node& n) const {
        std::string_view s = n.data();
        if (whole) return s;
        if (n.order() < startOrder || n.order() > endOrder) return {};
        std::size_t from = n.order() == startOrder ? std::min(startOffset, s.size()) : 0;
        std::size_t to = n.order() == endOrder ? std::min(endOffset, s.size()) : s.size();
        if (to <= from) return {};
        return s.substr(from, to - from);
    }
};

// Serialises the children of `root` (and `root` itself when asked) as a
// browser's outerHTML/innerHTML does. Iterative: pages may nest deeply.
void Serialize(const Element& root, bool includeSelf, const Clip& clip, std::string& out) {
    struct Step {
        const Node* node;
        bool close;
    };
    // Last in, first out: children are pushed in reverse so that they come off in document order,
    // and an element's closing step is pushed before them so that it comes off after its whole
    // subtree.
    std::vector<Step> stack;
    if (includeSelf) {
        stack.push_back({&root, false});
    } else {
        for (auto it = root.childNodes().rbegin(); it != root.childNodes().rend(); ++it)
            stack.push_back({it->get(), false});
    }
    while (!stack.empty()) {
        Step step = stack.back();
        stack.pop_back();
        const Node& n = *step.node;
        if (n.IsElement()) {
            const auto& e = static_cast<const Element&>(n);
            if (step.close) {
                out += "</";
                out += e.localName();
                out += '>';
                continue;
            }
            if (IsVoid(e)) {
                if (clip.Contains(e)) AppendStartTag(out, e);
                continue;
            }
            // Skipping here drops the whole subtree. An element that is only partly in the range
            // is still written with both tags, which keeps the markup balanced.
            if (!clip.Touches(e)) continue;
            AppendStartTag(out, e);
            stack.push_back({&e, true});
            for (auto it = e.childNodes().rbegin(); it != e.childNodes().rend(); ++it)
                stack.push_back({it->get(), false});
        } else if (n.nodeType() == NodeType::Comment) {
            if (!clip.Contains(n)) continue;
            out += "<!--";
            out += n.data();
            out += "-->";
        } else {
            std::string_view text = clip.TextOf(n);
            auto parent = n.parentElement();
            // A parser takes script and style content literally, so escaping a<b there would
            // change the script when the markup is read back.
            if (IsRawTextParent(parent.get())) out += text;
            else AppendEscaped(out, text, false);
        }
    }
}

// Judged by tag, the hidden attribute and the inline style; style sheets are not consulted.
bool IsHiddenElement(const Element& e) {
    if (IsHtml(e, {"head", "script", "style", "noscript", "template", "title", "iframe", "object",
                   "textarea", "input", "select", "frameset", "frame", "noframes", "map", "area",
                   "meta", "link"}))
        return true;
    if (e.hasAttribute("hidden")) return true;
    if (const std::string* style = e.FindAttribute("style")) {
        // Blanks are dropped and letters lowered first, so "Display : None" is found as
        // "display:none".
        std::string compact;
        for (char c : *style)
            if (!std::isspace(static_cast<unsigned char>(c)))
                compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (compact.find("display:none") != std::string::npos) return true;
    }
    return false;
}

// Decided by tag name alone, so a style that changes how an element is displayed has no effect on
// the line breaks.
bool IsBlock(const Element& e) {
    return IsHtml(e, {"address", "article", "aside", "blockquote", "body", "caption", "center",
                      "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption",
                      "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
                      "hgroup", "hr", "html", "legend", "li", "listing", "main", "menu", "nav",
                      "ol", "p", "pre", "section", "summary", "table", "tbody", "tfoot", "thead",
                      "tr", "ul", "option", "optgroup", "xmp", "plaintext"});
}

bool IsPreformatted(const Element& e) {
    return IsHtml(e, {"pre", "listing", "xmp", "plaintext"});
}

bool IsCell(const Node& n) {
    return n.IsElement() && IsHtml(static_cast<const Element&>(n), {"td", "th"});
}

// Collects rendered text by a browser's rules: whitespace collapsed outside
// preformatted text, blocks on lines of their own (a paragraph with a blank
// line around it), <br> a line break, table cells separated by tabs. Lines
// end in CR LF.
class TextCollector {
public:
    // Outside preformatted text a run of blanks just sets space_, and the single blank is written
    // when a visible character follows: "a  b " adds "a b" and leaves one blank pending. In
    // preformatted text CR is dropped and LF becomes CR LF, so a CR LF in the source isn't
    // doubled.
    void Text(std::string_view s, bool pre) {
        for (char c : s) {
            if (pre) {
                if (c == '\r') continue;
                if (c == '\n') {
                    Flush();
                    out_ += "\r\n";
                    lineStart_ = true;
                    continue;
                }
                Flush();
                out_ += c;
                lineStart_ = false;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                // Blanks at the start of a line are dropped.
                if (!lineStart_) space_ = true;
                continue;
            }
            Flush();
            if (space_) out_ += ' ';
            space_ = false;
            out_ += c;
            lineStart_ = false;
        }
    }
    void Breaks(int n) {
        // The larger request wins instead of the sum: the end of a paragraph asks for 2, a div
        // after it asks for 1, and the result is 2 line ends.
        breaks_ = std::max(breaks_, n);
        space_ = false;
        lineStart_ = true;
    }
    void LineBreak() {
        // Unlike Breaks, this writes its line end at once, so two <br> in a row give two.
        Flush();
        out_ += "\r\n";
        space_ = false;
        lineStart_ = true;
    }
    void Tab() {
        Flush();
        out_ += '\t';
        space_ = false;
        // Counts as a line start so that blanks at the front of the cell's text are dropped.
        lineStart_ = true;
    }
    // Breaks still pending are not written, so the text doesn't end in the line ends of its last
    // block. The collector is spent afterwards.
    std::string Take() { return std::move(out_); }

private:
    void Flush() {
        // With nothing written yet the breaks are discarded, so the text doesn't open with blank
        // lines.
        if (breaks_ > 0 && !out_.empty())
            for (int i = 0; i < breaks_; ++i) out_ += "\r\n";
        breaks_ = 0;
    }
    std::string out_;
    // Line ends, and below them one blank, that are owed but held back until more text shows they
    // are needed.
    int breaks_ = 0;
    bool space_ = false;
    bool lineStart_ = true;
};

// Joins the text nodes as they stand, with no collapsing or line breaks, unlike RenderedText.
std::string TextContent(const Element& e) {
    std::string out;
    struct Walk {
        static void Run(const Node& n, std::string& out) {
            std::vector<const Node*> stack{&n};
            while (!stack.empty()) {
                const Node* cur = stack.back();
                stack.pop_back();
                if (cur->IsText()) out += cur->data();
                else if (cur->IsElement()) {
                    const auto& kids = static_cast<const Element*>(cur)->childNodes();
                    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
                }
            }
        }
    };
    Walk::Run(e, out);
    return out;
}

// The declarative shadow root of `host` (a template first among its
// children, marked as one): what the host shows in place of its children.
const Element* ShadowTemplateOf(const Element& host) {
    for (const NodePtr& c : host.childNodes()) {
        if (!c->IsElement()) continue;
        const auto& t = static_cast<const Element&>(*c);
        if (IsHtml(t, {"template"}) && (t.hasAttribute("shadowrootmode") || t.hasAttribute("shadowroot"))) return &t;
        // Only the first element child can be the template; text and comments ahead of it don't
        // matter.
        return nullptr;
    }
    return nullptr;
}

// The slot's name as a child of a host names the slot it goes in ("" the
// slot without a name).
std::string SlotName(const Node& n) {
    // Text can't carry a slot attribute, so it belongs to the slot without a name.
    if (!n.IsElement()) return {};
    const std::string* v = static_cast<const Element&>(n).FindAttribute("slot");
    return v ? *v : std::string();
}

std::string RenderedText(const Element& root, const Clip& clip) {
    // A root that isn't rendered, such as a script or a title asked for its own text, still gives
    // its raw content.
    if (IsHiddenElement(root)) return TextContent(root);
    TextCollector tc;
    // The shadow tree a node stands in: its host, and the tree the host
    // stands in (null: the document's own).
    struct Scope {
        const Element* host;
        const Scope* outer;
    };
    // Steps and inner scopes keep pointers to these entries. A deque leaves its elements in place
    // when it grows at the end; a vector would move them.
    std::deque<Scope> scopes;
    struct Step {
        const Node* node;
        bool close;
        bool pre;
        const Scope* scope;
    };
    std::vector<Step> stack;
    bool rootPre = false;
    // The walk starts at the root, so preformatting that comes from its ancestors has to be looked
    // up, as for a span inside a pre.
    for (auto p = root.parentElement(); p; p = p->parentElement())
        if (IsPreformatted(*p)) rootPre = true;
    stack.push_back({&root, false, rootPre, nullptr});
    while (!stack.empty()) {
        Step step = stack.back();
        stack.pop_back();
        const Node& n = *step.node;
        if (n.IsText()) {
            tc.Text(clip.TextOf(n), step.pre);
            continue;
        }
        if (!n.IsElement()) continue;
        const auto& e = static_cast<const Element&>(n);
        const bool isP = IsHtml(e, {"p"});
        if (step.close) {
            if (IsBlock(e)) tc.Breaks(isP ? 2 : 1);
            continue;
        }
        if (&e != &root && IsHiddenElement(e)) continue;
        if (!clip.Touches(e)) continue;
        if (IsHtml(e, {"br"})) {
            if (clip.Contains(e)) tc.LineBreak();
            continue;
        }
        // A slot of a shadow tree shows the host's children given to it,
        // or its own when none is.
        if (step.scope && IsHtml(e, {"slot"})) {
            const std::string* own = e.FindAttribute("name");
            const std::string name = own ? *own : std::string();
            std::vector<const Node*> given;
            for (const NodePtr& c : step.scope->host->childNodes())
                if ((c->IsText() || c->IsElement()) && c.get() != ShadowTemplateOf(*step.scope->host) &&
                    SlotName(*c) == name)
                    given.push_back(c.get());
            if (!given.empty()) {
                for (auto it = given.rbegin(); it != given.rend(); ++it)
                    stack.push_back({*it, false, step.pre, step.scope->outer});
                continue;
            }
        }
        if (IsCell(e)) {
            // A cell after another cell of its row starts with a tab.
            auto parent = e.parentElement();
            if (parent) {
                const auto& sib = parent->childNodes();
                auto self = std::find_if(sib.begin(), sib.end(), [&](const NodePtr& p) { return p.get() == &e; });
                bool earlier = std::any_of(sib.begin(), self, [](const NodePtr& p) { return IsCell(*p); });
                // Written for an empty cell too, so the columns keep their places: cells "a", ""
                // and "b" give two tabs between a and b.
                if (earlier) tc.Tab();
            }
        }
        if (IsBlock(e)) tc.Breaks(isP ? 2 : 1);
        bool pre = step.pre || IsPreformatted(e);
        // Comes off the stack after all the children and asks for the breaks that follow a block.
        stack.push_back({&e, true, pre, step.scope});
        // A host shows its shadow tree, its own children only through the
        // tree's slots.
        const Element* shadow = ShadowTemplateOf(e);
        const Scope* scope = step.scope;
        if (shadow) {
            scopes.push_back({&e, step.scope});
            scope = &scopes.back();
        }
        // The template is itself on the hidden list, so its children are pushed directly instead
        // of the template.
        const auto& kids = shadow ? shadow->childNodes() : e.childNodes();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({it->get(), false, pre, scope});
    }
    return tc.Take();
}

// A reference resolved as a browser reports it: combined with the base,
// backslashes read as slashes in web and file addresses, and characters that
// may not stand in an address escaped.
std::string ResolveAgainst(std::string_view base, std::string_view reference) {
    std::string ref(reference);
    const bool script = detail::StartsWithNoCase(ref, "javascript:") || detail::StartsWithNoCase(ref, "mailto:");
    // The "http" test covers https as well. In script and mail references a backslash is content,
    // so those are neither changed here nor escaped below.
    if (!script && (detail::StartsWithNoCase(base, "http") || detail::StartsWithNoCase(base, "file:")))
        for (char& c : ref)
            if (c == '\\') c = '/';
    std::optional<std::string> combined = inet::CombineUrl(base, ref);
    // A reference that can't be combined comes back unresolved, not empty.
    if (!combined) return ref;
    return script ? *combined : inet::EscapeUnsafe(*combined);
}

ElementList Filter(const std::vector<ElementPtr>& elements, const std::function<bool(const Element&)>& keep) {
    ElementList out;
    for (const ElementPtr& e : elements)
        if (keep(*e)) out.push_back(e);
    return out;
}

// Lists descendants in document order and leaves out the root. shared_from_this needs the elements
// to be owned by shared pointers already.
void CollectElements(const Element& root, ElementList& out) {
    std::vector<const Element*> stack{&root};
    while (!stack.empty()) {
        const Element* cur = stack.back();
        stack.pop_back();
        const auto& kids = cur->childNodes();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->IsElement()) stack.push_back(static_cast<const Element*>(it->get()));
        if (cur != &root)
            out.push_back(std::static_pointer_cast<Element>(const_cast<Element*>(cur)->shared_from_this()));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// EventObject

bool EventObject::DefaultPrevented() const {
    // A handler that set nothing has not refused the event.
    if (returnValue.IsEmpty() || returnValue.IsNull()) return false;
    try {
        return !vb::CBool(returnValue);
    } catch (const vb::Error&) {
        // A value that can't be read as a Boolean counts as no refusal.
        return false;
    }
}

// ---------------------------------------------------------------------------
// Element

Element::Element(std::string localName, Namespace ns)
    : Node(NodeType::Element), localName_(std::move(localName)), ns_(ns) {}

// HTML names are reported in upper case; names from other namespaces keep their own case.
std::string Element::tagName() const {
    if (ns_ != Namespace::Html) return localName_;
    std::string out = localName_;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The pointer leads into the attribute list and holds until that list changes. Null means the
// attribute is absent; one that is present without a value gives a pointer to an empty string.
const std::string* Element::FindAttribute(std::string_view name) const {
    for (const Attribute& a : attributes_)
        if (EqualsNoCase(a.name, name)) return &a.value;
    return nullptr;
}

bool Element::hasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }

// Null for an absent attribute keeps it apart from an empty one, a difference that AttrOrEmpty
// drops.
vb::Variant Element::getAttribute(std::string_view name) const {
    if (const std::string* v = FindAttribute(name)) return vb::Variant(*v);
    return vb::Null;
}

static std::string AttrOrEmpty(const Element& e, std::string_view name) {
    const std::string* v = e.FindAttribute(name);
    return v ? *v : std::string();
}

std::string Element::id() const { return AttrOrEmpty(*this, "id"); }
std::string Element::className() const { return AttrOrEmpty(*this, "class"); }
std::string Element::title() const { return AttrOrEmpty(*this, "title"); }
std::string Element::name() const { return AttrOrEmpty(*this, "name"); }

// Resolved against the document's base address. An element that has no document gives the
// attribute as written.
std::string Element::href() const {
    const std::string* v = FindAttribute("href");
    if (!v) return {};
    auto doc = ownerDocument();
    return doc ? doc->Resolve(*v) : *v;
}

std::string Element::src() const {
    const std::string* v = FindAttribute("src");
    if (!v) return {};
    auto doc = ownerDocument();
    return doc ? doc->Resolve(*v) : *v;
}

ElementList Element::children() const {
    ElementList out;
    for (const NodePtr& n : children_)
        if (n->IsElement()) out.push_back(std::static_pointer_cast<Element>(n));
    return out;
}

ElementList Element::all() const {
    ElementList out;
    CollectElements(*this, out);
    return out;
}

// The list is built at the time of the call and doesn't follow later changes to the tree.
ElementList Element::getElementsByTagName(std::string_view tag) const {
    ElementList all = this->all();
    if (tag == "*") return all;
    return Filter(all, [&](const Element& e) { return EqualsNoCase(e.localName(), tag); });
}

std::string Element::innerText() const { return RenderedText(*this, Clip{}); }

std::string Element::innerHTML() const {
    std::string out;
    Serialize(*this, false, Clip{}, out);
    return out;
}

// Compares the name exactly, where FindAttribute ignores case, so it should be passed as it is
// stored. Adding an attribute may move the list and end the life of pointers from FindAttribute.
void Element::SetAttribute(std::string_view name, std::string value) {
    for (Attribute& a : attributes_)
        if (a.name == name) {
            a.value = std::move(value);
            return;
        }
    attributes_.push_back({std::string(name), std::move(value)});
}

std::string Element::outerHTML() const {
    std::string out;
    Serialize(*this, true, Clip{}, out);
    return out;
}

// An estimate, since there is no layout here: 16, plus 20 for each line of text, plus the height
// of each picture. Two lines and a picture of height 50 give 16 + 40 + 50 = 106. The first result
// is kept; a negative scrollHeight_ means not yet worked out.
int Element::scrollHeight() const {
    if (scrollHeight_ >= 0) return scrollHeight_;
    const std::string text = innerText();
    int lines = text.empty() ? 0 : 1;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    int height = 16 + 20 * lines;
    for (const ElementPtr& img : getElementsByTagName("img")) {
        // Stands when the height is missing or isn't a number. stoi reads leading digits, so
        // "50px" counts as 50, and a negative height counts as 0.
        int h = 100;
        if (const std::string* v = img->FindAttribute("height")) {
            try {
                h = std::max(0, std::stoi(*v));
            } catch (const std::exception&) {
            }
        }
        height += h;
    }
    scrollHeight_ = height;
    return height;
}

std::shared_ptr<TextRange> Element::createTextRange() const {
    auto doc = ownerDocument();
    const auto& texts = doc ? doc->TextNodes() : std::vector<NodePtr>{};
    NodePtr first, last;
    for (const NodePtr& t : texts) {
        // A subtree takes up the orders from order() to lastOrder(), so these two comparisons find
        // its text without walking it.
        if (t->order() < order() || t->order() > lastOrder()) continue;
        if (!first) first = t;
        last = t;
    }
    if (!first) return std::make_shared<TextRange>(doc, Range{}, true);
    return std::make_shared<TextRange>(doc, Range{first, 0, last, last->data().size()}, false);
}

void Element::click() {
    auto doc = ownerDocument();
    if (!doc) return;
    // Holds the element while handlers run, since one of them may remove it from the tree.
    auto self = std::static_pointer_cast<Element>(shared_from_this());
    auto ev = std::make_shared<EventObject>();
    ev->type = "click";
    ev->srcElement = self;
    // The link is followed only if no handler refused the click, and only where default actions
    // are installed.
    if (doc->Dispatch(ev)) {
        if (auto link = EnclosingLink(self); link && doc->defaultActions())
            doc->defaultActions()->FollowLink(doc, link);
    }
}

// The type includes its "on", as in "onclick", because Dispatch puts "on" before the event's type
// when it compares. A listener attached twice runs twice.
void Element::attachEvent(const std::string& onType, EventListener listener) {
    listeners_.emplace_back(onType, std::move(listener));
}

// ---------------------------------------------------------------------------
// TextRange and Selection

TextRange::TextRange(DocumentPtr doc, Range range, bool empty)
    : doc_(std::move(doc)), range_(std::move(range)), empty_(empty || !range_.startNode || !range_.endNode) {}

// Carries ready-made text and markup that text() and htmlText() return without consulting a
// document. Members are initialised in the order the class declares them, so empty_ has to come
// before fixed_, which moves the strings away.
TextRange::TextRange(std::string text, std::string html)
    : empty_(text.empty() && html.empty()), fixed_(std::make_pair(std::move(text), std::move(html))) {}

std::string TextRange::text() const {
    if (fixed_) return fixed_->first;
    if (empty_ || !doc_ || !doc_->documentElement()) return {};
    // Walks from the body, with the clip leaving out what lies beyond the range.
    ElementPtr root = doc_->body() ? doc_->body() : doc_->documentElement();
    return RenderedText(*root, Clip::Of(range_));
}

std::string TextRange::htmlText() const {
    if (fixed_) return fixed_->second;
    if (empty_ || !doc_) return {};
    // Serialise from the nearest element holding both ends, so the elements
    // the range starts or ends inside are written around the selected text.
    std::vector<Element*> chain;
    // Collects the ancestors of the start node; the first ancestor of the end node found among
    // them is the nearest common one.
    for (auto p = range_.startNode->parentElement(); p; p = p->parentElement()) chain.push_back(p.get());
    ElementPtr common;
    for (auto p = range_.endNode->parentElement(); p && !common; p = p->parentElement())
        if (std::find(chain.begin(), chain.end(), p.get()) != chain.end()) common = p;
    if (!common) return {};
    // A range inside bold, italic, a link and the like keeps that look: the
    // inline elements around it are written too, as far as the block.
    static const char* const kInline[] = {"a",   "abbr", "b",  "big", "cite",  "code", "em",     "font", "i",
                                          "kbd", "mark", "q",  "s",   "small", "span", "strike", "strong",
                                          "sub", "sup",  "tt", "u",   "var"};
    auto isInline = [](const Element& e) {
        for (const char* name : kInline)
            if (e.localName() == name) return true;
        return false;
    };
    ElementPtr outer;
    // Climbs from the common element to the outermost of an unbroken run of inline ones. For x in
    // <p><b><i>x</i></b></p> that is the <b>, and it is written with its tags. If the common
    // element is a block, `outer` stays null and just its contents are written.
    for (ElementPtr p = common; p && isInline(*p); p = p->parentElement()) outer = p;
    std::string out;
    if (outer) Serialize(*outer, true, Clip::Of(range_), out);
    else Serialize(*common, false, Clip::Of(range_), out);
    return out;
}

std::string Selection::type() const {
    auto doc = doc_.lock();
    return doc && doc->HasSelection() ? "Text" : "None";
}

// The selection holds its document weakly, so the document may be gone by now, and that is raised
// as an error. A shown selection comes before the document's own range.
std::shared_ptr<TextRange> Selection::createRange() const {
    auto doc = doc_.lock();
    if (!doc) vb::Raise(vb::err::ObjectVariableNotSet);
    if (const auto& shown = doc->shownSelection()) return std::make_shared<TextRange>(shown->text, shown->html);
    return std::make_shared<TextRange>(doc, doc->SelectionRange(), !doc->HasSelection());
}

void Selection::empty() {
    if (auto doc = doc_.lock()) doc->ClearSelection();
}

// ---------------------------------------------------------------------------
// Document

Document::Document() = default;

Document::~Document() = default;

// Only direct children of the root are examined, and a frameset stands as the body of a frame
// page.
ElementPtr Document::body() const {
    if (!root_) return nullptr;
    for (const ElementPtr& e : root_->children())
        if (e->namespaceURI() == Namespace::Html && (e->localName() == "body" || e->localName() == "frameset"))
            return e;
    return nullptr;
}

ElementPtr Document::head() const {
    if (!root_) return nullptr;
    for (const ElementPtr& e : root_->children())
        if (e->localName() == "head") return e;
    return nullptr;
}

std::string Document::title() const {
    for (const ElementPtr& e : elements_) {
        if (e->localName() != "title" || e->namespaceURI() != Namespace::Html) continue;
        std::string raw = TextContent(*e), out;
        // A blank is held back until a further character follows, so "  My \n page " gives "My
        // page".
        bool space = false;
        for (char c : raw) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                space = !out.empty();
                continue;
            }
            if (space) out += ' ';
            space = false;
            out += c;
        }
        return out;
    }
    return {};
}

std::string Document::BaseURL() const {
    for (const ElementPtr& e : elements_)
        if (e->localName() == "base")
            if (const std::string* href = e->FindAttribute("href"))
                return ResolveAgainst(url_, *href);
    return url_;
}

std::string Document::Resolve(std::string_view reference) const { return ResolveAgainst(BaseURL(), reference); }

ElementList Document::all() const { return elements_; }

ElementList Document::getElementsByTagName(std::string_view tag) const {
    if (tag == "*") return elements_;
    return Filter(elements_, [&](const Element& e) { return EqualsNoCase(e.localName(), tag); });
}

// The id is compared with its case, unlike tag and attribute names, and the first match wins when
// an id is repeated.
ElementPtr Document::getElementById(std::string_view id) const {
    for (const ElementPtr& e : elements_)
        if (const std::string* v = e->FindAttribute("id"); v && *v == id) return e;
    return nullptr;
}

ElementList Document::images() const { return getElementsByTagName("img"); }

ElementList Document::links() const {
    return Filter(elements_, [](const Element& e) {
        return IsHtml(e, {"a", "area"}) && e.hasAttribute("href");
    });
}

ElementList Document::anchors() const {
    return Filter(elements_, [](const Element& e) { return IsHtml(e, {"a"}) && e.hasAttribute("name"); });
}

ElementList Document::forms() const { return getElementsByTagName("form"); }
ElementList Document::scripts() const { return getElementsByTagName("script"); }
ElementList Document::embeds() const { return getElementsByTagName("embed"); }

std::vector<FramePtr> Document::frames() const {
    if (auto w = window_.lock()) return w->frames();
    return {};
}

ElementPtr Document::activeElement() const { return active_ ? active_ : body(); }

// A shown selection and a node range exclude each other: this clears the range, and Select clears
// the shown text. Two empty strings leave no selection at all.
void Document::SetShownSelection(std::string text, std::string html) {
    hasSelection_ = false;
    selection_ = {};
    if (text.empty() && html.empty()) shownSelection_.reset();
    else shownSelection_ = ShownSelection{std::move(text), std::move(html)};
}

void Document::MoveHooksTo(const DocumentPtr& next) {
    if (next.get() == this) return;
    // Set removes each hook from hooks_, so the loop runs over a copy.
    std::vector<DocumentHook*> hooks = hooks_;
    for (DocumentHook* h : hooks) h->Set(next);
}

std::shared_ptr<Selection> Document::selection() { return std::make_shared<Selection>(weak_from_this()); }

void Document::Select(Range range) {
    if (!range.startNode || !range.endNode) {
        ClearSelection();
        return;
    }
    // A range may be given backwards, as when the user drags upwards. It is stored with its start
    // first, which Clip relies on.
    if (range.startNode->order() > range.endNode->order() ||
        (range.startNode == range.endNode && range.startOffset > range.endOffset)) {
        std::swap(range.startNode, range.endNode);
        std::swap(range.startOffset, range.endOffset);
    }
    shownSelection_.reset();
    selection_ = std::move(range);
    // A range whose ends coincide is stored but doesn't count as a selection.
    hasSelection_ = !(selection_.startNode == selection_.endNode && selection_.startOffset == selection_.endOffset);
}

void Document::SelectNodeContents(const ElementPtr& el) {
    NodePtr first, last;
    for (const NodePtr& t : textNodes_) {
        if (t->order() < el->order() || t->order() > el->lastOrder()) continue;
        if (!first) first = t;
        last = t;
    }
    if (!first) {
        ClearSelection();
        return;
    }
    Select(Range{first, 0, last, last->data().size()});
}

namespace {
// Text a user can select: not inside the head, scripts or styles.
bool IsSelectableText(const Node& t) {
    for (auto p = t.parentElement(); p; p = p->parentElement())
        if (IsHtml(*p, {"head", "script", "style", "template", "title"})) return false;
    return true;
}
}  // namespace

bool Document::SelectText(std::string_view text, int occurrence) {
    if (text.empty() || occurrence < 1) return false;
    // The text is searched as one string, so a match may cross nodes, as "Hello" does in
    // <b>He</b>llo. `starts` records where the text of each node begins in it.
    std::string joined;
    std::vector<std::pair<std::size_t, NodePtr>> starts;
    for (const NodePtr& t : textNodes_) {
        if (!IsSelectableText(*t)) continue;
        starts.emplace_back(joined.size(), t);
        joined += t->data();
    }
    std::size_t pos = std::string::npos, from = 0;
    for (int i = 0; i < occurrence; ++i) {
        pos = joined.find(text, from);
        if (pos == std::string::npos) return false;
        // Moves on by one byte, so overlapping matches count: "aa" occurs twice in "aaa".
        from = pos + 1;
    }
    auto locate = [&](std::size_t at, bool end) {
        // The node holding byte `at`; for the end, the node holding the byte before it.
        std::size_t key = end ? at - 1 : at;
        auto it = std::upper_bound(starts.begin(), starts.end(), key,
                                   [](std::size_t v, const auto& s) { return v < s.first; });
        // The first start is 0, so upper_bound returns an entry past the first, or the end, and
        // stepping back is possible.
        --it;
        return std::make_pair(it->second, at - it->first);
    };
    auto [sn, so] = locate(pos, false);
    auto [en, eo] = locate(pos + text.size(), true);
    Select(Range{sn, so, en, eo});
    return true;
}

// Works within one text node, by byte offset. In "one two three", offset 5 gives 4 to 8, "two"
// with the blank after it. An offset on a blank or past the end selects nothing.
bool Document::SelectWordAt(const NodePtr& textNode, std::size_t offset) {
    if (!textNode || !textNode->IsText()) return false;
    const std::string& s = textNode->data();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    if (offset >= s.size() || isSpace(s[offset])) return false;
    std::size_t b = offset, e = offset;
    while (b > 0 && !isSpace(s[b - 1])) --b;
    while (e < s.size() && !isSpace(s[e])) ++e;
    // The word and the blank after it, as a double-click selects it.
    while (e < s.size() && s[e] == ' ') {
        // Takes one blank at most, however many follow.
        ++e;
        break;
    }
    Select(Range{textNode, b, textNode, e});
    return true;
}

bool Document::execCommand(std::string_view command, bool, const vb::Variant&) {
    if (EqualsNoCase(command, "SelectAll")) {
        if (auto b = body()) SelectNodeContents(b);
        return true;
    }
    if (EqualsNoCase(command, "Unselect")) {
        ClearSelection();
        return true;
    }
    // Reports whether there is a selection to copy; the copying itself isn't done here.
    if (EqualsNoCase(command, "Copy")) return HasSelection();
    return false;
}

bool Document::queryCommandEnabled(std::string_view command) const {
    if (EqualsNoCase(command, "SelectAll") || EqualsNoCase(command, "Print")) return true;
    if (EqualsNoCase(command, "Copy") || EqualsNoCase(command, "Unselect")) return HasSelection();
    return false;  // Cut, Paste, Delete: a shown page is not editable
}

bool Document::Dispatch(const EventPtr& ev) {
    // A handler may release the last outside reference to this document while the event is still
    // on its way.
    auto keepAlive = shared_from_this();
    // A handler can raise another event, so the outer one is put back at the end.
    EventPtr previous = currentEvent_;
    currentEvent_ = ev;
    const std::string onType = "on" + ev->type;
    for (ElementPtr el = ev->srcElement; el && !ev->cancelBubble; el = el->parentElement()) {
        // Matching listeners are copied before they run, because one may attach another and so
        // move the list. cancelBubble is tested between elements, so the rest of the copied
        // listeners on the same element still run.
        std::vector<EventListener> run;
        for (const auto& [type, fn] : el->listeners_)
            if (EqualsNoCase(type, onType)) run.push_back(fn);
        for (auto& fn : run) fn(*ev);
    }
    if (!ev->cancelBubble) {
        std::vector<DocumentHook*> snapshot = hooks_;
        for (DocumentHook* hook : snapshot) {
            // A handler may have unbound (or destroyed) a later hook.
            if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) continue;
            DocumentEvents& h = hook->handler();
            const std::string& t = ev->type;
            bool allow = true;
            if (t == "click") allow = h.onclick();
            else if (t == "dblclick") allow = h.ondblclick();
            else if (t == "keypress") allow = h.onkeypress();
            else if (t == "contextmenu") allow = h.oncontextmenu();
            else if (t == "dragstart") allow = h.ondragstart();
            else if (t == "keydown") h.onkeydown();
            else if (t == "keyup") h.onkeyup();
            else if (t == "mousedown") h.onmousedown();
            else if (t == "mouseup") h.onmouseup();
            else if (t == "mouseover") h.onmouseover();
            // Only a refusal is stored, so a later hook that allows the event doesn't undo an
            // earlier one's refusal.
            if (!allow) ev->returnValue = vb::Variant(false);
        }
    }
    currentEvent_ = previous;
    return !ev->DefaultPrevented();
}

// ---------------------------------------------------------------------------
// Frame

std::string Frame::LocationName() const {
    if (document_) {
        std::string t = document_->title();
        if (!t.empty()) return t;
    }
    return url_;
}

void Frame::SetDocument(DocumentPtr doc) { document_ = std::move(doc); }

// Searches depth first, going through a child's own frames before the next child. This frame's
// name isn't tested.
FramePtr Frame::FindFrame(std::string_view name) {
    for (const FramePtr& f : frames_) {
        if (EqualsNoCase(f->name(), name)) return f;
        if (auto inner = f->FindFrame(name)) return inner;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// DocumentHook

DocumentHook::~DocumentHook() { Set(nullptr); }

// Keeps both sides in step: a bound hook is listed in its document's hooks_, and the destructor
// passes null so that no pointer to a dead hook stays there. The watchers are called last, when
// both lists are final, and `old` keeps the previous document alive until then.
void DocumentHook::Set(DocumentPtr doc) {
    if (doc_ == doc) return;
    DocumentPtr old = std::move(doc_);
    if (old) {
        auto& hooks = old->hooks_;
        hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
    }
    doc_ = std::move(doc);
    if (doc_) doc_->hooks_.push_back(this);
    if (old && old->hooksWatcher_) old->hooksWatcher_();
    if (doc_ && doc_->hooksWatcher_) doc_->hooksWatcher_();
}

Document* DocumentHook::operator->() const {
    // Using an unbound hook raises a runtime error instead of dereferencing null.
    if (!doc_) vb::Raise(vb::err::ObjectVariableNotSet);
    return doc_.get();
}

}  // namespace web
