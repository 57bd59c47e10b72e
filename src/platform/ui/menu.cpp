/*
 * Parses shortcut texts into key codes, links menus into a tree and replays a user's click along
 * it. The caption is stored raw, and its shown text, access key and key text are worked out at
 * each call. Parent and items point at each other without ownership, so construction and
 * destruction keep both ends in step.
 */
#include "platform/ui/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/form.h"
#include "platform/ui/keys.h"

namespace ui {

bool ParseShortcut(std::string_view text, int& keyCode, int& shift) {
    keyCode = 0;
    shift = 0;
    std::string t(text);
    for (;;) {
        // Peels one modifier per pass: "Ctrl+Shift+L" leaves "Shift+L", then "L", with both bits
        // set. A plus sign at the very end is not split off, so "Ctrl+" fails below as an unknown
        // key.
        auto plus = t.find('+');
        if (plus == std::string::npos || plus + 1 >= t.size()) break;
        std::string mod = t.substr(0, plus);
        for (char& c : mod) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (mod == "ctrl") shift |= vbCtrlMask;
        else if (mod == "shift") shift |= vbShiftMask;
        else if (mod == "alt") shift |= vbAltMask;
        else return false;
        t = t.substr(plus + 1);
    }
    std::string key = t;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
        keyCode = key[0];
    } else if (key.size() >= 2 && key[0] == 'F' && std::all_of(key.begin() + 1, key.end(), ::isdigit)) {
        int n = std::stoi(key.substr(1));
        if (n < 1 || n > 12) return false;
        keyCode = vbKeyF(n);
    } else if (key == "DEL" || key == "DELETE") {
        keyCode = vbKeyDelete;
    } else if (key == "INS" || key == "INSERT") {
        keyCode = vbKeyInsert;
    } else if (key == "BKSP" || key == "BACKSPACE") {
        keyCode = vbKeyBack;
    } else {
        shift = 0;
        return false;
    }
    return true;
}

Menu::Menu(Form* form, std::string name, Menu* parent, std::string caption, std::string shortcut)
    : Control(form, std::move(name), parent), parent_(parent), caption_(std::move(caption)) {
    if (parent_) parent_->items_.push_back(this);
    Shortcut(shortcut);
}

Menu::~Menu() {
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Items may outlive their parent; clearing the pointer keeps their own destructors from
    // reaching into this one.
    for (Menu* m : items_) m->parent_ = nullptr;
}

void Menu::Caption(const std::string& c) {
    if (caption_ == c) return;
    caption_ = c;
    Changed("Caption");
}

// "&Cancel\tEsc" gives "Cancel" and "A && B" gives "A & B"; a lone "&" at the end is dropped.
std::string Menu::DisplayCaption() const {
    std::string shown = caption_.substr(0, caption_.find('\t'));
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '&') {
            if (i + 1 < shown.size() && shown[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += shown[i];
    }
    return out;
}

char Menu::AccessKey() const {
    for (std::size_t i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_[i] != '&') continue;
        // Skips both halves of a doubled "&", so "R&&D &Go" answers 'g', not 'd'.
        if (caption_[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(caption_[i + 1])));
    }
    return 0;
}

std::string Menu::KeyText() const {
    auto tab = caption_.find('\t');
    return tab == std::string::npos ? "" : caption_.substr(tab + 1);
}

void Menu::Shortcut(const std::string& s) {
    shortcut_ = s;
    // A refused text can leave shift bits set, as "Ctrl+F13" does, so both fields are cleared to
    // mean no shortcut.
    if (!ParseShortcut(s, shortcutKey_, shortcutShift_)) {
        shortcutKey_ = 0;
        shortcutShift_ = 0;
    }
    Changed("Shortcut");
}

void Menu::UserClick(float, float, int) {
    // Opening the menus on the way raises their Click (the program updates
    // their items then); a disabled menu on the way stops the user.
    std::vector<Menu*> chain;
    // Inserting at the front puts the top-level menu first.
    for (Menu* m = this; m; m = m->parent_) chain.insert(chain.begin(), m);
    for (Menu* m : chain) {
        // Tested just before each Click, so a parent's handler that disables or hides an item
        // still stops it.
        if (!m->Enabled() || !m->Visible()) return;
        m->Click();
    }
}

}  // namespace ui
