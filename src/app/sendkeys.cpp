/*
 * Turns a key string, in which signs such as "+", "(" and "{" have a meaning, into a flat list of
 * key-down and key-up events. A Parser walks the string from left to right, taking one item at a
 * time and appending its events; a modifier calls Item again for the item it acts on, so its own
 * down and up events enclose that item's. Names in braces are looked up in a table built once.
 * Nothing is sent here: the caller gets the list.
 */
#include "app/sendkeys.h"

#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "platform/os/keys.h"
#include "platform/vb/encoding.h"
#include "platform/vb/error.h"

namespace app {

namespace {

// Extended keys are kept by name and not by code, because BREAK and PAUSE share code 19 and differ
// in just this.
struct KeyTable {
    std::map<std::string, std::uint16_t> codes;
    std::set<std::string> extended;
};

const KeyTable& Table() {
    static const KeyTable table = [] {
        KeyTable t;
        auto add = [&](std::initializer_list<const char*> names, std::uint16_t vk, bool ext) {
            for (const char* n : names) {
                t.codes[n] = vk;
                if (ext) t.extended.insert(n);
            }
        };
        add({"BACKSPACE", "BS", "BKSP"}, 8, false);
        add({"BREAK"}, 19, true);
        add({"PAUSE"}, 19, false);
        add({"CAPSLOCK"}, 20, false);
        add({"DELETE", "DEL"}, 46, true);
        add({"DOWN"}, 40, true);
        add({"END"}, 35, true);
        add({"ENTER", "~"}, 13, false);
        add({"ESC"}, 27, false);
        add({"HELP"}, 47, false);
        add({"HOME"}, 36, true);
        add({"INS", "INSERT"}, 45, true);
        add({"LEFT"}, 37, true);
        add({"NUMLOCK"}, 144, true);
        add({"PGDN"}, 34, true);
        add({"PGUP"}, 33, true);
        add({"PRINT"}, 42, true);
        add({"PRTSC", "PRTSCN", "PRINTSCRN", "PRINTSCREEN"}, 44, true);
        add({"RIGHT"}, 39, true);
        add({"SCROLLLOCK"}, 145, false);
        add({"SELECT"}, 41, false);
        add({"TAB"}, 9, false);
        add({"UP"}, 38, true);
        // F1 gets 112 and F16 gets 127. The temporary text lives until add returns, and add copies
        // it into the table.
        for (int i = 1; i <= 16; ++i) add({("F" + std::to_string(i)).c_str()}, static_cast<std::uint16_t>(111 + i), false);
        return t;
    }();
    return table;
}

// The leading decimal number of a text, as the runtime's Val reads it.
double LeadingNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; digits = true; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; digits = true; }
    }
    // std::stod throws when there are no digits, so such text counts as 0.
    if (!digits) return 0;
    return std::stod(s.substr(start, i - start));
}

class Parser {
public:
    explicit Parser(const std::string& keys) : keys_(keys) {}

    std::vector<KeyEvent> Run() {
        while (pos_ < keys_.size()) Item();
        return std::move(events_);
    }

private:
    void Append(std::uint16_t vk, std::uint32_t flags) { events_.push_back({vk, flags}); }

    // A character that needs Shift brings its own Shift events, unless a "+" is holding it down
    // already: "A" gives Shift down, key down, key up, Shift up, while in "+A" the modifier's pair
    // is the only one.
    void Press(std::uint16_t vk, bool needsShift, bool extended) {
        bool wrap = needsShift && !shiftHeld_;
        if (wrap) Append(16, 0);
        Append(vk, extended ? KEYEVENTF_EXTENDEDKEY : 0);
        Append(vk, KEYEVENTF_KEYUP);
        if (wrap) Append(16, KEYEVENTF_KEYUP);
    }

    void PressChar(unsigned char c) {
        std::uint16_t scan = VkKeyScanA(c);
        Press(scan & 0xFF, (scan >> 8) & 1, false);
    }

