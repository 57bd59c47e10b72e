// Every test program's main. An error skip or handler of the program that
// meets an exception which is no runtime error (a bad index, a failed
// check) passes over it in the program; under test it fails the test that
// ran into it, at the place of the skip, so a fault cannot hide behind the
// skips the routines are written with.
#include <gtest/gtest.h>

#include "platform/vb/fault.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    vb::SetFaultListener([](const std::string& what, const std::source_location& where) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "An error skip passed over a fault of the program: " << what;
    });
    const int rc = RUN_ALL_TESTS();
    vb::SetFaultListener(nullptr);
    return rc;
}
