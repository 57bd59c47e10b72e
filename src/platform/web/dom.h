// The document object model the program reads from its browsers: documents,
// elements, text, the selection as a text range, element events with their
// event object, and the document hook through which a window receives a
// page's mouse and key events. Documents come from the HTML parser
// (html_parser.h); once parsed, a tree does not change.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace web {

class Node;
class Element;
class Document;
class Frame;
class Selection;
class TextRange;
class EventObject;
class DocumentHook;
using NodePtr = std::shared_ptr<Node>;
using ElementPtr = std::shared_ptr<Element>;
using DocumentPtr = std::shared_ptr<Document>;
using FramePtr = std::shared_ptr<Frame>;
using ElementList = std::vector<ElementPtr>;

enum class NodeType { Element = 1, Text = 3, Comment = 8 };
enum class Namespace { Html, Svg, MathMl };

class Node : public vb::Object, public std::enable_shared_from_this<Node> {
public:
    NodeType nodeType() const { return type_; }
    bool IsElement() const { return type_ == NodeType::Element; }
    bool IsText() const { return type_ == NodeType::Text; }
    // Text of a text or comment node (decoded); empty for elements.
    const std::string& data() const { return data_; }
    ElementPtr parentElement() const { return parent_.lock(); }
    DocumentPtr ownerDocument() const { return document_.lock(); }
    // Position in document order (preorder); an element's subtree spans
    // order() .. lastOrder().
    std::size_t order() const { return order_; }
    std::size_t lastOrder() const { return lastOrder_; }

protected:
    explicit Node(NodeType type) : type_(type) {}

private:
    friend class TreeBuilder;
    NodeType type_;
    std::string data_;
    std::weak_ptr<Element> parent_;
    std::weak_ptr<Document> document_;
    std::size_t order_ = 0;
    std::size_t lastOrder_ = 0;
};

struct Attribute {
    std::string name;   // lower case, as the parser reports it
    std::string value;  // decoded
};

// The event object of the event being dispatched (the document window's
// `event`). A handler cancels the browser's own action by setting
// `returnValue` to False (or 0) and stops the bubbling with `cancelBubble`.
class EventObject : public vb::Object {
public:
    std::string type;  // "click", "mousedown", "keydown", ...
    ElementPtr srcElement;
    int button = 0;  // 1 left, 2 right, 4 middle
    int keyCode = 0;
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
    int clientX = 0;
    int clientY = 0;
    vb::Variant returnValue;  // Empty until a handler sets it
    bool cancelBubble = false;

    // True when a handler set returnValue to False or to 0.
    bool DefaultPrevented() const;
};
using EventPtr = std::shared_ptr<EventObject>;
using EventListener = std::function<void(EventObject&)>;

class Element : public Node {
public:
    Element(std::string localName, Namespace ns);

    const std::string& localName() const { return localName_; }
    Namespace namespaceURI() const { return ns_; }
    // "A", "IMG", "BODY" for HTML elements; other namespaces keep their case.
    std::string tagName() const;
    std::string id() const;
    std::string className() const;
    std::string title() const;
    std::string name() const;
    // The href/src attribute resolved against the document's base address,
    // as a browser reports it; "" without the attribute.
    std::string href() const;
    std::string src() const;
    const std::vector<Attribute>& attributes() const { return attributes_; }
    // The attribute's value, or Null when the element has none.
    vb::Variant getAttribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    // Sets (or adds) an attribute. For copies of a page that are written out
    // (a page saved whole); a document shown in a browser is not changed.
    void SetAttribute(std::string_view name, std::string value);
    const std::string* FindAttribute(std::string_view name) const;

    const std::vector<NodePtr>& childNodes() const { return children_; }
    ElementList children() const;
    // Every element below this one, in document order.
    ElementList all() const;
    ElementList getElementsByTagName(std::string_view tag) const;
    // The document this element belongs to ("[object]" in the old runtime's
    // eyes): the same object as ownerDocument.
    DocumentPtr document() const { return ownerDocument(); }

    std::string innerText() const;
    std::string outerText() const { return innerText(); }
    std::string innerHTML() const;
    std::string outerHTML() const;

