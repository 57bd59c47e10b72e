/*
 * Turns the ui model's sizes, colours, fonts, pictures, input and transfer data into Qt's and
 * back, for the most part with functions that keep nothing between calls. Three things do outlive
 * a call: the text scale, the last font built and a cache of pixmaps, and the pixmaps tie their
 * users to the GUI thread. Lengths pass through TwipsPerPixel, and a font for the screen is built
 * by ToFont before the text scale is applied. Clipboard and drop data comes in through FromMime,
 * which makes pictures with FromImage, and goes out through ToMime, which draws its images from
 * ToPixmap.
 */
#include "gui/convert.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QPalette>
#include <QScreen>
#include <QUrl>

#include "platform/ui/keys.h"
#include "platform/ui/screen.h"

namespace gui {

namespace {
// SetTextScale is the one writer and keeps it at 1 or more, so ToShownFont can only enlarge.
float gTextScale = 1;
}  // namespace

float TextScale() { return gTextScale; }
// Written as "greater than 1, else 1" so that 0.8, zero, negatives and NaN all end up as 1.
void SetTextScale(float scale) { gTextScale = scale > 1 ? scale : 1; }
// 12 points give 1.33; 9 or less give 1, as does the -1 Qt reports for a font sized in pixels.
float TextScaleFor(double points) { return points > 9 ? static_cast<float>(points / 9.0) : 1.0f; }

// The screen object's figure is used as it stands; gTextScale is not multiplied in here. The
// fallback is 1440 twips to the inch over 96 DPI, and it keeps ToPx from dividing by zero.
float TwipsPerPixel() {
    float t = ui::Screen().TwipsPerPixelX();
    return t > 0 ? t : 15.0f;
}
// Rounds to the nearest pixel, halves away from zero: at 15 twips a pixel, 22 twips make 1 pixel
// and 23 make 2.
int ToPx(float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel())); }
// Left unrounded, so that whole pixels turned into twips and back through ToPx come out the same.
float ToTwips(double px) { return static_cast<float>(px * TwipsPerPixel()); }

