// Image lists, the toolbar with its buttons and button menus, the status bar
// with its panels, and the tabbed dialog.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// ---- Image list ----

class ListImage : public vb::Object {
public:
    // A plain field: changing it sends no notice, and the next lookup by key sees the new value.
    std::string Key;
    PicturePtr Picture;
    vb::Variant Tag;
    int Index() const { return index_; }

private:
    friend class ImageList;
    // 1-based position, written by ImageList::Renumber; 0 until the image has been put in a list.
    int index_ = 0;
};

// An image collection in the form of a control. It starts hidden and cannot take the focus.
class ImageList : public Control {
public:
    ImageList(Form* form, std::string name);
    std::string TypeName() const override { return "ImageList"; }
    bool CanTakeFocus() const override { return false; }

    // ListImages: 1-based, or by key. Raises 35600 / 35601 when not there.
    ListImage& ListImages(const vb::Variant& indexOrKey) const;
    // The returned reference stays good while other images are added or removed, and ends when
    // this image is removed or the list is cleared.
    ListImage& Add(int index = -1, const std::string& key = "", PicturePtr picture = nullptr);
    void Remove(const vb::Variant& indexOrKey);
    void Clear();
    int Count() const { return static_cast<int>(images_.size()); }
    UI_PROPERTY(int, ImageWidth, 16)
    UI_PROPERTY(int, ImageHeight, 16)

private:
    void Renumber();
    // Owns the images. Holding them by pointer means that growing or shifting the vector moves the
    // pointers and not the images callers refer to.
    std::vector<std::unique_ptr<ListImage>> images_;
};

// ---- Toolbar ----

inline constexpr int tbrDefault = 0;
// How a user's click treats the style: check buttons toggle, group buttons release one another,
// separators and placeholders ignore it, and the others just raise the events.
inline constexpr int tbrCheck = 1;
inline constexpr int tbrButtonGroup = 2;
inline constexpr int tbrSeparator = 3;
inline constexpr int tbrPlaceholder = 4;
inline constexpr int tbrDropdown = 5;
inline constexpr int tbrUnpressed = 0;
inline constexpr int tbrPressed = 1;

// Declared ahead because a menu entry points to its button and a button to its bar, while the
// owning vectors run the other way.
class Toolbar;
class Button;

// One entry in a button's menu. It is filled in by Button::AddButtonMenu and reports its changes
// through that button.
class ButtonMenu : public vb::Object {
public:
    int Index() const { return index_; }
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    bool Visible() const { return visible_; }
    void Visible(bool v);
    vb::Variant Tag;
    Button* Parent() const { return button_; }

private:
    friend class Button;
    // Back pointer to the owner, not ownership. The setters follow it without a null check, so it
    // has to be set before they are called.
    Button* button_ = nullptr;
    int index_ = 0;
    std::string key_, text_;
    bool enabled_ = true, visible_ = true;
};

// One toolbar button, owned by its Toolbar, which fills in the private fields and keeps the index
// current. It owns its menu entries in turn.
class Button : public vb::Object {
public:
    int Index() const { return index_; }
    const std::string& Key() const { return key_; }
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    const std::string& ToolTipText() const { return toolTip_; }
    void ToolTipText(const std::string& v);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    bool Visible() const { return visible_; }
    void Visible(bool v);
    // Pressed (1) or not (0), for check buttons and from code.
    int Value() const { return value_; }
    // Raises unless v is tbrUnpressed or tbrPressed. Setting it from code neither raises
    // ButtonClick nor releases other buttons of a group; UserClickButton does both.
    void Value(int v);
    int Style() const { return style_; }
    void Style(int v);
    const vb::Variant& Image() const { return image_; }
    void Image(const vb::Variant& v);
    vb::Variant Tag;
    // Like Tag, a plain field whose change sends no notice.
    std::string Description;

    // ButtonMenus of a drop-down button: 1-based or by key.
    ButtonMenu& ButtonMenus(const vb::Variant& indexOrKey) const;
    // Appends at the end; the reference stays good as more entries are added, since the entries
    // are held by pointer.
    ButtonMenu& AddButtonMenu(const std::string& key = "", const std::string& text = "");
    int ButtonMenuCount() const { return static_cast<int>(menus_.size()); }
    Toolbar* Parent() const { return bar_; }

private:
    // Toolbar sets the key, back pointer and index, for which there are no public setters.
    friend class Toolbar;
    // Lets an entry's setters call the private Changed of its button.
    friend class ButtonMenu;
    void Changed();
    // Null until Toolbar::Add sets it; Changed does nothing while it is null.
    Toolbar* bar_ = nullptr;
    int index_ = 0;
    std::string key_, caption_, toolTip_;
    bool enabled_ = true, visible_ = true;
    int value_ = tbrUnpressed, style_ = tbrDefault;
    vb::Variant image_;
    std::vector<std::unique_ptr<ButtonMenu>> menus_;
};

class Toolbar : public Control {
public:
    Toolbar(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "Toolbar"; }
    // A toolbar click leaves the focus where it was.
    bool CanTakeFocus() const override { return false; }

