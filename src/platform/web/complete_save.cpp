/*
 * Saves a page with its frames and files so that it can be opened from disk. WriteCompletePage
 * sets up one Saver, whose Document method reparses a page's markup into a copy, recurses into the
 * frames and points the copy's references at local names. Those names come from Resource, which
 * fetches an address and hands style sheets to Sheet; Sheet calls Resource again for what the
 * sheet names. The sets `used` and `saved` are shared by the whole run, so names don't clash and
 * an address met again isn't fetched again. A reference whose file can't be had is left as it was.
 */
#include "platform/web/complete_save.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "platform/inet/url.h"
#include "platform/web/html_parser.h"
#include "platform/web/text_util.h"

namespace fs = std::filesystem;

namespace web {

namespace {

// Writes to a ".part" file and renames it, so a failed write leaves no half-written file at
// `path`.
bool WriteBytes(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It can fail by
    // itself, when buffered bytes don't reach the disk.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, path, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// A plain file name from an address: its last path segment, with every
// character but letters, digits, "." "_" "-" made "_".
std::string NameOf(const std::string& url, const std::string& fallback) {
    std::string path = url;
    if (auto parts = inet::CrackUrl(url)) path = parts->path;
    std::size_t cut = path.find_first_of("?#");
    if (cut != std::string::npos) path.erase(cut);
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Unescaped after the cut at the last slash, so a slash that comes out of an escape turns into
    // "_" below and can't name another folder.
    name = inet::UnescapeUrl(name);
    for (char& c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
              c == '-'))
            c = '_';
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    // The end is kept rather than the start, because the extension stands there.
    if (name.size() > 100) name = name.substr(name.size() - 100);
    // Nothing is left of an address ending in a slash, such as "/pics/", or of a segment made only
    // of dots.
    return name.empty() ? fallback : name;
}

// A reference of style text resolved against its sheet's address.
std::string ResolveAgainst(const std::string& base, const std::string& reference) {
    std::optional<std::string> combined = inet::CombineUrl(base, reference);
    // An empty result has no scheme, so the test in Sheet turns it down.
    return combined ? inet::EscapeUnsafe(*combined) : std::string();
}

struct Saver {
    Fetcher& fetcher;
    std::string filesName;  // "<name>_files"
    std::string filesDir;   // its path, with "/"
    // Lower-cased names already given out, so that "A.png" and "a.png" don't meet on a file system
    // that ignores case.
    std::set<std::string> used;
    // An empty name marks an address that failed or is being fetched now.
    std::map<std::string, std::string> saved;  // address -> file name

    // The number goes between base and extension, on the bare base each time: with "a.png" and
    // "a(1).png" taken, "a.png" becomes "a(2).png". The name is reserved at once, before a file
    // exists under it.
    std::string FreeName(std::string name) {
        std::string base = name, ext;
        if (std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
            base = name.substr(0, dot);
            ext = name.substr(dot);
        }
        for (int n = 1; used.count(detail::Lower(name)); ++n) name = base + "(" + std::to_string(n) + ")" + ext;
        used.insert(detail::Lower(name));
        return name;
    }

    // An existing folder is no error, so this can be called ahead of each file.
    bool MakeFolder() {
        std::error_code ec;
        fs::create_directories(filesDir, ec);
        return !ec;
    }

    std::string Resource(const std::string& address, int depth = 0) {
        if (auto it = saved.find(address); it != saved.end()) return it->second;
        // Entered before the fetch, so the early return below leaves a record and a dead address
        // isn't asked for again.
        saved[address] = "";
        FetchResult r = fetcher.Fetch(address, "", "");
        // MakeFolder is tested last, so a failed fetch doesn't create the folder.
        if (!r.answered || r.status < 200 || r.status > 299 || !MakeFolder()) return {};
        std::string name = FreeName(NameOf(address, "file"));
        // Named before it is written: a sheet that imports itself again,
        // or one that imports it, names this file.
        saved[address] = name;
        std::string body = std::move(r.body);
        const bool sheet = detail::Lower(r.contentType).find("text/css") != std::string::npos ||
                           detail::Lower(name).ends_with(".css");
        // The prefix is empty because the sheet lies in the same folder as its files. References
        // resolve against the address after redirects. The depth limit ends long import chains: a
        // sheet reached at depth 8 is stored as fetched.
        if (sheet && depth < 8) body = Sheet(body, r.finalUrl.empty() ? address : r.finalUrl, "", depth + 1);
        if (!WriteBytes(filesDir + name, body)) {
            saved[address] = "";
            return {};
        }
        return name;
    }

