// The address box's history: the addresses the user opened from it, newest
// first, kept in the per-user settings ("HistoryList": "ComboCount" is the
// last index, "Combo0" .. the entries), and the width its drop-down list
// asks for to show the longest entry.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class ComboBox;
}

namespace mainwin {

// Width in pixels the drop-down list asks for; 0 until a history is loaded.
extern std::int32_t giComboDropWidth;

class cComboHistory {
public:
    // MaxItems comes from the setting PrefLong02 (0 when it cannot be read).
    cComboHistory();

    ui::ComboBox* ComboBoxControl = nullptr;
    std::string KeyName;
    std::int32_t MaxItems = 0;

    void Save();
    void Load();
    // Puts an address at the top; an empty text, a listed one (letter case
    // aside) and a record reference while those are not kept change nothing.
    void AddToList(const std::string& sData);
};

// The one history of the main window's address box, made by its load.
cComboHistory* AddressHistory();
void MakeAddressHistory(ui::ComboBox& box);

// The drop-down width for the longest entry of `length` characters.
std::int32_t DropWidthFor(std::size_t length);

// An address without its user name and password ("http://u:p@h/" gives
// "http://h/"); what is neither kept nor logged of it.
std::string WithoutCredentials(const std::string& address);

}  // namespace mainwin
