/*
 * Runs list boxes, combo boxes and their row-bound counterparts: entries, the chosen index, edit
 * text and the reaction to user input. User actions pass an input check, then use the same setters
 * as program code in most paths, so both raise the same events. State is generally updated before
 * a notification goes out, because handlers may read it back. The bound controls hold no row texts
 * of their own but ask a BoundRowSource, which tells its registered listeners when rows change or
 * when it is destroyed.
 */
#include "platform/ui/list_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/text_compare.h"
#include "platform/ui/utf8.h"
#include "platform/vb/error.h"

namespace ui {

namespace {
// Raised for a bad index when an entry or row is read or written; adding, removing and choosing
// entries raise other errors.
constexpr int kBadArrayIndex = 381;
}

// ---------------------------------------------------------------- ListControl

void ListControl::CheckIndex(int index, int err) const {
    if (index < 0 || index >= ListCount()) vb::Raise(err);
}

// An index of 0 or more wins over sorting, and one equal to ListCount() appends. A negative index
// lets the list pick the place.
void ListControl::AddItem(const std::string& text, int index) {
    int at;
    if (index >= 0) {
        if (index > ListCount()) vb::Raise(vb::err::InvalidProcedureCall);
        at = index;
    } else if (sorted_) {
        // Sorted adds are usually in order already: try the end first.
        if (items_.empty() || TextCompare(items_.back().text, text) <= 0) {
            at = ListCount();
        } else {
            // Finds the first entry greater than the text, so equal texts stay in the order they
            // were added: "b" added to a, b, c goes to index 2. The search relies on the entries
            // being in TextCompare order.
            auto it = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string& t, const Item& i) {
                return TextCompare(t, i.text) < 0;
            });
            at = static_cast<int>(it - items_.begin());
        }
    } else {
        at = ListCount();
    }
    items_.insert(items_.begin() + at, Item{text});
    newIndex_ = at;
    // The choice follows its entry: with entry 2 chosen, an insert at 0, 1 or 2 makes it 3. With
    // -1 nothing moves, since the place is never negative.
    if (listIndex_ >= at) ++listIndex_;
    Notify(Change{"List", Change::Inserted, at});
}

void ListControl::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) vb::Raise(vb::err::InvalidProcedureCall);
    items_.erase(items_.begin() + index);
    // Removing the chosen entry leaves none chosen, and removing an earlier one shifts the index
    // down. Neither raises Click.
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
    Notify(Change{"List", Change::Removed, index});
}

void ListControl::Clear() {
    items_.clear();
    listIndex_ = -1;
    topIndex_ = 0;
    Notify(Change{"List", Change::Reset});
}

const std::string& ListControl::List(int index) const {
    CheckIndex(index, kBadArrayIndex);
    return items_[index].text;
}

void ListControl::List(int index, const std::string& text) {
    CheckIndex(index, kBadArrayIndex);
    items_[index].text = text;
    Notify(Change{"List", Change::Updated, index});
}

long ListControl::ItemData(int index) const {
    CheckIndex(index, kBadArrayIndex);
    return items_[index].data;
}
void ListControl::ItemData(int index, long value) {
    CheckIndex(index, kBadArrayIndex);
    items_[index].data = value;
}

// Accepts -1 for no choice. Click is raised even when the index stays the same, while the change
// notification goes out just for a real change.
void ListControl::ListIndex(int index) {
    if (index < -1 || index >= ListCount()) vb::Raise(vb::err::InvalidPropertyValue);
    bool changed = index != listIndex_;
    listIndex_ = index;
    if (changed) Changed("ListIndex");
    ListIndexChanged();
    Click();
}

void ListControl::TopIndex(int v) {
    // The upper limit is skipped for an empty list, as otherwise even 0 would be refused there.
    if (v < 0 || (v >= ListCount() && ListCount() > 0)) vb::Raise(vb::err::InvalidPropertyValue);
    topIndex_ = v;
    Changed("TopIndex");
}

void ListControl::Sorted(bool v) {
    if (sorted_ == v) return;
    sorted_ = v;
    if (v) {
        // A stable sort keeps entries with equal texts in their present order. Turning sorting off
        // rearranges nothing.
        std::stable_sort(items_.begin(), items_.end(),
                         [](const Item& a, const Item& b) { return TextCompare(a.text, b.text) < 0; });
        Notify(Change{"List", Change::Reset});
    }
}

