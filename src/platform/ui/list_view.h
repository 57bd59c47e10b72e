// The list view: rows (ListItems) with sub-items under column headers, and
// check boxes. ItemCheck reports the user's ticks only, never those set by
// the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/key_index.h"

namespace ui {

class ListView;

// Views.
inline constexpr int lvwIcon = 0;
inline constexpr int lvwSmallIcon = 1;
inline constexpr int lvwList = 2;
inline constexpr int lvwReport = 3;
// Sort order.
inline constexpr int lvwAscending = 0;
inline constexpr int lvwDescending = 1;

class ColumnHeader : public vb::Object {
public:
    std::string Key, Text;
    float Width = 1440;
    int Alignment = 0;
    int Index() const { return index_; }

private:
    friend class ColumnHeaders;
    int index_ = 0;
};

class ColumnHeaders {
public:
    explicit ColumnHeaders(ListView* lv) : lv_(lv) {}
    ColumnHeader& Add(int index = -1, const std::string& key = "", const std::string& text = "", float width = 1440,
                      int alignment = 0);
    int Count() const { return static_cast<int>(cols_.size()); }
    ColumnHeader& operator()(int index) const;  // 1-based
    void Clear();

private:
    ListView* lv_;
    std::vector<std::unique_ptr<ColumnHeader>> cols_;
};

class ListItem : public vb::Object {
public:
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    // Sub-items are numbered 1.. (column 2 onwards); reading one never set
    // gives "".
    std::string SubItems(int i) const;
    void SubItems(int i, const std::string& t);
    // Tool tips of the row's text and of a sub-item.
    std::string ToolTipText;
    std::string SubItemToolTip(int i) const;
    void SubItemToolTip(int i, const std::string& t);
    bool Checked() const { return checked_; }
    void Checked(bool v);  // from code: no ItemCheck
    bool Selected() const { return selected_; }
    void Selected(bool v);
    std::int32_t ForeColor() const { return foreColor_; }
    void ForeColor(std::int32_t c);
    bool Bold = false;
    vb::Variant Tag;
    int Index() const { return index_; }
    bool EnsureVisible();

private:
    friend class ListItems;
    friend class ListView;
    void Changed();
    ListView* lv_ = nullptr;
    std::string key_, text_;
    std::vector<std::string> sub_, subTips_;
    bool checked_ = false, selected_ = false;
    std::int32_t foreColor_ = vbWindowText;
    int index_ = 0;
};

class ListItems {
public:
    explicit ListItems(ListView* lv) : lv_(lv), keys_(&KeyOf) {}
    // Adds at `index` (1-based; -1 at the end, or at the sorted place when
    // the view is sorted). Raises 35602 for a key in use.
    ListItem& Add(int index = -1, const std::string& key = "", const std::string& text = "");
    int Count() const { return static_cast<int>(items_.size()); }
    ListItem& Item(const vb::Variant& indexOrKey) const;
    ListItem& operator()(int index) const { return Item(vb::Variant(index)); }
    ListItem& operator()(const std::string& key) const { return Item(vb::Variant(key)); }
    void Remove(const vb::Variant& indexOrKey);
    void Clear();
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class ListView;
    void Renumber();
    ListView* lv_;
    std::vector<std::unique_ptr<ListItem>> items_;
    static const std::string& KeyOf(const ListItem& i) { return i.Key(); }
    KeyIndex<ListItem> keys_;
};

class ListView : public Control {
public:
    ListView(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "ListView"; }

    ui::ListItems& ListItems() { return items_; }
    ui::ColumnHeaders& ColumnHeaders() { return columns_; }

    UI_PROPERTY(int, View, lvwIcon)
    UI_PROPERTY(bool, Checkboxes, false)
    UI_PROPERTY(bool, FullRowSelect, false)
    UI_PROPERTY(bool, GridLines, false)
    UI_PROPERTY(bool, MultiSelect, false)
    UI_PROPERTY(bool, HideSelection, true)
    UI_PROPERTY(bool, LabelEdit, false)
public:
    // Sorting on a column (SortKey 0 = the row text, n = sub-item n).
    bool Sorted() const { return sorted_; }
    void Sorted(bool v);
    int SortKey() const { return sortKey_; }
    void SortKey(int k);
    int SortOrder() const { return sortOrder_; }
    void SortOrder(int o);
    ListItem* SelectedItem() const;
    void SelectedItem(ListItem* item);

    Event<ListItem*> ItemCheck;
    Event<ListItem*> ItemClick;
    Event<ColumnHeader*> ColumnClick;

    // ---- Input ----
    void UserCheck(ListItem& item, bool checked);
    void UserClickItem(ListItem& item);
    void UserClickColumn(int index);

private:
    friend class ui::ListItems;
    friend class ui::ColumnHeaders;
    friend class ListItem;
    void Resort();
    bool Less(const ListItem& a, const ListItem& b) const;
    ui::ListItems items_{this};
    ui::ColumnHeaders columns_{this};
    bool sorted_ = false;
    int sortKey_ = 0;
    int sortOrder_ = lvwAscending;
};

}  // namespace ui
