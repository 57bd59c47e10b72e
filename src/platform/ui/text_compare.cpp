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

}  // namespace ui
