// A first start of the whole program in an empty home: the program folder
// holds the files the build lays down, the installer's tutorial folder lies
// beside it, and every subsystem is registered as the desktop entry does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/harness/harness.h"

namespace programtest {

class ProgramStart : public harness::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The data folder a first start makes under the documents folder.
    std::filesystem::path DataFolder() const;
    std::filesystem::path DatabaseFile() const { return DataFolder() / "eNotra.mdb"; }
    // What a new process of the program starts with, where an earlier run
    // in this process (an earlier test, or a restart) left it set: its
    // close marks the program as closing and stops the error log.
    static void NewRun();
    // The first start as the user finishes it (the setup's last question
    // declined, its notice taken, the first-start hints off), and the main
    // window closed again at the end (the logged-in notice taken).
    void StartFirstRun();
    void CloseProgram();
    // The records the text index itself names for a phrase: those holding
    // every three-character piece of it, as the index has them, before any
    // record is read to confirm them. A search confirms each record, and
    // makes an index it finds out of step again, so it would still find the
    // right records after a write that left the index behind; this does not.
    std::vector<long> IndexedRecords(const std::string& phrase) const;
    // Whether a box whose prompt contains `text` was shown.
    bool Shown(const std::string& text) const;
    // Captures end in the import wizard (as the program's default setting
    // has it) only for the fixtures that say so; the others get Quick Save.
    virtual bool WantsWizard() const { return false; }
    // The import wizard's remembered choices, as its Finish writes them: one
    // column of each group True ("none" for no column).
    static void RememberChoices(const std::string& title, const std::string& date, const std::string& keys);
};

}  // namespace programtest
