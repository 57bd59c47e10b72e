/*
 * Keeps a tree of nodes, its selection, scroll position and label edit, and turns clicks and keys
 * into changes and events. The node collection owns the nodes in a flat vector in index order,
 * while raw pointers between nodes and from the view give the tree its shape, so a removal must
 * clear those pointers before the nodes are freed. Changes to the shape pass through Link and
 * Unlink, and the view is told by Notify. Row positions come from walking the expanded nodes, and
 * hit testing, scrolling and the arrow keys share that walk. Event handlers can change the tree,
 * so label editing reads its state again after raising an event.
 */
#include "platform/ui/tree_view.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/text_compare.h"
#include "platform/vb/error.h"

namespace ui {

namespace {
// True for digits only: "12" is refused as a key, while "-1" and "12a" pass. An empty key gives
// false, as it means no key at all.
bool IsNumberKey(const std::string& k) {
    return !k.empty() && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

// ---------------------------------------------------------------- Node

void Node::Text(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    tree_->NodeChanged(this);
    // A sorted parent keeps its children in order.
    bool parentSorted = parent_ ? parent_->sorted_ : tree_->sorted_;
    if (parentSorted) {
        // Unlink clears parent_, so the parent is saved first. The node must also be out of the
        // list before SortedPlace runs, or it would be compared with itself.
        Node* p = parent_;
        tree_->Unlink(this);
        tree_->Link(this, p, tree_->SortedPlace(p, text_));
    }
}
void Node::Image(const vb::Variant& v) {
    image_ = v;
    tree_->NodeChanged(this);
}
void Node::SelectedImage(const vb::Variant& v) {
    selectedImage_ = v;
    tree_->NodeChanged(this);
}
void Node::ForeColor(std::int32_t c) {
    foreColor_ = c;
    tree_->NodeChanged(this);
}
void Node::Bold(bool b) {
    bold_ = b;
    tree_->NodeChanged(this);
}

Node* Node::FirstSibling() const { return parent_ ? parent_->firstChild_ : tree_->firstRoot_; }
Node* Node::LastSibling() const { return parent_ ? parent_->lastChild_ : tree_->lastRoot_; }
Node* Node::Root() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return const_cast<Node*>(n);
}

std::string Node::FullPath() const {
    std::vector<const std::string*> parts;
    for (const Node* p = this; p; p = p->parent_) parts.push_back(&p->text_);
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        // The second test keeps the separator after a root whose text is empty: such a root with a
        // child "a" gives "\a" under the default separator.
        if (!path.empty() || it != parts.rbegin()) path.append(tree_->PathSeparator());
        path.append(**it);
    }
    return path;
}

void Node::Parent(Node* p) {
    // Walking up from p finds a move that would close a loop. With A above B above C, moving A
    // under C visits C, B and then A, and raises before any link has changed. A null p skips the
    // walk.
    for (Node* up = p; up; up = up->parent_)
        if (up == this) vb::Raise(kErrInvalidParent, "Invalid object");
    tree_->Unlink(this);
    bool sortedHere = p ? p->sorted_ : tree_->sorted_;
    tree_->Link(this, p, sortedHere ? tree_->SortedPlace(p, text_) : nullptr);
    tree_->Notify(Change{"Nodes", Change::Reset});
}

// The flag is set and the view told before the event is raised, so a handler of Expand or Collapse
// reads the new state. Setting the same value again raises nothing.
void Node::Expanded(bool v) {
    if (expanded_ == v) return;
    expanded_ = v;
    tree_->NodeChanged(this);
    if (v) tree_->Expand(this);
    else tree_->Collapse(this);
}

bool Node::Selected() const { return tree_->selected_ == this; }
void Node::Selected(bool v) {
    if (v) tree_->SelectedItem(this);
    else if (Selected()) tree_->SelectedItem(nullptr);
}

// Turning it on sorts the direct children at once; deeper levels follow their own flag. Turning it
// off leaves the present order and only stops later additions and renames from being placed by
// text.
void Node::Sorted(bool v) {
    sorted_ = v;
    if (v) tree_->SortChildren(this, [](const Node& a, const Node& b) { return TextCompare(a.Text(), b.Text()); });
}

// The node's own expanded_ has no part in this, only those above it, so a root node is always
// visible in this sense, even when scrolled out of view.
bool Node::Visible() const {
    for (const Node* p = parent_; p; p = p->parent_)
        if (!p->expanded_) return false;
    return true;
}

bool Node::EnsureVisible() {
    // The parents must be expanded before the rows are gathered, because a node under a folded
    // parent has no row.
    for (Node* p = parent_; p; p = p->parent_) p->Expanded(true);
    std::vector<Node*> rows = tree_->ShownRows();
    int row = static_cast<int>(std::find(rows.begin(), rows.end(), this) - rows.begin());
    int visibleRows = std::max(1, static_cast<int>(tree_->Height() / tree_->RowHeight()));
    bool scrolled = false;
    if (row < tree_->topRow_) {
        tree_->topRow_ = row;
        scrolled = true;
    } else if (row >= tree_->topRow_ + visibleRows) {
        // Scrolls just far enough to make the node the last full row: with 10 visible rows and the
        // top at 0, row 12 gives a top of 3, which shows rows 3 to 12.
        tree_->topRow_ = row - visibleRows + 1;
        scrolled = true;
    }
    tree_->Notify(Change{"EnsureVisible", Change::Action, index_ - 1});
    return scrolled;
}

// ---------------------------------------------------------------- Nodes

Node* Nodes::Find(const std::string& key) const {
    return keys_.Find(key);
}

// A string is always taken as a key, even one made of digits; other values are converted to a
// 1-based index.
Node& Nodes::Item(const vb::Variant& indexOrKey) const {
    if (indexOrKey.IsString()) {
        const std::string& key = *indexOrKey.StringPtr();
        Node* n = key.empty() ? nullptr : Find(key);
        if (!n) vb::Raise(kErrElementNotFound, "Element not found");
        return *n;
    }
    int i = vb::CLng(indexOrKey);
    if (i < 1 || i > Count()) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    return *nodes_[static_cast<std::size_t>(i - 1)];
}

void Nodes::Reserve(std::size_t count) {
    nodes_.reserve(count);
    keys_.Reserve(count);
}

// The relative and the key are checked before the node is made, so an Add that raises for either
// leaves the tree as it was. The node then gets its index from its place in the vector, while its
// place among its siblings comes from the relationship or from sorting.
Node& Nodes::Add(const vb::Variant& relative, int relationship, std::string key, std::string text,
                 const vb::Variant& image, const vb::Variant& selectedImage) {
    Node* rel = nullptr;
    if (!relative.IsEmpty() && !relative.IsNull() && !(relative.IsString() && relative.StringPtr()->empty())) {
        if (relative.IsString()) {
            rel = Find(*relative.StringPtr());
            if (!rel) vb::Raise(kErrElementNotFound, "Element not found");
        } else {
            rel = &Item(relative);
        }
    }
    if (!key.empty()) {
        if (IsNumberKey(key)) vb::Raise(kErrInvalidKey, "Invalid key");
        if (keys_.Contains(key)) vb::Raise(kErrKeyNotUnique, "Key is not unique in collection");
    }
    auto node = std::make_unique<Node>();
    Node* n = node.get();
    n->tree_ = tree_;
    n->key_ = std::move(key);
    n->text_ = std::move(text);
    n->image_ = image;
    n->selectedImage_ = selectedImage;

    Node* parent = nullptr;
    Node* before = nullptr;  // link before this sibling; null = at the end
    if (!rel) {
        // Without a relative the node becomes a root, and each relationship other than tvwFirst
        // puts it at the end.
        if (relationship == tvwFirst) before = tree_->firstRoot_;
    } else {
        switch (relationship) {
            case tvwFirst: parent = rel->parent_; before = rel->FirstSibling(); break;
            // After the last sibling next_ is null, which Link takes as the end of the list.
            case tvwNext: parent = rel->parent_; before = rel->next_; break;
            case tvwPrevious: parent = rel->parent_; before = rel; break;
            case tvwChild: parent = rel; break;
            case tvwLast:
            default: parent = rel->parent_; break;
        }
    }
    bool sortedHere = parent ? parent->sorted_ : tree_->sorted_;
    // A sorted parent overrides the place that the relationship asked for, but not the parent it
    // chose.
    if (sortedHere) before = tree_->SortedPlace(parent, n->text_);

    nodes_.push_back(std::move(node));
    n->index_ = Count();
    if (!n->key_.empty()) keys_.Insert(n);
    tree_->Link(n, parent, before);
    tree_->Notify(Change{"Nodes", Change::Inserted, n->index_ - 1});
    return *n;
}

// Restores the rule that index_ is the vector position plus one. Nodes before `from` must still be
// numbered correctly.
void Nodes::Renumber(std::size_t from) {
    for (std::size_t i = from; i < nodes_.size(); ++i) nodes_[i]->index_ = static_cast<int>(i) + 1;
}

// Takes out the node and its whole subtree. Only the top node is unlinked, since the nodes below
// it go together and their links to each other no longer matter.
void Nodes::Remove(const vb::Variant& indexOrKey) {
    Node& target = Item(indexOrKey);
    // Collect the subtree.
    std::vector<Node*> doomed;
    std::function<void(Node*)> collect = [&](Node* n) {
        doomed.push_back(n);
        for (Node* c = n->firstChild_; c; c = c->next_) collect(c);
    };
    collect(&target);
    tree_->Unlink(&target);
    std::size_t first = nodes_.size();
    for (Node* d : doomed) {
        if (tree_->selected_ == d) tree_->selected_ = nullptr;
        if (tree_->dropHighlight_ == d) tree_->dropHighlight_ = nullptr;
        if (tree_->editing_ == d) tree_->editing_ = nullptr;
        if (tree_->ending_ == d) tree_->ending_ = nullptr;
        if (!d->key_.empty()) keys_.Erase(d->key_);
        // The lowest index removed is where numbering must start again: taking out nodes 3 and 7
        // renumbers from position 2, and nodes 1 and 2 keep their numbers.
        first = std::min(first, static_cast<std::size_t>(d->index_ - 1));
        // A null tree_ marks the node for the erase below, which frees all marked nodes in one
        // pass over the vector.
        d->tree_ = nullptr;
    }
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [](const std::unique_ptr<Node>& p) { return !p->tree_; }),
                 nodes_.end());
    Renumber(first);
    tree_->Notify(Change{"Nodes", Change::Reset});
}

