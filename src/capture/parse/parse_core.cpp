#include "capture/parse/parse_core.h"

#include <algorithm>
#include <cctype>

#include "app/capture_state.h"
#include "capture/parse/parse_scan.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/parse/parse_state.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "platform/inet/charset.h"

namespace capture {

using namespace scan;

namespace {

// The scheme of an address ("http" of "http://..."), or "" for a relative
// reference.
std::string_view SchemeOf(std::string_view ref) {
    ref = Trim(ref);
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const char c = ref[i];
        if (c == ':') return i > 0 ? ref.substr(0, i) : std::string_view{};
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') ||
                                                                                      c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
    }
    return {};
}

}  // namespace

std::size_t StartBefore(std::string_view s, std::size_t e, const StartRules& rules) {
    const char c = At(s, e + 1);
    if (c == '\0') return npos;
    auto after = [](std::size_t p, std::size_t by) { return p == npos ? npos : p + by; };
    if (c == '\\' && (At(s, e + 2) == '"' || At(s, e + 2) == '\''))
        return after(RFind(s, std::string{'\\', At(s, e + 2)}, e - 1), 2);
    if (c == '\'' || c == '"') return after(RFindChar(s, c, e - 1), 1);
    if (c == ')') return after(RFindChar(s, '(', e - 1), 1);
    if (c == '<' && rules.angle) return after(RFindChar(s, '>', e - 1), 1);
    const bool near = rules.nearest.find(c) != std::string_view::npos;
    const bool notFirst = rules.nearestNotFirst.find(c) != std::string_view::npos;
    if (!near && !notFirst) return npos;
    std::size_t d = Nearest({RFindChar(s, '"', e - 1), RFindChar(s, '\'', e - 1), RFindChar(s, '=', e - 1),
                             RFindChar(s, ' ', e - 1)});
    // An escaped "/" counts when it stands nearer still: looked for only
    // after the nearest other delimiter.
    std::size_t pct = npos;
    if (rules.percent2F) {
        const std::size_t from = d == npos ? 0 : d + 1;
        const std::size_t p = from < e ? RFind(s.substr(from, e - from), "%2F", e - from - 1) : npos;
        if (p != npos) d = pct = from + p;
    }
    if (d == npos || (notFirst && d == 0)) return npos;
    return d == pct ? d + 3 : d + 1;
}

std::size_t AfterSrc(std::string_view s, std::size_t start, std::size_t end) {
    const std::size_t eq = FindChar(s, '=', start + 1);
    if (eq == npos || eq + 1 >= end) return start;
    std::size_t k = eq + 1;
    for (int i = 0; i < 2 && At(s, k) == ' '; ++i) ++k;
    if (k < end && NameChar(At(s, k))) return k;
    if (k + 1 < end && NameChar(At(s, k + 1))) return k + 1;
    return start;
}

std::string JoinProtocol(std::string text) {
    constexpr std::string_view kProto = "window.location.protocol";
    if (!Has(text, kProto)) return text;
    for (std::size_t p = Find(text, kProto); p != npos; p = Find(text, kProto, p + 1)) {
        if (p < 3 || text.compare(p - 3, 3, "'\"+") != 0) continue;
        const std::size_t q = FindChar(text, '\'', p);
        // The piece from the apostrophe to five bytes before the closing one.
        if (q == npos || q < p + 2 + 3 || q - 5 <= p - 3) continue;
        const std::string piece = text.substr(p - 3, q - 5 - (p - 3));
        if (CountChar(piece, '+') != 2) continue;
        text = ReplaceAll(text, piece, ReplaceAll(RemoveChars(piece, "\" +"), kProto, "http:"));
        p -= 3;  // what follows was rewritten in place
    }
    return text;
}

std::string AsReference(std::string_view localName) {
    std::string out;
    out.reserve(localName.size());
    for (char c : localName) {
        if (c == ' ') out += "%20";
        else if (c == '(') out += "%28";
        else if (c == ')') out += "%29";
        else out += c;
    }
    return out;
}

Scanner::Scanner(Rewrite& rewrite, std::string docNum, std::string base)
    : rw_(rewrite), docNum_(std::move(docNum)), base_(std::move(base)) {
    pageHost_ = Seam().GetDomain(gUrl);
    if (!base_.empty()) {
        folder_ = ResolveUrl(base_, "x");
        if (Ends(folder_, "/x")) folder_.pop_back();
        else folder_.clear();
    }
}

