// The tree view and its nodes. Nodes are numbered 1.. in the order they were
// added (Index), found by key, and linked to parent, children and siblings.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/key_index.h"

namespace ui {

class ImageList;
class TreeView;

// Where Nodes.Add puts a node relative to another.
inline constexpr int tvwFirst = 0;
inline constexpr int tvwLast = 1;
inline constexpr int tvwNext = 2;
inline constexpr int tvwPrevious = 3;
inline constexpr int tvwChild = 4;

// Label editing.
inline constexpr int tvwAutomatic = 0;
inline constexpr int tvwManual = 1;


class Node : public vb::Object {
public:
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    // Image indexes or keys in the tree's image list.
    const vb::Variant& Image() const { return image_; }
    void Image(const vb::Variant& v);
    const vb::Variant& SelectedImage() const { return selectedImage_; }
    void SelectedImage(const vb::Variant& v);
    std::int32_t ForeColor() const { return foreColor_; }
    void ForeColor(std::int32_t c);
    bool Bold() const { return bold_; }
    void Bold(bool b);
    vb::Variant Tag;

    int Index() const { return index_; }
    Node* Parent() const { return parent_; }
    // Moves the node (with its subtree) under `p`, after p's children; null
    // for the root level. Raises 35614 when p is the node or lies below it.
    void Parent(Node* p);
    Node* Child() const { return firstChild_; }  // the first child
    int Children() const { return childCount_; }
    Node* Next() const { return next_; }
    Node* Previous() const { return prev_; }
    Node* FirstSibling() const;
    Node* LastSibling() const;
    Node* Root() const;
    // Texts from the root down, joined by the tree's PathSeparator.
    std::string FullPath() const;

    bool Expanded() const { return expanded_; }
    void Expanded(bool v);  // raises Expand or Collapse on a change
    bool Selected() const;
    void Selected(bool v);
    // Children kept in alphabetical order (case ignored) from now on.
    bool Sorted() const { return sorted_; }
    void Sorted(bool v);
    // Expands its parents and scrolls it into view; true when it scrolled.
    bool EnsureVisible();
    // Shown: every parent expanded.
    bool Visible() const;
    TreeView* Tree() const { return tree_; }

private:
    friend class TreeView;
    friend class Nodes;
    TreeView* tree_ = nullptr;
    std::string key_, text_;
    vb::Variant image_, selectedImage_;
    std::int32_t foreColor_ = vbWindowText;
    bool bold_ = false;
    int index_ = 0;
    Node* parent_ = nullptr;
    Node* firstChild_ = nullptr;
    Node* lastChild_ = nullptr;
    Node* next_ = nullptr;
    Node* prev_ = nullptr;
    int childCount_ = 0;
    bool expanded_ = false;
    bool sorted_ = false;
};

class Nodes {
public:
    explicit Nodes(TreeView* tree) : tree_(tree), keys_(&KeyOf) {}
    // Adds a node. `relative` is a node's key or index (Empty: none).
    // Raises 35601 when the relative is not there, 35602 for a key in use,
    // 35603 for a key that is a number.
    // The key and text are taken over (a load of thousands moves them in).
    Node& Add(const vb::Variant& relative = vb::Variant(), int relationship = tvwLast, std::string key = "",
              std::string text = "", const vb::Variant& image = vb::Variant(),
              const vb::Variant& selectedImage = vb::Variant());
    // Room for this many nodes in all, so that a load of thousands grows
    // nothing as it adds.
    void Reserve(std::size_t count);
    int Count() const { return static_cast<int>(nodes_.size()); }
    // By index (1-based; 35600 when out of range) or key (35601 when none,
    // also for "").
    Node& Item(const vb::Variant& indexOrKey) const;
    Node& operator()(int index) const { return Item(vb::Variant(index)); }
    Node& operator()(const std::string& key) const { return Item(vb::Variant(key)); }
    Node* Find(const std::string& key) const;  // null when none
    // Removes the node and everything below it.
    void Remove(const vb::Variant& indexOrKey);
    void Clear();
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    friend class TreeView;
    friend class Node;
    void Renumber(std::size_t from);
    TreeView* tree_;
    std::vector<std::unique_ptr<Node>> nodes_;
    static const std::string& KeyOf(const Node& n) { return n.Key(); }
    KeyIndex<Node> keys_;
};

class TreeView : public Control {
public:
    TreeView(Form* form, std::string name, Control* container = nullptr);
    ~TreeView() override;
    std::string TypeName() const override { return "TreeView"; }

    ui::Nodes& Nodes() { return nodes_; }
    const ui::Nodes& Nodes() const { return nodes_; }

