/*
 * Reads the rows of the shared recordset rst field by field and turns what fails or is missing
 * into a rich text report in the Reports folder. TestDatabase drives it: its walk sends read
 * errors to one handler, which sorts empty required fields from signs of damage and collects the
 * text. WriteReportFile then stores the result under a free name, and the report goes to the
 * installed viewer or, without one, to the desktop. The walk moves the program's current record,
 * so the test has to find the remembered record again before it ends.
 */
#include "db/dbtest.h"

#include <filesystem>
#include <fstream>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "platform/vb/files.h"
#include "app/globals.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "platform/os/shell.h"
#include "platform/rtf/document.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/vb/own_files.h"

namespace {

const char* CRLF = "\r\n";

std::string ReportsFolder() { return database::DataFile("Reports"); }

}  // namespace

// Returns a reference, so a caller installs a viewer by assigning to the result. Until then the
// function is empty, which TestDatabase checks before calling it.
std::function<void(const std::string&, const std::string&)>& ReportViewer() {
    static std::function<void(const std::string&, const std::string&)> viewer;
    return viewer;
}

// A fixed-width font keeps the report's space-padded columns and its dashed rule in line.
std::string ReportRtf(const std::string& reportText) {
    rtf::Document doc;
    doc.SetDefaultFont("DejaVu Sans Mono", 9);
    doc.SetText(reportText);
    return doc.Rtf();
}

// Returns a bare name without its folder, or an empty string once suffixes _1 to _1000 are all in
// use. With "a.rtf" and an existing "a_1.rtf" the result is "a_2.rtf".
std::string GetUniqueReportFile(const std::string& fileName) {
    const std::string base = GetFileBaseName("/" + fileName), ext = GetFileExt(fileName);
    for (int k = 1; k <= 1000; ++k) {
        const std::string name = base + "_" + std::to_string(k) + "." + ext;
        if (!FileExist(ReportsFolder() + "/" + name)) return name;
    }
    return {};
}

// Sets writtenPath only when the wanted name was taken, so an empty value means that path itself
// was used. Errors don't reach the caller; they show in a box only while giDebug is nonzero.
void WriteReportFile(const std::string& path, const std::string& reportText, std::string& writtenPath) {
    try {
        std::string target = path;
        if (FileExist(path)) {
            const std::string name = GetUniqueReportFile(GetFileName(path));
            if (name.empty()) vb::Raise(vb::err::FileAlreadyExists, "Every report name of the day is taken.");
            target = ReportsFolder() + "/" + name;
            writtenPath = target;
        }
        // Rich text, as the name says, so that whatever opens ".rtf" files
        // shows the report's lines and not its markup.
        vb::WriteFileBytes(target, ReportRtf(reportText), {.newFileMode = vb::own::kFileMode});
    } catch (...) {
        const vb::Error e = database::Caught();
        if (giDebug != 0 && e.Number() != vb::err::InvalidUseOfNull)
            app::Box("Error " + std::to_string(e.Number()) + ":  " + e.Description(), app::vbInformation);
    }
}