namespace {

// A relative name the resolver would only append to the base's folder: no
// scheme, no root, no "." or ".." segment, no byte it would escape.
bool PlainRelative(std::string_view ref) {
    if (ref.empty() || !NameChar(ref[0])) return false;
    bool query = false;
    std::size_t segment = 0;
    for (std::size_t i = 0; i <= ref.size(); ++i) {
        const char c = i < ref.size() ? ref[i] : '/';
        if (c == '?') query = true;
        if (!query && c == '/') {
            const std::string_view seg = ref.substr(segment, i - segment);
            if (seg.empty() || seg == "." || seg == "..") return false;
            segment = i + 1;
            continue;
        }
        const bool ok = NameChar(c) || c == '.' || c == '~' || (query && (c == '=' || c == '&' || c == '?' || c == '/'));
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool NamesWeb(std::string_view text) {
    text = Trim(text);
    return Begins(text, "http:") || Begins(text, "https:") || Begins(text, "ftp:") || Begins(text, "//");
}

bool Scanner::InComment(std::size_t pos) {
    if (!comments_) comments_.emplace(rw_.Searched());
    return comments_->Inside(pos);
}

namespace {

// One address however its escapes are written: an escaped letter, digit,
// "-", ".", "_" or "~" is that character ("%7Euser" is "~user"), and the
// hex digits of the other escapes are capitals ("%c3%a9" is "%C3%A9"), as
// a server reads them. Two spellings of one file are then one address,
// fetched once.
std::string SameEscapes(std::string address) {
    if (address.find('%') == std::string::npos) return address;
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    out.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (address[i] != '%' || i + 2 >= address.size() || !hex(address[i + 1]) || !hex(address[i + 2])) {
            out += address[i];
            continue;
        }
        const char c = static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(address[i + 1])));
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(address[i + 2])));
        }
        i += 2;
    }
    return out;
}

}  // namespace

std::string Scanner::Resolve(std::string_view raw) const {
    // Letters beyond ASCII go out as a browser sends them: the path in
    // UTF-8, the query in the page's own set.
    const std::string sent = inet::ReferenceAsSent(raw, gsPageCharset);
    const std::string_view reference = sent;
    if (base_.empty() || !SchemeOf(reference).empty()) return SameEscapes(std::string(reference));
    if (!folder_.empty() && PlainRelative(reference)) return folder_ + std::string(reference);
    std::string abs = ResolveUrl(base_, Trim(reference));
    return SameEscapes(abs.empty() ? std::string(reference) : abs);
}

bool Scanner::Fetchable(std::string_view reference) {
    const std::string_view scheme = SchemeOf(reference);
    if (scheme.empty() || Same(scheme, "http") || Same(scheme, "https") || Same(scheme, "ftp")) return true;
    ++Capture().refusedScheme;
    return false;
}

FetchResult Scanner::Fetch(std::string_view reference, bool script) { return FetchAs(reference, script, nullptr); }

FetchResult Scanner::FetchSheet(std::string_view reference, bool& again) { return FetchAs(reference, false, &again); }

FetchResult Scanner::FetchAs(std::string_view reference, bool script, bool* sheetAgain) {
    if (sheetAgain) *sheetAgain = false;
    ParseCapture& cap = Capture();
    if (cap.files >= kMaxFiles || cap.bytes >= kMaxBytes) {
        ++cap.leftOut;
        return {};
    }
    FetchRequest req{std::string(reference), Resolve(reference), docNum_, {}, script};
    req.host = ForeignHost(req.address);
    FetchResult r;
    if (sheetAgain) r.localName = Seam().ScannedSheet(req);
    if (!r.localName.empty()) {
        r.fetched = true;
        *sheetAgain = true;
    } else {
        cap.fetching.push_back(req.address);
        r = Seam().Fetch(req);
        Capture().fetching.pop_back();
        // Asked for and not had; what Cancel stopped is no file the page
        // lacks.
        auto& missed = Capture().missed;
        if (!r.fetched && !r.refused && !gbCancelImport && !gbFetchedOnly &&
            std::find(missed.begin(), missed.end(), req.address) == missed.end())
            missed.push_back(req.address);
    }
    if (r.fetched && !r.localName.empty()) {
        ++Capture().files;
        Capture().bytes += std::max<std::int64_t>(0, Seam().FileSize(docNum_, r.localName));
        // Where a file that may name further files came from; pictures,
        // scripts and movies are never read back for references.
        if (!IsImageFile(r.localName) && !Ends(r.localName, ".js") && !Ends(r.localName, ".swf") &&
            !Ends(r.localName, ".flv"))
            Capture().sources[Lower(r.localName)] = req.address;
    }
    return r;
}

