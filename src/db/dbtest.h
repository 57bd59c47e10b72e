// The database test: every record's required fields read, the problems
// written as a report into the data folder's "Reports" folder and opened.
#pragma once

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