void TestDatabase() {
    vb::own::MakeFolder(ReportsFolder());
    if (!rst) return;
    vb::Variant remembered;
    try {
        remembered = database::Obj(rst).Value("DocNum");
    } catch (...) {
        database::Caught();
        return;  // no current row: nothing to test
    }
    std::string table, problems, label, docNum = vb::CStr(remembered);
    // n counts the rows visited and k the problems found; k also numbers the summary's entries.
    long n = 0, k = 0;
    bool headerWritten = false, damaged = false, skipBlankSource = false;
    // The date in the order the program shows every date, the time as the
    // desktop writes it.
    const vb::DateTime now = vb::Now();
    const std::string title = " Database Error Report  " + records::FormatLongDateValue(now) + " " +
                              vb::FormatAsDate(now, vb::CurrentLocale().longTimeFormat) + "   Location: " +
                              ReportsFolder() + CRLF + CRLF;

    auto handle = [&](const vb::Error& e) {
        ++k;
        const int num = e.Number();
        // vb::CStr raises this error for Null, so it means a required field is empty, not that the
        // row is damaged. A Null Title in record 7 as the first problem gives "1. Record #7 has no
        // Title." and leaves damaged and gfDBSuspect alone.
        if (num == vb::err::InvalidUseOfNull) {
            problems += std::to_string(k) + ". Record #" + docNum + " has no " + label + "." + CRLF;
            if (label == "Source") skipBlankSource = true;
            return;
        }
        if (!headerWritten) {
            table += std::string(" Record  Field Name     Error     Error Description") + CRLF + " " +
                     std::string(83, '-') + CRLF;
            headerWritten = true;
        }
        table += docNum + "  " + label + "   " + std::to_string(num) + "  " + e.Description() + CRLF;
        damaged = true;
        if (num == vb::err::DbCorrupt2)
            problems += std::to_string(k) + ". One or more records may be corrupt." + CRLF +
                        "           It is recommended that you Compact and Repair your database." + CRLF;
        else
            problems += std::to_string(k) + ". Record #" + docNum + " may be corrupt." + CRLF +
                        "            It is recommended that you delete this record and re-import it." + CRLF;
        gfDBSuspect = true;
    };
    // Catches the error of one field so that the remaining fields of the row are still tested. The
    // label is set before the read because the handler names the field by it, and cleared so that
    // a later move error isn't blamed on that field.
    auto field = [&](const char* name, const std::function<void()>& read) {
        label = name;
        try {
            read();
        } catch (...) {
            handle(database::Caught());
        }
        label.clear();
    };

    const long total = database::Obj(rst).RecordCount();
    bool walked = false;
    try {
        database::Obj(rst).MoveFirst();
        walked = true;
    } catch (...) {
        handle(database::Caught());
    }
    // Each row is visited once: the walk never takes more steps than there
    // are rows, and a move that fails is reported once and passed.
    for (long pass = 0; walked && pass < total && !database::Obj(rst).EOF_(); ++pass) {
        ++n;
        try {
            docNum = vb::CStr(database::Obj(rst).Value("DocNum"));
        } catch (...) {
            handle(database::Caught());
        }
        field("Title", [&] { vb::CStr(database::Obj(rst).Value("Title")); });
        field("Source", [&] {
            // Without a WebRoot the source isn't required: SectionName is still read to bring out
            // a read error, but a Null there passes.
            if (database::Obj(rst).Value("WebRoot").IsNull()) {
                (void)database::Obj(rst).Value("SectionName");
                return;
            }
            const vb::Variant source = database::Obj(rst).Value("SectionName");
            const std::string text = vb::CStr(source);
            // Text of blanks raises no error, so it is counted and reported here instead of by the
            // handler.
            if (!source.IsNull() && vb::Trim(text).empty()) {
                ++k;
                problems += std::to_string(k) + ". Record #" + docNum + " has no Source." + CRLF;
            }
        });
        if (skipBlankSource) skipBlankSource = false;
        // Notes may be empty: the value is read but not converted, so only a failing read is
        // reported.
        field("Notes", [&] { (void)database::Obj(rst).Value("ForumName"); });
        field("Date", [&] { vb::CStr(database::Obj(rst).Value("File Date")); });
        field("text", [&] { vb::CStr(database::Obj(rst).Value("Text1")); });
        // Keeps the row's number as the starting point for the search below if the move fails.
        const vb::Variant last = vb::Variant(docNum);
        try {
            database::Obj(rst).MoveNext();
        } catch (...) {
            handle(database::Caught());
            // Go on with the next row by number, or end the walk.
            try {
                database::Obj(rst).FindNext("DocNum > ?", {vb::Variant(vb::CLng(last))});
                if (database::Obj(rst).NoMatch()) break;
            } catch (...) {
                database::Caught();
                break;
            }
        }
    }

    std::string report = title + table;
    if (!damaged) report += std::string(" No evidence of database corruption was found.") + CRLF + CRLF;
    // Five fields are tested per row, the five field calls above, so 12 rows give 60 fields.
    const std::string counts = " " + std::to_string(n) + " database records and " + std::to_string(5 * n) +
                               " database fields were tested.";
    // Decided by k, not by damaged: a database with only empty fields gets both the line about no
    // corruption and a summary.
    if (k == 0)
        report += std::string(CRLF) + CRLF + " No required fields were missing any data." + counts + CRLF + CRLF;
    else
        report += counts + CRLF + CRLF + "   SUMMARY" + CRLF + problems;

    std::string path = ReportsFolder() + "/ErrorReport_" + records::FileNameDate(now) + ".rtf";
    std::string written;
    WriteReportFile(path, report, written);
    if (!written.empty()) path = written;
    try {
        // The viewer receives the report's text along with the path, so it doesn't depend on the
        // file having been written.
        if (ReportViewer()) ReportViewer()(path, ReportRtf(report));
        else os::ShellOpen(path);
    } catch (...) {
        database::Caught();
    }
    try {
        database::Obj(rst).MoveLast();
        database::Obj(rst).MoveFirst();
        // Makes the record that was current before the test current again, since other code works
        // through the same rst.
        database::Obj(rst).FindFirst("DocNum = ?", {remembered});
    } catch (...) {
        database::Caught();
    }
}
