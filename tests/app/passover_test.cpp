/*
 * Checks what app::PassOver and app::Caught do with an exception caught by a catch-all handler.
 * Helpers throw something and hand it over inside the handler, as the routines do. Faults of the
 * code must become test failures, runtime errors and refusals by the system must pass silently,
 * and the harness's own exceptions must travel on to the test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"

namespace {

// Throws `e` into a skip that passes over what it meets, as the routines'
// skips do.
template <class E>
void SkipOver(const E& e) {
    try {
        throw e;
    } catch (...) {
        app::PassOver();
    }
}

void SkipOverBadIndex() {
    // Index 5 in a text of three characters makes at() throw std::out_of_range, a fault of the
    // code and not a refusal by the system.
    try {
        (void)std::string("abc").at(5);
    } catch (...) {
        app::PassOver();
    }
}

void HandleBadCheck() {
    try {
        throw std::logic_error("a check that cannot fail failed");
    } catch (...) {
        // Caught takes no argument and works on the exception being handled, so it has to be
        // called inside the handler. It reports the fault and still returns an error with a
        // number. If that number were wrong, the check below would add a second failure and break
        // the count of one.
        const vb::Error e = app::Caught();
        EXPECT_EQ(e.Number(), vb::err::InvalidProcedureCall);
    }
}

// The failures `f` reports to the test, caught instead of counted.
std::vector<testing::TestPartResult> FailuresOf(void (*f)()) {
    testing::TestPartResultArray results;
    {
        // Lives in its own block, so that normal reporting is back before the results are copied
        // out.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        f();
    }
    std::vector<testing::TestPartResult> out;
    for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i));
    return out;
}

}  // namespace

TEST(PassOver, AFaultOfTheCodeFailsTheTestAtTheSkipThatMetIt) {
    struct Case {
        void (*skip)();
        const char* says;
    } cases[] = {
        {SkipOverBadIndex, "basic_string"},
        {HandleBadCheck, "a check that cannot fail failed"},
        {[] { SkipOver(42); }, "no standard type"},
    };
    for (const Case& c : cases) {
        const auto failures = FailuresOf(c.skip);
        // ASSERT rather than EXPECT, because the lines below read failures[0].
        ASSERT_EQ(failures.size(), 1u) << c.says;
        EXPECT_TRUE(failures[0].nonfatally_failed());
        EXPECT_NE(std::string(failures[0].message()).find(c.says), std::string::npos) << failures[0].message();
        // The failure has to name the file of the skip itself, not the one where PassOver is
        // written.
        EXPECT_NE(std::string(failures[0].file_name()).find("passover_test.cpp"), std::string::npos)
            << failures[0].file_name();
    }
}

TEST(PassOver, TheRuntimesOwnErrorsAndTheSystemsRefusalsPassQuietly) {
    // These run without FailuresOf, so a failure reported by PassOver would fail this test
    // directly.
    SkipOver(vb::Error(vb::err::FileNotFound));
    SkipOver(std::bad_alloc());
    SkipOver(std::filesystem::filesystem_error("x", std::make_error_code(std::errc::permission_denied)));
}

TEST(PassOver, AHarnesssRefusalGoesOnToTheTest) {
    EXPECT_THROW(SkipOver(ui::Unscripted("a box nobody answered")), ui::Unscripted);
    EXPECT_THROW(SkipOver(ui::WouldBlock("a wait that never ends")), ui::WouldBlock);
}