// Starts behind `after` and wraps round, looking at `after` itself last: with 3 entries and after
// = 1 the order is 2, 0, 1. An empty list skips the loop, so the remainder by n is never taken
// with n = 0.
int ListControl::FindStringExact(const std::string& text, int after) const {
    int n = ListCount();
    for (int k = 1; k <= n; ++k) {
        int i = ((after < 0 ? -1 : after) + k) % n;
        if (TextEquals(items_[i].text, text)) return i;
    }
    return -1;
}

float ListControl::ItemHeight() const {
    // One line of the font, in whole pixels, as the system lays entries out.
    float px = std::ceil(FontSize() * 96.0f / 72.0f * 1.2f);
    // Rounding up happens in pixels, before the scaling by 15. An 8-point font gives 12.8, so 13
    // pixels and a height of 195.
    return px * 15.0f;
}

int ListControl::ItemFromPoint(float x, float y) const {
    if (x < 0 || y < 0 || x > Width() || y > Height()) return -1;
    // With topIndex_ 4 and a height of 195, y = 400 falls in the third visible line, which is
    // entry 6. Space below the last entry gives -1.
    int row = topIndex_ + static_cast<int>(y / ItemHeight());
    return row < ListCount() ? row : -1;
}

void ListControl::UserSelect(int index, int) {
    // A bad index is ignored here, whereas the ListIndex setter would raise an error for it.
    if (!AcceptsInput() || index < 0 || index >= ListCount()) return;
    UserFocus();
    ListIndex(index);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Form* form, std::string name, Control* container) : ListControl(form, std::move(name), container) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

std::string ListBox::Text() const { return listIndex_ >= 0 ? items_[listIndex_].text : std::string(); }

// A text that is not in the list gives -1, which clears the choice instead of raising an error.
void ListBox::Text(const std::string& t) { ListIndex(FindStringExact(t)); }

void ListBox::ListIndex(int index) {
    // Checked before the base class does so, because the code below already uses the index on
    // items_. In single selection the flags mirror the chosen index; in the multiple modes they
    // are left alone.
    if (index < -1 || index >= ListCount()) vb::Raise(vb::err::InvalidPropertyValue);
    if (MultiSelect() == vbMultiSelectNone) {
        for (auto& i : items_) i.selected = false;
        if (index >= 0) items_[index].selected = true;
    }
    ListControl::ListIndex(index);
}

bool ListBox::Selected(int index) const {
    CheckIndex(index, kBadArrayIndex);
    return items_[index].selected;
}

void ListBox::Selected(int index, bool v) {
    CheckIndex(index, kBadArrayIndex);
    if (MultiSelect() == vbMultiSelectNone) {
        if (v) ListIndex(index);
        else if (listIndex_ == index) {
            // Clearing the chosen entry of a single-selection list notifies the change but raises
            // no Click.
            items_[index].selected = false;
            listIndex_ = -1;
            Changed("ListIndex");
        }
        return;
    }
    if (items_[index].selected == v) return;
    items_[index].selected = v;
    // The index moves to the entry even when it is being deselected, so a later Shift selection
    // starts from it.
    listIndex_ = index;
    Notify(Change{"Selected", Change::Updated, index});
    Click();
}

int ListBox::SelCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

void ListBox::UserSelect(int index, int shift) {
    if (!AcceptsInput() || index < 0 || index >= ListCount()) return;
    UserFocus();
    if (MultiSelect() == vbMultiSelectSimple || (MultiSelect() == vbMultiSelectExtended && (shift & vbCtrlMask))) {
        Selected(index, !items_[index].selected);
        return;
    }
    if (MultiSelect() == vbMultiSelectExtended) {
        // Shift selects from the current entry to the new one: with 2 current, picking 5 selects 2
        // to 5 and clears the rest. Without Shift both ends are the new entry, so it alone is
        // selected.
        int from = (shift & vbShiftMask) && listIndex_ >= 0 ? listIndex_ : index;
        for (int i = 0; i < ListCount(); ++i)
            items_[i].selected = i >= std::min(from, index) && i <= std::max(from, index);
        // One reset covers the whole range instead of a notification for each entry.
        Notify(Change{"Selected", Change::Reset});
        listIndex_ = index;
        Changed("ListIndex");
        Click();
        return;
    }
    ListIndex(index);
}