    // Style text (a sheet, a style block or attribute) with the files its
    // url() and @import name saved too, each reference rewritten to
    // `prefix` and the saved file's name; `address` is what its relative
    // references resolve against.
    std::string Sheet(const std::string& css, const std::string& address, const std::string& prefix, int depth) {
        // Positions found in this copy are used on `css`, so both must have the same length.
        const std::string lower = detail::Lower(css);
        std::string out;
        std::size_t copied = 0;
        // Replaces css[from, to) and first copies what lies between the last replacement and this
        // one. An early return leaves `copied` alone, so the skipped reference is copied unchanged
        // later. With prefix "p_files/", url(a.png) becomes url("p_files/a.png"): an unquoted
        // reference gains quotes.
        auto rewrite = [&](std::size_t from, std::size_t to, bool quoted) {
            const std::string ref = css.substr(from, to - from);
            if (ref.empty() || ref[0] == '#' || detail::StartsWithNoCase(ref, "data:")) return;
            const std::string target = ResolveAgainst(address, ref);
            if (!detail::StartsWithNoCase(target, "http:") && !detail::StartsWithNoCase(target, "https:") &&
                !detail::StartsWithNoCase(target, "file:"))
                return;
            const std::string name = Resource(target, depth);
            if (name.empty()) return;
            out.append(css, copied, from - copied);
            out += quoted ? prefix + name : "\"" + prefix + name + "\"";
            copied = to;
        };
        for (std::size_t at = 0; at < css.size();) {
            const std::size_t u = lower.find("url(", at), i = lower.find("@import", at);
            // npos is the largest value, so min gives the nearer match, and npos only when neither
            // is found.
            const std::size_t m = std::min(u, i);
            if (m == std::string::npos) break;
            std::size_t k = m + (m == u ? 4 : 7);
            at = k;
            // The tail of a longer name, as in "my-url(", is not a url() function.
            if (m == u && m > 0 && (std::isalnum(static_cast<unsigned char>(css[m - 1])) || css[m - 1] == '-' ||
                                    css[m - 1] == '_'))
                continue;
            const std::size_t comment = m < 2 ? std::string::npos : css.rfind("/*", m - 2);
            if (comment != std::string::npos && css.find("*/", comment + 2) > m) continue;
            while (k < css.size() && std::isspace(static_cast<unsigned char>(css[k]))) ++k;
            if (m == i && lower.compare(k, 4, "url(") == 0) continue;  // the url() is met next
            const char q = k < css.size() ? css[k] : '\0';
            if (q == '"' || q == '\'') {
                const std::size_t close = css.find(q, k + 1);
                if (close == std::string::npos) break;
                rewrite(k + 1, close, true);
                at = close + 1;
            } else if (m == u) {
                const std::size_t close = css.find(')', k);
                if (close == std::string::npos) break;
                std::size_t e = close;
                while (e > k && std::isspace(static_cast<unsigned char>(css[e - 1]))) --e;
                rewrite(k, e, false);
                at = close + 1;
            }
        }
        if (copied == 0) return css;
        out.append(css, copied, std::string::npos);
        return out;
    }

    // The style blocks of serialized markup with their files saved.
    std::string StyleBlocks(std::string html, const std::string& address, const std::string& prefix) {
        std::string lower = detail::Lower(html);
        for (std::size_t at = lower.find("<style"); at != std::string::npos; at = lower.find("<style", at + 6)) {
            const std::size_t open = lower.find('>', at), close = lower.find("</style", at);
            if (open == std::string::npos || close == std::string::npos || close < open) break;
            const std::string block = html.substr(open + 1, close - open - 1);
            const std::string done = Sheet(block, address, prefix, 1);
            if (done == block) continue;
            html.replace(open + 1, block.size(), done);
            // The replacement may differ in length, so the lower-cased copy is rebuilt to keep its
            // positions in step with `html`.
            lower = detail::Lower(html);
        }
        return html;
    }

