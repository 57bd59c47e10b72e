// A headless program for the navigation tests: an MDI frame, a record store
// of one saved page behind the child-window hooks, and children made by hand
// with their browser events wired to the navigation handlers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_filter.h"
#include "child/nav_state.h"
#include "child/pageload_complete.h"
#include "platform/inet/file_address.h"
#include "platform/os/shell.h"
#include "support/harness/harness.h"
#include "support/standins/main_frame.h"
#include "support/standins/record_store.h"

namespace navtest {

class NavTest : public harness::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A child of that kind showing record `textTag` ("online" for the live
    // browser); it becomes the current and active child.
    child::frmChildForm& MakeChild(const std::string& kind, const std::string& textTag);
    // Runs the filter for a navigation of `c`'s top page.
    bool Cancelled(child::frmChildForm& c, const std::string& url);
    // The record folder of record 12 and a file address in it, written as
    // the browser writes it ("#part" and "?query" of the name kept).
    std::string Folder() const { return gsDataPath + "/Web/12/"; }
    std::string FileUrl(const std::string& name) const {
        std::size_t extra = name.find_first_of("#?");
        return inet::PathToFileAddress(Folder() + name.substr(0, extra)) +
               (extra == std::string::npos ? "" : name.substr(extra));
    }
    void WriteRecordFile(const std::string& name, const std::string& content);
    void RunUntilIdle(child::frmChildForm& c, int ms = 3000);

    // The current record, a saved page, and what the main window shows.
    std::int16_t* storeMdi_ = nullptr;  // the record store's own slot number, put back at the end
    standin::RecordStore store{{{12, "Saved", vb::Variant(std::string("index.html"))}}};
    std::int32_t& docNum = store.records.front().DocNum;
    vb::Variant& webRoot = store.records.front().WebRoot;
    vb::Variant& lastMsgNum = store.records.front().LastMsgNum;
    vb::Variant& partNumber = store.records.front().PartNumber;
    std::string address, light, label, panel, sourceUrl = "http://site.example/dir/page.htm";
    bool dropPad = false, back = false, forward = false, fieldsEnabled = false;
    std::map<std::string, vb::Variant> prefs;
    // The record store's display test: what it answers at each look (the
    // last answer stands for every later look), and how often it was asked.
    std::vector<bool> pageDrawn{true};
    int displayLooks = 0;
    std::vector<std::string> notes, newChildren;
    std::shared_ptr<os::RecordingOpener> opener = std::make_shared<os::RecordingOpener>();
    ui::FormRef<standin::MainFrame> frame;
    std::vector<std::shared_ptr<child::frmChildForm>> keep;
};

}  // namespace navtest
