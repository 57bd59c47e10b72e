// The desktop shell: opening a document or an address with the user's default
// program, and the folders the program asks the system for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The home, config and cache folders and Environ() are part of what the
// shell offers; they live with the file helpers.
#include "platform/os/files.h"

namespace os {

// What opens an address or a document. The argument has been checked by
// ShellOpen and is handed on as one argument, never through a shell.
class Opener {
public:
    virtual ~Opener() = default;
    virtual bool Open(const std::string& target) = 0;
    // The program through which documents are opened; empty when there is
    // none, so nothing would open them.
    virtual std::string Program() const = 0;
};

// Starts the desktop's opener (xdg-open) with the target as its argument.
class DesktopOpener : public Opener {
public:
    bool Open(const std::string& target) override;
    std::string Program() const override;
};

// Records what would have been opened; the headless default, and the one
// tests install.
class RecordingOpener : public Opener {
public:
    bool Open(const std::string& target) override {
        opened.push_back(target);
        return answer;
    }
    std::string Program() const override { return program; }
    std::vector<std::string> opened;
    bool answer = true;              // what Open reports
    std::string program = "xdg-open";  // what Program reports
};

// The opener in use: by default a DesktopOpener when a desktop session is
// there, else a RecordingOpener. Setting null restores the default.
std::shared_ptr<Opener> GetOpener();
void SetOpener(std::shared_ptr<Opener> opener);

// The argument that opening `target` hands on, or nothing when it is
// refused. Accepted: http, https and ftp addresses with a host, mailto
// addresses (keeping only their subject, body, cc and bcc fields: the mail
// program must not be told to attach a file), file: URLs of an existing
// local file or folder, and existing
// local paths (handed on as their absolute canonical path). Surrounding blanks
// and one pair of double quotes are removed. Everything else is refused:
// other schemes (javascript:, data:, ...), control characters, missing
// files, drive-letter paths, and files that opening would run (IsRunnableFile).
std::optional<std::string> CheckOpenTarget(const std::string& target);
// A mailto address with every field but subject, body, cc and bcc left out.
std::string KeptMailFields(const std::string& address);

// True for a file that the desktop would run rather than show: a regular
// file with an execute permission bit, a program (ELF) or a script (a "#!"
// line), a desktop entry, or a file named as a program or script of another
// system (".exe", ".bat", ".jar", ".sh", ".py", ...).
bool IsRunnableFile(const std::string& path);

// Opens `target` with its default program. False when it was refused or
// could not be started.
bool ShellOpen(const std::string& target);

// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs in the
// config folder, else ~/Documents. The folder may not exist.
std::string DocumentsFolder();
// The value of one entry of a user-dirs.dirs text ("$HOME/..." or an
// absolute path), or empty.
std::string ParseUserDir(const std::string& userDirs, const std::string& name, const std::string& home);

// Where the program's Windows-folder questions are answered:
// - the system drive, whose root a path such as "C:\" names: the user's
//   home folder;
// - the Windows folder: "/usr", the system's own installation;
// - the system folder: "/usr/lib", where its shared libraries live.
std::string SystemDrive();
std::string WindowsFolder();
std::string SystemFolder();

}  // namespace os
