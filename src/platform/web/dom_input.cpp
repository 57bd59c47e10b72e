/*
 * Plays a user's gesture on an element as the series of DOM events a page would see, and carries
 * out the default action when the page lets it. Each gesture finds the document through DocOf,
 * sends events built by MakeEvent to its Dispatch, and reads the answer as leave to go on. A
 * click, or Enter on a link, ends in the document's default actions object, which does the
 * navigating.
 */
#include "platform/web/dom.h"

#include "platform/vb/error.h"
#include "platform/web/dom_internal.h"

namespace web {

using detail::IsHtml;

// ---------------------------------------------------------------------------
// User input

ElementPtr EnclosingLink(const ElementPtr& el) {
    // Starts at the element itself, so a picture inside a link finds that link. An anchor without
    // href does not end the search.
    for (ElementPtr p = el; p; p = p->parentElement())
        if (IsHtml(*p, {"a", "area"}) && p->hasAttribute("href")) return p;
    return nullptr;
}

namespace {

EventPtr MakeEvent(const std::string& type, const ElementPtr& el, const PointerInput& in, int button) {
    auto ev = std::make_shared<EventObject>();
    ev->type = type;
    ev->srcElement = el;
    ev->button = button;
    ev->clientX = in.clientX;
    ev->clientY = in.clientY;
    ev->shiftKey = in.shift;
    ev->ctrlKey = in.ctrl;
    ev->altKey = in.alt;
    return ev;
}

bool IsFocusable(const Element& e) {
    return IsHtml(e, {"a", "area", "input", "button", "select", "textarea", "iframe"}) || e.hasAttribute("tabindex");
}

// Both callers ignore the answer: a refused mousedown holds back only the selection and focus
// change, and mouseup still follows.
bool PointerDown(const DocumentPtr& doc, const ElementPtr& el, const PointerInput& in, int button) {
    bool allow = doc->Dispatch(MakeEvent("mousedown", el, in, button));
    if (allow && button == 1) {
        // Pressing the left button starts a new selection and moves the focus.
        doc->ClearSelection();
        ElementPtr focus;
        // The nearest focusable element on the way up wins. Where there is none, SetActiveElement
        // is given null.
        for (ElementPtr p = el; p && !focus; p = p->parentElement())
            if (IsFocusable(*p)) focus = p;
        doc->SetActiveElement(focus);
    }
    return allow;
}

void FollowIfLink(const DocumentPtr& doc, const ElementPtr& el) {
    if (auto link = EnclosingLink(el); link && doc->defaultActions())
        doc->defaultActions()->FollowLink(doc, link);
}

// Raises the program's "object variable not set" error for a null element or one without a
// document, so callers use the result unchecked.
DocumentPtr DocOf(const ElementPtr& el) {
    auto doc = el ? el->ownerDocument() : nullptr;
    if (!doc) vb::Raise(vb::err::ObjectVariableNotSet);
    return doc;
}

}  // namespace

void UserHover(const ElementPtr& el, const PointerInput& in) {
    auto doc = DocOf(el);
    doc->Dispatch(MakeEvent("mouseover", el, in, 0));
    if (doc->defaultActions()) doc->defaultActions()->HoverLink(doc, EnclosingLink(el));
}

InputResult UserClick(const ElementPtr& el, const PointerInput& in) {
    auto doc = DocOf(el);
    UserHover(el, in);
    PointerDown(doc, el, in, 1);
    doc->Dispatch(MakeEvent("mouseup", el, in, 1));
    bool allow = doc->Dispatch(MakeEvent("click", el, in, 0));
    if (allow) FollowIfLink(doc, el);
    return {allow};
}

InputResult UserDoubleClick(const ElementPtr& el, const PointerInput& in) {
    auto doc = DocOf(el);
    // The first click has its whole effect, a followed link included, before the second press;
    // only the answer to dblclick is returned.
    InputResult first = UserClick(el, in);
    (void)first;
    // The second press selects the word under the pointer: here the element's
    // first word.
    for (const NodePtr& t : doc->TextNodes()) {
        if (t->order() < el->order() || t->order() > el->lastOrder()) continue;
        const std::string& s = t->data();
        // Blank text is passed over, as is text where SelectWordAt selects nothing. For "\n
        // Hello" the offset is 3.
        auto at = s.find_first_not_of(" \t\r\n\f");
        if (at != std::string::npos && doc->SelectWordAt(t, at)) break;
    }
    doc->Dispatch(MakeEvent("mouseup", el, in, 1));
    bool allow = doc->Dispatch(MakeEvent("dblclick", el, in, 0));
    return {allow};
}

InputResult UserRightClick(const ElementPtr& el, const PointerInput& in) {
    auto doc = DocOf(el);
    UserHover(el, in);
    PointerDown(doc, el, in, 2);
    doc->Dispatch(MakeEvent("mouseup", el, in, 2));
    bool allow = doc->Dispatch(MakeEvent("contextmenu", el, in, 2));
    return {allow};
}

InputResult UserKey(const ElementPtr& el, int keyCode, const PointerInput& mods) {
    auto doc = DocOf(el);
    auto down = MakeEvent("keydown", el, mods, 0);
    down->keyCode = keyCode;
    bool allow = doc->Dispatch(down);
    // Keys that type a character also raise keypress, with the character's code.
    int ch = 0;
    // Key code 65 gives 97 ("a") without Shift and 65 ("A") with it.
    if (keyCode >= 'A' && keyCode <= 'Z') ch = mods.shift ? keyCode : keyCode + 32;
    else if ((keyCode >= '0' && keyCode <= '9') || keyCode == 32 || keyCode == 13) ch = keyCode;
    if (allow && ch != 0 && !mods.ctrl && !mods.alt) {
        auto press = MakeEvent("keypress", el, mods, 0);
        press->keyCode = ch;
        // The answer to keypress replaces that to keydown. Keyup is sent either way and its answer
        // is not used.
        allow = doc->Dispatch(press);
        if (allow && ch == 13) FollowIfLink(doc, el);
    }
    auto up = MakeEvent("keyup", el, mods, 0);
    up->keyCode = keyCode;
    doc->Dispatch(up);
    return {allow};
}

InputResult UserDragStart(const ElementPtr& el) {
    auto doc = DocOf(el);
    bool allow = doc->Dispatch(MakeEvent("dragstart", el, {}, 1));
    return {allow};
}

}  // namespace web
