/*
 * Finds the date a text carries and hands it to Quick Save or to the wizard. DateInText first
 * tries the line after a date label, cleaned by CleanDateText, and falls back on ScanForDate,
 * which goes over the whole text for numeric dates and then for month words. The scans work on a
 * UTF-32 copy, so their positions and window lengths count characters, not bytes. An accepted date
 * is carried as "m/d/yyyy" and read back in a fixed month-first order, whatever the regional
 * settings say.
 */
#include "capture/text/text_dates.h"

#include "app/text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/text_common.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1a.h"
#include "platform/ui/basic_controls.h"
#include "platform/vb/datetime.h"
#include "platform/vb/encoding.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

using text::Has;
using text::Trim;

// A position where CodePointAt reports no length still advances by one byte, so the loop cannot
// stall.
std::u32string Wide(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0, n = 0; i < s.size(); i += n ? n : 1) out.push_back(vb::CodePointAt(s, i, &n));
    return out;
}

std::string Narrow(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) vb::AppendUtf8(out, c);
    return out;
}

char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// 1-based position of the first `word` (ASCII, lower case) at or after
// `from` in `t`, case ignored; 0 when none.
std::size_t Hit(const std::u32string& t, std::string_view word, std::size_t from) {
    if (from < 1) from = 1;
    for (std::size_t i = from - 1; i + word.size() <= t.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && Lower(t[i + k]) == static_cast<char32_t>(word[k])) ++k;
        if (k == word.size()) return i + 1;
    }
    return 0;
}

bool Digit(char32_t c) { return c >= '0' && c <= '9'; }
bool Opening(char32_t c) { return c == ' ' || c == '(' || c == '"'; }

// The window of `length` characters at 1-based `start` (fewer at the end).
std::u32string Window(const std::u32string& t, std::size_t start, std::size_t length) {
    // substr throws when its start lies past the end, so such a start gives an empty window; a
    // length past the end is simply cut.
    if (start < 1 || start > t.size()) return {};
    return t.substr(start - 1, length);
}

// `c` is overwritten even when the window is no date, which is how the scans leave their last
// window behind.
bool TryWindow(const std::u32string& w, std::string& c) {
    c = Narrow(w);
    if (auto d = ReadAsDate(c)) {
        c = MonthFirstDateText(*d);
        return true;
    }
    return false;
}

// Looks at up to five separators. `h` is the 1-based position of one, so `t[h - 2]` is the
// character before it. In "on 12/25/2020" the first "/" has h = 6, the two digits before it follow
// a blank, and the window of 10 from position 4 is "12/25/2020".
bool NumericScan(const std::u32string& t, char32_t sep, std::string& c) {
    c.clear();
    std::size_t p = 1;
    for (int count = 1;; ++count) {
        std::size_t h = 0;
        for (std::size_t i = p - 1; i < t.size(); ++i)
            if (t[i] == sep) {
                h = i + 1;
                break;
            }
        p = h;
        if (h > 3) {
            const char32_t c1 = t[h - 2], c2 = t[h - 3], c3 = h > 3 ? t[h - 4] : U'z';
            if (Digit(c1) && Digit(c2)) {
                // Longest first, so a four-digit year is taken whole before a shorter window could
                // read two of its digits as the year: 10 fits "12/25/2020", 7 fits "12/5/20".
                if (Opening(c3))
                    for (std::size_t len : {10, 9, 8, 7})
                        if (TryWindow(Window(t, h - 2, len), c)) return true;
                p = h + 1;
            } else if (Digit(c1)) {
                if (Opening(c2)) {
                    for (std::size_t len : {9, 8, 7, 6})
                        if (TryWindow(Window(t, h - 1, len), c)) return true;
                    p = h + 2;
                } else {
                    p = h + 1;
                }
            } else {
                p = h + 1;
            }
        } else if (h > 0) {
            p = h + 1;
        }
        if (count == 5 || h == 0) return false;
    }
}

