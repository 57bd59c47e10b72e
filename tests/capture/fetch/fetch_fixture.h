// A scratch data folder for the fetching tests: the shared services' scratch
// environment with the record folder Web/7/ made.
#pragma once

#include <filesystem>
#include <string>

#include "../../app/fixture.h"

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

#include <memory>

#include "app/capture_state.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/common/import_prog.h"
#include "capture/common/leaf_name.h"
#include "http/test_server.h"
#include "platform/inet/download.h"
#include "platform/inet/url_cache.h"
#include "support/harness/harness.h"

namespace fetchtest {

// A headless program with a data folder (record 7), a local web site, and a
// URL cache of the test's own that every download fills.
class FetchProgram : public harness::ProgramTest {
protected:
    std::string data, site;
    std::unique_ptr<testhttp::Server> server;
    std::shared_ptr<inet::UrlCache> cache;
    std::string savedDataPath;

    void SetUp() override {
        harness::ProgramTest::SetUp();
        data = (S().Root() / "data").string();
        site = (S().Root() / "site").string();
        std::filesystem::create_directories(data + "/Web/7");
        std::filesystem::create_directories(site);
        savedDataPath = gsDataPath;
        gsDataPath = data;
        server = std::make_unique<testhttp::Server>(site);
        cache = std::make_shared<inet::UrlCache>(S().Root() / "urlcache");
        inet::DefaultOptions().cache = cache;
        capture::ClearCacheTables();
        capture::ClearSavedNames();
        gbCancelImport = gbSalvageImport = gbSkipLink = false;
    }
    void TearDown() override {
        if (capture::frmImportProg.IsLoaded()) capture::frmImportProg->Unload();
        inet::DefaultOptions().cache = nullptr;
        capture::ClearCacheTables();
        capture::ClearSavedNames();
        capture::gbCacheLoaded = false;
        gUrl.clear();
        gUrlCheck.clear();
        gbCancelImport = gbSalvageImport = gbSkipLink = false;
        server.reset();
        gsDataPath = savedDataPath;
        harness::ProgramTest::TearDown();
    }
    std::string Folder() const { return data + "/Web/7/"; }
    void Site(const std::string& name, const std::string& body) { WriteBytes(site + "/" + name, body); }
};

}  // namespace fetchtest
