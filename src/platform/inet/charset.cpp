/*
 * Works out which character set a page names and turns text in that set into UTF-8.
 * DeclaredCharset walks the meta tags near the start of a page and lets CharsetParam read each
 * one; the name found can then go to DecodeCharset, or to ReferenceAsSent, which decodes a link's
 * parts and escapes what is not ASCII. The functions share no state, and set names are folded to
 * lower case before they are compared, except in IsUtf8Charset, which takes them as given.
 */
#include "platform/inet/charset.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>

#include "platform/vb/bytes.h"
#include "platform/vb/encoding.h"

namespace inet {

namespace {

std::string Lower(std::string_view s) { return vb::bytes::LCase(s); }

bool Ascii(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool Western(std::string_view cs) {
    return cs == "windows-1252" || cs == "iso-8859-1" || cs == "latin1" || cs == "us-ascii" || cs == "cp1252" ||
           cs == "iso-8859-15" || cs == "ascii" || cs == "l1";
}

std::string FromCp1252(std::string_view bytes) {
    std::string out;
    // The spare quarter is a guess that saves regrowth: one byte beyond ASCII becomes two or three
    // in UTF-8.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) out += ch;
        else vb::AppendUtf8(out, vb::Cp1252ToUnicode(c));
    }
    return out;
}

// A percent sign passes through, so escapes already in the text are not doubled. The letter é
// gives %C3%A9 from its UTF-8 bytes, but %E9 from its single byte in code page 1252.
std::string Escaped(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
            continue;
        }
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace

std::string CharsetParam(std::string_view text) {
    const std::string lower = Lower(text);
    auto pos = lower.find("charset");
    if (pos == std::string::npos) return {};
    pos += 7;
    while (pos < lower.size() && (lower[pos] == ' ' || lower[pos] == '\t')) ++pos;
    if (pos >= lower.size() || lower[pos] != '=') return {};
    ++pos;
    while (pos < lower.size() && (lower[pos] == ' ' || lower[pos] == '"' || lower[pos] == '\'')) ++pos;
    std::size_t end = pos;
    while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' ||
                                  lower[end] == '_' || lower[end] == ':' || lower[end] == '.'))
        ++end;
    return lower.substr(pos, end - pos);
}

std::string DeclaredCharset(std::string_view page) {
    const std::string lower = Lower(page.substr(0, std::min<std::size_t>(page.size(), 1024)));
    for (std::size_t pos = lower.find("<meta"); pos != std::string::npos; pos = lower.find("<meta", pos)) {
        const auto end = lower.find('>', pos);
        if (end == std::string::npos) break;
        std::string cs = CharsetParam(std::string_view(lower).substr(pos, end - pos));
        if (!cs.empty()) return cs;
        // Going on from the closing bracket keeps the same tag from being found again.
        pos = end;
    }
    return {};
}

bool IsUtf8Charset(std::string_view charset) { return charset == "utf-8" || charset == "utf8"; }

std::string DecodeCharset(std::string_view bytes, std::string_view charset) {
    const std::string cs = Lower(charset);
    if (Ascii(bytes) || IsUtf8Charset(cs)) return std::string(bytes);
    if (Western(cs)) return FromCp1252(bytes);
    if (!cs.empty()) {
        QStringDecoder decoder(cs.c_str());
        if (decoder.isValid()) {
            const QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
            // A set whose converter reports an error counts as unknown: the bytes are then judged
            // by their own form below.
            if (!decoder.hasError()) return text.toStdString();
        }
    }
    if (vb::IsValidUtf8(bytes)) return std::string(bytes);
    return FromCp1252(bytes);
}

std::string ReferenceAsSent(std::string_view reference, std::string_view charset) {
    if (Ascii(reference)) return std::string(reference);
    // Each part keeps its delimiter, so joining them restores the reference: "a?b#c" splits into
    // "a", "?b" and "#c", while "a#b?c" has the fragment "#b?c" and no query.
    const std::size_t q = reference.find_first_of("?#");
    std::string_view path = reference.substr(0, q), query, fragment;
    if (q != std::string_view::npos) {
        std::string_view rest = reference.substr(q);
        const std::size_t hash = rest.find('#');
        if (rest[0] == '?') {
            query = rest.substr(0, hash);
            if (hash != std::string_view::npos) fragment = rest.substr(hash);
        } else {
            fragment = rest;
        }
    }
    // A query in UTF-16 would not be sent in it: browsers send UTF-8 then.
    const std::string cs = Lower(charset);
    const bool queryAsIs = !(cs.rfind("utf-16", 0) == 0 || cs.rfind("utf-32", 0) == 0);
    std::string out = Escaped(DecodeCharset(path, cs));
    out += Escaped(queryAsIs ? std::string(query) : DecodeCharset(query, cs));
    out += Escaped(DecodeCharset(fragment, cs));
    return out;
}

}  // namespace inet
