// The error log "eNotra.log" in the data folder: one block per error that a
// routine's handler hands over, and a header block that describes the
// system. It never raises an error to its caller.
#pragma once

#include <cstdint>
#include <string>

// Errors counted since the capture state was last reset.
extern std::int16_t giErrCount;
// The logger's stop switch: once set, nothing more is logged in this run.
extern bool gfStopLogging;
// At least one error block was written in this run.
extern bool gfErrorLogged;
// The database may be out of step (set at the error limit).
extern bool gfDBSuspect;

// Appends one block for the error; at more than 200 errors since the last
// reset it ends the program with a message that the database is out of sync.
void LogErr(const std::string& procedure, std::int32_t number, const std::string& text,
            std::int32_t line, const std::string& otherInfo);
// Appends the header block describing the system.
void WriteLogHeader();

// Share of processor time in use over a 500 ms sample, in percent.
std::int16_t GetCpuUsage();
// Total physical memory in megabytes (MiB while debugging).
std::int32_t GetTotalMemory();
// Free system resources of the old Windows family: always 0 here.
std::int16_t GetFreeResources();
// The system folder.
std::string GetSystemDir();

namespace app {
// The path of the error log.
std::string ErrorLogPath();
// "major.minor.revision" of this build.
std::string ProgramVersion();
// The revision number of this build (the update check compares it).
int ProgramBuild();
// "Version 1.0.0": the program's version as its windows show it, the same
// number the error log and the package carry.
std::string ShownVersion();
// What the error log holds, as the boxes that ask the user to send it say:
// lines joined with CR.
std::string LogContentsText();
}  // namespace app