void ListBox::DefaultKeyDown(int keyCode, int shift) {
    // With nothing chosen the index is -1, so Down picks entry 0. The shift state is passed on,
    // which lets Shift with an arrow key extend the range.
    if (keyCode == vbKeyDown && listIndex_ + 1 < ListCount()) UserSelect(listIndex_ + 1, shift);
    else if (keyCode == vbKeyUp && listIndex_ > 0) UserSelect(listIndex_ - 1, shift);
    else if (keyCode == vbKeyHome && ListCount()) UserSelect(0, shift);
    else if (keyCode == vbKeyEnd && ListCount()) UserSelect(ListCount() - 1, shift);
}

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(Form* form, std::string name, Control* container)
    : ListControl(form, std::move(name), container) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

// Common end of the text edits: it places the caret within the text and drops the selection even
// if the text is the same, but notifies and raises Change just when it differs.
void ComboBox::PutText(std::string t, int caret, bool raiseChange) {
    bool differs = t != text_;
    text_ = std::move(t);
    int n = CharCount(text_);
    selStart_ = std::clamp(caret, 0, n);
    selLength_ = 0;
    if (!differs) return;
    Changed("Text");
    if (raiseChange) Change();
}

void ComboBox::Text(const std::string& t) {
    if (t == text_) return;
    // This style takes only texts found in the list. The others accept free text.
    if (Style() == vbComboDropdownList) {
        int i = FindStringExact(t);
        if (i < 0) vb::Raise(vb::err::InvalidPropertyValue);
        ListIndex(i);
        return;
    }
    // A typed text that is not an entry leaves no entry chosen.
    if (listIndex_ >= 0 && !TextEquals(items_[listIndex_].text, t)) {
        listIndex_ = -1;
        Changed("ListIndex");
    }
    PutText(t, 0, true);
}

void ComboBox::SelStart(int v) {
    if (v < 0) vb::Raise(vb::err::InvalidPropertyValue);
    // A position past the end becomes the end. The selection length is reset, so SelStart has to
    // be set before SelLength.
    selStart_ = std::min(v, CharCount(text_));
    selLength_ = 0;
    Changed("SelStart");
}

void ComboBox::SelLength(int v) {
    if (v < 0) vb::Raise(vb::err::InvalidPropertyValue);
    // Limited to what follows the caret: in "hello" with SelStart 3, a length of 10 becomes 2.
    selLength_ = std::min(v, CharCount(text_) - selStart_);
    Changed("SelLength");
}

std::string ComboBox::SelText() const { return CharSubstr(text_, selStart_, selLength_); }

void ComboBox::SelText(const std::string& t) {
    // Replaces the selection, or inserts at the caret when it is empty. In "abcd" with start 1 and
    // length 2, "X" gives "aXd" with the caret at 2.
    std::string next = CharSubstr(text_, 0, selStart_) + t + CharSubstr(text_, selStart_ + selLength_, -1);
    if (listIndex_ >= 0) {
        // Cleared before PutText, so a Change handler already sees no entry chosen.
        listIndex_ = -1;
        Changed("ListIndex");
    }
    PutText(std::move(next), selStart_ + CharCount(t), true);
}

void ComboBox::ListIndex(int index) {
    if (index < -1 || index >= ListCount()) vb::Raise(vb::err::InvalidPropertyValue);
    bool changed = index != listIndex_;
    listIndex_ = index;
    if (changed) Changed("ListIndex");
    // Choosing -1 leaves the text as it was. Change is withheld in the drop-down list style; Click
    // follows in each case, once the text is in place.
    if (index >= 0) PutText(items_[index].text, CharCount(items_[index].text), Style() != vbComboDropdownList);
    Click();
}

void ComboBox::ShowDropDown(bool show) {
    if (dropped_ == show) return;
    dropped_ = show;
    Changed("DroppedDown");
    if (show) DropDown();
}

void ComboBox::UserSetText(const std::string& t, int caret) {
    // Typing into a control that cannot be edited is ignored rather than raising an error, unlike
    // the Text setter.
    if (Locked() || !AcceptsInput() || Style() == vbComboDropdownList) return;
    if (listIndex_ >= 0 && !TextEquals(items_[listIndex_].text, t)) listIndex_ = -1;
    PutText(t, caret < 0 ? CharCount(t) : caret, true);
}

void ComboBox::UserSelect(int index, int) {
    if (!AcceptsInput() || index < 0 || index >= ListCount()) return;
    UserFocus();
    ListIndex(index);
    ShowDropDown(false);
}