// Tries up to five places where `word` occurs, inside longer words too ("mar" in "market"), since
// only a window that reads as a date counts.
bool MonthScan(const std::u32string& t, std::string_view word, std::size_t longest, std::string& c) {
    c.clear();
    std::size_t p = 1;
    for (int pass = 0; pass < 5; ++pass) {
        const std::size_t h = Hit(t, word, p);
        if (h > 0) {
            // The window starts at a two-digit day, at a one-digit day or at the month itself; "25
            // Dec", "5 Dec" and "Dec 5" give the shortest lengths 6, 5 and 5. `h - 3` can fall
            // below 1, hence the signed type.
            const std::pair<long, std::size_t> placements[] = {{static_cast<long>(h) - 3, 6},
                                                               {static_cast<long>(h) - 2, 5},
                                                               {static_cast<long>(h), 5}};
            for (auto [start, shortest] : placements) {
                for (std::size_t len = longest; len >= shortest; --len) {
                    std::u32string w = start >= 1 ? Window(t, static_cast<std::size_t>(start), len) : std::u32string();
                    for (char32_t& ch : w)
                        if (ch == '\'') ch = ' ';
                    c = Narrow(w);
                    // A window reaching into a time of day is no date of its own.
                    const std::size_t colon = w.rfind(U':');
                    // The break gives up this start altogether, shorter windows included, and goes
                    // on with the next placement.
                    if (colon != std::u32string::npos && colon + 1 < w.size() && Digit(w[colon + 1])) break;
                    if (auto d = ReadAsDate(c)) {
                        c = MonthFirstDateText(*d);
                        return true;
                    }
                }
            }
        }
        p = h + 1;
    }
    return false;
}

}  // namespace

std::string MonthFirstDateText(vb::DateTime d) {
    const vb::DateParts p = vb::PartsFromSerial(d.value);
    return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
}

std::optional<vb::DateTime> ReadAsDate(const std::string& s) {
    const std::string t = Trim(s);
    if (t.empty()) return std::nullopt;
    return vb::ParseDateText(t);
}

std::string CleanDateText(std::string s) {
    static const char* const kDays[] = {"saturday", "sat", "sunday", "sun", "monday", "mon", "tuesday", "tues", "tue",
                                        "wednesday", "wed", "thursday", "thurs", "thur", "thu", "friday", "fri",
                                        "un", "on", "ue", "ed", "hu", "ri", "at", ","};
    static const char* const kZones[] = {"BST", "IST", "WET", "WEST", "CET", "CEST", "EET", "EEST", "MSK", "MSD",
                                         "AST", "ADT", "EDT", "ET", "CDT", "CT", "MDT", "MT", "PDT", "PT",
                                         "HST", "AKST", "AKDT", "AEST", "AEDT", "ACST", "ACDT", "AWST", "UTC", "WST"};
    static const char* const kNoise[] = {",", "gmt", "est", "pst", "mst", "cst", "(", ")", "Top of Form 1 &&"};
    // Order matters: a long name goes before the short one it contains, since taking "sat" first
    // would leave "urday" of "saturday". Likewise the zones go before the "est" of the noise list,
    // which would leave the "W" of "WEST".
    for (const char* r : kDays) s = text::RemoveAll(s, r);
    for (const char* r : kZones) s = text::RemoveAll(s, r);
    s = Trim(s);
    for (const char* r : kNoise) s = text::RemoveAll(s, r);
    // A numeric zone at the end (" -0400").
    const std::u32string w = Wide(s);
    std::u32string t = w;
    // A zone with a plus sign is not cut here; the loop below can drop it from the end.
    if (t.size() >= 6 && t[t.size() - 6] == ' ' && t[t.size() - 5] == '-') t.resize(t.size() - 6);
    t = Wide(Trim(Narrow(t)));
    // Shortens the text from the end until it reads as a date, so what trails the date falls away;
    // it stops below 6 characters, the length of "1/5/20".
    for (std::size_t n = t.size(); n >= 6; --n)
        if (auto d = ReadAsDate(Narrow(t.substr(0, n)))) return MonthFirstDateText(*d);
    return Narrow(t);
}

