// Runs a case of this test program in a process of its own that sees a
// small file system of its own at a folder: a tmpfs of a few megabytes,
// mounted in a mount namespace of that process alone, so a disk that fills
// up is a real one (the kernel's "no space left on device") and nothing
// outside the process ever sees it. Made as root, or in a user namespace
// of the process where the system allows one.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/own_process.h"

namespace testproc {

// The environment variable that names the small disk's folder to the case.
inline constexpr const char* kSmallDiskEnv = "ENOTRA_SMALL_DISK";
// The status of a run whose file system could not be made.
inline constexpr int kNoSmallDisk = 77;

namespace detail {
inline bool WriteAll(const char* path, const char* text) {
    int fd = ::open(path, O_WRONLY);
    if (fd < 0) return false;
    const auto n = static_cast<ssize_t>(std::strlen(text));
    const bool ok = ::write(fd, text, static_cast<size_t>(n)) == n;
    ::close(fd);
    return ok;
}
}  // namespace detail

// Runs `testCase` ("Suite.Name") of this very binary with a tmpfs of
// `bytes` mounted at `folder` (made if missing), its path in
// ENOTRA_SMALL_DISK and `env` added to the environment. The case's exit
// status (0 when it passed), kNoSmallDisk when the file system could not
// be made, or -1 when the process could not start.
inline int RunCaseOnSmallDisk(const std::filesystem::path& folder, long long bytes, const std::string& testCase,
                              const std::vector<std::string>& env = {}) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Everything the child needs is made before the fork: after it, only
    // plain system calls.
    std::vector<std::string> more = {std::string(kSmallDiskEnv) + "=" + folder.string()};
    more.insert(more.end(), env.begin(), env.end());
    std::vector<std::string> vars = EnvironmentForCase(more);
    std::vector<char*> envp;
    for (auto& e : vars) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + testCase;
    char* argv[] = {self.data(), filter.data(), nullptr};
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    const std::string target = folder.string();
    const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1";
    const bool root = ::geteuid() == 0;

    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!root) {
            if (::unshare(CLONE_NEWUSER) != 0) ::_exit(kNoSmallDisk);
            detail::WriteAll("/proc/self/setgroups", "deny");
            if (!detail::WriteAll("/proc/self/uid_map", uidMap.c_str()) ||
                !detail::WriteAll("/proc/self/gid_map", gidMap.c_str()))
                ::_exit(kNoSmallDisk);
        }
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(kNoSmallDisk);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kNoSmallDisk);
        if (::mount("tmpfs", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            ::_exit(kNoSmallDisk);
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(kNoSmallDisk);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace testproc
