// The parsers' unit tests run against a seam that answers from memory: a
// small web of addresses and their bodies, a record folder of files, and a
// record of every fetch asked for. Like the program's fetchers it hands the
// scripts and pages it saves back to the script and frame-page scanners.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/capture_state.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "capture/common/leaf_name.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_seam.h"
#include "capture/parse/parse_state.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace parsetest {

// Tests fill web with what the site serves and read files, fetches and the other lists afterwards.
// Record numbers are ignored: one folder serves them all.
class MemorySeam : public capture::ParserSeam {
public:
    std::map<std::string, std::string> web;    // absolute address -> body
    // files and shown share their keys and are written together by Put. Has, File and ReadFile
    // look in files while ListFiles reads shown, so an entry added to only one of them is seen by
    // half the methods.
    std::map<std::string, std::string> files;  // record folder: lower-case name -> bytes
    std::map<std::string, std::string> shown;  // lower-case name -> name as saved
    std::vector<capture::FetchRequest> fetches;
    std::set<std::string> refuse;              // addresses the fetcher declines
    std::vector<std::string> resources;        // what the progress window showed
    bool scanSaved = true;                     // scripts to ParseJS, pages to HtmlParseQuick
    int yields = 0;

    // Logs the request before anything can stop it, so cancelled, refused and unknown addresses
    // appear in fetches too. Only an address found in web is stored and reported as fetched.
    capture::FetchResult Fetch(const capture::FetchRequest& r) override {
        fetches.push_back(r);
        capture::FetchResult out;
        if (gbCancelImport) return out;
        if (refuse.count(r.address)) {
            out.refused = true;
            return out;
        }
        std::string address = r.address;
        auto it = web.find(address);
        // The exact address wins, then the address without its query. A test can thus serve one
        // body for every query, or a separate one for "a.php?x=1".
        if (it == web.end()) {
            const auto q = address.find('?');
            if (q != std::string::npos) it = web.find(address.substr(0, q));
        }
        if (it == web.end()) return out;
        const std::string base = capture::LeafName(TrimSubdir(address.substr(0, address.find('?'))));
        std::string name = base;
        // A name another file holds gets a number, as the fetcher does.
        for (int n = 1; Has(name) && File(name) != it->second; ++n) {
            // Numbers are put on the base name, not on the last try: logo.gif, logo1.gif,
            // logo2.gif. The loop also ends at a file with the same bytes, so equal bodies share
            // one name.
            const auto dot = base.rfind('.');
            name = dot == std::string::npos ? base + std::to_string(n)
                                            : base.substr(0, dot) + std::to_string(n) + base.substr(dot);
        }
        // Stored before the scan below, so that a fetch made from within the scan finds this name
        // taken.
        Put(name, it->second);
        gsDupes.Add(name);
        out.fetched = true;
        out.localName = name;
        // The scanners may fetch in turn through this same seam. An empty result leaves the bytes
        // as stored. A rewritten file no longer equals its body in web, so fetching that address
        // again gives it a numbered name.
        if (scanSaved) {
            if (capture::scan::Ends(name, ".js")) {
                bool notScript = false;
                const std::string scanned = capture::ParseJS(it->second, address, r.docNum, "<img", name, notScript);
                if (!scanned.empty()) Put(name, scanned);
            } else if (capture::scan::Ends(name, ".htm") || capture::scan::Ends(name, ".html")) {
                const std::string scanned = capture::HtmlParseQuick(it->second, r.docNum, name);
                if (!scanned.empty()) Put(name, scanned);
            }
        }
        return out;
    }
    std::string BuildUrlQuick(const std::string&, const std::string& ref) override {
        const std::string name = TrimSubdir(ref);
        if (Has(name)) return name;
        if (ref.find("://") != std::string::npos || HasJS(ref)) return ref;
        const std::string abs = ResolveUrl(gUrl, ref);
        return abs.empty() ? ref : abs;
    }
    // The leading :: reaches the program's own function; without it the method would call itself
    // without end. IsVideo below needs it for the same reason.
    std::string GetDomain(const std::string& a) override { return ::GetDomain(a); }
    bool IsVideo(const std::string& n, std::string& attr) override { return ::IsVideo(n, attr); }
    // Only noted in videoPages; no video is fetched.
    void GetVidPath(const std::string& a) override { videoPages.push_back(a); }
    std::vector<std::string> videoPages;

