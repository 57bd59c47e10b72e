// A scratch data folder for the fetching tests: the shared services' scratch
// environment with the record folder Web/7/ made.
#pragma once

#include <filesystem>
#include <string>

#include "../app/fixture.h"

namespace fetchtest {

using apptest::ReadBytes;
using apptest::WriteBytes;

class DataFolder : public apptest::AppEnv {
protected:
    void SetUp() override {
        AppEnv::SetUp();
        std::filesystem::create_directories(gsDataPath + "/Web/7");
    }
    std::string Folder() const { return gsDataPath + "/Web/7/"; }
};

}  // namespace fetchtest
