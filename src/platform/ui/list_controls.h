// Lists: the list box, the combo box, and the data-bound list and combo that
// show the rows of a BoundRowSource (the data control implements it).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// Multi-select modes.
inline constexpr int vbMultiSelectNone = 0;
inline constexpr int vbMultiSelectSimple = 1;
inline constexpr int vbMultiSelectExtended = 2;

// Combo styles.
inline constexpr int vbComboDropdown = 0;
inline constexpr int vbComboSimple = 1;
inline constexpr int vbComboDropdownList = 2;

// The entries shared by the list box and the combo box. Indexes are 0-based;
// ListIndex -1 means no entry is chosen.
class ListControl : public Control {
public:
    using Control::Control;

    // Adds at `index` (or at the end, or at its sorted place when Sorted,
    // which ignores case); the new entry is not selected.
    void AddItem(const std::string& text, int index = -1);
    void RemoveItem(int index);  // a bad index raises 5
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    // Raises 381 ("Invalid property array index") for a bad index.
    const std::string& List(int index) const;
    // Replaces the text in place, without sorting again.
    void List(int index, const std::string& text);
    long ItemData(int index) const;
    void ItemData(int index, long value);
    // Setting it raises Click; outside -1..ListCount-1 raises 380.
    int ListIndex() const { return listIndex_; }
    virtual void ListIndex(int index);
    int NewIndex() const { return newIndex_; }
    int TopIndex() const { return topIndex_; }
    void TopIndex(int v);
    bool Sorted() const { return sorted_; }
    void Sorted(bool v);
    // The first entry equal to `text`, case ignored, searching after `after`
    // (wrapping round); -1 when none.
    int FindStringExact(const std::string& text, int after = -1) const;
    // The entry under a point in twips, -1 below the last or outside.
    int ItemFromPoint(float x, float y) const;
    // The height of one entry in twips, from the font.
    float ItemHeight() const;

    // The user picks entry `index` (Click follows).
    virtual void UserSelect(int index, int shift = 0);

protected:
    struct Item {
        std::string text;
        long data = 0;
        bool selected = false;
    };
    virtual void ListIndexChanged() {}
    void CheckIndex(int index, int err) const;
    std::vector<Item> items_;
    int listIndex_ = -1;
    int newIndex_ = -1;
    int topIndex_ = 0;
    bool sorted_ = false;
};

class ListBox : public ListControl {
public:
    ListBox(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "ListBox"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(Text()); }

    // The chosen entry's text ("" when none). Setting it chooses the entry
    // with that text (case ignored), or none.
    std::string Text() const;
    void Text(const std::string& t);
    UI_PROPERTY(int, MultiSelect, vbMultiSelectNone)
    UI_PROPERTY(bool, IntegralHeight, true)
public:
    bool Selected(int index) const;
    void Selected(int index, bool v);
    int SelCount() const;

    using ListControl::ListIndex;
    void ListIndex(int index) override;
    void UserSelect(int index, int shift = 0) override;

protected:
    void DefaultKeyDown(int keyCode, int shift) override;
};

class ComboBox : public ListControl {
public:
    ComboBox(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "ComboBox"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(text_); }

    // The edit part. Setting a different text raises Change; the same text
    // raises nothing. A drop-down list only takes the text of an entry (380).
    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    int SelStart() const { return selStart_; }
    void SelStart(int v);
    int SelLength() const { return selLength_; }
    void SelLength(int v);
    std::string SelText() const override;
    void SelText(const std::string& t);
    UI_PROPERTY(int, Style, vbComboDropdown)
    UI_PROPERTY(bool, Locked, false)
public:
    // Choosing an entry puts its text in the edit part and raises Click.
    using ListControl::ListIndex;
    void ListIndex(int index) override;
    // The drop-down list: open or not (CB_GETDROPPEDSTATE / CB_SHOWDROPDOWN).
    bool DroppedDown() const { return dropped_; }
    void ShowDropDown(bool show);
    float DroppedWidth() const { return droppedWidth_; }
    void DroppedWidth(float px) { droppedWidth_ = px; Changed("DroppedWidth"); }

    Event<> Change;
    Event<> DropDown;