// A top byte of exactly 0x80 makes the low byte an index into the palette; any other value is read
// as a plain colour.
QColor ToColor(std::int32_t value, const QPalette& p) {
    auto u = static_cast<std::uint32_t>(value);
    // The comparison is made on the unsigned value because system colours are negative as int32.
    // 0x8000000F, for one, takes the palette's Button colour.
    if ((u & 0xFF000000u) == 0x80000000u) {
        switch (u & 0xFF) {
            case 0x00: return p.color(QPalette::Mid);                 // scroll bar
            case 0x01: return p.color(QPalette::Dark);                // desktop
            case 0x02: return p.color(QPalette::Highlight);           // active caption
            case 0x03: return p.color(QPalette::Mid);                 // inactive caption
            case 0x04: return p.color(QPalette::Window);              // menu
            case 0x05: return p.color(QPalette::Base);                // window background
            case 0x06: return p.color(QPalette::Shadow);              // window frame
            case 0x07: return p.color(QPalette::WindowText);          // menu text
            case 0x08: return p.color(QPalette::Text);                // window text
            case 0x09: return p.color(QPalette::HighlightedText);     // caption text
            case 0x0A: case 0x0B: return p.color(QPalette::Window);   // borders
            case 0x0C: return p.color(QPalette::Dark);                // MDI workspace
            case 0x0D: return p.color(QPalette::Highlight);
            case 0x0E: return p.color(QPalette::HighlightedText);
            case 0x0F: return p.color(QPalette::Button);              // button face
            case 0x10: return p.color(QPalette::Dark);                // button shadow
            case 0x11: return p.color(QPalette::Disabled, QPalette::Text);
            case 0x12: return p.color(QPalette::ButtonText);
            case 0x13: return p.color(QPalette::Disabled, QPalette::WindowText);
            case 0x14: return p.color(QPalette::Light);
            case 0x15: return p.color(QPalette::Shadow);
            case 0x16: return p.color(QPalette::Midlight);
            case 0x17: return p.color(QPalette::ToolTipText);
            case 0x18: return p.color(QPalette::ToolTipBase);
            // Indexes past 0x18 still get a usable colour instead of falling through to the plain
            // colour below.
            default: return p.color(QPalette::Window);
        }
    }
    // Red sits in the low byte, the reverse of the usual RRGGBB: 0x00FF8000 is red 0, green 128,
    // blue 255. The top byte is dropped, so no transparency comes from it.
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

// Reads the application's palette at each call, so a colour obtained earlier does not follow a
// later palette change.
QColor ToColor(std::int32_t value) { return ToColor(value, QGuiApplication::palette()); }

namespace {

// The relative luminance of a colour as the web's legibility rules count it.
double Luminance(const QColor& c) {
    // Undoes the sRGB curve, since the weights below hold for linear light only.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The order of the arguments does not matter. The result runs from 1 for equal luminance to 21 for
// black against white (1.05 / 0.05); the 0.05 also keeps the divisor above zero.
double Contrast(const QColor& a, const QColor& b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

QColor LegibleBeside(QColor fixed, QColor follows) {
    // 4.5 to 1 is what text of an ordinary size needs to be read with ease.
    if (Contrast(fixed, follows) >= 4.5) return follows;
    // The contrasts of one colour with black and with white multiply to 21, so the larger is at
    // least about 4.58 and the colour returned here passes the 4.5 limit too.
    const QColor black(0, 0, 0), white(255, 255, 255);
    return Contrast(fixed, black) >= Contrast(fixed, white) ? black : white;
}

QString TitleBarText(const std::string& caption) { return Q(caption).trimmed(); }

// The result is in pixels, not twips.
int TitleBarWidth(const QString& title) {
    // The window manager's title font is its own: the desktop's font in
    // bold is as wide as the usual ones. Each of the icon and the three
    // buttons is about as wide as the bar is high, and the title keeps the
    // room of as many again about it.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    // With a font 17 pixels high the bar counts as 25, and 175 pixels are added to the title's own
    // width.
    const int bar = fm.height() + 8;
    return fm.horizontalAdvance(title) + 7 * bar;
}

// Searches by halving for the lightness nearest the colour's own that reaches 4.5 against the
// background, keeping hue, saturation and alpha.
QColor ReadableOn(QColor colour, QColor background) {
    if (Contrast(colour, background) >= 4.5) return colour;
    // Black and white stand out equally from a luminance of about 0.179. Splitting at 0.18 means
    // the end searched towards always passes: white has at least 4.56 below it, black at least 4.6
    // from it upwards.
    const bool lighter = Luminance(background) < 0.18;
    // The HSL lightness between the colour's own and white (or black),
    // halved towards the least that reads.
    float h = 0, s = 0, l = 0, a = 1;
    // For a grey, which has no hue, Qt sets h to -1; the loop below uses 0 instead, which changes
    // nothing at zero saturation.
    colour.getHslF(&h, &s, &l, &a);
    // Throughout the loop near is a lightness that fails and far one that reads. From 0.4 towards
    // white the first try is 0.7; if that reads the next is 0.55, if not 0.85.
    float near = l, far = lighter ? 1.0f : 0.0f;
    // The answer should no try pass, as when the colour is already very close to that end.
    QColor best = lighter ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // Twelve halvings leave 1/4096 of the first distance, finer than a step of an 8-bit colour
    // channel.
    for (int i = 0; i < 12; ++i) {
        const float mid = (near + far) / 2;
        const QColor tried = QColor::fromHslF(h < 0 ? 0 : h, s, mid, a);
        if (Contrast(tried, background) >= 4.5) {
            best = tried;
            far = mid;
        } else {
            near = mid;
        }
    }
    return best;
}

// Fields the model leaves open, an empty name or a size of 0, keep what the desktop's general font
// has.
QFont ToFont(const ui::FontInfo& f) {
    // Most controls share a few fonts: the last one asked for is kept.
    static ui::FontInfo lastInfo;
    static QFont last;
    // Without this flag a first request equal to a default FontInfo would match lastInfo and get
    // the still unbuilt font.
    static bool known = false;
    if (known && f == lastInfo) return last;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The program's designed faces of the old system stand for the desktop's
    // own sans face; any other face is asked for by name.
    static const char* kSystemFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2"};
    bool system = f.Name.empty();
    for (const char* n : kSystemFaces)
        if (QString::compare(Q(f.Name), n, Qt::CaseInsensitive) == 0) system = true;
    // Replaces the whole family list, so the desktop's family is no longer named in the font.
    if (!system) font.setFamilies({Q(f.Name)});
    // Qt takes only point sizes above zero.
    if (f.Size > 0) font.setPointSizeF(f.Size);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.Strikethru);
    // Info and font must be stored together, or a later match would return the wrong font.
    lastInfo = f;
    last = font;
    known = true;
    return font;
}

// Works on the copy ToFont returns, so the kept font stays unscaled. At a scale of 1.25 an 8 point
// font is shown at 10.
QFont ToShownFont(const ui::FontInfo& f) {
    QFont font = ToFont(f);
    if (gTextScale != 1) {
        // A size the form leaves to the desktop is the desktop's already.
        if (f.Size > 0) font.setPointSizeF(f.Size * gTextScale);
    }
    return font;
}

ui::FontInfo FromFont(const QFont& font) {
    ui::FontInfo f;
    f.Name = S(font.family());
    // Is -1 for a font sized in pixels; ToFont then treats the size as not given.
    f.Size = static_cast<float>(font.pointSizeF());
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.Strikethru = font.strikeOut();
    return f;
}

// Looks in the cache first, then takes decoded pixels, then encoded bytes, then the file. Whatever
// comes out is cached by handle, a null pixmap too, so a picture that failed to load is not tried
// again while its entry lasts.
QPixmap ToPixmap(const ui::PicturePtr& picture) {
    if (!picture) return {};
    static QHash<long, QPixmap> cache;
    if (auto it = cache.find(picture->Handle()); it != cache.end()) return *it;
    QPixmap pm;
    const auto& bytes = picture->Bytes();
    if (const auto& px = picture->Pixels(); px && px->width > 0 && px->height > 0) {
        // Decoded by the loader, at the size it chose (a picture loaded to
        // fit a box stays that small: the view stretches it).
        const QImage img(reinterpret_cast<const uchar*>(px->argb.data()), px->width, px->height, px->width * 4,
                         QImage::Format_ARGB32_Premultiplied);
        pm = QPixmap::fromImage(img);
    } else {
        // The path is tried only when there are no bytes; bytes that fail to decode do not lead to
        // the file.
        if (!bytes.empty()) pm.loadFromData(bytes.data(), static_cast<uint>(bytes.size()));
        else if (!picture->Path().empty()) pm.load(Q(picture->Path()));
        // The picture's stated size wins over the decoded one, even where that changes its
        // proportions, but only if both sides are known.
        if (!pm.isNull() && picture->WidthPx() > 0 && picture->HeightPx() > 0 &&
            (pm.width() != picture->WidthPx() || pm.height() != picture->HeightPx()))
            pm = pm.scaled(picture->WidthPx(), picture->HeightPx(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Everything is dropped at once instead of tracking use, which holds the cache to 513 entries.
    // Pixmaps already handed out keep their own shared data.
    if (cache.size() > 512) cache.clear();
    cache.insert(picture->Handle(), pm);
    return pm;
}

// A null image gives a null picture, which FromMime relies on to skip it. PNG keeps the pixels and
// their transparency without loss.
ui::PicturePtr FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return ui::MakePicture(image.width(), image.height(), std::vector<std::uint8_t>(png.begin(), png.end()));
}

// Numbers without a case, 0 and 1 among them, give the arrow.
QCursor ToCursor(int pointer, const ui::PicturePtr& icon) {
    switch (pointer) {
        case 2: return Qt::CrossCursor;
        case 3: return Qt::IBeamCursor;
        case 5: case 15: return Qt::SizeAllCursor;
        case 6: return Qt::SizeBDiagCursor;
        case 7: return Qt::SizeVerCursor;
        case 8: return Qt::SizeFDiagCursor;
        case 9: return Qt::SizeHorCursor;
        case 10: return Qt::UpArrowCursor;
        case 11: return Qt::WaitCursor;
        case 12: return Qt::ForbiddenCursor;
        case 13: return Qt::BusyCursor;
        case 14: return Qt::WhatsThisCursor;
        case 99: {
            QPixmap pm = ToPixmap(icon);
            // With no hot spot given, Qt puts it at the centre of the pixmap.
            if (!pm.isNull()) return QCursor(pm);
            return Qt::ArrowCursor;
        }
        default: return Qt::ArrowCursor;
    }
}

// Adds up the bits of the modifiers held; others, such as Meta or the keypad flag, are left out.
int ToShift(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ui::vbShiftMask;
    if (m & Qt::ControlModifier) s |= ui::vbCtrlMask;
    if (m & Qt::AltModifier) s |= ui::vbAltMask;
    return s;
}

// Names the one button an event is about; the extra buttons of a mouse give 0. For the set of
// buttons held during a move or drag, ToButtons combines the same values.
int ToButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return ui::vbLeftButton;
        case Qt::RightButton: return ui::vbRightButton;
        case Qt::MiddleButton: return ui::vbMiddleButton;
        default: return 0;
    }
}

int ToButtons(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= ui::vbLeftButton;
    if (b & Qt::RightButton) r |= ui::vbRightButton;
    if (b & Qt::MiddleButton) r |= ui::vbMiddleButton;
    return r;
}

// Works out the key code from the key alone, then the character from the key, the text and the
// modifiers. The two are independent: a key can have a code and no character.
KeyPress ToKeyPress(const QKeyEvent& e) {
    KeyPress k;
    k.shift = ToShift(e.modifiers());
    int q = e.key();
    // Letters give the capital's code whatever Shift says, and keypad digits the same codes as
    // those of the top row, since the keypad modifier is not looked at.
    if (q >= Qt::Key_A && q <= Qt::Key_Z) k.keyCode = 'A' + (q - Qt::Key_A);
    else if (q >= Qt::Key_0 && q <= Qt::Key_9) k.keyCode = '0' + (q - Qt::Key_0);
    else if (q >= Qt::Key_F1 && q <= Qt::Key_F24) k.keyCode = ui::vbKeyF1 + (q - Qt::Key_F1);
    else {
        switch (q) {
            case Qt::Key_Backspace: k.keyCode = ui::vbKeyBack; break;
            case Qt::Key_Tab: case Qt::Key_Backtab: k.keyCode = ui::vbKeyTab; break;
            case Qt::Key_Return: case Qt::Key_Enter: k.keyCode = ui::vbKeyReturn; break;
            case Qt::Key_Shift: k.keyCode = ui::vbKeyShift; break;
            case Qt::Key_Control: k.keyCode = ui::vbKeyControl; break;
            case Qt::Key_Alt: k.keyCode = ui::vbKeyMenu; break;
            case Qt::Key_Escape: k.keyCode = ui::vbKeyEscape; break;
            case Qt::Key_Space: k.keyCode = ui::vbKeySpace; break;
            case Qt::Key_PageUp: k.keyCode = ui::vbKeyPageUp; break;
            case Qt::Key_PageDown: k.keyCode = ui::vbKeyPageDown; break;
            case Qt::Key_End: k.keyCode = ui::vbKeyEnd; break;
            case Qt::Key_Home: k.keyCode = ui::vbKeyHome; break;
            case Qt::Key_Left: k.keyCode = ui::vbKeyLeft; break;
            case Qt::Key_Up: k.keyCode = ui::vbKeyUp; break;
            case Qt::Key_Right: k.keyCode = ui::vbKeyRight; break;
            case Qt::Key_Down: k.keyCode = ui::vbKeyDown; break;
            case Qt::Key_Insert: k.keyCode = ui::vbKeyInsert; break;
            case Qt::Key_Delete: k.keyCode = ui::vbKeyDelete; break;
            // A comma and a semicolon share 0xBA, so only the character tells them apart. Keys
            // with large Qt values and no case above, Caps Lock for one, also end up at 0xE5.
            default: k.keyCode = q > 0 && q < 0x80 ? 0xBA : 0xE5; break;  // punctuation; input method
        }
    }
    // Qt turns Shift+Tab into a key of its own; the bit is set here so that the press still reads
    // as Tab with Shift.
    if (q == Qt::Key_Backtab) k.shift |= ui::vbShiftMask;
    QString t = e.text();
    // These keys get their character whatever modifiers are held and whatever text the event
    // carries: Ctrl+Enter still gives vbKeyReturn.
    if (q == Qt::Key_Return || q == Qt::Key_Enter) k.ascii = ui::vbKeyReturn;
    else if (q == Qt::Key_Backspace) k.ascii = ui::vbKeyBack;
    else if (q == Qt::Key_Escape) k.ascii = ui::vbKeyEscape;
    else if (q == Qt::Key_Tab || q == Qt::Key_Backtab) k.ascii = ui::vbKeyTab;
    else if (!t.isEmpty() && !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Going through UCS-4 makes a surrogate pair one character instead of two halves.
        char32_t c = t.toUcs4().value(0);
        // DEL (127) and the control characters below 32 match neither branch and leave ascii at 0.
        if (c >= 32 && c < 127) k.ascii = static_cast<int>(c);
        else if (c >= 128) {
            // The form's event filter passes 0 to the form in place of this -1, so a caller that
            // wants the character must read text, which holds the event's whole string.
            k.ascii = -1;
            k.text = S(t);
        }
    } else if ((e.modifiers() & Qt::ControlModifier) && k.keyCode >= 'A' && k.keyCode <= 'Z') {
        // Ctrl+C gives 'C' - 'A' + 1 = 3, and so does Ctrl+Alt+C. Alt with a letter and no Ctrl
        // gives no character.
        k.ascii = k.keyCode - 'A' + 1;  // the control characters Ctrl+A .. Ctrl+Z
    }
    return k;
}

QString ToQtText(const std::string& text, bool multiLine) {
    QString q = Q(text);
    if (multiLine) {
        // The pair has to go first: with the lone CR replaced before it, each CR LF would become
        // two line breaks.
        q.replace("\r\n", "\n");
        q.replace('\r', '\n');
    }
    return q;
}

// Expects line breaks as bare "\n", as ToQtText leaves them; a CR LF in the input would come out
// as CR CR LF.
std::string FromQtText(const QString& text, bool multiLine) {
    if (!multiLine) return S(text);
    QString q = text;
    q.replace("\n", "\r\n");
    return S(q);
}

// Walks the model's text, counting characters until modelPos is reached and Qt's units alongside.
// In "a", CR, LF, "b", position 3 gives 2. A position past the end gives the full length, a
// negative one 0.
int ToQtPos(const std::string& modelText, int modelPos, bool multiLine) {
    QString q = Q(modelText);
    int chars = 0, units = 0;
    for (qsizetype i = 0; i < q.size() && chars < modelPos;) {
        if (multiLine && q[i] == '\r' && i + 1 < q.size() && q[i + 1] == '\n') {
            // The pair is taken in one step, so a position between CR and LF lands after the
            // break.
            chars += 2;
            units += 1;
            i += 2;
            continue;
        }
        // A character beyond the 16-bit range, such as an emoji, is one character to the model and
        // two units to Qt.
        int w = q[i].isHighSurrogate() && i + 1 < q.size() ? 2 : 1;
        chars += 1;
        units += w;
        i += w;
    }
    return units;
}

// The reverse of ToQtPos, walking Qt's text: in "a\nb", position 2 gives 3. A position inside a
// surrogate pair counts the whole character.
int FromQtPos(const QString& qtText, int qtPos, bool multiLine) {
    int chars = 0;
    for (qsizetype i = 0; i < qtText.size() && i < qtPos;) {
        if (multiLine && qtText[i] == '\n') {
            chars += 2;
            ++i;
            continue;
        }
        int w = qtText[i].isHighSurrogate() && i + 1 < qtText.size() ? 2 : 1;
        chars += 1;
        i += w;
    }
    return chars;
}

// "&File" becomes "File" and "A && B" becomes "A & B"; a single "&" at the end disappears.
QString PlainCaption(const std::string& caption) {
    QString in = Q(caption), out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                // Steps over the second "&", which would otherwise be read as the start of another
                // pair.
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

// Formats that are not offered stay unset in the result, and ToMime tests for each before writing
// it.
ui::DataObject FromMime(const QMimeData& mime) {
    ui::DataObject d;
    // Plain text only when it is offered as such: Qt would make text of a
    // file list too, and a dragged file carries no text.
    const bool plain = mime.hasFormat("text/plain");
    if (plain) d.SetText(S(mime.text()), ui::vbCFText);
    // HTML written the Windows way begins with a description of itself
    // ("Version:", "StartHTML:", "SourceURL:" lines) before its markup: the
    // page's address is taken from it below, the lines are no words of the
    // page.
    QString html = mime.hasHtml() ? mime.html() : QString();
    QString heading;
    // Both tests are needed: ordinary text ahead of the first tag, as in "hello <b>", is part of
    // the page and must stay.
    if (const qsizetype markup = html.indexOf('<');
        markup > 0 && QRegularExpression("^Version:\\d").match(html).hasMatch()) {
        heading = html.left(markup);
        html = html.mid(markup);
    }
    if (mime.hasHtml()) d.SetText(S(html), ui::vbCFHTML);
    // The names stand for the same content, so the first one offered is enough. Its bytes are
    // passed on undecoded.
    for (const char* rtf : {"text/rtf", "application/rtf", "text/richtext"}) {
        if (mime.hasFormat(rtf)) {
            QByteArray b = mime.data(rtf);
            d.SetText(std::string(b.constData(), static_cast<std::size_t>(b.size())), ui::vbCFRTF);
            break;
        }
    }
    if (mime.hasUrls()) {
        std::vector<std::string> files;
        std::string url;
        for (const QUrl& u : mime.urls()) {
            // All local files are collected, but only the first other address is kept, as the
            // object takes one URL.
            if (u.isLocalFile()) files.push_back(S(u.toLocalFile()));
            else if (url.empty()) url = S(u.toString());
        }
        if (!files.empty()) d.SetFiles(files);
        if (!url.empty()) {
            d.SetText(url, ui::vbCFURL);
            if (!plain) d.SetText(url, ui::vbCFText);
        }
    }
    // The page a selection was copied or dragged from, as browsers name it
    // beside the selection: the Mozilla family in its own format (UTF-16 on
    // some versions, UTF-8 on others), the Chromium family in its own, or
    // in a "SourceURL:" line heading its HTML.
    QString page;
    // The second format is read only if the first is absent or yields an empty address.
    for (const char* format : {"text/x-moz-url-priv", "chromium/x-source-url"}) {
        if (!page.isEmpty() || !mime.hasFormat(format)) continue;
        QByteArray b = mime.data(format);
        // An address starts with ASCII, so in little-endian UTF-16 its second byte is zero ("h",
        // 0, "t", 0), while in UTF-8 it is the second letter. The size check comes first so that
        // b[1] exists.
        page = b.size() >= 2 && b.size() % 2 == 0 && b[1] == '\0'
                   ? QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2)
                   : QString::fromUtf8(b);
        page = page.section('\n', 0, 0).trimmed();
    }
    if (page.isEmpty()) {
        const qsizetype at = heading.indexOf("SourceURL:");
        // 10 is the length of "SourceURL:". The address runs to the end of that line, and trimming
        // takes off a CR left before the line feed.
        if (at >= 0) page = heading.mid(at + 10).section('\n', 0, 0).trimmed();
    }
    if (!page.isEmpty()) d.SetText(S(page), ui::vbCFSourceUrl);
    if (mime.hasImage()) {
        QImage img = qvariant_cast<QImage>(mime.imageData());
        // Data that cannot be turned into an image gives a null QImage and so no picture.
        if (auto pic = FromImage(img)) d.SetPicture(pic, ui::vbCFBitmap);
    }
    return d;
}

// The caller owns the result.
std::unique_ptr<QMimeData> ToMime(const ui::DataObject& d) {
    auto mime = std::make_unique<QMimeData>();
    if (d.GetFormat(ui::vbCFText)) mime->setText(Q(d.GetText(ui::vbCFText)));
    if (d.GetFormat(ui::vbCFHTML)) mime->setHtml(Q(d.GetText(ui::vbCFHTML)));
    if (d.GetFormat(ui::vbCFSourceUrl)) {
        const std::string page = d.GetText(ui::vbCFSourceUrl);
        // The address goes out as the model's own bytes, under the first name FromMime looks for.
        mime->setData("text/x-moz-url-priv", QByteArray(page.data(), static_cast<qsizetype>(page.size())));
    }
    if (d.GetFormat(ui::vbCFRTF)) {
        std::string r = d.GetText(ui::vbCFRTF);
        mime->setData("text/rtf", QByteArray(r.data(), static_cast<qsizetype>(r.size())));
    }
    // Files and the address go into one list because setUrls replaces what was set before;
    // FromMime tells them apart again by whether they are local.
    QList<QUrl> urls;
    for (const auto& f : d.Files()) urls.push_back(QUrl::fromLocalFile(Q(f)));
    if (d.GetFormat(ui::vbCFURL)) urls.push_back(QUrl(Q(d.GetText(ui::vbCFURL))));
    if (!urls.isEmpty()) mime->setUrls(urls);
    // Both formats lead to the same picture, so the loop ends after the first one present, even if
    // its pixmap is null.
    for (int f : {ui::vbCFBitmap, ui::vbCFDIB}) {
        if (!d.GetFormat(f)) continue;
        QPixmap pm = ToPixmap(d.GetPicture());
        if (!pm.isNull()) mime->setImageData(pm.toImage());
        break;
    }
    return mime;
}

// Takes the single action a drag ended with; a link, like no action, counts as none.
int ToEffect(Qt::DropAction a) {
    switch (a) {
        case Qt::CopyAction: return ui::vbDropEffectCopy;
        case Qt::MoveAction: return ui::vbDropEffectMove;
        default: return ui::vbDropEffectNone;
    }
}

// Takes a set of effects, so copy and move can both be allowed; other bits are ignored, and 0
// allows nothing.
Qt::DropActions ToDropActions(int e) {
    Qt::DropActions a;
    if (e & ui::vbDropEffectCopy) a |= Qt::CopyAction;
    if (e & ui::vbDropEffectMove) a |= Qt::MoveAction;
    return a;
}

}  // namespace gui