FetchResult Scanner::FetchPut(std::size_t pos, std::size_t length, std::string_view reference, bool script,
                              bool orAddress) {
    FetchResult r = Fetch(reference, script);
    if (r.fetched) PutName(pos, length, r.localName);
    else if (orAddress) Put(pos, length, Unfetched(reference));
    return r;
}

std::string Scanner::ForeignHost(std::string_view reference) {
    std::string host = Seam().GetDomain(std::string(reference));
    if (host.empty() || Same(host, pageHost_)) return {};
    return host;
}

std::string Scanner::Unfetched(std::string_view reference) {
    // References of the page itself resolve against the page, as the
    // address helper does; those of other files against their own file.
    const bool ownBase = !base_.empty() && !Same(base_, gUrl) && !HasJS(reference);
    std::string text = Seam().BuildUrlQuick(docNum_, ownBase ? Resolve(reference) : std::string(reference));
    // A copy that still named the file's web address would ask the network
    // for it each time it is shown.
    return NamesWeb(text) ? std::string(kInertReference) : text;
}

std::string Scanner::Known(std::string_view reference) {
    std::string name = TrimSubdir(reference);
    if (Exists(name)) return AsReference(name);
    return Unfetched(reference);
}

bool Scanner::Exists(std::string_view name) { return Seam().FileExists(docNum_, std::string(name)); }

std::optional<std::string> Scanner::SavedText(const std::string& reference) {
    if (HasJS(reference)) return std::nullopt;
    std::string local = TrimSubdir(reference);
    if (!IsWebResourceFile(local) && !IsHtmlFileName(local)) {
        std::string saved = Seam().IsSavedName(reference);
        if (!saved.empty()) local = saved;
    }
    return Exists(local) ? AsReference(local) : Unfetched(reference);
}

bool Scanner::Put(std::size_t pos, std::size_t length, std::string_view with) {
    return rw_.Replace(pos, length, std::string(with));
}

bool Scanner::PutName(std::size_t pos, std::size_t length, std::string_view localName) {
    return rw_.Replace(pos, length, AsReference(localName));
}

namespace {

// A handled reference's key: as written, but for the hex digits of its
// escapes, whose case names no other file ("%c3%bc" is "%C3%BC").
std::string HandledKey(std::string_view key) {
    std::string k(key);
    for (std::size_t i = 0; i + 2 < k.size(); ++i)
        if (k[i] == '%' && std::isxdigit(static_cast<unsigned char>(k[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(k[i + 2]))) {
            k[i + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(k[i + 1])));
            k[i + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(k[i + 2])));
            i += 2;
        }
    return k;
}

}  // namespace

bool Scanner::Handled(std::string_view key, std::optional<std::string>* with) const {
    auto it = handled_.find(HandledKey(key));
    if (it == handled_.end()) return false;
    if (with) *with = it->second;
    return true;
}

void Scanner::MarkHandled(std::string_view key, std::optional<std::string> with) {
    handled_.emplace(HandledKey(key), std::move(with));
}

bool Scanner::Again(std::string_view key, std::size_t pos, std::size_t length) {
    std::optional<std::string> with;
    if (!Handled(key, &with)) return false;
    if (with) Put(pos, length, *with);
    return true;
}

void Scanner::CompleteVideo(const std::string& local, const std::string& attribute, std::size_t pos) {
    videos_.push_back({local, attribute, pos});
}

std::string Scanner::Result() {
    std::string out = rw_.Result();
    std::sort(videos_.begin(), videos_.end(), [](const Video& a, const Video& b) { return a.pos > b.pos; });
    for (const Video& v : videos_)
        out = Seam().UrlClean(out, v.local, v.attribute, static_cast<std::int32_t>(rw_.ResultPosition(v.pos) + 1));
    return out;
}

}  // namespace capture
