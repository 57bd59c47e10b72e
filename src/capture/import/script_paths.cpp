/*
 * Finds files that a saved page's scripts name only as quoted relative paths, and fetches them so
 * the copy's scripts can load them. Script text comes from the page's inline blocks and from the
 * .js files in the record folder; each quoted string is filtered down to a plain path, joined to
 * the page's folder address and downloaded to the same path below the record folder. A separate
 * text pass turns "../" literals assigned in inline scripts into "./", so names joined to them
 * resolve beside the copy.
 */
#include "capture/import/script_paths.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "app/capture_state.h"
#include "app/nocase.h"
#include "capture/common/markup_spans.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/download.h"
#include "platform/vb/own_files.h"

namespace capture::importsteps {

namespace fs = std::filesystem;

namespace {

// Enough for a menu's pictures and a search's data; a script that names
// hundreds of paths is not building a few addresses of its own.
constexpr std::size_t kMostFiles = 40;
constexpr std::size_t kLongestPath = 200;

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool KeptEnding(const std::string& path) {
    static const char* const endings[] = {".svg", ".png", ".gif", ".jpg", ".jpeg", ".webp", ".ico", ".json",
                                          ".js",  ".css", ".woff", ".woff2", ".ttf", ".otf"};
    for (const char* e : endings)
        if (nocase::Ends(path, e)) return true;
    return false;
}

bool IsWeb(const std::string& a) { return nocase::Begins(a, "http://") || nocase::Begins(a, "https://"); }

// The scripts of a page: what stands between each script tag and its end.
std::vector<std::string> InlineScripts(const std::string& html) {
    std::vector<std::string> out;
    for (const auto& [from, to] : MarkupSpans(html).Contents(SpanKind::Script)) out.push_back(html.substr(from, to - from));
    return out;
}

// A file that can't be opened gives an empty string, so it simply adds no paths.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<std::string> PathsScriptsName(const std::string& script) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    // Every quote mark is tried as a possible start, closing ones too, so no pairing of quotes is
    // needed; the tests below drop what isn't a path.
    for (std::size_t at = script.find_first_of("'\""); at != std::string::npos;
         at = script.find_first_of("'\"", at + 1)) {
        std::size_t end = at + 1;
        while (end < script.size() && (NameChar(script[end]) || script[end] == '/') && end - at <= kLongestPath) ++end;
        const std::string path = script.substr(at + 1, end - at - 1);
        if (path.size() < 3 || path.size() > kLongestPath || path.find('/') == std::string::npos) continue;
        if (path[0] == '/' || path[0] == '.' || path.back() == '/' || path.find("//") != std::string::npos) continue;
        bool plain = true;
        for (std::size_t from = 0; plain && from < path.size();) {
            const std::size_t slash = std::min(path.find('/', from), path.size());
            const std::string part = path.substr(from, slash - from);
            plain = !part.empty() && part != "." && part != ".." && part.find("..") == std::string::npos;
            from = slash + 1;
        }
        // The insert comes last, so only paths that passed the other tests are remembered, and a
        // repeat is dropped here.
        if (!plain || !KeptEnding(path) || !seen.insert(path).second) continue;
        out.push_back(path);
    }
    return out;
}

std::string RootPathsAsTheCopysFolder(std::string html) {
    if (html.find("../") == std::string::npos) return html;
    const std::vector<std::pair<std::size_t, std::size_t>> scripts = MarkupSpans(html).Contents(SpanKind::Script);
    // From the last script back, so the places of the earlier ones stay.
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
        // Starting at the ">" guarantees that a match has a character before it to test as the
        // quote.
        const std::size_t open = it->first - 1;  // the ">" before the script's text
        std::size_t close = it->second;
        for (std::size_t q = html.find("../", open); q != std::string::npos && q < close; q = html.find("../", q + 1)) {
            const char quote = html[q - 1];
            if (quote != '"' && quote != '\'') continue;
            std::size_t end = q;
            while (html.compare(end, 3, "../") == 0) end += 3;
            // The literal must hold nothing but "../" steps: "../../" qualifies, "../img/a.png"
            // does not.
            if (end >= close || html[end] != quote) continue;
            // An assignment (not a comparison) to a plain name.
            std::size_t k = q - 1;
            while (k > open && (html[k - 1] == ' ' || html[k - 1] == '\t')) --k;
            // The character before "=" rules out "==", "!=", "<=" and "+=". The bound on k keeps
            // that look-back from passing the tag's ">".
            if (k <= open + 1 || html[k - 1] != '=' || std::string_view("=!<>+-*/").find(html[k - 2]) != std::string_view::npos)
                continue;
            std::size_t n = k - 1;
            while (n > open && (html[n - 1] == ' ' || html[n - 1] == '\t')) --n;
            if (n <= open || !(NameChar(html[n - 1]) || html[n - 1] == '$') || html[n - 1] == '.') continue;
            html.replace(q, end - q, "./");
            // The script's end moves with the text: "../../" is 6 characters and "./" is 2, so
            // close drops by 4.
            close -= end - q - 2;
        }
    }
    return html;
}

void KeepFilesScriptsNameByPath(const std::string& html, const std::string& pageUrl, const std::string& docNum) {
    if (docNum.empty() || !IsWeb(pageUrl) || nocase::Find(html, "<script") == std::string::npos) return;
    const std::string base = pageUrl.substr(0, pageUrl.find_first_of("?#"));
    const std::string folderUrl = base.substr(0, base.rfind('/') + 1);
    const fs::path folder = RecordFolder(docNum);
    std::vector<std::string> scripts = InlineScripts(html);
    std::error_code ec;
    // Only the folder's top level is read. If it can't be listed, the inline scripts are still
    // searched.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && nocase::Ends(it->path().filename().string(), ".js"))
            scripts.push_back(ReadFile(it->path()));
    std::size_t kept = 0;
    std::set<std::string> tried;
    for (const std::string& script : scripts) {
        for (const std::string& path : PathsScriptsName(script)) {
            // Only files that arrived count towards the limit; failed tries and files already
            // present do not.
            if (kept >= kMostFiles || gbCancelImport) return;
            if (!tried.insert(path).second) continue;
            const fs::path target = folder / path;
            if (fs::exists(target, ec) || !InRecordFolder(target.string(), docNum)) continue;
            // The folders made for it, so that a file that does not arrive
            // leaves none of them.
            std::vector<fs::path> made;
            // Collected from the deepest folder upwards, so the removal below meets each child
            // before its parent.
            for (fs::path up = target.parent_path(); up != folder && !fs::exists(up, ec); up = up.parent_path())
                made.push_back(up);
            // The existence checks above share ec; clearing it leaves the next test to see only
            // whether the folders were made.
            ec.clear();
            if (!vb::own::MakeFolders(target.parent_path().string())) ec = std::make_error_code(std::errc::io_error);
            if (!ec && !DLFile_InetOpen(folderUrl + path, target.string(), path).empty() && fs::exists(target, ec)) {
                ++kept;
                continue;
            }
            // fs::remove deletes a directory only when it is empty, so a folder that holds
            // something stays.
            for (const fs::path& d : made) fs::remove(d, ec);
        }
    }
}

}  // namespace capture::importsteps
