// Who may use what the program made: the rights of a file or folder, and
// every entry under a folder that the group or others may use.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace programtest {

inline mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

inline std::vector<std::string> OpenToOthers(const std::filesystem::path& root) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (!e.is_symlink() && (ModeOf(e.path()) & 077) != 0) out.push_back(e.path().string());
    return out;
}

// The user's mask as loose as it gets for as long as the object lives.
class LoosestUmask {
public:
    LoosestUmask() : saved_(::umask(0)) {}
    ~LoosestUmask() { ::umask(saved_); }
    LoosestUmask(const LoosestUmask&) = delete;
    LoosestUmask& operator=(const LoosestUmask&) = delete;

private:
    mode_t saved_;
};

}  // namespace programtest