    // Layout figures: a document here has no layout, so these are stored
    // values. Until one is set, scrollHeight is an estimate: 20 pixels a line
    // of rendered text plus each image's height (100 when it has none).
    int scrollHeight() const;
    int scrollTop() const { return scrollTop_; }
    void SetScrollHeight(int v) { scrollHeight_ = v; }
    void SetScrollTop(int v) { scrollTop_ = v; }

    // A text range over this element's contents (body.createTextRange()).
    std::shared_ptr<TextRange> createTextRange() const;
    // Runs the click event synchronously (hooks included) and then the
    // browser's own action for a click on this element unless cancelled.
    void click();

    // Element-level listeners, run while the event bubbles up to the document.
    void attachEvent(const std::string& onType, EventListener listener);

private:
    friend class TreeBuilder;
    friend class Document;
    std::string localName_;
    Namespace ns_;
    std::vector<Attribute> attributes_;
    std::vector<NodePtr> children_;
    std::vector<std::pair<std::string, EventListener>> listeners_;
    mutable int scrollHeight_ = -1;
    int scrollTop_ = 0;
};

// A range over the document's text, in document order: from a text node and
// a byte offset in it to another. Elements without text (images, line
// breaks) count as inside when they lie between the two ends.
struct Range {
    NodePtr startNode;
    std::size_t startOffset = 0;
    NodePtr endNode;
    std::size_t endOffset = 0;
};

// A text range: the selection's createRange() or body.createTextRange().
class TextRange : public vb::Object {
public:
    TextRange(DocumentPtr doc, Range range, bool empty);
    // A range known only by its text and markup.
    TextRange(std::string text, std::string html);
    // The text as the browser renders it (innerText rules); "" when empty.
    std::string text() const;
    // The selected markup, with the elements the range starts or ends in
    // wrapped around it.
    std::string htmlText() const;

private:
    DocumentPtr doc_;
    Range range_;
    bool empty_;
    std::optional<std::pair<std::string, std::string>> fixed_;
};

// document.selection
class Selection : public vb::Object {
public:
    explicit Selection(std::weak_ptr<Document> doc) : doc_(std::move(doc)) {}
    std::string type() const;  // "None" or "Text"
    std::shared_ptr<TextRange> createRange() const;
    void empty();

private:
    std::weak_ptr<Document> doc_;
};

// The handler object a window binds to a document (the program's `Doc`
// events). The Boolean events answer True to let the browser carry out its
// own action and False to cancel it; the others cancel through the event
// object's returnValue. Events not overridden leave the browser's action be.
class DocumentEvents {
public:
    virtual ~DocumentEvents() = default;
    virtual bool onclick() { return true; }
    virtual bool ondblclick() { return true; }
    virtual bool onkeypress() { return true; }
    virtual bool oncontextmenu() { return true; }
    virtual bool ondragstart() { return true; }
    virtual void onkeydown() {}
    virtual void onkeyup() {}
    virtual void onmousedown() {}
    virtual void onmouseup() {}
    virtual void onmouseover() {}
};

// Carries out what a browser does after an event nobody cancelled (follow a
// link). The engine that loaded a document gives it one.
class DefaultActions {
public:
    virtual ~DefaultActions() = default;
    virtual void FollowLink(const DocumentPtr& doc, const ElementPtr& link) = 0;
    // The pointer moved onto `link` (null: off any link): the browser shows
    // the link's address as its status text.
    virtual void HoverLink(const DocumentPtr& doc, const ElementPtr& link) {}
};

class Document : public vb::Object, public std::enable_shared_from_this<Document> {
public:
    Document();
    ~Document() override;
    // "HTMLDocument": what the program's type test expects.
    static constexpr const char* TypeName() { return "HTMLDocument"; }

    ElementPtr documentElement() const { return root_; }
    // The body (or frameset) element; error 91 is the caller's when null.
    ElementPtr body() const;
    ElementPtr head() const;
    std::string title() const;
    const std::string& URL() const { return url_; }
    const std::string& readyState() const { return readyState_; }
    // "MM/DD/YYYY HH:MM:SS", the page's last-modified time.
    const std::string& lastModified() const { return lastModified_; }
    // The page's document type declaration as markup ("<!DOCTYPE html>");
    // "" when the page has none.
    const std::string& doctype() const { return doctype_; }
    // The addresses the page's scripts asked data of while it was shown
    // (with fetch or XMLHttpRequest), as the engine showing it knows them;
    // none for a document no browser ran.
    const std::vector<std::string>& dataFetched() const { return dataFetched_; }
    // The address relative references resolve against (a <base href> or URL).
    std::string BaseURL() const;
    std::string Resolve(std::string_view reference) const;