    // Saves a document of the page; the top one at `topPath`, the others in
    // the files folder. Returns the file name written ("" for none).
    std::string Document(const FramePtr& frame, bool top, const std::string& topPath) {
        DocumentPtr doc = frame ? frame->document() : nullptr;
        if (!doc || !doc->documentElement()) return {};
        // Changes go into a reparsed copy, so the document being shown is not altered.
        DocumentPtr copy = ParseHtml(doc->documentElement()->outerHTML(), doc->URL());
        const std::string prefix = top ? filesName + "/" : std::string();

        // The frames, in document order in both trees.
        auto framesOf = [](const DocumentPtr& d) {
            ElementList out;
            for (const ElementPtr& e : d->all())
                if (e->localName() == "frame" || e->localName() == "iframe") out.push_back(e);
            return out;
        };
        // The trees share no nodes, so a frame is matched by its index: the second frame element
        // of the original is the second of the copy.
        const ElementList original = framesOf(doc), copied = framesOf(copy);
        for (const FramePtr& child : frame->frames()) {
            ElementPtr el = child->frameElement();
            for (std::size_t i = 0; el && i < original.size() && i < copied.size(); ++i) {
                if (original[i] != el) continue;
                std::string name = Document(child, false, {});
                if (!name.empty()) copied[i]->SetAttribute("src", prefix + name);
                break;
            }
        }
        // The files the document uses.
        for (const ElementPtr& e : copy->all()) {
            const std::string tag = e->localName();
            const char* attr = nullptr;
            if (tag == "img" || tag == "script" || (tag == "input" && detail::EqualsNoCase(
                                                                           e->FindAttribute("type") ? *e->FindAttribute("type") : "", "image")))
                attr = "src";
            else if (tag == "link" && e->FindAttribute("rel") &&
                     detail::Lower(*e->FindAttribute("rel")).find("stylesheet") != std::string::npos)
                attr = "href";
            else if ((tag == "body" || tag == "table" || tag == "td") && e->hasAttribute("background"))
                attr = "background";
            else if (tag == "base" && e->hasAttribute("href"))
                e->SetAttribute("href", "./");  // the saved files are found beside the page
            if (const std::string* style = e->FindAttribute("style"); style && detail::Lower(*style).find("url(") != std::string::npos)
                e->SetAttribute("style", Sheet(*style, doc->URL(), prefix, 1));
            if (!attr) continue;
            // Looked up after the SetAttribute calls above, which can change the attribute list
            // and leave an earlier pointer dangling.
            const std::string* value = e->FindAttribute(attr);
            if (!value || value->empty()) continue;
            // Resolved through the shown document, since the copy's base may already read "./".
            const std::string address = doc->Resolve(*value);
            if (!detail::StartsWithNoCase(address, "http:") && !detail::StartsWithNoCase(address, "https:") &&
                !detail::StartsWithNoCase(address, "file:"))
                continue;
            std::string name = Resource(address);
            if (!name.empty()) e->SetAttribute(attr, prefix + name);
        }
        // Style blocks are handled in the finished markup, where their text stands unescaped.
        std::string html = StyleBlocks(DeclareUtf8(copy->documentElement()->outerHTML()), doc->URL(), prefix);
        if (!doc->doctype().empty()) html = doc->doctype() + "\r\n" + html;
        if (top) return WriteBytes(topPath, html) ? fs::path(topPath).filename().string() : std::string();
        if (!MakeFolder()) return {};
        std::string name = NameOf(frame->LocationURL(), "frame.htm");
        // ".html" passes this test too; "view.php" becomes "view.php.htm". This precedes FreeName
        // so that the full name is the one reserved.
        if (detail::Lower(name).find(".htm") == std::string::npos) name += ".htm";
        name = FreeName(name);
        return WriteBytes(filesDir + name, html) ? name : std::string();
    }
};

}  // namespace

bool WriteCompletePage(const FramePtr& top, Fetcher& fetcher, const std::string& path) {
    if (!top || !top->document()) return false;
    const fs::path p(path);
    // For "page.htm" the folder is "page_files", beside the page.
    Saver s{fetcher, p.stem().string() + "_files", (p.parent_path() / (p.stem().string() + "_files")).string() + "/",
            {}, {}};
    return !s.Document(top, true, path).empty();
}

}  // namespace web
