#include "capture/parse/parse_prefetch.h"

#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "capture/parse/parse_seam.h"
#include "capture/parse/parse_state.h"

namespace capture {

namespace {

bool gDry = false;

// Asks the real seam what the scan must know (names, addresses, the files
// of the folder) and keeps everything else to itself.
class DrySeam : public ParserSeam {
public:
    explicit DrySeam(ParserSeam& real) : real_(real) {}
    std::vector<std::string> addresses;

    FetchResult Fetch(const FetchRequest& r) override {
        addresses.push_back(r.address);
        return {};
    }
    // What replaces an unfetched reference goes only into the dry run's own
    // texts, which are thrown away and never scanned again; the real answer
    // would test the record folder for every reference of the page.
    std::string BuildUrlQuick(const std::string&, const std::string& ref) override { return ref; }
    std::string GetDomain(const std::string& a) override { return real_.GetDomain(a); }
    std::string IsSavedName(const std::string& ref) override { return real_.IsSavedName(ref); }
    bool IsVideo(const std::string& n, std::string& attr) override { return real_.IsVideo(n, attr); }
    bool FileExists(const std::string& d, const std::string& n) override { return real_.FileExists(d, n); }
    std::string ReadFile(const std::string& d, const std::string& n) override { return real_.ReadFile(d, n); }
    void WriteFile(const std::string&, const std::string&, const std::string&) override {}
    // The folder's files are listed only for the pass that rewrites its
    // tracking scripts, which writes nothing here: a links run would list
    // the record folder, hundreds of files, for every page it looks at.
    std::vector<std::string> ListFiles(const std::string&) override { return {}; }
    std::int64_t FileSize(const std::string& d, const std::string& n) override { return real_.FileSize(d, n); }

private:
    ParserSeam& real_;
};

// The capture state a scan changes.
struct Kept {
    app::FramedList dupes = gsDupes;
    std::optional<std::vector<std::string>> cssFiles = gcolCssFiles;
    std::string cssParsed = gsCssParsed, cssImports = gsCssImports, summary = gsImportSummary;
    float pct = gsngProgressPct, step = gsngProgressStep;
    std::int16_t ticks = giProgressTicks;
    bool inScript = gbInScriptTag, inIframe = gbInIframeTag;
    ParseCapture capture = Capture();

    void PutBack() {
        gsDupes = dupes.str();
        gcolCssFiles = std::move(cssFiles);
        gsCssParsed = std::move(cssParsed);
        gsCssImports = std::move(cssImports);
        gsImportSummary = std::move(summary);
        gsngProgressPct = pct;
        gsngProgressStep = step;
        giProgressTicks = ticks;
        gbInScriptTag = inScript;
        gbInIframeTag = inIframe;
        Capture() = std::move(capture);
    }
};

}  // namespace

namespace {

// The addresses `scan` would hand the fetchers, from a dry run; false when
// there is no dry run to make (the seam does not prefetch, a dry run is
// under way, the capture was cancelled).
bool DryRun(const std::function<void()>& scan, std::vector<std::string>& addresses) {
    ParserSeam& real = Seam();
    if (gDry || !real.Prefetches() || gbCancelImport) return false;
    DrySeam dry(real);
    Kept kept;
    gDry = true;
    ParserSeam* before = SetSeam(&dry);
    // A dry run only gathers addresses; the real scan meets the same errors.
    // A harness's refusal goes on, once the real state is back.
    std::exception_ptr refusal;
    try {
        scan();
    } catch (...) {
        try {
            app::PassOver();
        } catch (...) {
            refusal = std::current_exception();
        }
    }
    SetSeam(before);
    gDry = false;
    kept.PutBack();
    if (refusal) std::rethrow_exception(refusal);
    addresses = std::move(dry.addresses);
    return true;
}

}  // namespace

bool InDryRun() { return gDry; }

void PrefetchFor(const std::string& docNum, const std::function<void()>& scan) {
    std::vector<std::string> addresses;
    if (DryRun(scan, addresses) && !addresses.empty()) Seam().Prefetch(addresses, docNum);
}

std::vector<std::string> ReferencesOf(const std::function<void()>& scan) {
    std::vector<std::string> addresses;
    DryRun(scan, addresses);
    return addresses;
}

namespace {
// The pages of the live PagesPrefetched, with their texts; null without one.
std::set<std::pair<std::string, std::string>>* gPrefetched = nullptr;
std::string PageKey(const std::string& docNum, const std::string& address) { return docNum + '\n' + address; }

int gPrefetchedHolders = 0;
}  // namespace

PagesPrefetched::PagesPrefetched() {
    if (gPrefetchedHolders++ == 0) gPrefetched = new std::set<std::pair<std::string, std::string>>;
}
PagesPrefetched::~PagesPrefetched() {
    if (--gPrefetchedHolders > 0) return;
    delete gPrefetched;
    gPrefetched = nullptr;
}
void PagesPrefetched::Add(const std::string& docNum, const std::string& address, const std::string& html) {
    if (gPrefetched) gPrefetched->emplace(PageKey(docNum, address), html);
}

bool PagePrefetched(const std::string& docNum, const std::string& address, const std::string& html) {
    return gPrefetched && gPrefetched->count({PageKey(docNum, address), html}) > 0;
}

}  // namespace capture
