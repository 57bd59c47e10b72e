#include "capture/common/page_guard.h"

#include <algorithm>

#include "platform/inet/charset.h"
#include "platform/vb/bytes.h"

namespace capture {

namespace bytes = vb::bytes;

const std::string_view kPageGuard =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src file: data: blob: 'unsafe-inline' "
    "'unsafe-eval'\" />";

namespace {

constexpr std::size_t npos = std::string::npos;

// Where the tag that opens with `open` ends (after its ">"), looked for
// before `limit`; npos when there is none.
std::size_t TagEnd(const std::string& lower, std::string_view open, std::size_t limit) {
    for (std::size_t at = lower.find(open); at != npos && at < limit; at = lower.find(open, at + 1)) {
        const char next = at + open.size() < lower.size() ? lower[at + open.size()] : '\0';
        if (next != '>' && next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '/') continue;
        const std::size_t end = lower.find('>', at);
        return end == npos ? npos : end + 1;
    }
    return npos;
}

}  // namespace

std::string GuardSavedPage(std::string html) {
    // Only the start of a page can hold its head.
    const std::string lower = bytes::LCase(std::string_view(html).substr(0, 64 * 1024));
    if (lower.find("content-security-policy\" content=\"default-src file: data: blob:") != npos) return html;
    const std::size_t body = [&] {
        std::size_t b = npos;
        for (std::string_view t : {"<body", "<frameset"}) b = std::min(b, lower.find(t));
        return b == npos ? lower.size() : b;
    }();
    std::size_t at = npos;
    // A declared character set must stay within the first bytes a browser
    // reads for it: the guard goes after it, unless something the page
    // loads comes before it.
    const std::size_t charset = [&] {
        for (std::size_t m = lower.find("<meta"); m != npos && m < std::min<std::size_t>(body, 1024);
             m = lower.find("<meta", m + 5)) {
            const std::size_t end = lower.find('>', m);
            if (end == npos) return npos;
            if (lower.substr(m, end - m).find("charset") != npos) return m;
        }
        return npos;
    }();
    if (charset != npos) {
        bool loadsBefore = false;
        for (std::string_view t : {"<link", "<script", "<style", "<img", "<iframe", "<object", "<base", "<embed"})
            loadsBefore = loadsBefore || lower.substr(0, charset).find(t) != npos;
        if (!loadsBefore) at = lower.find('>', charset) + 1;
    }
    if (at == npos) at = TagEnd(lower, "<head", body);
    if (at == npos) at = TagEnd(lower, "<html", body);
    if (at == npos) at = TagEnd(lower, "<!doctype", body);
    if (at == npos) at = 0;
    html.insert(at, kPageGuard);
    return html;
}

std::string DeclareCharset(std::string html, std::string_view charset) {
    if (charset.empty() || html.find('<') == std::string::npos) return html;
    if (std::all_of(html.begin(), html.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return html;
    const std::string declared = inet::DeclaredCharset(html);
    if (declared == charset || (inet::IsUtf8Charset(declared) && inet::IsUtf8Charset(charset))) return html;
    const std::string lower = bytes::LCase(std::string_view(html).substr(0, 64 * 1024));
    std::size_t body = std::min(lower.find("<body"), lower.find("<frameset"));
    if (body == npos) body = lower.size();
    std::size_t at = TagEnd(lower, "<head", body);
    if (at == npos) at = TagEnd(lower, "<html", body);
    if (at == npos) at = TagEnd(lower, "<!doctype", body);
    if (at == npos) at = 0;
    // The first declaration is the one a browser takes.
    html.insert(at, "<meta charset=\"" + std::string(charset) + "\" />");
    return html;
}

}  // namespace capture
