// A case of this test program run as a process of its own: the program
// started there runs beside the test's, in the same home, until the test
// ends it (kills it mid-work, or lets it end). The case knows it is the
// other process by the variables it is given.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/app.h"

extern char** environ;

namespace testproc {

// This process's environment for a case of its own: without the variables
// of this run's shard (the case runs whatever share of the binary this
// process was given), with `more` added.
inline std::vector<std::string> EnvironmentForCase(const std::vector<std::string>& more) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0 &&
            std::strncmp(*e, "GTEST_SHARD_STATUS_FILE=", 24) != 0)
            env.push_back(*e);
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// Starts `testCase` ("Suite.Name") of this very binary (also when a rebuild
// has replaced its file since) with that environment; its process id, or 0.
inline pid_t SpawnCase(const std::string& testCase, const std::vector<std::string>& more) {
    std::vector<std::string> env = EnvironmentForCase(more);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + testCase;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

// Inside such a case: the program of this process takes the test's home,
// program folder and a folder of its own for the instance locks (the test
// process holds the lock of its own runs for as long as it lives).
inline void TakeTheTestsHome(const std::filesystem::path& home, const std::string& programFolder,
                             const std::string& lockFolder) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    os::App.SetPath(programFolder);
    os::App.SetLockFolder(lockFolder);
}

}  // namespace testproc