    void UserSetText(const std::string& t, int caret = -1);
    void UserSelect(int index, int shift = 0) override;

protected:
    void DefaultKeyDown(int keyCode, int shift) override;
    void DefaultKeyPress(int ascii) override;
    void AutomaticDrop(DataObject& data, float x, float y) override;
    void FillAutomaticDrag(DataObject& data) override;

private:
    void PutText(std::string t, int caret, bool raiseChange);
    std::string text_;
    int selStart_ = 0, selLength_ = 0;
    bool dropped_ = false;
    float droppedWidth_ = 0;
};

// ---- Data-bound lists ----

class BoundRowSource;

class BoundRowsListener {
public:
    virtual ~BoundRowsListener() = default;
    virtual void RowsChanged() = 0;
    virtual void RowSourceGone() = 0;
};

// What a data-bound list reads: rows, each with a display text (the list
// field), a bound value (the bound column) and a bookmark. The data control
// implements it and calls RowsChanged whenever its rows change (Refresh,
// Requery, edits).
class BoundRowSource {
public:
    virtual ~BoundRowSource();
    virtual int BoundRowCount() = 0;
    virtual std::string BoundRowText(int row, const std::string& field) = 0;
    virtual vb::Variant BoundRowValue(int row, const std::string& field) = 0;
    virtual vb::Variant BoundRowBookmark(int row) = 0;
    // The row of a bookmark; -1 when no row has it. This one asks each row:
    // a source of many rows answers from its keys.
    virtual int BoundRowOfBookmark(const vb::Variant& bookmark);
    // The row a list chooses for a text (case ignored): one whose text in
    // `field` is that text, -1 when none is. This one takes the first such
    // row, asking each: a source of many rows finds it by a query.
    virtual int BoundRowOfText(const std::string& field, const std::string& text);

    void AddRowsListener(BoundRowsListener* l);
    void RemoveRowsListener(BoundRowsListener* l);

protected:
    void RowsChanged();

private:
    std::vector<BoundRowsListener*> listeners_;
};

// The data-bound list. It keeps no copy of the rows: each is read from the
// source when it is shown or asked for, so a list of a million rows opens
// as fast as one of ten. Its choice is kept by bookmark.
class DBList : public Control, public BoundRowsListener {
public:
    DBList(Form* form, std::string name, Control* container = nullptr);
    ~DBList() override;
    std::string TypeName() const override { return "DBList"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(Text()); }

    void RowSource(BoundRowSource* source);
    BoundRowSource* RowSource() const { return source_; }
    UI_PROPERTY(std::string, ListField, "")
    UI_PROPERTY(std::string, BoundColumn, "")
    UI_PROPERTY(bool, Locked, false)
public:
    int RowCount() const { return count_; }
    std::string RowText(int row) const;
    // The chosen row (-1 none) and its bookmark (Null when none).
    int SelectedRow() const { return selected_; }
    vb::Variant SelectedItem() const;
    // The bound column's value of the chosen row.
    vb::Variant BoundText() const;
    // The chosen row's text; setting it chooses a row with that text (case
    // ignored: the source's current row when it has it, else the first), or
    // none.
    virtual std::string Text() const;
    virtual void Text(const std::string& t);
    // Rows that fit in the control.
    int VisibleCount() const;
    int TopRow() const { return top_; }
    void TopRow(int row);
    float RowHeight() const;

    void UserSelectRow(int row);

    void RowsChanged() override;
    void RowSourceGone() override;

protected:
    void SelectRow(int row, bool raiseClick);
    virtual void RowChosen() {}
    void DefaultKeyDown(int keyCode, int shift) override;
    BoundRowSource* source_ = nullptr;
    int count_ = 0;
    int selected_ = -1;
    vb::Variant selectedBookmark_;  // taken when chosen: the rows may change under it
    int top_ = 0;
};

class DBCombo : public DBList {
public:
    DBCombo(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "DBCombo"; }
    // The edit text: typed, or the chosen row's.
    std::string Text() const override { return text_; }
    void Text(const std::string& t) override;
    UI_PROPERTY(int, Style, vbComboDropdown)
public:
    Event<> Change;
    bool DroppedDown() const { return dropped_; }
    void ShowDropDown(bool show);
    void UserSetText(const std::string& t);

protected:
    void DefaultKeyPress(int ascii) override;
    void RowChosen() override;

private:
    std::string text_;
    bool dropped_ = false;
};

}  // namespace ui