bool ScanForDate(const std::string& scanText, std::string& c) {
    static const std::pair<const char*, std::size_t> kMonths[] = {
        {"jan", 19}, {"feb", 20}, {"mar", 17}, {"apr", 17}, {"may", 15}, {"jun", 16},
        {"jul", 16}, {"aug", 18}, {"sep", 21}, {"oct", 19}, {"nov", 20}, {"dec", 20}};
    // The kind of date decides before its place in the text: a "/" date near the end wins over a
    // "jan" date at the start. Each scan empties `c` first, so after a failure `c` holds what the
    // last one, for "dec", left.
    const std::u32string t = Wide(scanText);
    if (NumericScan(t, U'/', c) || NumericScan(t, U'-', c)) return true;
    for (auto [word, longest] : kMonths)
        if (MonthScan(t, word, longest, c)) return true;
    return false;
}

std::optional<vb::DateTime> DateInText(const std::string& whole, bool& clear) {
    clear = false;
    const std::string s = text::RemoveAll(whole, "\t");
    // The date line: what follows the first "date:" label (blanks after the
    // colon passed over) to the end of its line, or the next line when that
    // is blank.
    std::string p;
    std::size_t at = text::Find(s, "date:");
    std::size_t len = 5;
    if (at == text::npos) {
        at = text::Find(s, "date :");
        len = 6;
    }
    if (at != text::npos) {
        std::size_t start = s.find_first_not_of(' ', at + len);
        if (start == std::string::npos) start = s.size();
        // A lone "\n" or "\r" ends the line only when no "\r\n" follows anywhere after `from`.
        auto lineEnd = [&](std::size_t from) {
            std::size_t e = s.find("\r\n", from);
            if (e == std::string::npos) e = s.find('\n', from);
            if (e == std::string::npos) e = s.find('\r', from);
            return e == std::string::npos ? s.size() : e;
        };
        const std::size_t end = lineEnd(start);
        p = Trim(StripCtrlChars(s.substr(start, end - start)));
        if (p.empty() && end < s.size()) {
            const std::size_t next = end + (s.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            p = Trim(StripCtrlChars(s.substr(next, lineEnd(next) - next)));
        }
        if (!p.empty()) p = CleanDateText(p);
    }
    bool lineIsDate = false;
    if (auto d = ReadAsDate(p)) {
        p = MonthFirstDateText(*d);
        lineIsDate = true;
    }
    std::string c;
    const bool found = !lineIsDate && ScanForDate("zzzzzzzzzz" + s, c);
    // Dates of 1899 and 1900 are what a time alone or a broken value gives.
    if (Has(p, "1899") || Has(p, "1900")) {
        clear = true;
        return std::nullopt;
    }
    // A line that is a date ends the search here. Any other text on it asks for clearing, which a
    // date found by the scan takes back below.
    if (text::HasValue(p)) {
        if (lineIsDate) return vb::ParseDateInOrder(p, vb::DateOrder::MDY);
        clear = true;
    }
    if (Has(c, "1899") || Has(c, "1900")) {
        clear = true;
        return std::nullopt;
    }
    if (text::HasValue(c)) {
        // A date the scans wrote is month first; the last window they left
        // is the page's own text.
        std::optional<vb::DateTime> d = found ? vb::ParseDateInOrder(c, vb::DateOrder::MDY) : ReadAsDate(c);
        if (d) {
            clear = false;
            return d;
        }
        clear = true;
    }
    return std::nullopt;
}

void GetDateFromText() {
    std::string whole;
    mainwin::Skip([&] {
        whole = vb::Left(text::ActiveText(), 10000);
        if (auto* f = mainwin::Form1a.IfLoaded()) {
            f->txtPlain.Text(whole);
            f->txtTmp.Text("");
        }
    });
    bool clear = false;
    const std::optional<vb::DateTime> d = DateInText(whole, clear);
    if (!d && !clear) return;
    if (gfQuickSave) {
        gsDateFromText = d ? MonthFirstDateText(*d) : std::string();
    } else if (ui::TextBox* box = Wizard().txtDateFromText) {
        box->Text(d ? records::FormatLongDateValue(*d) : std::string());
    }
}

}  // namespace capture