    bool FileExists(const std::string&, const std::string& name) override { return Has(name); }
    // A missing file and an empty one both read as "", so use FileExists to tell them apart.
    std::string ReadFile(const std::string&, const std::string& name) override {
        auto it = files.find(Key(name));
        return it == files.end() ? std::string() : it->second;
    }
    // Writes nothing after a cancel or for empty text, so the earlier bytes stay.
    void WriteFile(const std::string&, const std::string& name, const std::string& text) override {
        if (gbCancelImport || text.empty()) return;
        Put(name, text);
    }
    // Names come in the order of their lower-case keys, not in the order they were saved.
    std::vector<std::string> ListFiles(const std::string&) override {
        std::vector<std::string> out;
        for (const auto& [k, v] : shown) out.push_back(v);
        return out;
    }
    std::int64_t FileSize(const std::string&, const std::string& name) override {
        return static_cast<std::int64_t>(ReadFile("", name).size());
    }
    void ShowResource(const std::string& text) override { resources.push_back(text); }
    ui::PictureBox* ProgressBar() override { return bar; }
    void Yield() override { ++yields; }

    // Null unless a test sets it, so the parsers then run without a progress bar.
    ui::PictureBox* bar = nullptr;

    bool Has(const std::string& name) const { return !name.empty() && files.count(Key(name)); }
    // Names differing only in case are one file: saving Logo.GIF over logo.gif replaces its bytes
    // and lists it as Logo.GIF.
    void Put(const std::string& name, const std::string& text) {
        files[Key(name)] = text;
        shown[Key(name)] = name;
    }
    std::string File(const std::string& name) const {
        auto it = files.find(Key(name));
        return it == files.end() ? std::string() : it->second;
    }
    // The addresses fetched, in order.
    std::vector<std::string> Addresses() const {
        std::vector<std::string> out;
        for (const auto& f : fetches) out.push_back(f.address);
        return out;
    }
    // True for an address that was asked for, even if it was refused or not found.
    bool Fetched(const std::string& address) const {
        for (const auto& f : fetches)
            if (f.address == address) return true;
        return false;
    }
    static std::string Key(const std::string& n) { return capture::scan::Lower(n); }
};

// Every test starts from an empty capture on the page http://h.test/dir/p.htm.
class ParseTest : public ::testing::Test {
protected:
    // The parsers keep their state in globals, so it is cleared here as well as in TearDown,
    // whatever ran before.
    void SetUp() override {
        capture::ResetParserState();
        gsDupes.clear();
        gbCancelImport = gbSkipLink = false;
        gbAllowFacebook = gbSkipPagead = gbSkipGoog = false;
        gsLinksPageUrl.clear();
        gUrl = gUrlCheck = "http://h.test/dir/p.htm";
        // The seam in use before is kept so that TearDown can put it back; the program must not
        // hold a pointer to this one once the fixture is gone.
        previous_ = capture::SetSeam(&seam);
    }
    void TearDown() override {
        capture::SetSeam(previous_);
        capture::ResetParserState();
        gsDupes.clear();
        gbCancelImport = gbSkipLink = false;
        gbAllowFacebook = gbSkipPagead = gbSkipGoog = false;
        gUrl.clear();
        gUrlCheck.clear();
    }
    // A resource on the test site, by its address below http://h.test/.
    void Serve(const std::string& path, const std::string& body = "x") { seam.web["http://h.test/" + path] = body; }
    // Runs the full page parser on html as record 7, at the address gUrl holds at the time of the
    // call.
    std::string Page(const std::string& html) { return capture::HtmlParse3(html, gUrl, "7", 0); }

    MemorySeam seam;

private:
    capture::ParserSeam* previous_ = nullptr;
};

}  // namespace parsetest
