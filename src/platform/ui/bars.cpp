/*
 * Keeps the item collections behind image lists, toolbars and status bars, and the page state of a
 * tab control. Each collection owns its items, finds them through Lookup by 1-based position or
 * key, and renumbers them when one is inserted or removed. A changed button or panel reports
 * itself through its bar as a 0-based position, and a button menu entry reports through its
 * button. The User... methods play the part of the user: they first check that input is accepted,
 * then change state and raise events, while the plain setters serve program code.
 */
#include "platform/ui/bars.h"

#include "platform/ui/form.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/error.h"

namespace ui {

namespace {
// Finds in a 1-based collection by index or key (keys compare exactly, as
// the tree's and the list view's do).
template <class Vec, class KeyOf>
auto& Lookup(const Vec& v, const vb::Variant& indexOrKey, KeyOf keyOf) {
    // A string is taken as a key even when it looks like a number, so "3" does not mean the third
    // item. With duplicate keys the first in order is returned.
    if (indexOrKey.IsString()) {
        // Items with an empty key are skipped, so looking up "" ends in the error instead of
        // finding the first item without a key.
        for (const auto& p : v)
            if (!keyOf(*p).empty() && keyOf(*p) == *indexOrKey.StringPtr()) return *p;
        vb::Raise(kErrElementNotFound, "Element not found");
    }
    int i = vb::CLng(indexOrKey);
    // Checked before the cast to an unsigned type: index 0 would otherwise become a huge offset.
    // With three items, 1 to 3 pass and map to offsets 0 to 2.
    if (i < 1 || i > static_cast<int>(v.size())) vb::Raise(kErrIndexOutOfBounds, "Index out of bounds");
    return *v[static_cast<std::size_t>(i - 1)];
}
}  // namespace

// ---------------------------------------------------------------- ImageList

ImageList::ImageList(Form* form, std::string name) : Control(form, std::move(name)) { Visible(false); }

ListImage& ImageList::ListImages(const vb::Variant& indexOrKey) const {
    return Lookup(images_, indexOrKey, [](const ListImage& i) -> const std::string& { return i.Key; });
}

// Restores the rule that index_ is the position plus one. Remove relies on it to find the element
// to erase.
void ImageList::Renumber() {
    for (std::size_t i = 0; i < images_.size(); ++i) images_[i]->index_ = static_cast<int>(i) + 1;
}

ListImage& ImageList::Add(int index, const std::string& key, PicturePtr picture) {
    auto img = std::make_unique<ListImage>();
    img->Key = key;
    img->Picture = std::move(picture);
    // Taken before the move below, which leaves img empty; the object itself stays at the same
    // address.
    ListImage* p = img.get();
    // An index outside 1 to Count() + 1 appends instead of raising. With three images, 2 gives
    // offset 1, 4 gives offset 3 (the end), and the default -1 also gives 3.
    std::size_t at = (index < 1 || index > Count() + 1) ? images_.size() : static_cast<std::size_t>(index - 1);
    images_.insert(images_.begin() + static_cast<long>(at), std::move(img));
    Renumber();
    Changed("ListImages");
    return *p;
}

void ImageList::Remove(const vb::Variant& indexOrKey) {
    // The lookup raises for an unknown key or index before anything is changed. Erasing destroys
    // the image, so references to it end here.
    int i = ListImages(indexOrKey).Index();
    images_.erase(images_.begin() + (i - 1));
    Renumber();
    Changed("ListImages");
}

void ImageList::Clear() {
    images_.clear();
    Changed("ListImages");
}

// ---------------------------------------------------------------- Toolbar

void ButtonMenu::Text(const std::string& t) {
    // Needs button_, which AddButtonMenu sets before the entry can be reached. The notice names
    // the owning button, not the entry that changed.
    text_ = t;
    button_->Changed();
}
void ButtonMenu::Enabled(bool v) {
    enabled_ = v;
    button_->Changed();
}
void ButtonMenu::Visible(bool v) {
    visible_ = v;
    button_->Changed();
}

void Button::Changed() {
    // Index is 1-based but the notice is 0-based: the third button reports 2. A button without a
    // bar changes silently.
    if (bar_) bar_->Notify(Change{"Buttons", Change::Updated, index_ - 1});
}
void Button::Caption(const std::string& v) { caption_ = v; Changed(); }
void Button::ToolTipText(const std::string& v) { toolTip_ = v; Changed(); }
void Button::Enabled(bool v) {
    // Setting the same state again sends no notice; the caption, tooltip, style and image setters
    // notify even then.
    if (enabled_ == v) return;
    enabled_ = v;
    Changed();
}
void Button::Visible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Changed();
}
void Button::Value(int v) {
    // Just the two press states are accepted, and the check comes before the store, so a bad value
    // leaves the button as it was.
    if (v != tbrUnpressed && v != tbrPressed) vb::Raise(vb::err::InvalidPropertyValue);
    if (value_ == v) return;
    value_ = v;
    Changed();
}
void Button::Style(int v) { style_ = v; Changed(); }
void Button::Image(const vb::Variant& v) { image_ = v; Changed(); }

