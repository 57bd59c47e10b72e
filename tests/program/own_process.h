// One case of this test program played in a process of its own, this
// program started again for it: for what a test process cannot change once
// it has begun (another desktop: a screen, a scale or a font the Qt
// application is made with; a second start of the program beside this
// one). The case that plays knows it by the variable its caller sets.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

namespace programtest {

// Starts `testCase` (a filter naming one case) with `extra` added to this
// process's environment; `ended` waits for it as its caller must (the
// plain wait, or one that lets this process's own program run meanwhile).
// What it printed, and whether it passed, its one case run.
struct CaseRun {
    bool passed = false;
    std::string output;
};

inline CaseRun RunCaseInItsOwnProcess(const QString& testCase, const QProcessEnvironment& extra,
                                      const std::function<bool(QProcess&)>& ended = {}) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The one case it plays, whatever part of the cases this process runs.
    for (const char* own : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER",
                            "GTEST_OUTPUT"})
        env.remove(own);
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // This program, also where no Qt application was made yet.
    run.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
              {"--gtest_filter=" + testCase});
    CaseRun r;
    if (!run.waitForStarted(10000)) return r;
    const bool done = ended ? ended(run) : run.waitForFinished(600000);
    if (!done) {
        run.kill();
        run.waitForFinished(10000);
    }
    r.output = run.readAll().toStdString();
    r.passed = done && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
               r.output.find("[  PASSED  ] 1 test") != std::string::npos;
    return r;
}

// The offscreen platform with a screen of `width` by `height` pixels of
// its own: the value of QT_QPA_PLATFORM for a process that plays there.
inline QString OffscreenScreen(int width, int height) {
    const QString path = QDir::tempPath() + QString("/screen-%1x%2.json").arg(width).arg(height);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QString(R"({"screens":[{"name":"Screen","x":0,"y":0,"width":%1,"height":%2,)"
                        R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    return "offscreen:configfile=" + path;
}

}  // namespace programtest
