// Menus: the items of a form's menu bar and of its popup menus. A top-level
// menu's Click is the runtime's "menu opening" event; an item's Click is the
// command.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class Menu : public Control {
public:
    // `parent` null for a top-level menu of the form.
    Menu(Form* form, std::string name, Menu* parent = nullptr, std::string caption = "",
         std::string shortcut = "");
    ~Menu() override;
    std::string TypeName() const override { return "Menu"; }
    bool CanTakeFocus() const override { return false; }
    vb::Variant DefaultProperty() const override { return vb::Variant(Caption()); }

    // The caption with "&" before the access key and an optional TAB and
    // the key text shown at the right ("&Cancel\tEsc"). "-" is a separator.
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& c);
    // The caption as shown: no "&" (a "&&" stays one "&"), no key text.
    std::string DisplayCaption() const;
    // The access key (lower case), 0 when none.
    char AccessKey() const;
    // The text after the TAB ("Esc"), "" when none.
    std::string KeyText() const;
    bool IsSeparator() const { return caption_ == "-"; }

    UI_PROPERTY(bool, Checked, false)
    // The Window list: the MDI children are listed under this menu.
    UI_PROPERTY(bool, WindowList, false)
public:
    // The designed shortcut ("Ctrl+K", "F4", "Ctrl+Shift+L", "Del", ""), and
    // the key it stands for.
    const std::string& Shortcut() const { return shortcut_; }
    void Shortcut(const std::string& s);
    int ShortcutKey() const { return shortcutKey_; }
    int ShortcutShift() const { return shortcutShift_; }

    Menu* ParentMenu() const { return parent_; }
    const std::vector<Menu*>& Items() const { return items_; }

    // The user opens this menu (its parents first) or picks this item.
    void UserClick(float x = 0, float y = 0, int shift = 0) override;

private:
    Menu* parent_ = nullptr;
    std::vector<Menu*> items_;
    std::string caption_;
    std::string shortcut_;
    int shortcutKey_ = 0;
    int shortcutShift_ = 0;
};

// Parses a shortcut text into a key code and shift bits; false when it is no
// shortcut ("" or unknown).
bool ParseShortcut(std::string_view text, int& keyCode, int& shift);

}  // namespace ui
