#include "mainwin/address_history.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/text.h"
#include "mainwin/common.h"
#include "platform/ui/list_controls.h"
#include "platform/vb/strings.h"

namespace mainwin {

std::int32_t giComboDropWidth = 0;

namespace {
std::unique_ptr<cComboHistory>& History() {
    static std::unique_ptr<cComboHistory> h;
    return h;
}
}  // namespace

cComboHistory* AddressHistory() { return History().get(); }

void MakeAddressHistory(ui::ComboBox& box) {
    giComboDropWidth = 0;  // a main window loaded again starts without one
    History() = std::make_unique<cComboHistory>();
    History()->ComboBoxControl = &box;
    History()->KeyName = "HistoryList";
    History()->Load();
}

cComboHistory::cComboHistory() {
    Skip([this] {
        vb::Variant v = PrefValue("PrefLong02");
        MaxItems = vb::HasValue(v) ? vb::CLng(v) : 0;
    });
}

std::int32_t DropWidthFor(std::size_t length) {
    if (length <= 50) return 300;
    if (length <= 60) return 350;
    if (length <= 70) return 400;
    if (length <= 80) return 450;
    if (length <= 90) return 500;
    return 550;
}

void cComboHistory::Load() {
    if (!ComboBoxControl) return;
    long last = -1;
    Skip([&] {
        vb::Variant count(GetSetting(KeyName, "ComboCount", "-1"));
        // A count that is no whole number is taken as no history.
        last = vb::IsNumeric(count) ? vb::CLng(count) : -1;
    });
    if (last == -1) return;
    std::size_t longest = 0;
    // A damaged count must not keep the start busy: the list never held more.
    for (long i = 0; i <= last && i < 1000; ++i) {
        Skip([&] {
            std::string entry = GetSetting(KeyName, "Combo" + std::to_string(i), "");
            ComboBoxControl->AddItem(entry);
            longest = std::max(longest, static_cast<std::size_t>(vb::Len(entry)));
        });
    }
    giComboDropWidth = DropWidthFor(longest);
}

void cComboHistory::AddToList(const std::string& sData) {
    if (!ComboBoxControl || sData.empty()) return;
    // Credentials in an address stay out of the settings file.
    const std::string entry = WithoutCredentials(sData);
    bool keepRecords = false;
    Skip([&] { keepRecords = ReadsTrue(PrefValue("Pref26")); });
    if (ContainsText(entry, "Record #") && !keepRecords) return;
    for (int i = 0; i < ComboBoxControl->ListCount(); ++i)
        if (SameText(ComboBoxControl->List(i), entry)) return;
    Skip([&] { ComboBoxControl->AddItem(entry, 0); });
    while (ComboBoxControl->ListCount() > std::max<std::int32_t>(MaxItems, 0))
        ComboBoxControl->RemoveItem(ComboBoxControl->ListCount() - 1);
}

void cComboHistory::Save() {
    if (!ComboBoxControl || ComboBoxControl->ListCount() == 0) return;
    const int n = ComboBoxControl->ListCount();
    // Every rewrite of the settings file waits for the disk: the whole list
    // goes in one, not one per entry.
    std::vector<std::pair<std::string, std::string>> entries{{"ComboCount", std::to_string(n - 1)}};
    for (int i = 0; i < n; ++i)
        Skip([&] { entries.emplace_back("Combo" + std::to_string(i), ComboBoxControl->List(i)); });
    Skip([&] { SaveSettings(KeyName, entries); });
}

std::string WithoutCredentials(const std::string& address) {
    app::ParsedUrl u;
    if (!app::ParseUrl(address, u) || u.user.empty()) return address;
    // Only the part between the scheme and the host goes: the rest keeps
    // its letters as the user typed them.
    const std::size_t start = address.find("://") + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    const std::size_t at = address.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start) return address;
    return address.substr(0, start) + address.substr(at + 1);
}

}  // namespace mainwin
