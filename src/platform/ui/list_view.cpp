/*
 * Keeps the rows and column headers of a list view, their sorting and selection, and turns
 * simulated user input into events. Rows belong to the item collection, which also finds them by
 * key and renumbers them after an insertion, removal or sort. Each row points back to its view, so
 * a setter can announce the change and, when it touches the sort column, have the rows sorted
 * again. Changes made by code only send notices, while the User methods also raise the events that
 * handlers see.
 */
#include "platform/ui/list_view.h"

#include <algorithm>

#include "platform/ui/form.h"
#include "platform/ui/text_compare.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/error.h"

namespace ui {

// ---------------------------------------------------------------- Columns

ColumnHeader& ColumnHeaders::Add(int index, const std::string& key, const std::string& text, float width,
                                 int alignment) {
    auto c = std::make_unique<ColumnHeader>();
    c->Key = key;
    c->Text = text;
    c->Width = width;
    c->Alignment = alignment;
    ColumnHeader* p = c.get();
    // An index out of range appends instead of raising: with three columns, 2 gives position 1,
    // while -1 or 9 gives position 3.
    int at = (index < 1 || index > Count() + 1) ? Count() : index - 1;
    cols_.insert(cols_.begin() + at, std::move(c));
    for (std::size_t i = 0; i < cols_.size(); ++i) cols_[i]->index_ = static_cast<int>(i) + 1;
    lv_->Changed("ColumnHeaders");
    return *p;
}

ColumnHeader& ColumnHeaders::operator()(int index) const {
    if (index < 1 || index > Count()) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    return *cols_[static_cast<std::size_t>(index - 1)];
}

void ColumnHeaders::Clear() {
    cols_.clear();
    lv_->Changed("ColumnHeaders");
}

// ---------------------------------------------------------------- ListItem

void ListItem::Changed() {
    // Indexes count from 1 but notices carry a 0-based position, so row 3 is sent as 2. The view
    // pointer is null until ListItems::Add sets it.
    if (lv_) lv_->Notify(Change{"ListItems", Change::Updated, index_ - 1});
}

void ListItem::Text(const std::string& t) {
    text_ = t;
    Changed();
    // Only a change to the column being sorted on can move the row. The notice above goes first,
    // while the row's index still matches its old place.
    if (lv_ && lv_->sorted_ && lv_->sortKey_ == 0) lv_->Resort();
}

std::string ListItem::SubItems(int i) const {
    if (i < 1) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    return static_cast<std::size_t>(i) <= sub_.size() ? sub_[static_cast<std::size_t>(i - 1)] : "";
}

void ListItem::SubItems(int i, const std::string& t) {
    if (i < 1) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    // Setting sub-item 3 on a row with none makes three slots, leaving 1 and 2 empty.
    if (sub_.size() < static_cast<std::size_t>(i)) sub_.resize(static_cast<std::size_t>(i));
    sub_[static_cast<std::size_t>(i - 1)] = t;
    Changed();
    if (lv_ && lv_->sorted_ && lv_->sortKey_ == i) lv_->Resort();
}

std::string ListItem::SubItemToolTip(int i) const {
    return i >= 1 && static_cast<std::size_t>(i) <= subTips_.size() ? subTips_[static_cast<std::size_t>(i - 1)] : "";
}

void ListItem::SubItemToolTip(int i, const std::string& t) {
    if (i < 1) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    if (subTips_.size() < static_cast<std::size_t>(i)) subTips_.resize(static_cast<std::size_t>(i));
    subTips_[static_cast<std::size_t>(i - 1)] = t;
}

void ListItem::Checked(bool v) {
    if (checked_ == v) return;
    checked_ = v;
    Changed();
}

void ListItem::Selected(bool v) {
    // Selecting goes through the view so that the other rows are deselected; deselecting touches
    // this row alone.
    if (v && lv_) {
        lv_->SelectedItem(this);
        return;
    }
    selected_ = v;
    Changed();
}

void ListItem::ForeColor(std::int32_t c) {
    foreColor_ = c;
    Changed();
}

bool ListItem::EnsureVisible() {
    if (lv_) lv_->Notify(Change{"EnsureVisible", Change::Action, index_ - 1});
    return true;
}

// ---------------------------------------------------------------- ListItems

void ListItems::Renumber() {
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = static_cast<int>(i) + 1;
}

ListItem& ListItems::Add(int index, const std::string& key, const std::string& text) {
    // Both checks come before anything is built, so a refused Add leaves the list and the key
    // index as they were.
    if (!key.empty() && keys_.Contains(key)) vb::Raise(kErrKeyNotUnique, "Key is not unique in collection");
    if (index != -1 && (index < 1 || index > Count() + 1)) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    auto item = std::make_unique<ListItem>();
    item->lv_ = lv_;
    item->key_ = key;
    item->text_ = text;
    ListItem* p = item.get();
    std::size_t at = index == -1 ? items_.size() : static_cast<std::size_t>(index - 1);
    if (index == -1 && lv_->sorted_) {
        // The upper bound puts a new row after those that compare equal, so ties stay in order of
        // arrival. An explicit index skips this search and holds its place until the next sort.
        auto it = std::upper_bound(items_.begin(), items_.end(), p, [this](ListItem* a, const std::unique_ptr<ListItem>& b) {
            return lv_->Less(*a, *b);
        });
        at = static_cast<std::size_t>(it - items_.begin());
    }
    items_.insert(items_.begin() + static_cast<long>(at), std::move(item));
    if (!key.empty()) keys_.Insert(p);
    Renumber();
    lv_->Notify(Change{"ListItems", Change::Inserted, p->index_ - 1});
    return *p;
}

ListItem& ListItems::Item(const vb::Variant& indexOrKey) const {
    // A string is taken as a key even when it looks like a number: "2" finds the row keyed "2",
    // not the second row.
    if (indexOrKey.IsString()) {
        ListItem* found = keys_.Find(*indexOrKey.StringPtr());
        if (!found) vb::Raise(kErrElementNotFound, "Element not found");
        return *found;
    }
    int i = vb::CLng(indexOrKey);
    if (i < 1 || i > Count()) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    return *items_[static_cast<std::size_t>(i - 1)];
}

void ListItems::Remove(const vb::Variant& indexOrKey) {
    ListItem& item = Item(indexOrKey);
    // The index is copied and the key dropped from the key index while the row still exists, since
    // the erase destroys it.
    int index = item.index_;
    if (!item.key_.empty()) keys_.Erase(item.key_);
    items_.erase(items_.begin() + (index - 1));
    Renumber();
    lv_->Notify(Change{"ListItems", Change::Removed, index - 1});
}

void ListItems::Clear() {
    items_.clear();
    keys_.Clear();
    lv_->Notify(Change{"ListItems", Change::Reset});
}

// ---------------------------------------------------------------- ListView

ListView::ListView(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

bool ListView::Less(const ListItem& a, const ListItem& b) const {
    // Both branches give a temporary string, which the const reference keeps alive to the end of
    // the function.
    const std::string& x = sortKey_ == 0 ? a.text_ : a.SubItems(sortKey_);
    const std::string& y = sortKey_ == 0 ? b.text_ : b.SubItems(sortKey_);
    // Rows are sorted as their reader expects: "Page 2" before "Page 10".
    int c = NaturalCompare(x, y);
    // Equal rows give false in either direction, as the standard sorting algorithms require of a
    // comparison.
    return sortOrder_ == lvwAscending ? c < 0 : c > 0;
}

void ListView::Resort() {
    if (!sorted_) return;
    // Sorting moves the owning pointers, not the rows, so references to rows and the key index
    // stay valid. Equal rows keep their relative order.
    std::stable_sort(items_.items_.begin(), items_.items_.end(),
                     [this](const std::unique_ptr<ListItem>& a, const std::unique_ptr<ListItem>& b) {
                         return Less(*a, *b);
                     });
    items_.Renumber();
    Notify(Change{"ListItems", Change::Reset});
}

void ListView::Sorted(bool v) {
    // Turning sorting off leaves the rows where they stand, because Resort then returns at once.
    sorted_ = v;
    Changed("Sorted");
    Resort();
}
void ListView::SortKey(int k) {
    sortKey_ = k;
    Changed("SortKey");
    Resort();
}
void ListView::SortOrder(int o) {
    sortOrder_ = o;
    Changed("SortOrder");
    Resort();
}

ListItem* ListView::SelectedItem() const {
    for (const auto& i : items_)
        if (i->selected_) return i.get();
    return nullptr;
}

void ListView::SelectedItem(ListItem* item) {
    // Null clears the selection. The flag is written directly, since Selected(true) would call
    // back into this method, and only rows whose state differs send a notice.
    for (const auto& i : items_) {
        bool sel = i.get() == item;
        if (i->selected_ != sel) {
            i->selected_ = sel;
            i->Changed();
        }
    }
}

void ListView::UserCheck(ListItem& item, bool checked) {
    // Ticking a box that is already ticked raises nothing. Otherwise the state is stored before
    // ItemCheck, so its handler reads the new value.
    if (!AcceptsInput() || !Checkboxes() || item.checked_ == checked) return;
    item.checked_ = checked;
    item.Changed();
    ItemCheck(&item);
}

void ListView::UserClickItem(ListItem& item) {
    if (!AcceptsInput()) return;
    // The order matters to handlers: the row is already selected when ItemClick runs, and Click
    // comes last, after the mouse button is released.
    UserMouseDown(vbLeftButton, 0, 15, 15);
    SelectedItem(&item);
    ItemClick(&item);
    UserMouseUp(vbLeftButton, 0, 15, 15);
    Click();
}

void ListView::UserClickColumn(int index) {
    if (!AcceptsInput()) return;
    ColumnClick(&columns_(index));
}

}  // namespace ui
