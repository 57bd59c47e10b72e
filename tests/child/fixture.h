// A headless program for the child-window tests: an MDI frame standing in
// for the main window, and a small record store behind the hooks the child
// windows call (records in memory, a current row, saves recorded).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "support/harness/harness.h"
#include "support/standins/main_frame.h"
#include "support/standins/record_store.h"
#include "platform/ui/form.h"

namespace childtest {

using Rec = standin::StoredRecord;
using Save = standin::StoredSave;

class ChildTest : public harness::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The records, the current row (index into records), the saves asked
    // for, and what the main window shows.
    standin::RecordStore store;
    std::vector<Rec>& records = store.records;
    int& current = store.current;
    std::vector<Save>& saves = store.saves;
    std::string& title = store.title;
    std::string address, light, label, size;
    bool dropPad = false, back = false, forward = false, fieldsEnabled = false;
    std::map<int, bool> toolbar;
    std::map<std::string, vb::Variant> prefs;
    std::vector<std::string> commandsRun;

    ui::FormRef<standin::MainFrame> frame;

    void AddRecords(std::initializer_list<Rec> list) { records.insert(records.end(), list); }
    const Rec& Cur() const { return records[current]; }
    void GoTo(std::int32_t docNum);
    // Opens the current record in a new child (the empty target word).
    child::frmChildForm& OpenRecord(std::int32_t docNum);
    // The user edits the current record.
    void Edit(const std::string& text) { store.Edit(text); }
    // Lets the one-call guard and the navigation guard expire.
    void Settle() { RunFor(3100); }
};

// A browser engine that starts every navigation and never finishes it.
std::unique_ptr<web::Engine> NeverCompletingEngine(std::vector<std::string>* navigated);

}  // namespace childtest
