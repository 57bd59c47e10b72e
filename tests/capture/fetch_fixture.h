// A scratch data folder for the fetching tests: gsDataPath points at a
// temporary folder holding Web/<n>/ record folders, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/globals.h"

namespace fetchtest {

inline std::string MakeTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "enotra-fetch-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    return made;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempDir();
        savedDataPath = gsDataPath;
        gsDataPath = root + "/data";
        std::filesystem::create_directories(gsDataPath + "/Web/7");
    }
    void TearDown() override {
        gsDataPath = savedDataPath;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string Folder() const { return gsDataPath + "/Web/7/"; }
    std::string root, savedDataPath;
};

}  // namespace fetchtest
