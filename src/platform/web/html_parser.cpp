/*
 * Turns the raw bytes of a page into UTF-8, parses that text with gumbo, and copies the result
 * into the Document and Node classes of the model. Bytes are expected to pass through DecodeToUtf8
 * before ParseHtml, which takes UTF-8 and does no charset detection itself. ParseHtml hands
 * gumbo's tree to a TreeBuilder, which fills the document's element and text lists and numbers the
 * nodes, and then adds the doctype. DeclareUtf8 stands apart from parsing: it edits markup as
 * text, so that the charset it names matches its new encoding.
 */
#include "platform/web/html_parser.h"

#include "platform/vb/bytes.h"

#include <gumbo.h>

#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/inet/charset.h"
#include "platform/vb/encoding.h"
#include "platform/web/text_util.h"

namespace web {

namespace {

using detail::Lower;

// Gumbo's tag enum loses the source spelling, so SVG names are taken from the original tag text,
// where case matters: foreignobject comes back as foreignObject. An SVG name without a fixed
// spelling falls through to the normalized name if gumbo knows the tag, and otherwise keeps the
// case it was written in. Unknown tags outside SVG are lowercased.
std::string TagNameOf(const GumboElement& e) {
    if (e.tag != GUMBO_TAG_UNKNOWN) {
        if (e.tag_namespace == GUMBO_NAMESPACE_SVG) {
            GumboStringPiece piece = e.original_tag;
            gumbo_tag_from_original_text(&piece);
            if (const char* fixed = gumbo_normalize_svg_tagname(&piece)) return fixed;
        }
        return gumbo_normalized_tagname(e.tag);
    }
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    // An element the parser implied has no original text, so a null pointer has to be replaced
    // before building the string.
    std::string name(piece.data ? piece.data : "", piece.length);
    if (e.tag_namespace == GUMBO_NAMESPACE_SVG) {
        if (const char* fixed = gumbo_normalize_svg_tagname(&piece)) return fixed;
        return name;
    }
    return Lower(name);
}

Namespace NamespaceOf(GumboNamespaceEnum ns) {
    switch (ns) {
    case GUMBO_NAMESPACE_SVG: return Namespace::Svg;
    case GUMBO_NAMESPACE_MATHML: return Namespace::MathMl;
    default: return Namespace::Html;
    }
}

}  // namespace

std::string DecodeToUtf8(std::string_view bytes, std::string_view contentType) {
    // A byte-order mark outranks the Content-Type header and the page's meta tags. The mark is
    // dropped, so it cannot turn up as a character in the page's text.
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0)
        return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && (std::memcmp(bytes.data(), "\xFF\xFE", 2) == 0 ||
                              std::memcmp(bytes.data(), "\xFE\xFF", 2) == 0)) {
        // FF FE marks little-endian UTF-16 and FE FF big-endian; the two mark bytes are skipped
        // before decoding.
        bool le = bytes[0] == '\xFF';
        QStringDecoder dec(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        QString text = dec(QByteArrayView(bytes.data() + 2, static_cast<qsizetype>(bytes.size() - 2)));
        return text.toStdString();
    }
    // The server's word first, then the page's own; undeclared pages are
    // UTF-8 when they are valid UTF-8 and code page 1252 otherwise.
    std::string charset = inet::CharsetParam(contentType);
    if (charset.empty()) charset = inet::DeclaredCharset(bytes);
    return inet::DecodeCharset(bytes, charset);
}

// Builds our tree from gumbo's output, without recursion so that deeply
// nested pages cannot exhaust the stack.
class TreeBuilder {
public:
    explicit TreeBuilder(const DocumentPtr& doc) : doc_(doc) {}

    void Build(const GumboNode* gumboRoot) {
        struct Item {
            const GumboNode* g;
            ElementPtr parent;
        };
        std::vector<Item> stack;
        stack.push_back({gumboRoot, nullptr});
        std::vector<Element*> open;  // to close lastOrder in order
        while (!stack.empty()) {
            // The item is moved out before the pop, because pushing the children below may
            // reallocate the stack.
            Item item = std::move(stack.back());
            stack.pop_back();
            const GumboNode* g = item.g;
            NodePtr node;
            if (g->type == GUMBO_NODE_ELEMENT || g->type == GUMBO_NODE_TEMPLATE) {
                const GumboElement& ge = g->v.element;
                auto el = std::make_shared<Element>(TagNameOf(ge), NamespaceOf(ge.tag_namespace));
                el->attributes_.reserve(ge.attributes.length);
                for (unsigned i = 0; i < ge.attributes.length; ++i) {
                    auto* a = static_cast<const GumboAttribute*>(ge.attributes.data[i]);
                    el->attributes_.push_back({a->name, a->value});
                }
                node = el;
                // Nodes are popped in document order, so this list is in that order too; the
                // reverse walk at the end depends on it.
                doc_->elements_.push_back(el);
                if (!item.parent) doc_->root_ = el;
                // Children pushed in reverse so they come off in order.
                for (unsigned i = ge.children.length; i-- > 0;)
                    stack.push_back({static_cast<const GumboNode*>(ge.children.data[i]), el});
            } else if (g->type == GUMBO_NODE_COMMENT) {
                node = MakeLeaf(NodeType::Comment, g->v.text.text);
            } else {
                node = MakeLeaf(NodeType::Text, g->v.text.text);
                doc_->textNodes_.push_back(node);
            }
            node->document_ = doc_;
            // Numbers are given in preorder. With lastOrder_, they let a subtree be treated as the
            // range order_ to lastOrder_, both ends included.
            node->order_ = next_++;
            node->lastOrder_ = node->order_;
            if (item.parent) {
                node->parent_ = item.parent;
                item.parent->children_.push_back(node);
            }
        }
        // Subtree ends: walk elements in reverse document order, so children
        // are done before their parents.
        for (auto it = doc_->elements_.rbegin(); it != doc_->elements_.rend(); ++it) {
            Element& e = **it;
            std::size_t last = e.order_;
            // The last child's subtree ends latest, so it alone decides. For html 0, head 1, title
            // 2, its text 3 and body 4, title and head end at 3 and html at 4.
            if (!e.children_.empty()) last = std::max(last, e.children_.back()->lastOrder_);
            e.lastOrder_ = last;
        }
    }

private:
    NodePtr MakeLeaf(NodeType type, const char* text) {
        struct Leaf : Node {
            explicit Leaf(NodeType t) : Node(t) {}
        };
        auto n = std::make_shared<Leaf>(type);
        n->data_ = text ? text : "";
        return n;
    }

