// A headless run of the program for tests. A Session gives each test its
// own home folder (with config, cache and documents folders under it, and
// the environment pointing there), a program folder whose name ends in
// "eNotra", and a fresh headless loop and scripted services. ProgramTest is
// a GoogleTest fixture around a Session with helpers that act as a user
// would; it fails the test for every box that showed without an answer and
// every answer scripted but never asked for.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/data_object.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/services.h"

namespace harness {

// The runtime error number `f` raises (a vb::Error), 0 when it raises none.
int RaisedError(const std::function<void()>& f);

// The words of another system's desktop in `text` (its menus, tools,
// registry, installer and accounts): what this program's boxes never name.
std::vector<std::string> WordsOfAnotherSystem(const std::string& text);

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The folders of this run (all under one temporary root).
    const std::filesystem::path& Root() const { return root_; }
    const std::filesystem::path& Home() const { return home_; }
    const std::filesystem::path& ConfigDir() const { return config_; }      // XDG_CONFIG_HOME
    const std::filesystem::path& CacheDir() const { return cache_; }        // XDG_CACHE_HOME
    const std::filesystem::path& DataHomeDir() const { return dataHome_; }  // XDG_DATA_HOME
    const std::filesystem::path& DocumentsDir() const { return documents_; }
    const std::filesystem::path& ProgramDir() const { return program_; }    // ".../eNotra"

    // Copies a file or folder into the program folder (resource files).
    void InstallProgramFile(const std::filesystem::path& from, const std::string& as = "");
    // Writes a file (creating folders) and returns its path.
    std::filesystem::path WriteFile(const std::filesystem::path& path, const std::string& content);

    ui::HeadlessLoop& Loop() { return ui::DefaultHeadlessLoop(); }
    ui::HeadlessServices& Services() { return ui::DefaultHeadlessServices(); }

    // Everything that went wrong with the script: boxes shown without an
    // answer, answers and modal actions scripted but never used.
    std::vector<std::string> Problems() const;

private:
    std::filesystem::path root_, home_, config_, cache_, dataHome_, documents_, program_;
    std::map<std::string, std::optional<std::string>> savedEnv_;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Session& S() { return *session_; }
    ui::HeadlessLoop& Loop() { return session_->Loop(); }
    ui::HeadlessServices& Services() { return session_->Services(); }

    // ---- Time ----
    // Runs the program for `ms` of virtual time (timers fire at their times).
    void RunFor(std::uint64_t ms) { Loop().RunFor(ms); }
    void DoEvents() { Loop().DoEvents(); }

    // ---- Scripted answers ----
    void AnswerMsgBox(int result, const std::string& match = "", std::function<void()> whileOpen = {}) {
        Services().AnswerMsgBox(result, match, std::move(whileOpen));
    }
    void AnswerInputBox(std::optional<std::string> text, const std::string& match = "") {
        Services().AnswerInputBox(std::move(text), match);
    }
    void AnswerFileDialog(std::optional<std::string> path) { Services().AnswerFileDialog(std::move(path)); }
    void ChoosePopupItem(const std::string& item) { Services().ChoosePopupItem(item); }
    // What the user does while the named form is shown modally.
    void OnModal(const std::string& form, std::function<void(ui::Form&)> action) {
        Loop().OnModal(form, std::move(action));
    }
    // The message boxes shown so far.
    std::vector<ui::HeadlessServices::Record> Boxes() const;
    // Takes the problems so far as handled (for a test that checks one).
    void ForgetProblems();

    // ---- A user's hands ----
    void Click(ui::Control& c, float x = 15, float y = 15) { c.UserClick(x, y); }
    void DblClick(ui::Control& c, float x = 15, float y = 15) { c.UserDblClick(x, y); }
    void RightClick(ui::Control& c, float x = 15, float y = 15);
    // Focuses the control (as a click into it does) and types the text.
    void Type(ui::Control& c, const std::string& text);
    // One key on the control (focused first).
    void PressKey(ui::Control& c, int keyCode, int shift = 0, int ascii = 0);
    // One key on whatever has the focus (the form when nothing has).
    void PressKey(int keyCode, int shift = 0, int ascii = 0);
    // Picks a menu item: opens its menus on the way, then the item.
    void ChooseMenu(ui::Menu& item) { item.UserClick(); }
    // Drops data on a control; returns the effect the control chose.
    int Drop(ui::Control& c, ui::DataObject& data, float x = 15, float y = 15) { return c.UserDrop(data, x, y); }
    int DropText(ui::Control& c, const std::string& text, int format = ui::vbCFText);
    int DropFiles(ui::Control& c, const std::vector<std::string>& files);
    // A manual drag: `source` starts dragging and is dropped on `target`.
    void DragTo(ui::Control& source, ui::Control& target, float x = 15, float y = 15) {
        source.Drag(1);
        target.UserDragDrop(source, x, y);
    }
    // Closes the window with its close button (QueryUnload with 0).
    bool CloseWindow(ui::Form& f) { return f.UserClose(); }

private:
    std::unique_ptr<Session> session_;
    std::size_t problemsSeen_ = 0;
    std::size_t unusedSeen_ = 0;
};

}  // namespace harness
