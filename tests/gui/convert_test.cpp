// The runtime's values in Qt terms: colours, text positions, filters, box texts.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QPalette>

#include "gui/convert.h"
#include "gui/qt_services.h"
#include "gui_fixture.h"

namespace {

// The three palette roles get colours that differ from one another, so a system colour looked up
// under the wrong role, or in the application's own palette in place of the one passed in, shows
// as a mismatch.
TEST(GuiConvert, ColoursAreBgrLongsOrSystemColoursOfThePalette) {
    // A plain TEST has no fixture to make the QApplication. App() makes it on the first call and
    // returns the same one later, so the test can run alone or after others.
    guitest::App();
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Base, QColor(4, 5, 6));
    pal.setColor(QPalette::Highlight, QColor(7, 8, 9));
    // In a plain value the low byte is red and the third byte blue: RGB(0x12, 0x34, 0x56) stands
    // for 0x563412 and must come back as red 0x12, green 0x34, blue 0x56.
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

// A model position counts characters, a Qt position counts UTF-16 units, and in multi-line text a
// CR LF is two of the first but one of the second. In "a\r\nb\r\nc" the place before c is 1+2+1+2
// = 6 for the model and 1+1+1+1 = 4 for Qt. An emoji goes the other way: after "x" and the emoji
// the model stands at 2, Qt at 1+2 = 3.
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
    // Every row is checked in both directions, since a caret read from the widget and put back
    // must not drift. The text itself must also survive the trip, with its CR LF pairs restored.
    for (const Case& c : cases) {
        EXPECT_EQ(gui::ToQtPos(c.text, c.modelPos, c.multi), c.qtPos) << c.text;
        QString q = gui::ToQtText(c.text, c.multi);
        EXPECT_EQ(gui::FromQtPos(q, c.qtPos, c.multi), c.modelPos) << c.text;
        EXPECT_EQ(gui::FromQtText(q, c.multi), c.text);
    }
}

// A filter string is a run of description and pattern pairs split by "|". Semicolons between
// patterns become spaces, "*.*" becomes "*", and a description that already ends in its pattern,
// as the first does, is not given it twice.
TEST(GuiConvert, FiltersAndBoxTextsInQtForm) {
    EXPECT_EQ(gui::ToNameFilters("Text files (*.txt)|*.txt|Pictures|*.gif;*.jpg|All|*.*"),
              (QStringList{"Text files (*.txt)", "Pictures (*.gif *.jpg)", "All (*)"}));
    // An empty filter gives an empty list, not a list with one blank entry.
    EXPECT_TRUE(gui::ToNameFilters("").isEmpty());
    // A lone CR, a lone LF and a CR LF pair each make one line break. Replacing CR and LF
    // separately would leave an empty line between b and c.
    EXPECT_EQ(gui::BoxText("a\rb\r\nc\nd"), "a\nb\nc\nd");
    // A single "&" only marks the access key and is dropped, while "&&" stands for a real
    // ampersand and leaves one.
    EXPECT_EQ(gui::PlainCaption("&Save && Close"), "Save & Close");
}

}  // namespace

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/ui/picture.h"

namespace {

TEST(GuiConvert, PicturesOfEveryFormatTheProgramLoadsShowAtTheirSize) {
    guitest::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Qt writes no GIF: a one-pixel one, byte by byte.
    const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00"
                       ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    QFile gifFile(dir.filePath("pic.gif"));
    ASSERT_TRUE(gifFile.open(QIODevice::WriteOnly));
    // The literal's closing zero is not part of the picture, hence the minus one. The length has
    // to come from sizeof, because the data holds zero bytes and strlen would stop after seven.
    gifFile.write(gif, sizeof gif - 1);
    // Closing flushes the bytes to disk before LoadPicture opens the same path.
    gifFile.close();
    // 12 by 9 is not square, so a width and height swapped on the way would be noticed.
    struct Case {
        const char* format;
        QSize size;
    } cases[] = {{"gif", {1, 1}}, {"jpg", {12, 9}}, {"png", {12, 9}}, {"bmp", {12, 9}}, {"ico", {12, 9}}};
    for (const Case& c : cases) {
        QString path = dir.filePath(QString("pic.") + c.format);
        if (QString(c.format) != "gif") {
            QImage img(c.size, QImage::Format_ARGB32);
            img.fill(QColor(255, 0, 0));
            ASSERT_TRUE(img.save(path, c.format)) << c.format;
        }
        ui::PicturePtr pic = ui::LoadPicture(path.toStdString());
        QPixmap pm = gui::ToPixmap(pic);
        ASSERT_FALSE(pm.isNull()) << c.format;
        EXPECT_EQ(pm.size(), c.size) << c.format;
        if (QString(c.format) == "gif") continue;  // its one pixel's colour is the decoder's business
        QColor px = pm.toImage().pixelColor(0, 0);
        // JPEG is lossy and may shift a pure red slightly, so the channels are compared within 12
        // for all the formats checked here.
        EXPECT_NEAR(px.red(), 255, 12) << c.format;
        EXPECT_NEAR(px.green(), 0, 12) << c.format;
    }
    EXPECT_TRUE(gui::ToPixmap(nullptr).isNull());
}

}  // namespace

// The page a browser names beside what is copied or selected from it, in
// each browser family's way: it comes with the text as its source page.
TEST(GuiConvert, ThePageABrowserNamesBesideATextIsItsSource) {
    // A null format means that no browser-specific type is set, and an empty html that no HTML is
    // set. The UTF-16 row passes 2 * 26 bytes: 26 code units of two bytes each, without a
    // terminator.
    struct Case {
        const char* what;
        const char* format;
        QByteArray data;
        std::string html;
        std::string page;
    } cases[] = {
        {"Mozilla, UTF-8", "text/x-moz-url-priv", "https://example.org/a.html\n", "", "https://example.org/a.html"},
        {"Mozilla, UTF-16", "text/x-moz-url-priv",
         QByteArray(reinterpret_cast<const char*>(u"https://example.org/b.html"), 2 * 26), "", "https://example.org/b.html"},
        {"Chromium", "chromium/x-source-url", "https://example.org/c.html", "", "https://example.org/c.html"},
        {"an HTML heading", nullptr, {}, "Version:0.9\r\nSourceURL:https://example.org/d.html\r\n<p>words</p>",
         "https://example.org/d.html"},
        {"a SourceURL inside the page's words", nullptr, {}, "<p>SourceURL:https://example.org/e.html</p>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        mime.setText("words");
        if (c.format) mime.setData(c.format, c.data);
        if (!c.html.empty()) mime.setHtml(QString::fromStdString(c.html));
        const ui::DataObject d = gui::FromMime(mime);
        // GetFormat is asked first so that a missing source page counts as an empty string, which
        // is what the last row expects: a SourceURL after the markup has begun is page content,
        // not a heading.
        EXPECT_EQ(d.GetFormat(ui::vbCFSourceUrl) ? d.GetText(ui::vbCFSourceUrl) : std::string(), c.page);
        EXPECT_EQ(d.GetText(ui::vbCFText), "words");
        // A heading describes the HTML; it is no part of the page's words.
        if (!c.html.empty()) EXPECT_EQ(d.GetText(ui::vbCFHTML).rfind("<p>", 0), 0u) << d.GetText(ui::vbCFHTML);
    }
}
