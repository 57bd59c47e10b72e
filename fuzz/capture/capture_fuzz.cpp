// libFuzzer target for the page, script, style-sheet, frame-page and
// playlist scanners: any bytes, as a page, a script, a sheet or a playlist,
// must scan without a crash, a hang or a sanitizer report. The fetcher
// answers every address with the same bytes, so what the scanners fetch is
// scanned in turn (the nesting and capture limits must end it), and every
// name the scanners read or write must be one plain name of the record
// folder. A page's words, and where its links lead, come out of the
// collector as they went in (but for a movie its comments held, which the
// collector shows).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "app/capture_state.h"
#include "app/ref_kinds.h"
#include "capture/common/markup_spans.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_seam.h"
#include "capture/parse/parse_state.h"
#include "capture/parse/parse_text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "%s: \"", what);
    std::fwrite(name.data(), 1, name.size(), stderr);
    std::fprintf(stderr, "\"\n");
    std::abort();
}

// One plain name inside the record folder, or the scanners asked for
// something they must never touch.
void CheckName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        Fail("a name that is no plain file name", name);
}

// The fetcher's local names: the file-name part, with what may not stand in
// a file name made "_".
std::string LocalName(const std::string& address) {
    std::string n = TrimSubdir(address.substr(0, address.find('?')));
    for (char& c : n)
        if (c == '/' || c == '\\' || c == '\0' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
    if (n.empty() || n == "." || n == "..") n = "file";
    return n;
}

class FuzzSeam : public capture::ParserSeam {
public:
    std::string body;
    std::map<std::string, std::string> files;
    int fetches = 0;

    capture::FetchResult Fetch(const capture::FetchRequest& r) override {
        capture::FetchResult out;
        if (++fetches > 2000) return out;  // the parsers' own limits are far above what a test may wait for
        out.localName = LocalName(r.address);
        out.fetched = true;
        files[capture::scan::Lower(out.localName)] = body;
        gsDupes.Add(out.localName);
        const std::string& n = out.localName;
        if (capture::scan::Ends(n, ".js")) {
            bool notScript = false;
            const std::string s = capture::ParseJS(body, gUrl, r.docNum, "<img", n, notScript);
            if (!s.empty()) files[capture::scan::Lower(n)] = s;
        } else if (capture::scan::Ends(n, ".htm") || capture::scan::Ends(n, ".html")) {
            const std::string s = capture::HtmlParseQuick(body, r.docNum, n);
            if (!s.empty()) files[capture::scan::Lower(n)] = s;
        }
        return out;
    }
    bool FileExists(const std::string&, const std::string& name) override {
        return files.count(capture::scan::Lower(name)) > 0;
    }
    std::string ReadFile(const std::string&, const std::string& name) override {
        CheckName(name);
        auto it = files.find(capture::scan::Lower(name));
        return it == files.end() ? std::string() : it->second;
    }
    void WriteFile(const std::string&, const std::string& name, const std::string& text) override {
        CheckName(name);
        if (!text.empty()) files[capture::scan::Lower(name)] = text;
    }
    std::vector<std::string> ListFiles(const std::string&) override {
        std::vector<std::string> out;
        for (const auto& [k, v] : files) out.push_back(k);
        return out;
    }
    std::int64_t FileSize(const std::string&, const std::string& name) override {
        return static_cast<std::int64_t>(ReadFile("", name).size());
    }
};

// The words of a page, every byte that is no markup, in order.
std::string Words(const std::string& page) { return capture::MarkupSpans(page).Words(page); }

// Where a page's links, forms and citations lead, one address a line.
std::string Leads(const std::string& page) {
    std::string out;
    const capture::MarkupSpans spans(page);
    for (const capture::PageSpan& s : spans.All())
        if (s.kind == capture::SpanKind::Link) out.append(page, s.begin, s.end - s.begin).append("\n");
    return out;
}

void Fresh(FuzzSeam& seam, std::string_view in) {
    capture::ResetParserState();
    gsDupes.clear();
    seam.files.clear();
    seam.fetches = 0;
    seam.body.assign(in);
}

}  // namespace

// What the scanners use of the program around them, standing in here: the
// seam is the fuzzer's; the progress window is not looked at (the error log
// and the file helpers: fuzz/common).
namespace capture {
ParserSeam* gFuzzSeam = nullptr;
ParserSeam& Seam() { return *gFuzzSeam; }
ParserSeam* SetSeam(ParserSeam* s) {
    ParserSeam* before = gFuzzSeam;
    if (s) gFuzzSeam = s;
    return before;
}
void AdvanceProgress(const std::string&, bool) {}
void ProgressStep() {}
void ShowProgressPercent(const std::int16_t&) {}
void SetUpProgress(std::int32_t) {}
// The fetchers' first address of a reference (read ahead by the links run):
// the reference itself, since every address answers the same bytes here.
std::string FirstAddressOf(const std::string& reference) { return reference; }
// The fetchers' "keep what came" mode of a cancelled capture: never here.
bool gbFetchedOnly = false;
}  // namespace capture

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    static FuzzSeam seam;
    capture::SetSeam(&seam);
    gUrl = gUrlCheck = "http://fuzz.test/dir/page.htm";

    Fresh(seam, in);
    const std::string page = capture::HtmlParse3(in, gUrl, "7", 0);
    if (!page.empty() && !capture::scan::Has(in, "<!--") && Words(page) != Words(in))
        Fail("the page's words changed", Words(in) + "\n=== became ===\n" + Words(page) + "\n=== page ===\n" + page);
    if (!page.empty() && !capture::scan::Has(in, "<!--") && Leads(page) != Leads(in))
        Fail("where the page leads changed", Leads(in) + "=== became ===\n" + Leads(page) + "=== page ===\n" + page);

    Fresh(seam, in);
    bool notScript = false;
    (void)capture::ParseJS(in, gUrl, "7", "<img", "s.js", notScript);

    Fresh(seam, in);
    seam.files["s.css"] = in;
    capture::ParseCss("s.css", "7");

    Fresh(seam, in);
    (void)capture::HtmlParseQuick(in, "7", "f.htm");
    (void)capture::ParseXml(in, in, "7");
    (void)capture::GetJS(in, in, "7");

    // The variable resolver with a name taken from the input itself.
    const std::size_t cut = in.find('\n');
    bool found = false;
    (void)capture::GetJsVar(in, in.substr(0, cut == std::string::npos ? in.size() : cut), found);
    (void)CanonUrl(in);
    (void)capture::IsComment(in, static_cast<std::int32_t>(size / 2));
    capture::SetSeam(nullptr);
    return 0;
}
