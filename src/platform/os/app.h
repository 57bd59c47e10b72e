// The program's own description: where it runs from, its version from the
// build, its title, and whether another instance of the same program folder
// is already running.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ui {
class Loop;
}

namespace os {

class AppObject {
public:
    AppObject();
    ~AppObject();
    AppObject(const AppObject&) = delete;
    AppObject& operator=(const AppObject&) = delete;

    // The folder of the executable, without a trailing "/". Tests set their
    // own program folder; a new folder drops the instance lock of the old.
    const std::string& Path() const;
    void SetPath(std::string folder);

    // The executable's file name ("enotra").
    const std::string& EXEName() const;
    void SetEXEName(std::string name);

    // Version of this build: major.minor.revision.
    int Major() const;
    int Minor() const;
    int Revision() const;

    // The program's title, the caption of a message box that names none.
    std::string Title = "eNotra";
    // The program's help file; empty until the program sets it.
    std::string HelpFile;

    // True when another running process already holds the instance lock of
    // this program folder. The first call takes the lock (held until this
    // object or the process ends, so a crash releases it); the answer is
    // kept. Two program folders are always independent, whatever their names.
    bool PrevInstance();

    // The folder of the instance locks: $XDG_RUNTIME_DIR/eNotra, else
    // ~/.cache/eNotra. Settable for tests.
    std::string LockFolder() const;
    void SetLockFolder(std::string folder);
    // The lock file of the current program folder.
    std::string LockFile() const;

    // The holder of the instance lock hears of later starts of the same
    // program folder: `cameForward` runs in the current loop each time one
    // asks this instance to come forward (only the same user's may ask),
    // and the later start hears that it has. Needs PrevInstance() to have
    // answered false; false when nothing could be set up.
    bool ListenForLaterStarts(std::function<void()> cameForward);
    // A later start: asks the instance that holds the lock to come forward
    // and waits up to `waitMs` for it to say it has. False when none
    // answered in that time.
    bool AskRunningInstanceForward(std::uint32_t waitMs);
    // The socket the holder listens on, beside the lock file.
    std::string BellFile() const;

private:
    mutable std::string path_;
    mutable std::string exeName_;
    mutable bool located_ = false;
    std::string lockFolder_;
    int lockFd_ = -1;
    int prevInstance_ = -1;  // -1 not asked yet
    int bellFd_ = -1;
    int bellWatch_ = 0;
    ui::Loop* bellLoop_ = nullptr;
    std::string bellFile_;
    std::function<void()> cameForward_;
    void Locate() const;
    void ForgetInstanceLock();
    void StopListening(bool loopStillThere);
    void AnswerLaterStarts();
};

// The program's instance.
extern AppObject App;

}  // namespace os
