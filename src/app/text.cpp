/*
 * Matches and cleans text, takes web addresses apart, and at the end holds two small helpers for
 * forms and tree views. ParseUrl is the base of the address work: the PDF test, the web address
 * test and the log form of an address start from its parts, while opening a typed address and
 * cleaning a whole log text build on those in turn. The text routines return new strings and leave
 * their input alone. Outside state is read in two places only: gUrl in the PDF test, and giDebug
 * to decide whether a tooltip error is shown.
 */
#include "app/text.h"

#include <algorithm>
#include <cctype>

#include "app/capture_state.h"

bool InStrText(std::string_view text, std::string_view part) {
    // An empty part counts as found, even in an empty text.
    if (part.empty()) return true;
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

std::string LowerAscii(std::string_view text) {
    std::string s(text);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string StripCtrlChars(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // A CR LF pair is taken in one step and leaves one blank; a CR or LF on its own falls through
    // to the removal below. So "a\r\nb" gives "a b", but "a\nb" gives "ab".
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
            continue;
        }
        auto u = static_cast<unsigned char>(c);
        if (u <= 10 || u == 13) continue;
        out += c;
    }
    return out;
}

std::string StripLowAscii(const std::string& text) {
    std::string out = text;
    for (auto& c : out) {
        auto u = static_cast<unsigned char>(c);
        bool keep = u == ' ' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (!keep) c = ' ';
    }
    // A character outside ASCII is several bytes of UTF-8, each now a blank:
    // fold such runs back to one blank per character.
    std::string folded;
    // out has kept the byte length of text, so the same index serves both: the lead byte in text
    // tells how many bytes to skip, and out supplies the one character kept for them. Blanks
    // already in the text are not merged: "Café 1" becomes "Caf", two blanks and "1".
    folded.reserve(out.size());
    for (size_t i = 0; i < text.size();) {
        auto u = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: C3 shifted right by 5 is 6, so two bytes.
        // A stray continuation byte counts as one.
        size_t len = u < 0x80 ? 1 : (u >> 5) == 6 ? 2 : (u >> 4) == 14 ? 3 : (u >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text is taken byte by byte, so the index stays
        // inside the text.
        if (i + len > text.size()) len = 1;
        folded += out[i];
        i += len;
    }
    auto b = folded.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    auto e = folded.find_last_not_of(' ');
    return folded.substr(b, e - b + 1);
}

bool IsPdfUrl(const std::string& url) {
    std::string rest = url;
    app::ParsedUrl p;
    if (app::ParseUrl(url, p)) rest = p.path + (p.query.empty() ? "" : "?" + p.query);
    return InStrText(rest, ".pdf") || InStrText(gUrl, ":pdf");
}

namespace app {

// Cuts the text from the outside in: scheme, authority, user, port, host, then the tail. The
// result is cleared first but filled along the way, so after False it may hold a user or port and
// must not be used.
bool ParseUrl(std::string_view text, ParsedUrl& out) {
    out = {};
    auto colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme = LowerAscii(text.substr(0, colon));
    for (char c : scheme)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
    std::string_view rest = text.substr(colon + 3);
    auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // The last "@" ends the user part, so one inside a password stays there: "a:b@c@host" gives
    // user "a:b@c" and host "host". The password is not split off from the user.
    auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        out.user = std::string(authority.substr(0, at));
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    // A bracketed host has colons of its own, so the port is looked for only after the "]".
    // "[::1]:8080" gives host "[::1]", brackets kept, and port "8080".
    if (!host.empty() && host.front() == '[') {
        auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return false;
            out.port = std::string(host.substr(close + 2));
        }
        host = host.substr(0, close + 1);
    } else {
        auto pc = host.rfind(':');
        if (pc != std::string_view::npos) {
            out.port = std::string(host.substr(pc + 1));
            host = host.substr(0, pc);
        }
    }
    for (char c : out.port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (host.empty()) return false;
    for (char c : host) {
        auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || c == '\\' || c == '"' || c == '<' || c == '>') return false;
    }
    out.scheme = scheme;
    out.host = LowerAscii(host);
    // The fragment must come off before the query is looked for, since a "?" after "#" belongs to
    // the fragment: "/a#b?c" has path "/a", fragment "b?c" and no query.
    auto hash = tail.find('#');
    if (hash != std::string_view::npos) {
        out.fragment = std::string(tail.substr(hash + 1));
        tail = tail.substr(0, hash);
    }
    auto q = tail.find('?');
    if (q != std::string_view::npos) {
        out.query = std::string(tail.substr(q + 1));
        tail = tail.substr(0, q);
    }
    out.path = std::string(tail);
    return true;
}

bool IsWebAddress(std::string_view text) {
    ParsedUrl p;
    if (!ParseUrl(text, p)) return false;
    return p.scheme == "http" || p.scheme == "https" || p.scheme == "ftp";
}

std::string WebAddressToOpen(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::string t(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    // A feed is read over http: "feed://host/x" and "feed:https://host/x".
    if (LowerAscii(t).rfind("feed:", 0) == 0) {
        t.erase(0, 5);
        if (t.rfind("//", 0) == 0) t.insert(0, "http:");
    }
    if (!IsWebAddress(t)) return {};
    // ParseUrl looks for blanks only in the host, so path, query and the other parts are tested
    // here.
    for (unsigned char c : t)
        if (c <= ' ' || c == 0x7F) return {};
    return t;
}

std::string AddressForLog(std::string_view text) {
    ParsedUrl p;
    if (!ParseUrl(text, p)) return {};
    std::string s = p.scheme + "://" + p.host;
    if (!p.port.empty()) s += ":" + p.port;
    return s + p.path;
}

std::string AddressesForLog(std::string_view text) {
    auto schemeChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    };
    auto ends = [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == '<' || c == '>';
    };
    std::string out;
    std::size_t i = 0;
    for (std::size_t mark; (mark = text.find("://", i)) != std::string_view::npos;) {
        // From the "://" the address grows left over scheme characters, but not back past i, and
        // right up to a blank, control character, quote or angle bracket.
        std::size_t start = mark;
        while (start > i && schemeChar(text[start - 1])) --start;
        std::size_t end = mark + 3;
        while (end < text.size() && !ends(text[end])) ++end;
        out.append(text.substr(i, start - i));
        const std::string_view address = text.substr(start, end - start);
        // With no scheme character before "://" there is nothing to parse, and the text takes the
        // plain cut below.
        std::string kept = start < mark ? AddressForLog(address) : std::string();
        if (kept.empty()) {
            // Not a web address (a file address): kept, less any query or
            // fragment.
            kept = std::string(address.substr(0, address.find_first_of("?#")));
        }
        out += kept;
        i = end;
    }
    out.append(text.substr(i));
    return out;
}

}  // namespace app

#include "platform/ui/form.h"

bool IsFormLoaded(const std::string& name) { return ui::FindForm(name) != nullptr; }

#include "app/boxes.h"
#include "app/globals.h"
#include "platform/ui/tree_view.h"

// Searches the controls of the loaded forms for the handle. A control that has it but is no tree
// view is left alone, and an unknown handle changes nothing.
void SetTreeTipStyle(long hWnd, const std::string& onOff) {
    try {
        for (ui::Form* f : ui::Forms())
            for (ui::Control* c : f->Controls())
                if (c->hWnd() == hWnd)
                    if (auto* tree = dynamic_cast<ui::TreeView*>(c)) tree->ShowToolTips(onOff == "on");
    } catch (...) {
        app::PassOver();
        if (giDebug != 0) {
            vb::Error e = vb::CurrentError();
            app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine 0", app::vbCritical,
                     "SetTreeTipStyle");
        }
    }
}
