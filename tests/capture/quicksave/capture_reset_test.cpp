/*
 * Checks that punctuation whose UTF-8 bytes were once read as Windows-1252 is turned back into
 * plain ASCII marks.
 */
#include <gtest/gtest.h>

#include "capture/quicksave/capture_reset.h"

namespace {

// The em dash, bytes E2 80 94, read that way becomes three characters, stored here as C3 A2, E2 82
// AC and E2 80 9D. All three must stand together for a repair.
TEST(CaptureReset, MisdecodedPunctuationIsMendedInEitherCase) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a \xC3\xA2\xE2\x82\xAC\xE2\x80\x9D b", "a - b"},              // em dash
        {"1\xC3\xA2\xE2\x82\xAC\xE2\x80\x9C" "2", "1-2"},               // en dash
        {"it\xC3\xA2\xE2\x82\xAC\xE2\x84\xA2s", "it's"},                // right single quote
        {"\xC3\xA2\xE2\x82\xAC\xC5\x93hi\xC3\xA2\xE2\x82\xAC\xC2\x9D", "\"hi\""},
        {"it\xC3\x82\xE2\x82\xAC\xE2\x84\xA2s", "it's"},                // capital lead letter
        {"caf\xC3\xA9 \xC3\xA2 \xE2\x82\xAC", "caf\xC3\xA9 \xC3\xA2 \xE2\x82\xAC"},  // real letters stay
    };
    for (const Case& c : cases) EXPECT_EQ(capture::RepairMisdecodedPunctuation(c.in), c.out) << c.in;
}

}  // namespace
