#include "app/geometry.h"

#include "app/boxes.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/files.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/text.h"
#include "platform/ui/form.h"
#include "platform/vb/strings.h"

namespace {

std::string Twips(float v) { return std::to_string(static_cast<long long>(std::lround(v))); }

// A stored value read as a number the way the runtime's single conversion
// does: a text that is not a number is refused.
std::optional<float> AsNumber(const std::string& text) {
    const std::string t = vb::Trim(text);
    const char* from = t.data();
    const char* end = from + t.size();
    if (from != end && *from == '+') ++from;
    float v = 0;
    const auto [stop, ec] = std::from_chars(from, end, v);
    if (from == end || ec != std::errc() || stop != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Removes the lines that are the name, in any case; the other lines keep
// their line ends. Sets `found` when there was one.
std::string RemoveName(const std::string& list, const std::string& name, bool& found) {
    std::string out;
    std::string lname = LowerAscii(name);
    size_t i = 0;
    found = false;
    while (i < list.size()) {
        size_t end = list.find("\r\n", i);
        size_t next = end == std::string::npos ? list.size() : end + 2;
        std::string line = list.substr(i, (end == std::string::npos ? list.size() : end) - i);
        if (LowerAscii(vb::Trim(line)) == lname && !lname.empty()) {
            found = true;
        } else {
            out += list.substr(i, next - i);
        }
        i = next;
    }
    return out;
}

}  // namespace

void SaveFormGeometry(ui::Form& form) {
    const std::string section = form.Name();
    // The four values in one write of the settings file: each write is
    // forced to the disk, and a window closing should not wait for four.
    std::vector<std::pair<std::string, std::string>> entries;
    auto keep = [&](const char* key, auto value) {
        try {
            entries.emplace_back(key, value());
        } catch (...) {
            app::PassOver();
        }
    };
    keep("Height", [&] {
        const bool keepTall = LowerAscii(section) == "form1" && gfLowRes && form.Height() <= 7200;
        return keepTall ? std::string("7200") : Twips(form.Height());
    });
    keep("Width", [&] { return Twips(form.Width()); });
    keep("Top", [&] { return Twips(form.Top()); });
    keep("Left", [&] { return Twips(form.Left()); });
    try {
        SaveSettings(section, entries);
    } catch (...) {
        app::PassOver();
    }
}

void RestoreFormGeometry(ui::Form& form) {
    const std::string name = form.Name();
    const std::string listPath = gsDataPath + "/forms.txt";
    try {
        if (FileExist(listPath)) {
            std::string list = ReadFile(listPath);
            bool found = false;
            std::string rest = RemoveName(list, name, found);
            if (found) {
                if (vb::Trim(rest).empty()) {
                    std::remove(listPath.c_str());
                } else {
                    app::WriteWholeFile(listPath, rest, true);
                }
                return;  // this once, the window keeps its designed geometry
            }
        }
    } catch (...) {
    app::PassOver();
    }
    auto apply = [&](const char* key, float current, void (ui::Form::*set)(float)) {
        try {
            std::string text = GetSetting(name, key, Twips(current));
            if (auto v = AsNumber(text)) (form.*set)(*v);
        } catch (...) {
            app::PassOver();
            // A window that refuses the value (minimised or maximised) keeps its own.
        }
    };
    const float designedHeight = form.Height(), designedWidth = form.Width();
    apply("Height", form.Height(), &ui::Form::Height);
    apply("Width", form.Width(), &ui::Form::Width);
    const int border = form.BorderStyle();
    if (border == ui::vbFixedSingle || border == ui::vbFixedDialog || border == ui::vbFixedToolWindow) {
        try {
            if (form.Height() < designedHeight) form.Height(designedHeight);
            if (form.Width() < designedWidth) form.Width(designedWidth);
        } catch (...) {
            app::PassOver();
        }
    }
    apply("Top", form.Top(), &ui::Form::Top);
    apply("Left", form.Left(), &ui::Form::Left);
}

void SizeInside(ui::Form& form, float width, float height) {
    form.Move(form.Left(), form.Top(), width + (form.Width() - form.ScaleWidth()),
              height + (form.Height() - form.ScaleHeight()));
}