    ElementList all() const;
    ElementList getElementsByTagName(std::string_view tag) const;
    ElementPtr getElementById(std::string_view id) const;
    ElementList images() const;
    ElementList links() const;    // <a> and <area> with href
    ElementList anchors() const;  // <a> with name
    ElementList forms() const;
    ElementList scripts() const;
    ElementList embeds() const;
    // The frames of this document, in document order, each with its own
    // document (empty for a document shown outside a browser).
    std::vector<FramePtr> frames() const;
    // The window showing this document (null outside a browser).
    FramePtr parentWindow() const { return window_.lock(); }

    ElementPtr activeElement() const;
    void SetActiveElement(ElementPtr el) { active_ = std::move(el); }

    std::shared_ptr<Selection> selection();
    // The commands the program gives the document: "SelectAll", "Unselect",
    // "Copy" (copy answers whether there was something to copy).
    bool execCommand(std::string_view command, bool showUI = false, const vb::Variant& value = {});
    bool queryCommandEnabled(std::string_view command) const;

    // The current selection (what a user's drag or double-click chose).
    bool HasSelection() const { return hasSelection_ || shownSelection_.has_value(); }
    const Range& SelectionRange() const { return selection_; }
    void Select(Range range);
    void SelectNodeContents(const ElementPtr& el);
    // Selects the n-th (1-based) occurrence of `text` in the document's text;
    // false when it is not there.
    bool SelectText(std::string_view text, int occurrence = 1);
    // Selects the word at a byte offset of a text node, as a double-click does.
    bool SelectWordAt(const NodePtr& textNode, std::size_t offset);
    void ClearSelection() {
        hasSelection_ = false;
        selection_ = {};
        shownSelection_.reset();
    }
    // A selection an engine read from the page it shows, as text and markup,
    // when it cannot be placed on this document's nodes.
    void SetShownSelection(std::string text, std::string html);
    struct ShownSelection {
        std::string text, html;
    };
    const std::optional<ShownSelection>& shownSelection() const { return shownSelection_; }

    // Rebinds every hook of this document to `next` (an engine that takes a
    // fresh copy of the page it shows keeps the program's hooks on it).
    void MoveHooksTo(const DocumentPtr& next);
    // Whether a window listens to this document's events, and whom to tell
    // when that changes: an engine that holds back in the page what a
    // listener may cancel holds it only while one listens.
    bool hooked() const { return !hooks_.empty(); }
    void SetHooksWatcher(std::function<void()> watcher) { hooksWatcher_ = std::move(watcher); }

    // The event being dispatched, or null outside an event.
    EventPtr currentEvent() const { return currentEvent_; }
    // Dispatches `ev` from its srcElement up through the ancestors and then to
    // the hooks bound to this document. Answers whether the browser's own
    // action may go ahead (nobody cancelled).
    bool Dispatch(const EventPtr& ev);

    // Set by the loader.
    void SetURL(std::string url) { url_ = std::move(url); }
    void SetReadyState(std::string s) { readyState_ = std::move(s); }
    void SetLastModified(std::string s) { lastModified_ = std::move(s); }
    void SetDoctype(std::string s) { doctype_ = std::move(s); }
    void SetDataFetched(std::vector<std::string> addresses) { dataFetched_ = std::move(addresses); }
    void SetWindow(const FramePtr& frame) { window_ = frame; }
    void SetDefaultActions(DefaultActions* actions) { actions_ = actions; }
    DefaultActions* defaultActions() const { return actions_; }

    // The text nodes in document order (for ranges and selections).
    const std::vector<NodePtr>& TextNodes() const { return textNodes_; }

private:
    friend class TreeBuilder;
    friend class DocumentHook;
    ElementPtr root_;
    std::vector<ElementPtr> elements_;  // document order
    std::vector<NodePtr> textNodes_;    // document order
    std::string url_;
    std::string readyState_ = "complete";
    std::string lastModified_;
    std::string doctype_;
    std::vector<std::string> dataFetched_;
    std::weak_ptr<Frame> window_;
    ElementPtr active_;
    bool hasSelection_ = false;
    Range selection_;
    std::optional<ShownSelection> shownSelection_;
    EventPtr currentEvent_;
    std::vector<DocumentHook*> hooks_;
    std::function<void()> hooksWatcher_;
    DefaultActions* actions_ = nullptr;
};