ButtonMenu& Button::ButtonMenus(const vb::Variant& indexOrKey) const {
    return Lookup(menus_, indexOrKey, [](const ButtonMenu& m) -> const std::string& { return m.Key(); });
}

ButtonMenu& Button::AddButtonMenu(const std::string& key, const std::string& text) {
    auto m = std::make_unique<ButtonMenu>();
    // The fields are written directly, not through the setters, so that a half-built entry sends
    // no notices; the single Changed below covers the whole addition.
    m->button_ = this;
    m->key_ = key;
    m->text_ = text;
    // Entries are only appended here, so the count before the push plus one is the right index and
    // no renumbering is needed.
    m->index_ = ButtonMenuCount() + 1;
    ButtonMenu* p = m.get();
    menus_.push_back(std::move(m));
    Changed();
    return *p;
}

Toolbar::Toolbar(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {}

Button& Toolbar::Buttons(const vb::Variant& indexOrKey) const {
    return Lookup(buttons_, indexOrKey, [](const Button& b) -> const std::string& { return b.Key(); });
}

void Toolbar::Renumber() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->index_ = static_cast<int>(i) + 1;
}

Button& Toolbar::Add(int index, const std::string& key, const std::string& caption, int style,
                     const vb::Variant& image) {
    auto b = std::make_unique<Button>();
    b->bar_ = this;
    b->key_ = key;
    b->caption_ = caption;
    b->style_ = style;
    b->image_ = image;
    Button* p = b.get();
    // Same rule as in ImageList::Add: an index outside 1 to ButtonCount() + 1 appends.
    std::size_t at = (index < 1 || index > ButtonCount() + 1) ? buttons_.size() : static_cast<std::size_t>(index - 1);
    buttons_.insert(buttons_.begin() + static_cast<long>(at), std::move(b));
    // Must come before Notify, which reads the new button's index_; until then it is still 0 and
    // would be reported as -1.
    Renumber();
    Notify(Change{"Buttons", Change::Inserted, p->index_ - 1});
    return *p;
}

// Replays a click in the order mouse down, new pressed state, mouse up, ButtonClick, so a
// ButtonClick handler already sees the new Value. Clicks on disabled, hidden, separator or
// placeholder buttons are ignored, but an index out of range raises.
void Toolbar::UserClickButton(int index) {
    if (!VisibleOnScreen() || !AcceptsInput()) return;
    Button& b = Buttons(vb::Variant(index));
    if (!b.Enabled() || !b.Visible() || b.Style() == tbrSeparator || b.Style() == tbrPlaceholder) return;
    UserMouseDown(vbLeftButton, 0, 15, 15);
    if (b.Style() == tbrCheck) b.Value(b.Value() == tbrPressed ? tbrUnpressed : tbrPressed);
    // Every other group button on the bar is released before this one is pressed. A click on the
    // one already pressed leaves it pressed and still raises ButtonClick.
    if (b.Style() == tbrButtonGroup) {
        for (auto& other : buttons_)
            if (other.get() != &b && other->Style() == tbrButtonGroup) other->Value(tbrUnpressed);
        b.Value(tbrPressed);
    }
    UserMouseUp(vbLeftButton, 0, 15, 15);
    ButtonClick(&b);
}

void Toolbar::UserClickButtonMenu(int buttonIndex, int menuIndex) {
    if (!VisibleOnScreen() || !AcceptsInput()) return;
    Button& b = Buttons(vb::Variant(buttonIndex));
    if (!b.Enabled()) return;
    // Raised before the entry is looked up, so a handler may fill the menu at this point and the
    // entry it adds is found below.
    ButtonDropDown(&b);
    ButtonMenu& m = b.ButtonMenus(vb::Variant(menuIndex));
    if (m.Enabled() && m.Visible()) ButtonMenuClick(&m);
}

// ---------------------------------------------------------------- StatusBar

void Panel::Changed() {
    if (bar_) bar_->Notify(Change{"Panels", Change::Updated, index_ - 1});
}
void Panel::Text(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    Changed();
}
void Panel::Picture(PicturePtr p) {
    picture_ = std::move(p);
    Changed();
}
void Panel::Width(float w) {
    width_ = w;
    Changed();
}

StatusBar::StatusBar(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    // Gives the bar its first panel, appended through the default index of -1.
    Add();
}

Panel& StatusBar::Panels(const vb::Variant& indexOrKey) const {
    return Lookup(panels_, indexOrKey, [](const Panel& p) -> const std::string& { return p.Key(); });
}

