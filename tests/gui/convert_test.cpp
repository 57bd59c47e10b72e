// The runtime's values in Qt terms: colours, text positions, filters, box texts.
#include <gtest/gtest.h>

#include <QPalette>

#include "gui/convert.h"
#include "gui/qt_services.h"
#include "gui_fixture.h"

namespace {

TEST(GuiConvert, ColoursAreBgrLongsOrSystemColoursOfThePalette) {
    guitest::App();
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Base, QColor(4, 5, 6));
    pal.setColor(QPalette::Highlight, QColor(7, 8, 9));
    struct Case {
        std::int32_t value;
        QColor expected;
    } cases[] = {
        {0x000000FF, QColor(255, 0, 0)},           // &HFF is red
        {0x00FF0000, QColor(0, 0, 255)},           // &HFF0000 is blue
        {ui::RGB(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)},
        {ui::vbButtonFace, QColor(1, 2, 3)},
        {ui::vbWindowBackground, QColor(4, 5, 6)},
        {ui::vbHighlight, QColor(7, 8, 9)},
    };
    for (const Case& c : cases) EXPECT_EQ(gui::ToColor(c.value, pal), c.expected) << std::hex << c.value;
}

TEST(GuiConvert, PositionsCountCharactersWithCrLfAsTwo) {
    struct Case {
        std::string text;
        bool multi;
        int modelPos;
        int qtPos;
    } cases[] = {
        {"abc", false, 2, 2},
        {"a\r\nb", true, 3, 2},         // after the line break
        {"a\r\nb\r\nc", true, 6, 4},
        {"x\xF0\x9F\x98\x80y", false, 2, 3},  // an emoji is one character, two Qt units
        {"\xC3\xA9t\xC3\xA9", false, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gui::ToQtPos(c.text, c.modelPos, c.multi), c.qtPos) << c.text;
        QString q = gui::ToQtText(c.text, c.multi);
        EXPECT_EQ(gui::FromQtPos(q, c.qtPos, c.multi), c.modelPos) << c.text;
        EXPECT_EQ(gui::FromQtText(q, c.multi), c.text);
    }
}

TEST(GuiConvert, FiltersAndBoxTextsInQtForm) {
    EXPECT_EQ(gui::ToNameFilters("Text files (*.txt)|*.txt|Pictures|*.gif;*.jpg|All|*.*"),
              (QStringList{"Text files (*.txt)", "Pictures (*.gif *.jpg)", "All (*.*)"}));
    EXPECT_TRUE(gui::ToNameFilters("").isEmpty());
    EXPECT_EQ(gui::BoxText("a\rb\r\nc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(gui::PlainCaption("&Save && Close"), "Save & Close");
}

}  // namespace
