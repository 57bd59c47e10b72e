// Seeded random runs of the whole program on the desktop view. A few fixed
// seeds run with every build; ENOTRA_RANDOM_SEED runs one seed again (the
// replay script sets it), ENOTRA_RANDOM_SECONDS runs new seeds for that long
// (make fuzz).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "random_user.h"

namespace randomrun {
namespace {

int EnvInt(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
}

Options Fixed(std::uint64_t seed) {
    Options o;
    o.seed = seed;
    o.steps = EnvInt("ENOTRA_RANDOM_STEPS", 120);
    o.pace = EnvInt("ENOTRA_RANDOM_PACE", 100);
    return o;
}

class RandomUse : public RandomRun {};

// The fixed seeds run a shorter sequence with shorter pauses: with every
// build, inside the suite's time.
Options Quick(std::uint64_t seed) {
    Options o = Fixed(seed);
    o.pace = EnvInt("ENOTRA_RANDOM_PACE", 25);
    return o;
}

TEST_F(RandomUse, Seed104) {
    std::string report;
    EXPECT_TRUE(RunSequence(Quick(104), report)) << report;
}

// At the user's own pace: the program's pauses last as they do for a user.
TEST_F(RandomUse, Seed105AtTheUsersPace) {
    Options o = Quick(105);
    o.usersPace = true;
    std::string report;
    EXPECT_TRUE(RunSequence(o, report)) << report;
}

// One seed's sequence again: ENOTRA_RANDOM_SEED, up to ENOTRA_RANDOM_STEPS
// steps, only those ENOTRA_RANDOM_KEEP lists ("3,17,40") when it is set; at
// the user's pace, as new seeds run, unless ENOTRA_PAUSE_SCALE says other.
TEST_F(RandomUse, Replay) {
    const char* seed = std::getenv("ENOTRA_RANDOM_SEED");
    if (!seed || !*seed) GTEST_SKIP() << "ENOTRA_RANDOM_SEED names the seed to replay";
    Options o = Fixed(std::strtoull(seed, nullptr, 10));
    o.steps = EnvInt("ENOTRA_RANDOM_STEPS", 400);
    o.usersPace = EnvInt("ENOTRA_PAUSE_SCALE", 1) == 1;
    if (const char* keep = std::getenv("ENOTRA_RANDOM_KEEP"); keep && *keep) {
        std::stringstream list(keep);
        for (std::string n; std::getline(list, n, ',');)
            if (!n.empty()) o.keep.insert(std::stoi(n));
    }
    std::string report;
    EXPECT_TRUE(RunSequence(o, report)) << report;
}

// New seeds for as long as ENOTRA_RANDOM_SECONDS says: one seed per process
// start (a run of many steps, with restarts inside it).
TEST_F(RandomUse, NewSeeds) {
    const int seconds = EnvInt("ENOTRA_RANDOM_SECONDS", 0);
    if (seconds <= 0) GTEST_SKIP() << "ENOTRA_RANDOM_SECONDS sets how long new seeds run";
    Options o = Fixed(0);
    const char* base = std::getenv("ENOTRA_RANDOM_BASE");
    o.seed = base && *base ? std::strtoull(base, nullptr, 10)
                           : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    o.steps = 1000000;
    o.seconds = seconds;
    o.usersPace = true;
    std::string report;
    const bool ok = RunSequence(o, report);
    std::printf("[random run %llu] %ld steps\n", static_cast<unsigned long long>(o.seed), StepsDone());
    EXPECT_TRUE(ok) << report;
}

}  // namespace
}  // namespace randomrun
