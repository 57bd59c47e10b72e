// The program's own description: where it runs from, its version from the
// build, its title, and whether another instance of the same program folder
// is already running.
#pragma once

#include <string>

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

private:
    mutable std::string path_;
    mutable std::string exeName_;
    mutable bool located_ = false;
    std::string lockFolder_;
    int lockFd_ = -1;
    int prevInstance_ = -1;  // -1 not asked yet
    void Locate() const;
    void ForgetInstanceLock();
};

// The program's instance.
extern AppObject App;

}  // namespace os