    // Buttons: 1-based, or by key.
    Button& Buttons(const vb::Variant& indexOrKey) const;
    // Inserts before the 1-based index, or appends when the index is out of range, as the default
    // is. The bar keeps ownership of the button returned.
    Button& Add(int index = -1, const std::string& key = "", const std::string& caption = "", int style = tbrDefault,
                const vb::Variant& image = vb::Variant());
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    UI_PROPERTY(bool, ShowTips, true)
    UI_PROPERTY(bool, Wrappable, true)
    UI_PROPERTY(int, Style, 0)
public:
    ImageList* ImageListControl() const { return imageList_; }
    // Stores the pointer without taking ownership, so the list has to outlive its use here; null
    // detaches it.
    void ImageListControl(ImageList* il) { imageList_ = il; Changed("ImageList"); }

    // Raised after the button's pressed state has been updated.
    Event<Button*> ButtonClick;
    Event<ButtonMenu*> ButtonMenuClick;
    // Raised before the entry is looked up, and so before ButtonMenuClick. It comes even if the
    // chosen entry then proves disabled or hidden.
    Event<Button*> ButtonDropDown;

    // The user presses a button (a check button toggles), or picks an entry
    // of a drop-down button's menu.
    void UserClickButton(int index);
    void UserClickButtonMenu(int buttonIndex, int menuIndex);

private:
    friend class Button;
    friend class ButtonMenu;
    void Renumber();
    std::vector<std::unique_ptr<Button>> buttons_;
    // Not owned; null when no list is attached.
    ImageList* imageList_ = nullptr;
};

// ---- Status bar ----

inline constexpr int sbrNormal = 0;
inline constexpr int sbrSimple = 1;

class StatusBar;

// One status bar panel, owned by its StatusBar. Changes to text, picture and width are announced
// through the bar.
class Panel : public vb::Object {
public:
    int Index() const { return index_; }
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    const PicturePtr& Picture() const { return picture_; }
    void Picture(PicturePtr p);
    float Width() const { return width_; }
    void Width(float w);
    // This and the plain fields after it can be written freely, but the bar is not told of the
    // change.
    std::string ToolTipText;
    int Style = 0;
    int Alignment = 0;
    int AutoSize = 0;
    vb::Variant Tag;

private:
    friend class StatusBar;
    void Changed();
    // Set by StatusBar::Add. While it is null, changes are stored without a notice.
    StatusBar* bar_ = nullptr;
    int index_ = 0;
    std::string key_, text_;
    PicturePtr picture_;
    float width_ = 1440;
};

class StatusBar : public Control {
public:
    StatusBar(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "StatusBar"; }
    bool CanTakeFocus() const override { return false; }
    // Panels: 1-based, or by key. A new status bar has one panel.
    Panel& Panels(const vb::Variant& indexOrKey) const;
    // Takes an index by the same rule as the toolbar: 1 to PanelCount() + 1 inserts there,
    // anything else appends.
    Panel& Add(int index = -1, const std::string& key = "", const std::string& text = "");
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    UI_PROPERTY(int, Style, sbrNormal)
    UI_PROPERTY(std::string, SimpleText, "")
public:
    Event<Panel*> PanelClick;
    Event<Panel*> PanelDblClick;
    void UserClickPanel(int index);

private:
    friend class Panel;
    // Owned by pointer, so that a Panel reference outlasts insertions before it.
    std::vector<std::unique_ptr<Panel>> panels_;
};

// ---- Tabbed dialog ----

class SSTab : public Control {
public:
    // A tabs value below 1 raises, as it goes through Tabs(int).
    SSTab(Form* form, std::string name, int tabs = 3, Control* container = nullptr);
    std::string TypeName() const override { return "SSTab"; }

    int Tabs() const { return static_cast<int>(captions_.size()); }
    // Keeps captions and flags of the tabs that remain; new tabs start enabled and visible. Raises
    // below 1.
    void Tabs(int n);
    // The current tab, 0-based. Setting another raises Click(PreviousTab).
    int Tab() const { return tab_; }
    void Tab(int t);
    std::string TabCaption(int i) const;
    void TabCaption(int i, const std::string& c);
    bool TabEnabled(int i) const;
    void TabEnabled(int i, bool v);
    bool TabVisible(int i) const;
    void TabVisible(int i, bool v);
    // Puts a control on a tab page: it shows only while that tab is current.
    void PlaceOnTab(Control& c, int tab);
    // Looks at direct placement by PlaceOnTab alone, by the control's address.
    int TabOf(const Control& c) const;  // -1 when not on a page
    bool OnCurrentTab(const Control& c) const;
    // Answers from the page map, so a tab change shows and hides children without touching their
    // own Visible setting.
    bool ShowsChild(const Control& child) const override { return OnCurrentTab(child); }

    // The tab control's Click carries the tab that was current before.
    Event<int> Click;
    void UserSelectTab(int t);

private:
    void CheckTab(int i) const;
    // Its size is the number of tabs. The two flag vectors below must have the same length, and
    // Tabs(int) resizes all three together.
    std::vector<std::string> captions_;
    std::vector<bool> enabled_, visible_;
    // Page of each placed control, keyed by address and not owning it. Absence from the map means
    // the control belongs to no page.
    std::map<const Control*, int> pages_;
    // Kept between 0 and Tabs() - 1: Tab(int) rejects other values and Tabs(int) pulls it back
    // when tabs are removed.
    int tab_ = 0;
};

}  // namespace ui
