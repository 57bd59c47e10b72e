// Conversions between the ui model's values and Qt's: twips and pixels, the
// runtime's colour numbers, fonts, pictures, cursors, key codes, text
// positions and the data of the clipboard and drag and drop.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/data_object.h"
#include "platform/ui/picture.h"

class QMimeData;
class QKeyEvent;
class QPalette;

namespace gui {

// How much larger the desktop's text is than the text the program's
// windows were laid out for: the desktop's font size against 9 points (the
// size a desktop that names none gives, at which the windows hold their
// captions), never below 1. The windows' twips and their controls' points
// both grow by it, so that a window keeps its proportions, and shows its
// controls whole, at the desktop's font; as far as the screen holds the
// main window's design at that size.
float TextScale();
void SetTextScale(float scale);
// The scale for a desktop whose font is `points` large.
float TextScaleFor(double points);

// Twips per pixel from the screen's logical DPI and the text scale (15 at
// 96 DPI and the usual font).
float TwipsPerPixel();
int ToPx(float twips);
float ToTwips(double px);

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// A caption as a window's title bar shows it: without the blanks that
// padded it where captions were drawn from the left. A window manager here
// centres the title and cuts what does not fit, padding first.
QString TitleBarText(const std::string& caption);
// How wide a window must be for its title bar to show `title` whole beside
// the window's icon and its caption buttons (a window manager may draw all
// three whatever the window asks for).
int TitleBarWidth(const QString& title);

// A Long colour (&H00BBGGRR) or a system colour (&H800000xx) from `palette`.
QColor ToColor(std::int32_t value, const QPalette& palette);
QColor ToColor(std::int32_t value);
// Whether a colour value names one of the system's colours, which follow
// the desktop's palette, rather than a colour of the program's own.
inline bool IsSystemColour(std::int32_t value) {
    return (static_cast<std::uint32_t>(value) & 0xFF000000u) == 0x80000000u;
}
// `follows`, a colour of the desktop's palette, drawn beside `fixed`, a
// colour the program chose (text over a background, or the reverse): as it
// is while the two stand well apart; black or white, whichever stands out
// more from `fixed`, where a palette of another brightness (a dark theme's
// light text on the program's white box) makes them hard to tell apart.
QColor LegibleBeside(QColor fixed, QColor follows);
// A colour the program chose for text (a record node's, a list's), drawn
// over `background`, which follows the desktop's palette: as it is while it
// stands out from it; otherwise the same hue made lighter over a dark
// background or darker over a light one, just as far as it takes to be
// read with ease, so that it keeps telling what it told (a record from a
// folder) on every palette.
QColor ReadableOn(QColor colour, QColor background);
// The font as such (a printed page's, one the font dialog offers).
QFont ToFont(const ui::FontInfo& font);
// A control's or window's font as the screen shows it: grown by the text
// scale, as the window around it is.
QFont ToShownFont(const ui::FontInfo& font);
ui::FontInfo FromFont(const QFont& font);

// The picture's image: its encoded bytes when made in memory, else its file
// (cached by handle). A null pixmap when there is none or it does not load.
QPixmap ToPixmap(const ui::PicturePtr& picture);
ui::PicturePtr FromImage(const QImage& image);

// The cursor of a MousePointer value (vbCustom takes `icon`).
QCursor ToCursor(int pointer, const ui::PicturePtr& icon = nullptr);

// A Qt key press as the runtime sees it: key code, shift bits and the
// character (0 when none; -1 when it lies beyond ASCII, `text` holds it).
struct KeyPress {
    int keyCode = 0;
    int shift = 0;
    int ascii = 0;
    std::string text;
};
KeyPress ToKeyPress(const QKeyEvent& event);
int ToShift(Qt::KeyboardModifiers modifiers);
int ToButton(Qt::MouseButton button);
int ToButtons(Qt::MouseButtons buttons);

// Text positions: the model counts characters (code points) of its text,
// where a multi-line text holds CR LF; Qt counts UTF-16 units of its text,
// where a line break is one "\n".
QString ToQtText(const std::string& text, bool multiLine);
std::string FromQtText(const QString& text, bool multiLine);
int ToQtPos(const std::string& modelText, int modelPos, bool multiLine);
int FromQtPos(const QString& qtText, int qtPos, bool multiLine);

// A caption with "&" access keys, for widgets that show "&" as a mnemonic
// (buttons, menus): unchanged; for plain text: the "&" taken out.
QString PlainCaption(const std::string& caption);

// The clipboard and drag-and-drop formats both ways: text, HTML, RTF as
// text/rtf, files and addresses as text/uri-list, images.
ui::DataObject FromMime(const QMimeData& mime);
std::unique_ptr<QMimeData> ToMime(const ui::DataObject& data);

int ToEffect(Qt::DropAction action);
Qt::DropActions ToDropActions(int effects);

}  // namespace gui
