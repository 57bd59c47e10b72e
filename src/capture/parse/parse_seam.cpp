/*
 * Answers the parsers' questions by passing each one on to the program's fetchers, address
 * helpers, file functions and import progress window. Record files are reached by turning a
 * document number and a bare name into a path first, and an empty path counts as a file that is
 * not there. Window calls act only while the progress window is loaded. Seam() hands out this
 * implementation until SetSeam puts another in its place.
 */
#include "capture/parse/parse_seam.h"

#include <sys/stat.h>

#include <filesystem>

#include "app/capture_state.h"
#include "app/files.h"
#include "app/nocase.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_prefetch.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/common/import_prog.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/url_quick.h"
#include "capture/fetch/video.h"
#include "capture/common/write_file.h"
#include "platform/ui/loop.h"

namespace capture {

namespace {

// The program's answers: the fetchers and address helpers of the capture,
// the record folder through the file writer, and the import progress window.
class ProgramSeam : public ParserSeam {
public:
    // The fetcher fills localName and refused through its reference parameters, and its return
    // value becomes fetched. Only the address, document number and host are passed on; the raw
    // reference plays no part here.
    FetchResult Fetch(const FetchRequest& r) override {
        FetchResult out;
        out.fetched = r.script ? GetWebCacheJS(r.address, r.docNum, r.host, out.localName, out.refused)
                               : GetWebCache(r.address, r.docNum, r.host, out.localName, out.refused);
        return out;
    }
    std::string ScannedSheet(const FetchRequest& r) override { return SheetSavedBefore(r.address, r.docNum); }
    void SheetScanned(const std::string& docNum, const std::string& address, const std::string& name) override {
        // Only a links run saves the same sheets for page after page.
        if (!gsLinksPageUrl.empty()) NoteSheetScanned(docNum, address, name);
    }
    bool Prefetches() const override { return true; }
    void PrefetchDone() override { capture::DoneWithFetched(); }
    // The capture:: in front of the call matters: the bare name would find this method first and
    // call itself without end. The same holds for the other forwards whose target has the same
    // name and parameters, such as BuildUrlQuick and UrlClean.
    void Prefetch(const std::vector<std::string>& addresses, const std::string& docNum) override {
        capture::Prefetch(addresses, docNum);
    }
    std::string BuildUrlQuick(const std::string& docNum, const std::string& reference) override {
        return capture::BuildUrlQuick(docNum, reference);
    }
    std::string GetDomain(const std::string& address) override { return ::GetDomain(address); }
    std::string IsSavedName(const std::string& reference) override { return capture::IsSavedName(reference); }
    bool IsVideo(const std::string& name, std::string& attribute) override { return ::IsVideo(name, attribute); }
    std::string UrlClean(const std::string& text, const std::string& local, const std::string& attribute,
                         std::int32_t position) override {
        return capture::UrlClean(text, local, attribute, position);
    }
    void GetVidPath(const std::string& address) override { capture::GetVidPath(address); }

    bool FileExists(const std::string& docNum, const std::string& name) override {
        const std::string path = RecordPath(docNum, name);
        return !path.empty() && FileExist(path);
    }
    std::string ReadFile(const std::string& docNum, const std::string& name) override {
        const std::string path = RecordPath(docNum, name);
        return path.empty() ? std::string() : ReadFileQuick(path);
    }
    // Writes only when the name gives a path and that path passes the record folder test.
    // Otherwise nothing is written and the caller gets no sign of it.
    void WriteFile(const std::string& docNum, const std::string& name, const std::string& text) override {
        const std::string path = RecordPath(docNum, name);
        if (!path.empty() && InRecordFolder(path, docNum)) capture::WriteFile(path, text);
    }
    std::vector<std::string> ListFiles(const std::string& docNum) override { return ListFilesEnding(docNum, {}); }
    // Also serves ListFiles, which passes an empty ending. Names come back bare, without the
    // folder, in the order ListFolder reports them.
    std::vector<std::string> ListFilesEnding(const std::string& docNum, std::string_view ending) override {
        std::vector<std::string> out;
        const std::string folder = RecordFolder(docNum);
        ListFolder(folder, [&](std::string_view name, EntryKind kind) {
            if (nocase::Ends(name, ending) && PlainFile(folder, name, kind, false)) out.emplace_back(name);
        });
        return out;
    }
    std::int64_t FileSize(const std::string& docNum, const std::string& name) override {
        // Asked for every file just saved, only to count the capture's bytes:
        // a plain file of a safe name is read as it lies, without proving the
        // folder again (its writer did, a moment before).
        if (!name.empty() && LeafName(name) == name) {
            // lstat does not follow a symbolic link, so a link fails the S_ISREG test and takes
            // the slower path through RecordPath below.
            struct stat st {};
            if (::lstat((RecordFolder(docNum) + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return static_cast<std::int64_t>(st.st_size);
        }
        const std::string path = RecordPath(docNum, name);
        std::error_code ec;
        // On failure file_size returns the largest unsigned value, which would spoil a byte count,
        // so the error code is tested and 0 returned. An empty path never reaches file_size and
        // gives 0 too.
        const auto n = path.empty() ? 0 : std::filesystem::file_size(path, ec);
        return ec ? 0 : static_cast<std::int64_t>(n);
    }

    void ShowStatus(const std::string& text) override {
        if (auto* f = frmImportProg.IfLoaded()) {
            // A linked page of a links run: one of many stages a second.
            if (gbLinksImport && !gsLinksPageUrl.empty()) ShowStage(*f, text);
            else f->Label1.Text(text);
        }
    }
    void ShowResource(const std::string& text) override {
        if (auto* f = frmImportProg.IfLoaded()) ShowResourceName(*f, text);
    }
    void ShowAnalyzing(bool on) override {
        if (auto* f = frmImportProg.IfLoaded()) capture::ShowAnalyzing(*f, on);
    }
    // The pointer leads into the form itself and is null while no window is loaded, so callers
    // test it and do not keep it beyond the window's unloading.
    ui::PictureBox* ProgressBar() override {
        auto* f = frmImportProg.IfLoaded();
        return f ? &f->Picture1 : nullptr;
    }
    void CloseProgress() override {
        if (auto* f = frmImportProg.IfLoaded()) f->Unload();
    }
    // The menu is shown again whether or not the progress window is loaded.
    void RepaintWindows() override {
        if (auto* f = frmImportProg.IfLoaded()) f->Refresh();
        ShowMenu();
    }
    void Yield() override { ui::DoEventsBetweenSteps(); }
    // The delay must not be negative: the cast would turn -1 into 4294967295 milliseconds.
    void Pause(int ms) override { ui::Sleep(static_cast<std::uint32_t>(ms)); }
};

// Not owned: whoever sets a seam keeps it alive until another is set. Null stands for the
// program's own.
ParserSeam* gSeam = nullptr;

}  // namespace

// The program's seam is built on the first call and lives until the program ends. gSeam is read
// anew at each call, so a reference taken before SetSeam still leads to the earlier seam.
ParserSeam& Seam() {
    static ProgramSeam program;
    return gSeam ? *gSeam : program;
}

// The returned pointer can be handed back later to restore the former state, even when it is null.
ParserSeam* SetSeam(ParserSeam* seam) {
    ParserSeam* before = gSeam;
    gSeam = seam;
    return before;
}

}  // namespace capture
