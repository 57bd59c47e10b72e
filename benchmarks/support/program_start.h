// The program folder laid down from the build into a benchmark's session,
// every subsystem registered and the first start's two questions answered:
// what a benchmark of the whole program does before the start, with or
// without the desktop view.
#pragma once

#include <filesystem>

#include "platform/os/app.h"
#include "platform/ui/services.h"
#include "support/harness/harness.h"
#include "wiring/wiring.h"

namespace bench {

inline void PrepareStart(harness::Session& s, const char* programDir) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(fs::path(programDir)))
        if ((e.is_regular_file() || e.is_directory()) && e.path().filename() != "enotra")
            s.InstallProgramFile(e.path());
    os::App.SetPath(s.ProgramDir().string());
    os::App.SetLockFolder((s.Root() / "locks").string());
    wiring::RegisterAll();
    s.Services().AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    s.Services().AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    s.Services().AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
}

}  // namespace bench
