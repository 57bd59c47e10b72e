/*
 * Takes a MIME multipart text apart and hands each part, decoded, to a callback. The top header
 * block gives the boundary; from there the text is walked delimiter by delimiter, each part's own
 * headers being read first and its body then cut out as a view and decoded by its transfer
 * encoding. Positions into the one text carry the state: reading headers moves a position on to
 * the body, and the delimiter that ends one part starts the next. Parts already handed over stay
 * delivered when a later one turns out to be cut short.
 */
#include "platform/web/page_archive.h"

#include <cctype>
#include <cstdint>
#include <map>

namespace web {

// Named apart: the files of this library are compiled together.
namespace archive_reading {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The header block that starts at `at` (up to its empty line), unfolded,
// by lower-case name; `at` moves past the empty line. False when the text
// ends before it.
bool ReadHeaders(std::string_view text, std::size_t& at, std::map<std::string, std::string>& out) {
    std::string last;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string_view::npos) return false;
        std::string_view line = text.substr(at, eol - at);
        at = eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return true;
        // A line that begins with a blank continues the header before it, joined by one space: "a:
        // x" followed by "   y" gives "x y". With no header before it, the line is read as a
        // header itself.
        if ((line.front() == ' ' || line.front() == '\t') && !last.empty()) {
            out[last] += " ";
            out[last] += Trim(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        // A line without a colon is skipped and leaves `last` alone, so a folded line after it
        // still joins the last real header.
        if (colon == std::string_view::npos) continue;
        last = Lower(Trim(line.substr(0, colon)));
        // A name that comes twice keeps its later value.
        out[last] = std::string(Trim(line.substr(colon + 1)));
    }
    return false;
}

// A parameter of a header value ("boundary" of a Content-Type), its quotes
// taken off.
std::string Parameter(const std::string& value, std::string_view name) {
    // The search runs in a lower-case copy, but the value is cut from the original at the same
    // offsets, because a boundary must keep its case. `name` has to be given in lower case.
    const std::string lower = Lower(value);
    std::size_t at = 0;
    while ((at = lower.find(name, at)) != std::string::npos) {
        // A hit counts only at the start of a word and with '=' after it: in "xboundary=a;
        // boundary=b" the first hit follows an 'x' and is passed over, so the answer is "b".
        const bool starts = at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ' || lower[at - 1] == '\t';
        std::size_t eq = at + name.size();
        while (eq < lower.size() && (lower[eq] == ' ' || lower[eq] == '\t')) ++eq;
        if (!starts || eq >= lower.size() || lower[eq] != '=') {
            at += name.size();
            continue;
        }
        std::size_t v = eq + 1;
        while (v < value.size() && (value[v] == ' ' || value[v] == '\t')) ++v;
        if (v < value.size() && value[v] == '"') {
            // A quoted value may hold blanks and semicolons; without a closing quote it runs to
            // the end of the text.
            const std::size_t close = value.find('"', v + 1);
            return value.substr(v + 1, close == std::string::npos ? std::string::npos : close - v - 1);
        }
        const std::size_t end = value.find_first_of("; \t", v);
        return value.substr(v, end == std::string::npos ? std::string::npos : end - v);
    }
    return {};
}

// Takes '+' and '/' as well as the URL-safe '-' and '_'; -1 marks a character outside both
// alphabets.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Four characters of 6 bits make 24 bits, written out as three bytes: "TWFu" gives 19, 22, 5 and
// 46, and so "Man".
std::string FromBase64(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : in) {
        if (c == '=') break;
        const int v = Base64Value(c);
        if (v < 0) continue;  // line ends and blanks between the lines
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xff);
            out += static_cast<char>((bits >> 8) & 0xff);
            out += static_cast<char>(bits & 0xff);
            bits = 0;
            count = 0;
        }
    }
    // Two characters left over hold 12 bits, one byte and 4 bits of filling; three hold 18, two
    // bytes and 2 bits. "TQ==" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, 'M'. A single one
    // is less than a byte and is dropped.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xff);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xff);
        out += static_cast<char>((bits >> 2) & 0xff);
    }
    return out;
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string FromQuotedPrintable(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: the line goes on in the next one.
        if (i + 1 < in.size() && in[i + 1] == '\n') {
            i += 1;
            continue;
        }
        if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;
            continue;
        }
        const int hi = i + 1 < in.size() ? HexValue(static_cast<unsigned char>(in[i + 1])) : -1;
        const int lo = i + 2 < in.size() ? HexValue(static_cast<unsigned char>(in[i + 2])) : -1;
        // An '=' without two hex digits after it is kept as text, and reading goes on with the
        // very next character.
        if (hi < 0 || lo < 0) {
            out += c;
            continue;
        }
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace archive_reading


void ForEachArchivePart(std::string_view archive, const std::function<void(ArchivePart&&)>& each) {
    std::size_t at = 0;
    std::map<std::string, std::string> top;
    if (!archive_reading::ReadHeaders(archive, at, top)) return;
    // A missing header reads as an empty string here and fails the test below. The case is kept in
    // `type`, since the boundary is taken from it.
    const std::string type = top["content-type"];
    if (archive_reading::Lower(type).rfind("multipart/", 0) != 0) return;
    const std::string boundary = archive_reading::Parameter(type, "boundary");
    if (boundary.empty()) return;
    const std::string delimiter = "--" + boundary;
    // The first delimiter, at the start of a line.
    std::size_t start = archive.find(delimiter, at);
    while (start != std::string_view::npos && start > 0 && archive[start - 1] != '\n')
        start = archive.find(delimiter, start + 1);
    while (start != std::string_view::npos) {
        std::size_t after = start + delimiter.size();
        if (archive.substr(after, 2) == "--") return;  // the closing delimiter
        const std::size_t eol = archive.find('\n', after);
        if (eol == std::string_view::npos) return;
        std::size_t body = eol + 1;
        std::map<std::string, std::string> headers;
        if (!archive_reading::ReadHeaders(archive, body, headers)) return;
        // The body ends at the line break before the next delimiter.
        std::size_t next = archive.find(delimiter, body);
        while (next != std::string_view::npos && archive[next - 1] != '\n') next = archive.find(delimiter, next + 1);
        if (next == std::string_view::npos) return;
        // `body` follows a line break and `next` is not before it, so `next - 1` stays inside the
        // text. When the delimiter stands right at `body`, `end` falls before `body`, which is why
        // the length is tested below.
        std::size_t end = next - 1;
        if (end > body && archive[end - 1] == '\r') --end;
        const std::string_view raw = archive.substr(body, end > body ? end - body : 0);
        ArchivePart part;
        part.location = headers["content-location"];
        std::string media = archive_reading::Lower(headers["content-type"]);
        // "Text/HTML; charset=utf-8" becomes "text/html"; without a semicolon the whole value is
        // taken.
        part.contentType = std::string(archive_reading::Trim(std::string_view(media).substr(0, media.find(';'))));
        const std::string encoding = archive_reading::Lower(headers["content-transfer-encoding"]);
        if (encoding == "base64") part.body = archive_reading::FromBase64(raw);
        else if (encoding == "quoted-printable") part.body = archive_reading::FromQuotedPrintable(raw);
        else part.body = std::string(raw);
        each(std::move(part));
        // Goes on at the delimiter just found, not past it: the next turn needs it to tell a
        // further part from the closing one.
        start = next;
    }
}

}  // namespace web
