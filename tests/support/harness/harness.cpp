/*
 * Points the process at a throwaway folder tree, clears the shared UI state, drives controls
 * through their user-level calls and reports what a test script left unresolved. Session's
 * constructor saves the environment before changing it, and its destructor restores it and deletes
 * the tree. The loop, services, keyboard and screen belong to the process, not to the Session, so
 * two Sessions alive at once would disturb each other. ProgramTest makes a Session in SetUp and
 * reads the problems in TearDown before letting it go.
 */
#include "support/harness/harness.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/ui/keyboard.h"
#include "support/runstate/run_state.h"
#include "platform/ui/screen.h"
#include "platform/vb/error.h"

namespace harness {

namespace fs = std::filesystem;

namespace {
// TMPDIR is in the list although the constructor never sets it, so a test's own change to it is
// undone too.
const char* kEnv[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "TMPDIR"};
}

int RaisedError(const std::function<void()>& f) {
    // Only vb::Error is turned into a number; another exception passes through to the caller.
    try {
        f();
    } catch (const vb::Error& e) {
        return e.Number();
    }
    return 0;
}

// The search is a case-sensitive substring match, hence both "WordPad" and "Wordpad" in the table.
// Hits come back in table order, each once: "Run WordPad.exe" gives "WordPad" and ".exe".
std::vector<std::string> WordsOfAnotherSystem(const std::string& text) {
    static const char* const kWords[] = {"Windows",       "Vista",          "UAC",          "administrator",
                                         "Registry",      "registry",       "Internet Explorer", "Start >",
                                         "Programs menu", "My Documents",   "Control Panel", "WordPad",
                                         "Wordpad",       "command prompt", "Run as",       ".exe",
                                         "installer",     "Safari"};
    std::vector<std::string> found;
    for (const char* w : kWords)
        if (text.find(w) != std::string::npos) found.push_back(w);
    return found;
}

Session::Session() {
    for (const char* name : kEnv) {
        const char* v = std::getenv(name);
        // An unset variable is kept apart from an empty one: the destructor unsets the first and
        // sets the second back to "".
        savedEnv_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    // mkdtemp writes the unique suffix over the X's in place, so it needs a writable string. A
    // failure throws here, before any variable has been changed.
    std::string tmpl = (fs::temp_directory_path() / "enotra-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = tmpl;
    home_ = root_ / "home";
    config_ = home_ / ".config";
    cache_ = home_ / ".cache";
    dataHome_ = home_ / ".local" / "share";
    // Some runs name the documents folder as a user's language would
    // ("Документы"), with marks that addresses escape, to show that nothing
    // depends on a plain ASCII path.
    const char* documents = std::getenv("ENOTRA_TEST_DOCUMENTS");
    documents_ = home_ / (documents && *documents ? documents : "Documents");
    program_ = root_ / "opt" / "eNotra";
    for (const auto& p : {home_, config_, cache_, dataHome_, documents_, program_}) fs::create_directories(p);
    // The desktop's own record of where the documents folder is.
    std::ofstream(config_ / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/" << documents_.filename().string() << "\"\n";
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);

    // These objects live on between tests, so what an earlier test left in them could carry over
    // without this.
    ui::SetCurrentLoop(nullptr);
    ui::SetServices(nullptr);
    Loop().Reset();
    Services().Reset();
    ui::Keyboard().Reset();
    ui::Screen().SetSize(1920, 1080);
    ui::Screen().SetTwipsPerPixel(15, 15);
    ui::SetAppTitle("eNotra");
}

Session::~Session() {
    for (const auto& [name, value] : savedEnv_) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    // With an error code, remove_all reports a failure without throwing, which would end the
    // process in a destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// Without `as` the source's own name is kept. Folders are copied with their contents, and files
// already there are replaced.
void Session::InstallProgramFile(const fs::path& from, const std::string& as) {
    fs::path to = program_ / (as.empty() ? from.filename() : fs::path(as));
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

fs::path Session::WriteFile(const fs::path& path, const std::string& content) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::vector<std::string> Session::Problems() const {
    auto& services = ui::DefaultHeadlessServices();
    std::vector<std::string> out = services.Failures();
    for (const auto& a : services.UnusedAnswers()) out.push_back("scripted answer never asked for: " + a);
    if (std::size_t n = ui::DefaultHeadlessLoop().PendingModalScripts())
        out.push_back(std::to_string(n) + " modal action(s) scripted for forms never shown modally");
    return out;
}

void ProgramTest::SetUp() {
    session_ = std::make_unique<Session>();
    // Each test is a new run of the program, whatever an earlier test in
    // this process left in its flags.
    runstate::ForgetEarlierRun();
}

void ProgramTest::TearDown() {
    const auto& failures = Services().Failures();
    // Failures before problemsSeen_ were accepted by ForgetProblems: with 2 of 3 forgotten, only
    // the third is reported. The Session must still exist here, because Services() and Loop() go
    // through it.
    for (std::size_t i = problemsSeen_; i < failures.size(); ++i) ADD_FAILURE() << failures[i];
    if (!unusedSeen_) {
        for (const auto& a : Services().UnusedAnswers()) ADD_FAILURE() << "scripted answer never asked for: " << a;
        if (std::size_t n = Loop().PendingModalScripts())
            ADD_FAILURE() << n << " modal action(s) scripted for forms never shown modally";
    }
    session_.reset();
}

void ProgramTest::ForgetProblems() {
    problemsSeen_ = Services().Failures().size();
    // A flag, not a count: TearDown then skips unused answers and modal actions altogether, also
    // those scripted after this call.
    unusedSeen_ = 1;
}

std::vector<ui::HeadlessServices::Record> ProgramTest::Boxes() const {
    std::vector<ui::HeadlessServices::Record> out;
    for (const auto& r : ui::DefaultHeadlessServices().Records())
        if (r.kind == "MsgBox") out.push_back(r);
    return out;
}

void ProgramTest::RightClick(ui::Control& c, float x, float y) {
    c.UserMouseDown(ui::vbRightButton, 0, x, y);
    c.UserMouseUp(ui::vbRightButton, 0, x, y);
}

void ProgramTest::Type(ui::Control& c, const std::string& text) {
    if (!c.HasFocus()) c.UserFocus();
    c.UserType(text);
}

void ProgramTest::PressKey(ui::Control& c, int keyCode, int shift, int ascii) {
    if (!c.HasFocus()) c.UserFocus();
    c.UserKey(keyCode, shift, ascii);
}

// The focused control comes first, then the active form; with neither, the key is dropped.
void ProgramTest::PressKey(int keyCode, int shift, int ascii) {
    if (ui::Control* c = ui::FocusedControl()) {
        c->UserKey(keyCode, shift, ascii);
        return;
    }
    if (ui::Form* f = ui::Screen().ActiveForm()) f->UserKey(keyCode, shift, ascii);
}

int ProgramTest::DropText(ui::Control& c, const std::string& text, int format) {
    ui::DataObject d;
    d.SetText(text, format);
    return c.UserDrop(d);
}

int ProgramTest::DropFiles(ui::Control& c, const std::vector<std::string>& files) {
    ui::DataObject d;
    d.SetFiles(files);
    return c.UserDrop(d);
}

}  // namespace harness
