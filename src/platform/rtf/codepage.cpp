// Code pages for \'hh escapes. 1252 is the default of every RTF file and is
// built in; the others go through Qt's converters (ICU), and a code page Qt
// does not know falls back to 1252 so the text is never lost entirely.
#include <QStringDecoder>
#include <QTextBlock>

#include <array>
#include <map>
#include <memory>

#include "platform/rtf/rtf_io.h"

namespace rtf::detail {
namespace {

// 0x80..0x9F of code page 1252; the five unused positions map to the C1
// control of the same number, as Windows itself does.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t From1252(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return k1252High[b - 0x80];
    return b;
}

QString Decode1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) out.append(QChar(From1252(static_cast<unsigned char>(c))));
    return out;
}

QByteArray CodecName(int codePage) {
    switch (codePage) {
        case 437: return "IBM437";
        case 850: return "IBM850";
        case 10000: return "macintosh";
        case 932: return "Shift_JIS";
        case 936: return "GBK";
        case 949: return "EUC-KR";
        case 950: return "Big5";
        case 874: return "windows-874";
        case 20866: return "KOI8-R";
        case 65001: return "UTF-8";
        default: break;
    }
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
    return {};
}

}  // namespace

QString DecodeCodePage(int codePage, const QByteArray& bytes) {
    if (codePage == 1252 || codePage <= 0) return Decode1252(bytes);
    // Converters are costly to make; a document uses one or two code pages.
    // Only code pages with a name are kept, so odd numbers cannot grow it.
    const QByteArray name = CodecName(codePage);
    if (name.isEmpty()) return Decode1252(bytes);
    static std::map<int, std::unique_ptr<QStringDecoder>> decoders;
    auto it = decoders.find(codePage);
    if (it == decoders.end()) {
        auto d = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        if (!d->isValid()) d.reset();
        it = decoders.emplace(codePage, std::move(d)).first;
    }
    if (!it->second) return Decode1252(bytes);
    return it->second->decode(bytes);
}

unsigned char To1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < k1252High.size(); ++i)
        if (k1252High[i] == c && c > 0xFF) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

QString PlainText(const QTextDocument& doc, int from, int to) {
    QString out;
    QTextBlock block = doc.findBlock(from);
    while (block.isValid() && block.position() < to) {
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (end > start) {
            QString t = block.text().mid(start - block.position(), end - start);
            t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
            out += t;
        }
        // The paragraph mark sits at position + length - 1.
        if (block.position() + block.length() - 1 < to) out += QStringLiteral("\r\n");
        block = block.next();
    }
    return out;
}

QString CleanFontName(const QString& name) {
    QString out;
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c != QChar(';') && c != QChar(0x2028)) out.append(c);
    return out.trimmed();
}

bool IsBold(const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }

}  // namespace rtf::detail