Panel& StatusBar::Add(int index, const std::string& key, const std::string& text) {
    auto p = std::make_unique<Panel>();
    p->bar_ = this;
    p->key_ = key;
    p->text_ = text;
    Panel* raw = p.get();
    std::size_t at = (index < 1 || index > PanelCount() + 1) ? panels_.size() : static_cast<std::size_t>(index - 1);
    panels_.insert(panels_.begin() + static_cast<long>(at), std::move(p));
    // Every panel is renumbered, since those after the insertion point have moved; the notice
    // below needs the new index_.
    for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i]->index_ = static_cast<int>(i) + 1;
    Notify(Change{"Panels", Change::Inserted, raw->index_ - 1});
    return *raw;
}

void StatusBar::UserClickPanel(int index) {
    if (!AcceptsInput()) return;
    // Looked up first so that a bad index raises before either event. The control's own Click then
    // comes before PanelClick.
    Panel& p = Panels(vb::Variant(index));
    Control::Click();
    PanelClick(&p);
}

// ---------------------------------------------------------------- SSTab

SSTab::SSTab(Form* form, std::string name, int tabs, Control* container) : Control(form, std::move(name), container) {
    Tabs(tabs);
}

void SSTab::Tabs(int n) {
    if (n < 1) vb::Raise(vb::err::InvalidPropertyValue);
    // Read before the resize, because Tabs() is the size of captions_. Growing from 3 to 5 keeps
    // the first three captions and names the new ones "Tab 3" and "Tab 4".
    int old = Tabs();
    captions_.resize(static_cast<std::size_t>(n));
    enabled_.resize(static_cast<std::size_t>(n), true);
    visible_.resize(static_cast<std::size_t>(n), true);
    for (int i = old; i < n; ++i) captions_[static_cast<std::size_t>(i)] = "Tab " + std::to_string(i);
    // Keeps the current tab in range: shrinking from 5 to 2 with tab 4 current makes tab 1
    // current, without raising Click.
    if (tab_ >= n) tab_ = n - 1;
    Changed("Tabs");
}

void SSTab::CheckTab(int i) const {
    if (i < 0 || i >= Tabs()) vb::Raise(vb::err::InvalidPropertyValue);
}

// Switches pages from code. It does not look at TabEnabled or TabVisible, which bind just
// UserSelectTab, and selecting the current tab does nothing.
void SSTab::Tab(int t) {
    CheckTab(t);
    if (t == tab_) return;
    int previous = tab_;
    tab_ = t;
    Changed("Tab");
    // A control with the focus on a page that goes away loses it.
    if (Control* f = FocusedControl(); f && pages_.count(f) && pages_[f] != tab_) {
        // Focus is cleared before LostFocus, so the handler no longer finds the control focused.
        // Controls that were not placed on a page keep the focus.
        SetFocusedControl(nullptr);
        f->LostFocus();
    }
    // Comes last, so the handler reads the new tab from Tab() and gets the old one as its
    // argument.
    Click(previous);
}

std::string SSTab::TabCaption(int i) const {
    CheckTab(i);
    return captions_[static_cast<std::size_t>(i)];
}
void SSTab::TabCaption(int i, const std::string& c) {
    CheckTab(i);
    captions_[static_cast<std::size_t>(i)] = c;
    Changed("TabCaption");
}
bool SSTab::TabEnabled(int i) const {
    CheckTab(i);
    return enabled_[static_cast<std::size_t>(i)];
}
void SSTab::TabEnabled(int i, bool v) {
    CheckTab(i);
    enabled_[static_cast<std::size_t>(i)] = v;
    Changed("TabEnabled");
}
bool SSTab::TabVisible(int i) const {
    CheckTab(i);
    return visible_[static_cast<std::size_t>(i)];
}
void SSTab::TabVisible(int i, bool v) {
    CheckTab(i);
    visible_[static_cast<std::size_t>(i)] = v;
    Changed("TabVisible");
}

void SSTab::PlaceOnTab(Control& c, int tab) {
    // Checked before the control is moved, so a bad tab leaves it in its old container. Placing a
    // control again replaces its earlier page.
    CheckTab(tab);
    c.Container(this);
    pages_[&c] = tab;
}

int SSTab::TabOf(const Control& c) const {
    auto it = pages_.find(&c);
    return it == pages_.end() ? -1 : it->second;
}

bool SSTab::OnCurrentTab(const Control& c) const {
    int t = TabOf(c);
    // A control that was never placed on a page gives -1 and counts as being on every tab.
    return t < 0 || t == tab_;
}

void SSTab::UserSelectTab(int t) {
    // The range test must stand before TabEnabled and TabVisible, which raise on a bad index; a
    // user's choice that cannot be made is ignored quietly.
    if (!AcceptsInput() || t < 0 || t >= Tabs() || !TabEnabled(t) || !TabVisible(t)) return;
    Tab(t);
}

}  // namespace ui