    DocumentPtr doc_;
    std::size_t next_ = 0;
};

DocumentPtr ParseHtml(std::string_view utf8, std::string url) {
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* out = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    auto doc = std::make_shared<Document>();
    doc->SetURL(std::move(url));
    // Gumbo's original tag texts point into the `utf8` buffer, so that buffer has to stay alive
    // until the tree is built.
    TreeBuilder(doc).Build(out->root);
    const GumboDocument& d = out->document->v.document;
    if (d.has_doctype) {
        std::string dt = std::string("<!DOCTYPE ") + (d.name && *d.name ? d.name : "html");
        if (d.public_identifier && *d.public_identifier) {
            dt += std::string(" PUBLIC \"") + d.public_identifier + "\"";
            // After a public identifier the system identifier follows without a keyword; SYSTEM is
            // written only when it stands alone.
            if (d.system_identifier && *d.system_identifier) dt += std::string(" \"") + d.system_identifier + "\"";
        } else if (d.system_identifier && *d.system_identifier) {
            dt += std::string(" SYSTEM \"") + d.system_identifier + "\"";
        }
        doc->SetDoctype(dt + ">");
    }
    // The output owns the nodes and the doctype strings read above, so it is destroyed only after
    // both have been used.
    gumbo_destroy_output(&options, out);
    return doc;
}

namespace {
std::size_t FindNoCase(const std::string& hay, std::string_view needle, std::size_t from = 0) {
    return vb::bytes::Find(hay, needle, from, vb::vbTextCompare);
}
// The head element's start tag (not a <header>).
std::size_t FindHeadTag(const std::string& html) {
    for (std::size_t p = FindNoCase(html, "<head"); p != std::string::npos; p = FindNoCase(html, "<head", p + 1)) {
        // The character after the five letters of the match tells the tags apart: "<header" has an
        // e there and is passed over. A match at the very end of the text counts as a head tag.
        const char next = p + 5 < html.size() ? html[p + 5] : '>';
        if (next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n') return p;
    }
    return std::string::npos;
}
}  // namespace

std::string DeclareUtf8(std::string html) {
    const std::size_t headEnd = FindNoCase(html, "</head");
    // Without a closing head tag, only declarations starting in the first 4096 bytes are
    // considered.
    const std::size_t limit = headEnd == std::string::npos ? std::min<std::size_t>(html.size(), 4096) : headEnd;
    bool declared = false;
    for (std::size_t p = FindNoCase(html, "charset="); p != std::string::npos && p < limit;
         p = FindNoCase(html, "charset=", p + 1)) {
        // Only a <meta> tag declares it: the same letters in the title are
        // the page's words.
        const std::size_t lt = html.rfind('<', p);
        // The nearest "<" before the match must open a meta tag, and no ">" may lie between them,
        // or the match is in text after the tag.
        if (lt == std::string::npos || FindNoCase(html.substr(lt, 5), "<meta") != 0 || html.find('>', lt) < p) continue;
        std::size_t v = p + 8;
        // An opening quote is stepped over and so kept, which covers both charset="x" and the form
        // inside a content attribute.
        if (v < html.size() && (html[v] == '"' || html[v] == '\'')) ++v;
        std::size_t e = v;
        while (e < html.size() && (std::isalnum(static_cast<unsigned char>(html[e])) || html[e] == '-' || html[e] == '_'))
            ++e;
        // Only the name is replaced: in charset=windows-1252 the twelve characters after the
        // equals sign become utf-8. An empty value gets the name inserted. The search then goes on
        // from p + 1, so further declarations are rewritten too.
        html.replace(v, e - v, "utf-8");
        declared = true;
    }
    if (declared) return html;
    std::size_t head = FindHeadTag(html);
    // Without a head tag the declaration goes right after the html tag, and with neither it goes
    // in front of the markup.
    std::size_t at = head == std::string::npos ? FindNoCase(html, "<html") : head;
    if (at == std::string::npos) return "<meta charset=\"utf-8\">" + html;
    std::size_t close = html.find('>', at);
    if (close == std::string::npos) return html;
    html.insert(close + 1, "<meta charset=\"utf-8\">");
    return html;
}


}  // namespace web
