// A user who never stops: the whole program started on the desktop view in a
// fresh home over a seeded database, then worked by a seeded random sequence
// of what a user does, through the program's own windows, menus, toolbar,
// lists, trees and boxes, with short pauses between and now and then an exit
// and a restart. After every step the driver checks what a user relies on
// (see Check()); the first broken promise ends the run with the seed, the
// step list and the command that runs the same sequence again.
//
// A step draws the same numbers from the seed whatever the program shows,
// so a sequence stays the same when some of its steps find nothing to act
// on, and a replay may leave steps out (ENOTRA_RANDOM_KEEP) to find the
// shortest list that still shows a fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "main_window_start.h"
#include "support/http/test_server.h"


namespace randomrun {

// What one record holds, as the driver's model keeps it.
struct RecordRow {
    std::string title, source, url, date, webRoot;
    std::size_t text = 0;  // a hash of the record's text
    std::size_t words = 0;  // a hash of its words, each run of blanks one space
    std::string textStart;  // how it begins, for the report
    bool operator==(const RecordRow&) const = default;
};

// The stored state the invariants compare from step to step.
struct StoredState {
    std::map<std::int32_t, RecordRow> records;
    std::set<std::pair<std::int32_t, std::string>> keys;  // (record, keyword)
    std::map<std::string, std::int32_t> links;            // favourites node key -> record
    std::string integrity;                                // "ok" when sound
    bool read = false;
};

// Reads the database file with a connection of its own (read only, no lock
// file of the program's kind); `error` says what went wrong.
StoredState ReadStored(const std::filesystem::path& database, std::string& error);

// The changes a step may make to records that existed before it.
struct Allowance {
    std::set<std::int32_t> anyChange;  // fields, keywords and links of these
    std::set<std::int32_t> mayGo;      // these may be deleted
    bool anyMayGo = false;             // a bulk delete
    bool linksMayGo = false;           // favourites folders deleted
    std::set<std::int32_t> textOf;     // the text of these
    std::set<std::int32_t> keysOf;     // keywords of these
    std::set<std::int32_t> linksOf;    // favourites links of these
    std::set<std::int32_t> datesOf;    // the date of these
    bool titlesLikeNew = false;        // a capture may retitle a record of the same title
};

struct Options {
    std::uint64_t seed = 1;
    int steps = 200;
    // Steps left out of the sequence (their numbers still drawn): a replay
    // narrowing a fault down. Empty: all are done.
    std::set<int> keep;
    // How long the random pauses are, in hundredths (100: up to 1.5 s).
    int pace = 100;
    // Stop after this many seconds (0: only the step count).
    int seconds = 0;
    // The program's pauses as long as a user's, not shortened as in the
    // other tests.
    bool usersPace = false;
};

class RandomRun : public programtest::MainWindowStart {
public:
    // Whether the program, its windows and its database kept every promise
    // through the whole sequence; the report says what broke and where.
    bool RunSequence(const Options& o, std::string& report);
    // Steps performed in all by this process's runs.
    static long StepsDone();

protected:
    class Driver;
    friend class Driver;
    void SetUp() override;
    void TearDown() override;
    bool WantsWizard() const override { return true; }

    // The fresh home's database filled with records of every kind.
    void SeedDatabase(std::mt19937_64& rng);
    std::string ServerUrl(int page) const;

    std::unique_ptr<testhttp::Server> server_;
    std::filesystem::path site_;
};

}  // namespace randomrun