// A browsing context: the browser's top-level window or one frame or inline
// frame. Events of the browser name the frame they concern with this object,
// so a handler can tell the top page from its frames.
class Frame : public vb::Object {
public:
    explicit Frame(std::string name = {}) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    DocumentPtr document() const { return document_; }
    const std::string& LocationURL() const { return url_; }
    // The document's title, or the address when it has none.
    std::string LocationName() const;
    FramePtr parent() const { return parent_.lock(); }
    const std::vector<FramePtr>& frames() const { return frames_; }
    ElementPtr frameElement() const { return frameElement_.lock(); }
    // The event being dispatched in this frame's document (window.event).
    EventPtr event() const { return document_ ? document_->currentEvent() : nullptr; }

    // Set by the engine.
    void SetDocument(DocumentPtr doc);
    void SetLocation(std::string url) { url_ = std::move(url); }
    void SetParent(const FramePtr& p) { parent_ = p; }
    void SetFrameElement(const ElementPtr& el) { frameElement_ = el; }
    void AddFrame(FramePtr f) { frames_.push_back(std::move(f)); }
    void ClearFrames() { frames_.clear(); }
    // The frame named `name` below this frame; null when none.
    FramePtr FindFrame(std::string_view name);
    // Loads `url` in this frame (window.navigate), through the engine that
    // shows it; nothing happens outside a browser.
    void navigate(const std::string& url) {
        if (navigator_) navigator_(url);
    }
    void SetNavigator(std::function<void(const std::string&)> n) { navigator_ = std::move(n); }

private:
    std::string name_;
    DocumentPtr document_;
    std::string url_;
    std::weak_ptr<Frame> parent_;
    std::weak_ptr<Element> frameElement_;
    std::vector<FramePtr> frames_;
    std::function<void(const std::string&)> navigator_;
};

// A window's event-bound document (the program's `Doc`): while it holds a
// document, that document's mouse and key events reach the handler. It may
// be re-bound or emptied from inside one of its own events.
class DocumentHook {
public:
    explicit DocumentHook(DocumentEvents& handler) : handler_(handler) {}
    ~DocumentHook();
    DocumentHook(const DocumentHook&) = delete;
    DocumentHook& operator=(const DocumentHook&) = delete;

    // Set Doc = doc (null: Set Doc = Nothing).
    void Set(DocumentPtr doc);
    DocumentHook& operator=(DocumentPtr doc) {
        Set(std::move(doc));
        return *this;
    }
    bool operator==(std::nullptr_t) const { return !doc_; }
    const DocumentPtr& get() const { return doc_; }
    bool IsNothing() const { return !doc_; }
    explicit operator bool() const { return static_cast<bool>(doc_); }
    // Using an empty hook raises error 91, as the runtime does.
    Document* operator->() const;
    DocumentEvents& handler() const { return handler_; }

private:
    DocumentEvents& handler_;
    DocumentPtr doc_;
};

// Browser-side input: what a user's click, double-click, right-click, typing,
// hovering or dragging does to a page, with the events in a browser's order
// and the browser's own action where nobody cancels it.
struct PointerInput {
    int clientX = 0;
    int clientY = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
struct InputResult {
    bool defaultAction = true;  // the final event was not cancelled
};
void UserHover(const ElementPtr& el, const PointerInput& in = {});
InputResult UserClick(const ElementPtr& el, const PointerInput& in = {});
InputResult UserDoubleClick(const ElementPtr& el, const PointerInput& in = {});
InputResult UserRightClick(const ElementPtr& el, const PointerInput& in = {});
InputResult UserKey(const ElementPtr& el, int keyCode, const PointerInput& mods = {});
InputResult UserDragStart(const ElementPtr& el);

// The link element (<a> or <area> with href) that `el` is in, or null.
ElementPtr EnclosingLink(const ElementPtr& el);

}  // namespace web
