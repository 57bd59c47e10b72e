/*
 * Compares text without regard to case, and in a natural order that reads digit runs as numbers.
 * Plain ASCII input takes a short path that changes letters byte by byte, while input with a byte
 * of 0x80 or above goes through QString and its Unicode case rules. Natural comparison folds both
 * texts first and then walks them side by side, falling back on the plain comparison when nothing
 * else separates them.
 */
#include "platform/ui/text_compare.h"

#include <QString>

namespace ui {

namespace {
bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string TextFold(std::string_view s) {
    if (IsAscii(s)) {
        std::string out(s);
        for (char& c : out) c = Lower(c);
        return out;
    }
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded().toStdString();
}

int TextCompare(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            char x = Lower(a[i]), y = Lower(b[i]);
            if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return qa.compare(qb, Qt::CaseInsensitive);
}

bool TextEquals(std::string_view a, std::string_view b) { return TextCompare(a, b) == 0; }

int NaturalCompare(std::string_view a, std::string_view b) {
    // Folded texts compare byte by byte in the order of their characters
    // (UTF-8 keeps it); only ASCII digits make numbers.
    const std::string x = TextFold(a), y = TextFold(b);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    // Only the first difference in zeros is kept, and it counts only if all the rest is equal:
    // "a01" comes after "a1", yet "a01b" comes before "a1c".
    int zeros = 0;  // which of two equal numbers was written with fewer zeros
    while (i < x.size() && j < y.size()) {
        if (digit(x[i]) && digit(y[j])) {
            std::size_t si = i, sj = j;
            while (si < x.size() && x[si] == '0') ++si;
            while (sj < y.size() && y[sj] == '0') ++sj;
            std::size_t ei = si, ej = sj;
            while (ei < x.size() && digit(x[ei])) ++ei;
            while (ej < y.size() && digit(y[ej])) ++ej;
            // With leading zeros skipped, the longer run is the larger number: in "v1.9" and
            // "v1.10" the runs are 1 and 2 digits long, so the first is smaller. Nothing is
            // converted to an integer, so a long run cannot overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (const int c = x.compare(si, ei - si, y, sj, ej - sj); c != 0) return c < 0 ? -1 : 1;
            if (zeros == 0 && si - i != sj - j) zeros = si - i < sj - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // The casts make bytes from 0x80 up sort after ASCII even where char is signed.
        if (x[i] != y[j]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < x.size() || j < y.size()) return i < x.size() ? 1 : -1;
    return zeros != 0 ? zeros : TextCompare(a, b);
}

}  // namespace ui
