// What the parsers ask of the rest of the capture: the resource fetchers
// (fetch one reference into the record folder under a local name, the
// absolute form of a reference, host names, video files), the files of the
// record folder, and the progress window. The program answers through the
// fetchers and the import engine; tests answer from memory and record what
// was asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/nocase.h"

namespace ui {
class PictureBox;
}

namespace capture {

struct FetchRequest {
    std::string reference;  // the reference as the text names it
    std::string address;    // what to fetch: absolute when its base is known
    std::string docNum;
    std::string host;       // the reference's host when it lies on another site, else empty
    bool script = false;    // a script (or a sheet a script names): the script fetcher
};

struct FetchResult {
    bool fetched = false;   // the resource lies in the record folder under localName
    std::string localName;
    bool refused = false;   // declined as not worth fetching
};

class ParserSeam {
public:
    virtual ~ParserSeam() = default;

    // The resource fetchers and their address helpers (the neutral
    // answers serve a seam that fetches from memory).
    virtual FetchResult Fetch(const FetchRequest& request) = 0;
    // The bare file name when a file of that name lies in the record folder,
    // else the absolute address of the reference.
    virtual std::string BuildUrlQuick(const std::string& /*docNum*/, const std::string& reference) {
        return reference;
    }
    virtual std::string GetDomain(const std::string& /*address*/) { return {}; }
    // The local name saved for an extension-less reference, or "".
    virtual std::string IsSavedName(const std::string& /*reference*/) { return {}; }
    // True for a video or audio file; `attribute` names the tag attribute
    // that carries it ("filename", "src") when the page needs a parameter.
    virtual bool IsVideo(const std::string& /*name*/, std::string& /*attribute*/) { return false; }
    // The page text with the video tag before `position` (1-based, in that
    // text) completed by a parameter naming the local file.
    virtual std::string UrlClean(const std::string& text, const std::string& /*local*/,
                                 const std::string& /*attribute*/, std::int32_t /*position*/) {
        return text;
    }
    // Downloads the video of a video site's page, when the address names one.
    virtual void GetVidPath(const std::string& /*address*/) {}

    // The record folder (bare names only; anything else is not there).
    virtual bool FileExists(const std::string& docNum, const std::string& name) = 0;
    virtual std::string ReadFile(const std::string& docNum, const std::string& name) = 0;  // bytes; "" when missing
    // Replaces the file (never deleting it first); nothing for an empty text
    // or while the import is cancelled.
    virtual void WriteFile(const std::string& docNum, const std::string& name, const std::string& text) = 0;
    virtual std::vector<std::string> ListFiles(const std::string& docNum) = 0;
    // The files whose names end in `ending` (in any case).
    virtual std::vector<std::string> ListFilesEnding(const std::string& docNum, std::string_view ending) {
        std::vector<std::string> out;
        for (std::string& name : ListFiles(docNum))
            if (nocase::Ends(name, ending)) out.push_back(std::move(name));
        return out;
    }
    virtual std::int64_t FileSize(const std::string& docNum, const std::string& name) = 0;

    // A style sheet already saved and scanned in the record folder from the
    // request's address, its file unchanged since: its name (the sheet is
    // then neither fetched nor scanned again), else "".
    virtual std::string ScannedSheet(const FetchRequest& /*request*/) { return {}; }
    // The sheet saved from `address` under `name` is scanned and rewritten.
    virtual void SheetScanned(const std::string& /*docNum*/, const std::string& /*address*/,
                              const std::string& /*name*/) {}

    // Fetchers that can download many references at once: the parsers then
    // list what a scan will ask for (a dry run) and hand it over first.
    virtual bool Prefetches() const { return false; }
    virtual void Prefetch(const std::vector<std::string>& /*addresses*/, const std::string& /*docNum*/) {}
    // The page is collected: what its prefetches brought is in the record
    // folder, and the rest is of no further use.
    virtual void PrefetchDone() {}

    // The progress window and the message loop.
    virtual void ShowStatus(const std::string& /*text*/) {}     // the status line
    virtual void ShowResource(const std::string& /*text*/) {}   // the resource in work, repainted
    virtual void ShowAnalyzing(bool /*on*/) {}                  // "Analyzing..."
    virtual ui::PictureBox* ProgressBar() { return nullptr; }
    virtual void CloseProgress() {}                            // on cancel
    virtual void RepaintWindows() {}
    virtual void Yield() {}
    virtual void Pause(int /*ms*/) {}
};

// The seam the parsers use: the program's unless a test set its own.
ParserSeam& Seam();
// Sets the seam (nullptr: the program's again); returns the one before.
ParserSeam* SetSeam(ParserSeam* seam);

}  // namespace capture
