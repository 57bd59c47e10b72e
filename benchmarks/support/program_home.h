// What the benchmarks that run the whole program share: a home and program
// folder laid down under a folder of the benchmark's own, as an installation
// leaves them before the first start; the user's answers to the start's
// boxes; and the desktop view (Qt on the offscreen platform) the program
// shows itself on.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/qt_loop.h"
#include "gui/view.h"
#include "platform/os/app.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"

namespace bench {

// The environment of a user whose home is root/home, with the program
// installed in root/opt/eNotra.
inline void UseHome(const std::filesystem::path& root) {
    const std::filesystem::path home = root / "home";
    auto set = [](const char* name, const std::filesystem::path& value) { setenv(name, value.c_str(), 1); };
    set("HOME", home);
    set("XDG_CONFIG_HOME", home / ".config");
    set("XDG_CACHE_HOME", home / ".cache");
    set("XDG_DATA_HOME", home / ".local/share");
    set("XDG_DOCUMENTS_DIR", home / "Documents");
    os::App.SetPath((root / "opt" / "eNotra").string());
    os::App.SetLockFolder((root / "locks").string());
}

// A fresh home and program folder under `root` (the program folder's files
// from `programDir`, the program itself left out), then UseHome.
inline void LayDownHome(const std::filesystem::path& root, const std::filesystem::path& programDir) {
    namespace fs = std::filesystem;
    const fs::path home = root / "home";
    for (const char* d : {".config", ".cache", ".local/share", "Documents"}) fs::create_directories(home / d);
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    const fs::path program = root / "opt" / "eNotra";
    fs::create_directories(program);
    for (const auto& e : fs::directory_iterator(programDir))
        if (e.path().filename() != "enotra")
            fs::copy(e.path(), program / e.path().filename(), fs::copy_options::recursive);
    UseHome(root);
}

// A fresh installation under `root` (LayDownHome) with the installer's
// folder the first start lays the tutorial down from: the tutorial the
// build made (`generatedResources`/tutorial) and its page and version file
// from the sources (`sourceDir`/resources/tutorial).
inline void LayDownInstallation(const std::filesystem::path& root, const std::filesystem::path& programDir,
                                const std::filesystem::path& generatedResources,
                                const std::filesystem::path& sourceDir) {
    namespace fs = std::filesystem;
    LayDownHome(root, programDir);
    const fs::path installer = root / "opt" / "eNotraTmp";
    fs::create_directories(installer);
    fs::copy(generatedResources / "tutorial", installer, fs::copy_options::recursive);
    for (const char* name : {"eNotra.htm", "v32.txt"})
        fs::copy_file(sourceDir / "resources" / "tutorial" / name, installer / name);
}

// Answers every box as a user who only wants the program to do the one
// thing asked of it would, and says on standard error what was asked.
class StartAnswers : public ui::HeadlessServices {
public:
    int MsgBox(const ui::MessageBoxRequest& box) override {
        std::string prompt = box.prompt;
        for (char& c : prompt)
            if (c == '\r' || c == '\n') c = ' ';
        std::fprintf(stderr, "box: %s\n", prompt.c_str());
        if (int answer = Special(prompt)) return answer;
        switch (box.Buttons()) {
        case ui::vbOKOnly: return ui::vbOK;
        case ui::vbOKCancel: return ui::vbOK;
        default: return ui::vbNo;  // no updates check, no hint again, no extra questions
        }
    }

protected:
    // An answer of its own to a box, or 0.
    virtual int Special(const std::string&) { return 0; }
};

// The desktop view: Qt on the offscreen platform (unless the caller chose
// one), the program's loop over Qt's, kept to the end as the program's is.
inline std::unique_ptr<QApplication> DesktopApp(const char* program) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int qargc = 1;
    static std::string name;
    name = program;
    static char* qargv[] = {name.data(), nullptr};
    auto app = std::make_unique<QApplication>(qargc, qargv);
    ui::SetCurrentLoop(new gui::QtLoop);
    gui::View::Instance().Install();
    return app;
}

}  // namespace bench
