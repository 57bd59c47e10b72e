/*
 * Checks three ways of sending keys written in SendKeys notation. ParseKeyString turns the text
 * into press and release events and forgives most bad syntax, cSendKeys records what it sends and
 * raises vb::Error on bad syntax, and SendKeysInput types into the focused control. Ev builds
 * expected event lists, while Typed and Presses reduce a list to its text or to a count where the
 * exact events do not matter.
 */
#include <gtest/gtest.h>

#include "app/classes.h"
#include "app/sendkeys.h"
#include "platform/vb/error.h"

using app::KeyEvent;
using app::ParseKeyString;

namespace {

// X and U are separate bits, so the 3 in the cSendKeys expectations is an extended release.
// ParseKeyString releases carry U alone, even for an arrow key pressed with X.
constexpr std::uint32_t D = 0, X = 1, U = 2;  // press, extended press, release

std::vector<KeyEvent> Ev(std::initializer_list<std::pair<int, std::uint32_t>> list) {
    std::vector<KeyEvent> v;
    for (auto [vk, f] : list) v.push_back({static_cast<std::uint16_t>(vk), f});
    return v;
}

// The characters the presses type on the US layout (Shift held or not).
std::string Typed(const std::vector<KeyEvent>& events) {
    std::string out;
    bool shift = false;
    for (const auto& e : events) {
        // Only a plain press sets Shift. A press flagged X, as cSendKeys sends it, would read as
        // Shift up, so this helper suits ParseKeyString events.
        if (e.vk == 16) { shift = e.flags == D; continue; }
        if (e.flags & U) continue;
        // Looks the key up backwards: each printable character is asked for its key (low byte) and
        // Shift state (bit 8), and the first match is taken. Key 65 gives "A" with Shift held and
        // "a" without. Keys that type nothing, such as Ctrl, match no character and are passed
        // over.
        for (int c = 32; c < 127; ++c) {
            auto s = app::VkKeyScanA(static_cast<unsigned char>(c));
            if ((s & 0xFF) == e.vk && (((s >> 8) & 1) != 0) == shift) { out += static_cast<char>(c); break; }
        }
    }
    return out;
}

int Presses(const std::vector<KeyEvent>& events, int vk) {
    int n = 0;
    for (const auto& e : events) n += e.vk == vk && !(e.flags & U);
    return n;
}

}  // namespace

TEST(SendKeysInputParser, ModifiersAndNamedKeys) {
    EXPECT_TRUE(ParseKeyString("").empty());
    // Modifiers go down in the order written and come up in reverse, so they enclose the key.
    EXPECT_EQ(ParseKeyString("^+{RIGHT}"), Ev({{17, D}, {16, D}, {39, X}, {39, U}, {16, U}, {17, U}}));
    EXPECT_EQ(ParseKeyString("%{DOWN}"), Ev({{18, D}, {40, X}, {40, U}, {18, U}}));
    EXPECT_EQ(ParseKeyString("{ESC}"), Ev({{27, D}, {27, U}}));
    EXPECT_EQ(ParseKeyString("{left}"), Ev({{37, X}, {37, U}}));
    // In braces the tilde is Enter; bare, it types a tilde, as the last check of this test shows.
    EXPECT_EQ(ParseKeyString("{~}"), Ev({{13, D}, {13, U}}));
    EXPECT_EQ(ParseKeyString("{ENTER}"), Ev({{13, D}, {13, U}}));
    // Each capital takes four events, Shift down, key down, key up and Shift up, so three make 12.
    EXPECT_EQ(ParseKeyString("ESC").size(), 12u);
    EXPECT_EQ(Typed(ParseKeyString("ESC")), "ESC");
    EXPECT_EQ(Typed(ParseKeyString("~")), "~");
}

TEST(SendKeysInputParser, RepeatCounts) {
    struct Case {
        const char* keys;
        int presses;
    } cases[] = {{"{LEFT 3}", 3}, {"{LEFT 0}", 1}, {"{LEFT -2}", 1}, {"{LEFT x}", 1},
                 {"{LEFT 2.5}", 2}, {"{LEFT 3.5}", 4}, {"{LEFT  3}", 1}};
    // A count below one or not a number gives one press. Halves round to the even neighbour, so
    // 2.5 gives 2 and 3.5 gives 4. A second space before the number also spoils the count.
    for (const auto& c : cases) EXPECT_EQ(Presses(ParseKeyString(c.keys), 37), c.presses) << c.keys;
    EXPECT_EQ(ParseKeyString("{LEFT 3}")[0].flags, X);
    // A count too large to convert raises an error instead of falling back to one press.
    EXPECT_THROW(ParseKeyString("{LEFT 99999999999}"), vb::Error);
}