void ComboBox::DefaultKeyDown(int keyCode, int shift) {
    // Has to come before the plain Down test, which would otherwise take Alt+Down as a move to the
    // next entry.
    if (keyCode == vbKeyDown && (shift & vbAltMask)) {
        ShowDropDown(!dropped_);
    } else if (keyCode == vbKeyDown && listIndex_ + 1 < ListCount()) {
        ListIndex(listIndex_ + 1);
    } else if (keyCode == vbKeyUp && listIndex_ > 0) {
        ListIndex(listIndex_ - 1);
    } else if (keyCode == vbKeyDelete && !Locked() && Style() != vbComboDropdownList) {
        // With no selection, the character after the caret is selected and then removed like any
        // selection. At the end of the text nothing happens.
        if (selLength_ == 0 && selStart_ < CharCount(text_)) selLength_ = 1;
        if (selLength_) SelText("");
    } else if ((keyCode == vbKeyEscape || keyCode == vbKeyReturn) && dropped_) {
        ShowDropDown(false);
    }
}

void ComboBox::DefaultKeyPress(int ascii) {
    if (Locked() || Style() == vbComboDropdownList) return;
    if (ascii == vbKeyBack) {
        if (selLength_ == 0 && selStart_ > 0) {
            // Backspace without a selection takes in the character before the caret: "abc" with
            // the caret at 2 becomes "ac" with the caret at 1.
            --selStart_;
            selLength_ = 1;
        }
        if (selLength_) SelText("");
    } else if (ascii == -1) {
        // The code -1 means the input is in typedText_ instead of being a single character code.
        SelText(typedText_);
    } else if (ascii >= 32 && ascii != 127) {
        SelText(std::string(1, static_cast<char>(ascii)));
    }
}

void ComboBox::AutomaticDrop(DataObject& data, float, float) {
    if (!Locked() && data.GetFormat(vbCFText)) SelText(data.GetText(vbCFText));
}

void ComboBox::FillAutomaticDrag(DataObject& data) {
    if (selLength_ > 0) data.SetText(SelText(), vbCFText);
}

// ---------------------------------------------------------------- Bound rows

BoundRowSource::~BoundRowSource() {
    // The list is copied and emptied first, so a listener that unregisters during the call cannot
    // disturb the loop.
    auto listeners = listeners_;
    listeners_.clear();
    for (auto* l : listeners) l->RowSourceGone();
}

