// The one stand-in of the record store for the tests of the child windows
// (headless, their navigation and their desktop view): records in memory,
// the current one, the header's title box, and the saves the windows asked
// for, answering the child windows' record hooks. The whole program's tests
// use the real store instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "child/main_hooks.h"
#include "platform/vb/variant.h"

namespace standin {

struct StoredRecord {
    std::int32_t DocNum = 0;
    std::string Title;
    vb::Variant WebRoot = vb::Variant::Null();  // Null for a word-processor record
    std::string Text;
    vb::Variant LastMsgNum = vb::Variant(static_cast<std::int32_t>(0));
    vb::Variant PartNumber;  // not set: no inline-frame mark
};

struct StoredSave {
    std::int32_t DocNum;
    std::string text;
};

class RecordStore {
public:
    std::vector<StoredRecord> records;
    int current = 0;               // index into records
    std::string title;             // what the header's title box shows
    std::string pendingText;       // the unsaved edit SaveChanges stores
    std::vector<StoredSave> saves;

    const StoredRecord& Cur() const { return records[current]; }
    bool Find(std::int32_t docNum) {
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].DocNum == docNum) {
                current = static_cast<int>(i);
                return true;
            }
        return false;
    }
    // The user edits the current record.
    void Edit(const std::string& text) {
        pendingText = text;
        gfRecChanged = true;
    }

    // Answers the record store's hooks of the child windows.
    void Attach(child::MainWindowHooks& m) {
        m.Record = [this] {
            child::CurrentRecord r;
            if (current < 0 || current >= static_cast<int>(records.size())) return r;
            const StoredRecord& x = records[current];
            r.exists = true;
            r.DocNum = x.DocNum;
            r.Title = vb::Variant(x.Title);
            r.WebRoot = x.WebRoot;
            r.LastMsgNum = x.LastMsgNum;
            r.PartNumber = x.PartNumber;
            r.Text1 = vb::Variant(x.Text);
            r.AbsolutePosition = current;
            r.RecordCount = static_cast<long>(records.size());
            return r;
        };
        m.FindRecord = [this](std::int32_t n) { return Find(n); };
        m.SaveChanges = [this] {
            if (!gfRecChanged || records.empty()) return;
            saves.push_back({Cur().DocNum, pendingText});
            records[current].Text = pendingText;
            gfRecChanged = false;
        };
        m.ShowFields = [this] { title = records.empty() ? std::string() : Cur().Title; };
        m.SetRecordTitle = [this](const std::string& t) {
            if (!records.empty()) records[current].Title = t;
        };
        m.GetTitle = [this] { return title; };
        m.SetTitle = [this](const std::string& s) { title = s; };
    }
};

}  // namespace standin
