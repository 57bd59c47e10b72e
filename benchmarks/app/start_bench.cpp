// The start routine's own share of a start: the refusal test, the
// environment, and the data folder, on a folder already set up against a
// first installation that copies the tutorial. (The database open and the
// main window come from the layers above and are timed with them.)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/datafolder.h"
#include "app/globals.h"
#include "app/startup.h"
#include "platform/os/app.h"
#include "platform/os/settings.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    Scratch() {
        std::string t = (fs::temp_directory_path() / "enotra-bench-XXXXXX").string();
        root = mkdtemp(t.data());
        fs::create_directories(root / "home" / "Documents");
        fs::create_directories(root / "opt" / "eNotra");
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "home" / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "home" / ".local" / "share").c_str(), 1);
        os::SetSettingsFolder((root / "config").string());
        os::App.SetLockFolder((root / "locks").string());
        os::App.SetPath((root / "opt" / "eNotra").string());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void LayDownInstaller() {
        // The program folder's tutorial, which each user's first start lays
        // the installer's folder down from.
        fs::create_directories(root / "opt" / "eNotra" / "tutorial");
        for (const char* name : app::kTutorialFiles)
            std::ofstream(root / "opt" / "eNotra" / "tutorial" / name) << std::string(20000, 'x');
    }
    fs::path root;
};

void BM_StartOnASetUpDataFolder(benchmark::State& state) {
    Scratch s;
    s.LayDownInstaller();
    Main();  // the first start sets the folder up
    for (auto _ : state) benchmark::DoNotOptimize(Main());
}
BENCHMARK(BM_StartOnASetUpDataFolder);

void BM_FirstInstallation(benchmark::State& state) {
    Scratch s;
    for (auto _ : state) {
        state.PauseTiming();
        s.LayDownInstaller();
        os::DeleteSetting(gsAppDir.empty() ? "eNotra" : gsAppDir);
        std::error_code ec;
        fs::remove_all(s.root / "home" / "Documents" / "eNotra Scrivlet", ec);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Main());
    }
}
BENCHMARK(BM_FirstInstallation);

}  // namespace

BENCHMARK_MAIN();