void BoundRowSource::AddRowsListener(BoundRowsListener* l) {
    // Adding a listener twice has no effect, so it is told once per change and one removal is
    // enough.
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void BoundRowSource::RemoveRowsListener(BoundRowsListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void BoundRowSource::RowsChanged() {
    // Loops over a copy because a listener may add or remove registrations while it is being told.
    for (auto* l : std::vector<BoundRowsListener*>(listeners_)) l->RowsChanged();
}

int BoundRowSource::BoundRowOfBookmark(const vb::Variant& bookmark) {
    const int n = BoundRowCount();
    for (int r = 0; r < n; ++r)
        if (vb::Equals(BoundRowBookmark(r), bookmark)) return r;
    return -1;
}

int BoundRowSource::BoundRowOfText(const std::string& field, const std::string& text) {
    const int n = BoundRowCount();
    for (int r = 0; r < n; ++r)
        if (TextEquals(BoundRowText(r, field), text)) return r;
    return -1;
}

DBList::DBList(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

DBList::~DBList() {
    // The source keeps a plain pointer to this list, which must be gone before the list is.
    if (source_) source_->RemoveRowsListener(this);
}

void DBList::RowSource(BoundRowSource* source) {
    if (source_ == source) return;
    if (source_) source_->RemoveRowsListener(this);
    source_ = source;
    if (source_) source_->AddRowsListener(this);
    RowsChanged();
}

void DBList::RowsChanged() {
    // Keep the chosen row by its bookmark across a refresh.
    vb::Variant keep = selected_ >= 0 ? selectedBookmark_ : vb::Null;
    selected_ = -1;
    // The row count is cached here, with a negative count taken as 0, and stays as it is until the
    // next refresh.
    count_ = source_ ? std::max(0, source_->BoundRowCount()) : 0;
    if (source_ && !keep.IsNull() && !keep.IsEmpty()) {
        // The chosen row may have a new number after the refresh. It is restored without Click or
        // RowChosen, and dropped if its bookmark is no longer found.
        selected_ = source_->BoundRowOfBookmark(keep);
        if (selected_ >= count_) selected_ = -1;
        if (selected_ < 0) selectedBookmark_ = vb::Null;
    }
    if (top_ >= RowCount()) top_ = 0;
    Notify(Change{"Rows", Change::Reset});
}

void DBList::RowSourceGone() {
    // No unregistering is needed, since the source has already emptied its listener list.
    source_ = nullptr;
    count_ = 0;
    selected_ = -1;
    Notify(Change{"Rows", Change::Reset});
}

std::string DBList::RowText(int row) const {
    if (row < 0 || row >= RowCount() || !source_) vb::Raise(kBadArrayIndex);
    return source_->BoundRowText(row, ListField());
}

vb::Variant DBList::SelectedItem() const {
    if (selected_ < 0 || !source_) return vb::Null;
    return source_->BoundRowBookmark(selected_);
}

vb::Variant DBList::BoundText() const {
    if (selected_ < 0 || !source_) return vb::Variant(std::string());
    // Without a BoundColumn the value comes from the field that is displayed.
    return source_->BoundRowValue(selected_, BoundColumn().empty() ? ListField() : BoundColumn());
}

std::string DBList::Text() const { return selected_ >= 0 ? RowText(selected_) : std::string(); }

void DBList::Text(const std::string& t) {
    int found = source_ ? source_->BoundRowOfText(ListField(), t) : -1;
    SelectRow(found >= 0 && found < RowCount() ? found : -1, false);
}

void DBList::SelectRow(int row, bool raiseClick) {
    if (row != selected_) {
        selected_ = row;
        // Stored together with the row number, because RowsChanged finds the row again by this
        // bookmark. Callers pass a row in range or -1.
        selectedBookmark_ = row >= 0 && source_ ? source_->BoundRowBookmark(row) : vb::Null;
        Changed("SelectedItem");
        RowChosen();
    }
    if (raiseClick) Click();
}

float DBList::RowHeight() const { return std::ceil(FontSize() * 96.0f / 72.0f * 1.2f) * 15.0f; }

int DBList::VisibleCount() const { return std::max(1, static_cast<int>(Height() / RowHeight())); }

void DBList::TopRow(int row) {
    // Out-of-range rows are moved to the nearest valid one instead of raising an error; an empty
    // list gives 0.
    top_ = std::clamp(row, 0, std::max(0, RowCount() - 1));
    Changed("TopRow");
}

void DBList::UserSelectRow(int row) {
    if (!AcceptsInput() || row < 0 || row >= RowCount()) return;
    UserFocus();
    SelectRow(row, true);
}

void DBList::DefaultKeyDown(int keyCode, int) {
    if (keyCode == vbKeyDown && selected_ + 1 < RowCount()) SelectRow(selected_ + 1, true);
    else if (keyCode == vbKeyUp && selected_ > 0) SelectRow(selected_ - 1, true);
}

DBCombo::DBCombo(Form* form, std::string name, Control* container) : DBList(form, std::move(name), container) {}

void DBCombo::Text(const std::string& t) {
    // Looks for a matching row first, and RowChosen may then already store the text and raise
    // Change. The comparison that follows keeps an exact match from raising it twice.
    DBList::Text(t);
    if (t == text_) return;
    text_ = t;
    Changed("Text");
    Change();
}

void DBCombo::RowChosen() {
    // Losing the chosen row leaves the text alone, so typed text that matches no row stays.
    if (selected_ < 0) return;
    std::string chosen = RowText(selected_);
    if (text_ == chosen) return;
    text_ = std::move(chosen);
    Changed("Text");
    Change();
}

void DBCombo::ShowDropDown(bool show) {
    if (dropped_ == show) return;
    dropped_ = show;
    Changed("DroppedDown");
}

void DBCombo::UserSetText(const std::string& t) {
    if (!AcceptsInput() || Locked()) return;
    Text(t);
}

void DBCombo::DefaultKeyPress(int ascii) {
    if (Locked() || Style() == vbComboDropdownList) return;
    if (ascii == vbKeyBack) {
        // Removes one whole character, which in UTF-8 can be several bytes. Editing here works at
        // the end of the text.
        if (!text_.empty()) Text(CharSubstr(text_, 0, CharCount(text_) - 1));
    } else if (ascii == -1) {
        Text(text_ + typedText_);
    } else if (ascii >= 32 && ascii != 127) {
        Text(text_ + static_cast<char>(ascii));
    }
}

}  // namespace ui