void Nodes::Clear() {
    // These pointers do not own their nodes, so they are cleared before the vector frees them. An
    // edit that is ending then finds ending_ null and renames nothing.
    tree_->selected_ = tree_->dropHighlight_ = tree_->editing_ = tree_->ending_ = nullptr;
    tree_->firstRoot_ = tree_->lastRoot_ = nullptr;
    tree_->rootCount_ = 0;
    tree_->topRow_ = 0;
    keys_.Clear();
    nodes_.clear();
    tree_->Notify(Change{"Nodes", Change::Reset});
}

// ---------------------------------------------------------------- TreeView

TreeView::TreeView(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

TreeView::~TreeView() = default;

void TreeView::NodeChanged(const Node* n) { Notify(Change{"Nodes", Change::Updated, n->index_ - 1}); }

// Puts an unlinked node before the given sibling, or at the end for null. The references first and
// last stand for the ends of the parent's list or of the root list, so both cases share the code.
// A node still in a list must go through Unlink first, as its old links are overwritten here.
void TreeView::Link(Node* n, Node* parent, Node* before) {
    n->parent_ = parent;
    Node*& first = parent ? parent->firstChild_ : firstRoot_;
    Node*& last = parent ? parent->lastChild_ : lastRoot_;
    // A sibling from another parent's list would join two lists, so it is ignored and the node
    // goes to the end.
    if (before && before->parent_ != parent) before = nullptr;
    if (!before) {
        n->prev_ = last;
        n->next_ = nullptr;
        if (last) last->next_ = n;
        else first = n;
        last = n;
    } else {
        n->next_ = before;
        n->prev_ = before->prev_;
        if (before->prev_) before->prev_->next_ = n;
        else first = n;
        before->prev_ = n;
    }
    if (parent) ++parent->childCount_;
    else ++rootCount_;
}

// Takes the node out of its sibling list but leaves its children attached, so a later Link moves
// the whole subtree. The parent is forgotten here; callers that need it must read it before.
void TreeView::Unlink(Node* n) {
    Node*& first = n->parent_ ? n->parent_->firstChild_ : firstRoot_;
    Node*& last = n->parent_ ? n->parent_->lastChild_ : lastRoot_;
    if (n->prev_) n->prev_->next_ = n->next_;
    else first = n->next_;
    if (n->next_) n->next_->prev_ = n->prev_;
    else last = n->prev_;
    if (n->parent_) --n->parent_->childCount_;
    else --rootCount_;
    n->prev_ = n->next_ = nullptr;
    n->parent_ = nullptr;
}

// Finds the first sibling that sorts after the text; null means the end. Equal texts are passed
// over, so a new "b" goes behind an existing "B". The list must already be in order for the result
// to be right.
Node* TreeView::SortedPlace(Node* parent, const std::string& text) const {
    for (Node* c = parent ? parent->firstChild_ : firstRoot_; c; c = c->next_)
        if (TextCompare(text, c->text_) < 0) return c;
    return nullptr;
}

void TreeView::Sorted(bool v) {
    sorted_ = v;
    if (v) SortChildren(nullptr, [](const Node& a, const Node& b) { return TextCompare(a.Text(), b.Text()); });
}

void TreeView::SortChildren(Node* parent, const std::function<int(const Node&, const Node&)>& compare) {
    // The children are copied to a vector first because relinking changes the next_ pointers that
    // the walk follows. Linking each at the end in sorted order then rebuilds the list.
    std::vector<Node*> kids;
    for (Node* c = parent ? parent->firstChild_ : firstRoot_; c; c = c->next_) kids.push_back(c);
    std::stable_sort(kids.begin(), kids.end(), [&](Node* a, Node* b) { return compare(*a, *b) < 0; });
    for (Node* k : kids) Unlink(k);
    for (Node* k : kids) Link(k, parent, nullptr);
    Notify(Change{"Nodes", Change::Reset});
}

void TreeView::SwapSiblings(Node& a, Node& b) {
    if (&a == &b) return;
    if (a.tree_ != this || b.tree_ != this || a.parent_ != b.parent_) vb::Raise(kErrInvalidParent, "Invalid object");
    Node* parent = a.parent_;
    // The followers are read before unlinking, which clears them. When the two are neighbours, the
    // follower of one is the other and cannot serve as a landmark, so the node itself is stored as
    // a sign of that case.
    Node* afterA = a.next_ == &b ? &a : a.next_;
    Node* afterB = b.next_ == &a ? &b : b.next_;
    Unlink(&a);
    Unlink(&b);
    // Each goes where the other was: before the node that followed it.
    if (afterA == &a) {  // a was just before b
        // Both go before the same node, so the one linked first ends up in front: a, b, c becomes
        // b, c and then b, a, c.
        Link(&b, parent, afterB);
        Link(&a, parent, afterB);
    } else if (afterB == &b) {  // b was just before a
        Link(&a, parent, afterA);
        Link(&b, parent, afterA);
    } else {
        Link(&b, parent, afterA);
        Link(&a, parent, afterB);
    }
    Notify(Change{"Nodes", Change::Reset});
}

// Accepts null to clear the selection and refuses a node of another tree. Choosing the node
// already selected reports no change.
void TreeView::SelectedItem(Node* n) {
    if (n && n->tree_ != this) vb::Raise(vb::err::InvalidPropertyValue);
    if (selected_ == n) return;
    selected_ = n;
    Changed("SelectedItem");
}

void TreeView::DropHighlight(Node* n) {
    if (dropHighlight_ == n) return;
    dropHighlight_ = n;
    Changed("DropHighlight");
}

float TreeView::RowHeight() const {
    if (shownRowHeight_ > 0) return shownRowHeight_;
    // Until the view reports a height, one is worked out from the font: points to pixels at 96 per
    // inch, plus line spacing, rounded up and turned into twips at 15 a pixel. Size 8 gives 10.67,
    // then 12.8, then 14.8, so 15 pixels or 225 twips.
    return std::ceil(FontSize() * 96.0f / 72.0f * 1.2f + 2) * 15.0f;
}

void TreeView::UserShowsRows(int topRow, float rowHeight, float rowsTop) {
    topRow_ = std::max(0, topRow);
    // A height of 0 or less keeps the one known so far.
    if (rowHeight > 0) shownRowHeight_ = rowHeight;
    rowsTop_ = rowsTop;
}

// Lists the nodes from top to bottom as if nothing were scrolled, so a position in it is a row
// number that topRow_ can be compared with. Siblings are looped over and only expanded levels
// recurse. The list is built anew on each call and is out of date once the tree changes.
std::vector<Node*> TreeView::ShownRows() const {
    std::vector<Node*> rows;
    std::function<void(Node*)> walk = [&](Node* n) {
        for (; n; n = n->next_) {
            rows.push_back(n);
            if (n->expanded_) walk(n->firstChild_);
        }
    };
    walk(firstRoot_);
    return rows;
}

Node* TreeView::HitTest(float x, float y) const {
    if (x < 0 || y < 0 || x > Width() || y > Height()) return nullptr;
    y -= rowsTop_;
    if (y < 0) return nullptr;
    std::vector<Node*> rows = ShownRows();
    // With a top row of 2 and rows of 300 twips, a y of 650 is 2 rows down and names row 4. Points
    // below the last row give null.
    std::size_t row = static_cast<std::size_t>(topRow_ + static_cast<int>(y / RowHeight()));
    return row < rows.size() ? rows[row] : nullptr;
}

float TreeView::NodeTop(const Node* n) const {
    std::vector<Node*> rows = ShownRows();
    auto it = std::find(rows.begin(), rows.end(), n);
    if (it == rows.end()) return -1;
    // A row scrolled off above gets a negative top: row 0 with a top row of 2 and rows of 225
    // twips lies at -450 when rowsTop_ is 0.
    return rowsTop_ + static_cast<float>(static_cast<int>(it - rows.begin()) - topRow_) * RowHeight();
}

void TreeView::ScrollLines(int lines) {
    int n = static_cast<int>(ShownRows().size());
    // The last row may become the top one but none beyond it: with 5 rows and the top at 3,
    // scrolling by 4 stops at 4. An empty tree stays at 0.
    topRow_ = std::clamp(topRow_ + lines, 0, std::max(0, n - 1));
    Changed("TopRow");
}

void TreeView::ScrollHorizontal(int steps) {
    hscroll_ = std::max(0, hscroll_ + steps);
    Changed("HorizontalScroll");
}

void TreeView::StartLabelEdit() {
    // The starting_ test keeps a BeforeLabelEdit handler that calls this again from raising the
    // event a second time.
    if (!selected_ || starting_) return;
    int cancel = 0;
    starting_ = true;
    try {
        BeforeLabelEdit(cancel);
    } catch (...) {
        // Were the flag left set after a handler's error, no later edit could start.
        starting_ = false;
        Notify(Change{"LabelEdit", Change::Action, -1});
        throw;
    }
    starting_ = false;
    if (cancel || !selected_) {
        // No editor: the view hears the start is over all the same.
        Notify(Change{"LabelEdit", Change::Action, -1});
        return;
    }
    // The selection is read after the event, so if the handler selected another node, that one is
    // edited.
    editing_ = selected_;
    Notify(Change{"LabelEdit", Change::Action, editing_->index_ - 1});
}

void TreeView::UserEndLabelEdit(std::optional<std::string> newText) {
    if (!editing_) return;
    ending_ = editing_;
    // Cleared before the event, so that EditingNode is null in the handler and a second call from
    // there returns at once.
    editing_ = nullptr;
    int cancel = 0;
    // Esc gives Null, never an empty new name.
    vb::Variant newString = newText ? vb::Variant(*newText) : vb::Null;
    AfterLabelEdit(cancel, newString);
    Node* n = ending_;
    ending_ = nullptr;
    // The handler receives newString by reference, so the text stored is the one it left there. An
    // edit ended with Esc renames nothing, even if the handler supplies a text.
    if (!cancel && n && newText && !newString.IsNull()) n->Text(vb::CStr(newString));
    Notify(Change{"LabelEdit", Change::Action, -1});
}

void TreeView::UserClickNode(Node& n, int button, int shift, std::optional<std::pair<float, float>> at) {
    if (!VisibleOnScreen() || !AcceptsInput() || n.tree_ != this) return;
    // Where the press was: a drag is measured from there.
    float y = at ? at->second : std::max(0.0f, NodeTop(&n)) + RowHeight() / 2;
    float x = at ? at->first : 300;
    // Read before the press, which selects the node itself; otherwise the first click on a node
    // would already start an edit.
    bool wasSelected = selected_ == &n;
    UserMouseDown(button, shift, x, y);
    if (!n.tree_) return;
    if (button == vbLeftButton) {
        SelectedItem(&n);
        NodeClick(&n);
    }
    // The press began a drag: the pointer carries it on until the drop.
    if (Dragging()) return;
    UserMouseUp(button, shift, x, y);
    Click();
    // A click on the selected node's label starts an automatic edit.
    if (button == vbLeftButton && wasSelected && LabelEdit() == tvwAutomatic && n.tree_) StartLabelEdit();
}

// The full click comes first, with its selection and NodeClick, then DblClick, and the node folds
// or unfolds last.
void TreeView::UserDblClickNode(Node& n) {
    if (!VisibleOnScreen() || !AcceptsInput()) return;
    UserClickNode(n);
    DblClick();
    if (n.tree_ && n.firstChild_) n.Expanded(!n.expanded_);
}

void TreeView::DefaultKeyDown(int keyCode, int) {
    if (keyCode == vbKeyF(2)) {
        if (LabelEdit() == tvwAutomatic) StartLabelEdit();
        return;
    }
    std::vector<Node*> rows = ShownRows();
    if (rows.empty()) return;
    // The selected node can be missing from the rows when a parent was folded over it. Down then
    // starts at the first row and Up does nothing, just as with no selection.
    auto it = std::find(rows.begin(), rows.end(), selected_);
    Node* next = nullptr;
    switch (keyCode) {
        case vbKeyDown: next = it == rows.end() ? rows.front() : (it + 1 == rows.end() ? nullptr : *(it + 1)); break;
        case vbKeyUp: next = it == rows.end() || it == rows.begin() ? nullptr : *(it - 1); break;
        case vbKeyHome: next = rows.front(); break;
        case vbKeyEnd: next = rows.back(); break;
        case vbKeyRight:
            // Right first unfolds a closed node and only moves to its first child on the next
            // press. Left mirrors this: it folds an open node, and moves to the parent from a
            // closed one.
            if (selected_ && selected_->firstChild_) {
                if (!selected_->expanded_) selected_->Expanded(true);
                else next = selected_->firstChild_;
            }
            break;
        case vbKeyLeft:
            if (selected_ && selected_->expanded_) selected_->Expanded(false);
            else if (selected_) next = selected_->parent_;
            break;
        default: break;
    }
    // At either end of the list next is null or the node already selected, so no NodeClick is
    // raised.
    if (next && next != selected_) {
        SelectedItem(next);
        NodeClick(next);
    }
}

// Folds or unfolds without touching the selection or raising NodeClick; a node with no children is
// left alone.
void TreeView::UserToggle(Node& n) {
    if (!AcceptsInput() || !n.firstChild_) return;
    n.Expanded(!n.expanded_);
}

}  // namespace ui
