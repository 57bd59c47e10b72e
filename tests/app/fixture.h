// A scratch program environment for the shared services: a temporary
// folder holding the data folder, the program folder and the settings
// store, removed at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/globals.h"
#include "platform/os/settings.h"
#include "support/runstate/run_state.h"

namespace apptest {

inline std::string MakeTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "enotra-app-XXXXXX").string();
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

class AppEnv : public ::testing::Test {
protected:
    void SetUp() override {
        runstate::ForgetEarlierRun();  // whatever an earlier test of the process left in the run's flags
        root = MakeTempDir();
        gsAppDir = "Test eNotra";
        gsAppPath = root + "/prog/" + gsAppDir;
        gsDataPath = root + "/data";
        std::filesystem::create_directories(gsAppPath);
        std::filesystem::create_directories(gsDataPath + "/Web/1");
        os::SetSettingsFolder(root + "/config");
    }
    void TearDown() override {
        os::SetSettingsFolder("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

}  // namespace apptest

#include "app/records_view.h"
#include "platform/vb/error.h"

namespace apptest {

// One current row of the records recordset, or none (3021) when `docNum`
// is Null.
class OneRow : public app::RecordsView {
public:
    vb::Variant docNum = vb::Variant(7);
    vb::Variant title = vb::Variant("A title");
    vb::Variant Field(const std::string& name) override {
        if (docNum.IsNull()) vb::Raise(vb::err::NoCurrentRecord);
        if (name == "DocNum") return docNum;
        if (name == "Title") return title;
        vb::Raise(vb::err::ItemNotFound);
    }
    void SetField(const std::string& name, const vb::Variant& v) override {
        if (docNum.IsNull()) vb::Raise(vb::err::NoCurrentRecord);
        if (name == "Title") title = v;
    }
};

}  // namespace apptest
