// The database test: every record's required fields read, the problems
// written as a report into the data folder's "Reports" folder and shown.
#pragma once

#include <functional>
#include <string>

// TestDatabase: walks the records once; a row that cannot be read is
// reported once and passed, so the walk always ends. The current record is
// the same afterwards.
void TestDatabase();
// Writes the report at `path`; when a file is there already, under the
// first free numbered name in "Reports", whose path goes into `writtenPath`.
void WriteReportFile(const std::string& path, const std::string& reportText, std::string& writtenPath);
// The first name base + "_" + k + "." + ext (k = 1 .. 1000) free in
// "Reports"; empty when all are taken.
std::string GetUniqueReportFile(const std::string& fileName);

// Shows a written report to the user: `path` is the file, `rtf` what it
// holds. The program sets a window of its own; unset, the file is handed
// to the desktop's program for its type.
std::function<void(const std::string& path, const std::string& rtf)>& ReportViewer();
// The report as rich text: the plain lines in a fixed-width font, so that
// the columns of the failure table stay under their headings.
std::string ReportRtf(const std::string& reportText);
