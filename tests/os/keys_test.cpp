/*
 * Checks the path from raw key events to typed characters. `VkKeyScan` and `KeyAscii` must undo
 * each other over the layout, `KeyStrokes` folds modifier events into the keys pressed while they
 * are held, and `SendInput` passes a batch to whichever sink is registered. The recording sink
 * replaces the default one for part of the last test and is taken out at its end.
 */
#include "platform/os/keys.h"

#include <gtest/gtest.h>

namespace {

using os::KeyInput;
using os::KeyStroke;

constexpr std::uint32_t Ext = os::KeyEventExtendedKey, Up = os::KeyEventKeyUp;

TEST(Keys, LayoutCoversPrintableAsciiBothWays) {
    for (int c = 32; c < 127; ++c) {
        // The low byte is the key code and the byte above it the modifiers: '%' gives 0x135, which
        // is key 0x35 with Shift (1).
        std::int16_t k = os::VkKeyScan(static_cast<char>(c));
        ASSERT_NE(k, -1) << char(c);
        EXPECT_EQ(os::KeyAscii(k & 0xFF, (k >> 8) & 0xFF), c) << char(c);
    }
    struct Case {
        char c;
        std::int16_t key;
    } cases[] = {
        {'a', 0x41}, {'A', 0x141}, {'5', 0x35}, {'%', 0x135}, {'~', 0x1C0}, {'+', 0x1BB},
        {'{', 0x1DB}, {'}', 0x1DD}, {')', 0x130}, {'(', 0x139}, {' ', 0x20}, {'\r', 0x0D},
    };
    for (const auto& c : cases) EXPECT_EQ(os::VkKeyScan(c.c), c.key) << c.c;
    EXPECT_EQ(os::VkKeyScan('\xE9'), -1);  // not on the layout
    EXPECT_EQ(os::VkKeyScan('\0'), -1);
}

// A stroke holds the key, the modifier bits, the character and the extended flag. Shift counts 1,
// Ctrl 2 and Alt 4, so "^+{RIGHT}" expects 3. Modifiers and releases make no stroke of their own.
TEST(Keys, ModifiersFoldIntoTheKeyPresses) {
    struct Case {
        const char* keys;
        std::vector<KeyInput> events;
        std::vector<KeyStroke> strokes;
    } cases[] = {
        {"{ESC}", {{27, 0}, {27, Up}}, {{27, 0, 27, false}}},
        {"^{LEFT}", {{17, 0}, {37, Ext}, {37, Up}, {17, Up}}, {{37, 2, 0, true}}},
        {"^+{RIGHT}", {{17, 0}, {16, 0}, {39, Ext}, {39, Up}, {16, Up}, {17, Up}}, {{39, 3, 0, true}}},
        {"^c", {{17, 0}, {67, 0}, {67, Up}, {17, Up}}, {{67, 2, 3, false}}},
        {"%{DOWN}", {{18, 0}, {40, Ext}, {40, Up}, {18, Up}}, {{40, 4, 0, true}}},
        {"%f", {{18, 0}, {70, 0}, {70, Up}, {18, Up}}, {{70, 4, 0, false}}},
        {"e", {{69, 0}, {69, Up}}, {{69, 0, 'e', false}}},
        {"ESC",
         {{16, 0}, {69, 0}, {69, Up}, {16, Up}, {16, 0}, {83, 0}, {83, Up}, {16, Up}, {16, 0}, {67, 0}, {67, Up}, {16, Up}},
         {{69, 1, 'E', false}, {83, 1, 'S', false}, {67, 1, 'C', false}}},
        {"+(ab)", {{16, 0}, {65, 0}, {65, Up}, {66, 0}, {66, Up}, {16, Up}}, {{65, 1, 'A', false}, {66, 1, 'B', false}}},
        {"+ab", {{16, 0}, {65, 0}, {65, Up}, {16, Up}, {66, 0}, {66, Up}}, {{65, 1, 'A', false}, {66, 0, 'b', false}}},
        // Left and right Shift: held until both are up.
        {"", {{160, 0}, {161, 0}, {161, Up}, {49, 0}, {160, Up}, {49, 0}}, {{49, 1, '!', false}, {49, 0, '1', false}}},
        // A release without its press changes nothing.
        {"", {{17, Up}, {65, 0}}, {{65, 0, 'a', false}}},
    };
    // `keys` just labels a failure; the events are what is converted.
    for (const auto& c : cases) EXPECT_EQ(os::KeyStrokes(c.events), c.strokes) << c.keys;
}

TEST(Keys, ControlAndAltCharacters) {
    EXPECT_EQ(os::KeyAscii('A', 2), 1);
    EXPECT_EQ(os::KeyAscii('Z', 3), 26);
    // Key 0xDB carries '[' and, with Shift, '{'; with Ctrl it gives the escape character.
    EXPECT_EQ(os::KeyAscii(0xDB, 2), 27);
    EXPECT_EQ(os::KeyAscii('1', 2), 0);
    EXPECT_EQ(os::KeyAscii('F', 4), 0);
    EXPECT_EQ(os::KeyAscii(0x0D, 0), 13);
    EXPECT_EQ(os::KeyAscii(112, 0), 0);  // F1 types nothing
    EXPECT_EQ(os::KeyAscii(0x09, 1), 0);
}

TEST(Keys, SendInputHandsTheBatchToTheSink) {
    // By default the keys go to the focused control: with no window at all
    // they are taken and go nowhere.
    EXPECT_NE(std::dynamic_pointer_cast<os::FocusedControlKeySink>(os::GetKeySink()), nullptr);
    // The result counts events, not strokes: a press and its release are 2.
    EXPECT_EQ(os::SendInput({{27, 0}, {27, Up}}), 2u);
    auto sink = std::make_shared<os::RecordingKeySink>();
    os::SetKeySink(sink);
    EXPECT_EQ(os::SendInput({}), 0u);
    EXPECT_EQ(os::SendInput({{17, 0}, {67, 0}, {67, Up}, {17, Up}}), 4u);
    EXPECT_EQ(os::SendInput({{27, 0}, {27, Up}}), 2u);
    // Ctrl+C took four events but leaves one stroke, with character 3, and the empty batch leaves
    // none.
    EXPECT_EQ(sink->strokes, (std::vector<KeyStroke>{{67, 2, 3, false}, {27, 0, 27, false}}));
    os::SetKeySink(nullptr);
}

}  // namespace