TEST(SendKeysInputParser, CharactersGroupsAndBraces) {
    struct Case {
        const char* keys;
        const char* typed;
    } cases[] = {{"{a 3}", "aaa"}, {"{abc}", "a"}, {"{+}", "+"},   {"{{}", "{"},     {"()", ")"},
                 {"{}}", "}}"},    {"a(b", "ab"},  {"a{b", "ab"},  {"+ab", "Ab"},    {"+(ab)", "AB"},
                 {"(a+b)", "a+b"}, {"^c", "c"},    {"a b", "a b"}};
    // Unclosed brackets and braces are dropped and the rest is typed. Shift covers one character
    // or one group: "+ab" gives "Ab", "+(ab)" gives "AB".
    for (const auto& c : cases) EXPECT_EQ(Typed(ParseKeyString(c.keys)), c.typed) << c.keys;
    // One Shift around a group, and no second Shift for a capital under it.
    EXPECT_EQ(ParseKeyString("+(ab)"), Ev({{16, D}, {65, D}, {65, U}, {66, D}, {66, U}, {16, U}}));
    EXPECT_EQ(ParseKeyString("+A"), Ev({{16, D}, {65, D}, {65, U}, {16, U}}));
    // The plus sign takes the Shift the layout asks for.
    EXPECT_EQ(ParseKeyString("{+}"), Ev({{16, D}, {0xBB, D}, {0xBB, U}, {16, U}}));
}

TEST(SendKeysInputParser, UnknownCharacterGoesOutAsKey255WithShift) {
    // A control character the layout cannot produce.
    EXPECT_EQ(ParseKeyString("\x01"), Ev({{16, D}, {255, D}, {255, U}, {16, U}}));
}

TEST(CSendKeysTest, SendsAndChecksSyntax) {
    cSendKeys k;
    k.SendKeys("+(ab)");
    // Before a group Shift stays down until the group ends, unlike the single character below,
    // where Shift is released before the key is pressed.
    EXPECT_EQ(k.Sent(), Ev({{16, X}, {65, X}, {65, 3}, {66, X}, {66, 3}, {16, 3}}));

    cSendKeys tap;
    tap.SendKeys("+a");
    EXPECT_EQ(tap.Sent(), Ev({{16, X}, {16, 3}, {65, X}, {65, 3}}));

    cSendKeys caps;
    caps.SendKeys("A");
    // A capital letter sends no Shift here, unlike in ParseKeyString.
    EXPECT_EQ(caps.Sent(), Ev({{65, X}, {65, 3}}));

    cSendKeys tabs;
    tabs.SendKeys("{TAB 3}");
    EXPECT_EQ(tabs.Sent().size(), 6u);

    struct Bad {
        const char* keys;
        const char* message;
    } bad[] = {
        {"a)", "Invalid sendkeys command: unmatched ) at position 2"},
        {"+(a", "Invalid sendkeys command: more open brackets than close brackets."},
        {"{TAB x}", "Invalid sendkeys command; key repetitions 'x' is invalid near position 8"},
        {"{a", "Invalid sendkeys command; opening { without content or closing } at position 1"},
        {"{ab", "Invalid sendkeys command; opening { without closing } at position 1"},
    };
    for (const auto& b : bad) {
        // A new object for each row, so Sent holds only the events of this row.
        cSendKeys s;
        try {
            s.SendKeys(b.keys);
            ADD_FAILURE() << b.keys << " was accepted";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Description(), b.message) << b.keys;
            EXPECT_EQ(e.Source(), "enotra.cSendKeys");
        }
        // Every modifier pressed was released again.
        int held = 0;
        // Counts +1 for a Shift press and -1 for a release. The row "+(a" matters most, as its
        // error comes while a group is still open under Shift.
        for (const auto& ev : s.Sent())
            if (ev.vk == 16) held += (ev.flags & U) ? -1 : 1;
        EXPECT_EQ(held, 0) << b.keys;
    }
}

#include "platform/os/keys.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace {
class Editor : public ui::Form {
public:
    Editor() : ui::Form("frmEditor"), txt(this, "txtNote") {}
    ui::TextBox txt;
};
}  // namespace

TEST(SendKeysInputDelivery, TypesIntoTheProgramsFocusedControl) {
    // Clears any sink set by an earlier test, which could take the keys before the form gets them.
    os::SetKeySink(nullptr);
    Editor f;
    f.Show();
    // The focus must be set before sending, since the keys go to whichever control has it.
    f.txt.SetFocus();
    SendKeysInput("+hi{LEFT}{BS}(!)", true);
    // "Hi", back over the i, the H rubbed out, then "!" before the i.
    EXPECT_EQ(f.txt.Text(), "!i");
    f.Unload();
    os::SetKeySink(nullptr);
}