    Node* SelectedItem() const { return selected_; }
    // Setting the selection from code raises no NodeClick.
    void SelectedItem(Node* n);
    Node* DropHighlight() const { return dropHighlight_; }
    void DropHighlight(Node* n);
    // The node at a point in twips (rows of shown nodes from the top), or null.
    Node* HitTest(float x, float y) const;
    // The top of a shown node's row in twips (-1 when it is not shown).
    float NodeTop(const Node* n) const;
    float RowHeight() const;

    UI_PROPERTY(int, LabelEdit, tvwAutomatic)
    UI_PROPERTY(std::string, PathSeparator, "\\")
    UI_PROPERTY(float, Indentation, 285)
    UI_PROPERTY(int, LineStyle, 0)
    UI_PROPERTY(int, Style, 7)
    UI_PROPERTY(bool, HideSelection, true)
    UI_PROPERTY(bool, FullRowSelect, false)
    UI_PROPERTY(bool, ShowToolTips, true)
public:
    ImageList* ImageListControl() const { return imageList_; }
    void ImageListControl(ImageList* il) { imageList_ = il; Changed("ImageList"); }
    // Root nodes kept in alphabetical order (case ignored).
    bool Sorted() const { return sorted_; }
    void Sorted(bool v);
    // Sorts a node's children (root nodes for null) by a comparison that
    // answers <0, 0, >0; the order of equal nodes is kept.
    void SortChildren(Node* parent, const std::function<int(const Node&, const Node&)>& compare);
    // Two siblings change places, each with its subtree; nothing else moves.
    // Raises 35614 when they are not siblings.
    void SwapSiblings(Node& a, Node& b);

    // Label editing: StartLabelEdit raises BeforeLabelEdit (which may cancel)
    // and opens the editor on the selected node.
    void StartLabelEdit();
    Node* EditingNode() const { return editing_; }
    // BeforeLabelEdit is running: the editor is about to open (or not).
    bool StartingLabelEdit() const { return starting_; }

    // The first row shown and the horizontal scroll position, in steps.
    int TopRow() const { return topRow_; }
    void ScrollLines(int lines);
    int HorizontalScroll() const { return hscroll_; }
    // The rows as the screen draws them: the first row shown, the height of
    // a row and the top of the first row inside the control, in twips. The
    // view tells them after every change of its own, so that points of the
    // mouse name the node drawn under them.
    void UserShowsRows(int topRow, float rowHeight, float rowsTop);
    void ScrollHorizontal(int steps);

    Event<Node*> NodeClick;
    Event<Node*> Expand;
    Event<Node*> Collapse;
    Event<int&> BeforeLabelEdit;              // Cancel
    Event<int&, vb::Variant&> AfterLabelEdit;  // Cancel, NewString (Null when the edit was abandoned)

    // ---- Input ----
    // A press and release on the node's label. A press that begins a manual
    // drag (Drag) ends there: its release is the drop. `at` is where on the
    // tree the press was, in twips; without it, the middle of the node's row.
    void UserClickNode(Node& n, int button = vbLeftButton, int shift = 0,
                       std::optional<std::pair<float, float>> at = std::nullopt);
    void UserDblClickNode(Node& n);
    void UserToggle(Node& n);
    // Ends the label edit: a new text, or nullopt for Esc.
    void UserEndLabelEdit(std::optional<std::string> newText);

protected:
    // Arrows move the selection (raising NodeClick), left and right fold and
    // unfold, F2 edits the label.
    void DefaultKeyDown(int keyCode, int shift) override;

private:
    friend class Node;
    friend class ui::Nodes;
    void NodeChanged(const Node* n);
    void Link(Node* n, Node* parent, Node* before);
    void Unlink(Node* n);
    Node* SortedPlace(Node* parent, const std::string& text) const;
    std::vector<Node*> ShownRows() const;
    ui::Nodes nodes_{this};
    Node* selected_ = nullptr;
    Node* dropHighlight_ = nullptr;
    Node* editing_ = nullptr;
    bool starting_ = false;
    // The node whose edit is ending while AfterLabelEdit runs: the handler
    // may remove it or rebuild the tree, and then nothing is renamed.
    Node* ending_ = nullptr;
    Node* firstRoot_ = nullptr;
    Node* lastRoot_ = nullptr;
    int rootCount_ = 0;
    bool sorted_ = false;
    int topRow_ = 0;
    int hscroll_ = 0;
    float shownRowHeight_ = 0;  // 0: the height the font gives
    float rowsTop_ = 0;
    ImageList* imageList_ = nullptr;
};

}  // namespace ui