    // One character of the key string as an ordinary character: its byte
    // in the ANSI code page.
    void PressCharAt(size_t i, size_t* len) {
        size_t n = vb::CharLenAt(keys_, i);
        if (n == 0) n = 1;
        *len = n;
        char32_t cp = vb::CodePointAt(keys_, i);
        bool ok = true;
        // A character outside the code page raises an error, which ends the whole parse with no
        // list returned.
        unsigned char b = cp < 0x80 ? static_cast<unsigned char>(cp) : vb::UnicodeToCp1252(cp, &ok);
        if (!ok) vb::Raise(vb::err::Overflow);
        PressChar(b);
    }

    // Parses one item starting at pos_ (0-based index of the next char).
    void Item() {
        if (pos_ >= keys_.size()) return;  // a modifier at the end has nothing to act on
        char c = keys_[pos_];
        // The string "+^a" gives 16 down, 17 down, the key's two events, 17 up, 16 up. A group in
        // parentheses is one item, so in "+(ab)" both letters fall under the Shift. shiftHeld_
        // goes back to its old value afterwards, so in "+ab" the b is no longer shifted.
        if (c == '+' || c == '^' || c == '%') {
            std::uint16_t vk = c == '+' ? 16 : c == '^' ? 17 : 18;
            ++pos_;
            Append(vk, 0);
            bool wasHeld = shiftHeld_;
            if (vk == 16) shiftHeld_ = true;
            Item();
            Append(vk, KEYEVENTF_KEYUP);
            if (vk == 16) shiftHeld_ = wasHeld;
            return;
        }
        if (c == '(') {
            auto close = keys_.find(')', pos_ + 1);
            if (close == std::string::npos || close == pos_ + 1) {
                ++pos_;  // the "(" is dropped
                return;
            }
            for (size_t i = pos_ + 1; i < close;) {
                size_t len = 1;
                PressCharAt(i, &len);
                i += len;
            }
            pos_ = close + 1;
            return;
        }
        if (c == '{') {
            auto close = keys_.find('}', pos_ + 1);
            if (close == std::string::npos || close == pos_ + 1) {
                ++pos_;  // the "{" is dropped
                return;
            }
            std::string inner = keys_.substr(pos_ + 1, close - pos_ - 1);
            std::vector<std::string> words;
            size_t start = 0;
            for (;;) {
                auto sp = inner.find(' ', start);
                words.push_back(inner.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
                if (sp == std::string::npos) break;
                start = sp + 1;
            }
            long long count = 0;
            if (words.size() > 1) {
                // Halves round to the even number: 2.5 gives 2 and 3.5 gives 4. The 32-bit range
                // is checked on the double, before the cast. A missing, zero or negative count
                // ends up as one press.
                double v = std::nearbyint(LeadingNumber(words[1]));
                if (v > 2147483647.0 || v < -2147483648.0) vb::Raise(vb::err::Overflow);
                count = static_cast<long long>(v);
            }
            if (count < 1) count = 1;
            std::string name = words[0];
            for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            const KeyTable& t = Table();
            auto it = t.codes.find(name);
            for (long long k = 0; k < count; ++k) {
                if (it != t.codes.end()) {
                    Press(it->second, false, t.extended.count(name) > 0);
                } else {
                    // A name that isn't in the table stands for its first character, read from the
                    // key string so that its case is kept: "{h 10}" presses a small h ten times.
                    size_t len = 1;
                    PressCharAt(pos_ + 1, &len);
                }
            }
            pos_ = close + 1;
            return;
        }
        size_t len = 1;
        PressCharAt(pos_, &len);
        pos_ += len;
    }

    const std::string& keys_;
    size_t pos_ = 0;
    bool shiftHeld_ = false;
    std::vector<KeyEvent> events_;
};

}  // namespace

// 0xFFFF is returned for a character that no key of the layout makes.
std::uint16_t VkKeyScanA(unsigned char c) {
    std::int16_t scan = os::VkKeyScan(static_cast<char>(c));
    return scan == -1 ? 0xFFFF : static_cast<std::uint16_t>(scan);
}

std::vector<KeyEvent> ParseKeyString(const std::string& keys) { return Parser(keys).Run(); }

}  // namespace app
