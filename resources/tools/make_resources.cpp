// Makes the program-folder files that are pictures and sounds: the tutorial
// illustrations, the header skins, the status lights and the sound cues.
// Run by the build: make_resources <output folder>. Writes
// <output>/tutorial/ (the tutorial's pictures) and <output>/program/ (files
// that sit beside the program).
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- GIF: a minimal encoder (one image, a 256-colour palette, LZW with a
// clear code often enough that codes stay 9 bits wide) ----

void Put16(std::vector<unsigned char>& out, int v) {
    // Low byte first, as GIF stores its numbers: 420 is 0x01A4 and goes out as A4 01. Bits above
    // the sixteenth are dropped, so a value must lie between 0 and 65535.
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

// Builds the whole file in memory, then writes it in one go. Only red, green and blue are stored
// and no transparent colour is declared, so a picture meant for this must be painted on a solid
// ground. Gives false if the file cannot be opened or takes fewer bytes than were built.
bool WriteGif(const QImage& source, const QString& path) {
    // With one byte per pixel, an index into the colour table, a pixel can go out unchanged as a
    // code from 0 to 255.
    QImage img = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // The table may hold fewer colours than 256. The header announces 256 entries, and a reader
    // finds the image data by skipping that many, so the rest is filled with black.
    QList<QRgb> table = img.colorTable();
    while (table.size() < 256) table.push_back(qRgb(0, 0, 0));
    std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, img.width());
    Put16(out, img.height());
    out.push_back(0xF7);  // global colour table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<unsigned char>(qRed(table[i])));
        out.push_back(static_cast<unsigned char>(qGreen(table[i])));
        out.push_back(static_cast<unsigned char>(qBlue(table[i])));
    }
    // The single image block: placed at 0, 0, as large as the canvas, with no colour table of its
    // own, so it uses the global one.
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, img.width());
    Put16(out, img.height());
    out.push_back(0);
    out.push_back(8);  // minimum code size
    // Codes of 9 bits: 256 clear, 257 end, every pixel a literal, with a
    // clear code before the table would widen the codes.
    std::vector<unsigned char> data;
    // `acc` holds bits not yet written, lowest first, and `bits` says how many there are.
    std::uint32_t acc = 0;
    int bits = 0;
    // Appends 9 bits above those waiting and moves full bytes out. At most 7 bits wait between
    // calls, so `acc` holds no more than 16. Example: code 256 on an empty store gives byte 00 and
    // leaves one bit set; code 5 then makes 1 + (5 << 1) = 11, giving byte 0B with two zero bits
    // waiting.
    auto putCode = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += 9;
        while (bits >= 8) {
            data.push_back(static_cast<unsigned char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    // Starts the reader with an empty table, which the count in `sinceClear` relies on.
    putCode(256);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            // A reader adds a table entry for every code after the first one since a clear. 250
            // pixels make 249 entries, numbered 258 to 506, which stays below 512, where codes
            // would grow to 10 bits. The count runs on across row ends. Raising it much would make
            // readers expect wider codes than putCode writes.
            if (sinceClear == 250) {
                putCode(256);
                sinceClear = 0;
            }
            putCode(line[x]);
            ++sinceClear;
        }
    }
    putCode(257);
    // The last few bits go out as a byte of their own, its unused high bits zero. Without this the
    // end code could be cut off.
    if (bits > 0) data.push_back(static_cast<unsigned char>(acc & 0xFF));
    // GIF carries the data in blocks of at most 255 bytes, each led by its length: 600 bytes
    // become blocks of 255, 255 and 90.
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<unsigned char>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    // A block of length zero ends the image data, and the byte after it ends the file.
    out.push_back(0);
    out.push_back(0x3B);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size())) ==
           static_cast<qint64>(out.size());
}

// ---- WAV: 16-bit mono PCM at 22 050 Hz ----

bool WriteWav(const QString& path, const std::function<double(double)>& wave, double seconds) {
    // `wave` is asked for a value at each sample's time in seconds. The sample count is cut to a
    // whole number: 0.03 seconds make 661.5, so 661 samples.
    const int rate = 22050;
    const int n = static_cast<int>(rate * seconds);
    std::vector<unsigned char> out;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<unsigned char>(v & 0xFF));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size counts what follows this field: 36 bytes of headers plus 2 per sample. For 661
    // samples that is 1358, and the data size further down is 1322. Both must agree with the
    // samples written.
    put32(36 + static_cast<std::uint32_t>(n) * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk, 16 bytes long: plain PCM, one channel, the sample rate, 44100 bytes a
    // second, 2 bytes per sample frame and 16 bits per sample. A change to the channels or the
    // sample width has to be carried through these fields and the sizes.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(static_cast<std::uint32_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        // Sums of tones can pass 1, so the value is held to -1 to 1 first. The factor of 20000
        // keeps the peaks well under the 16-bit limit of 32767.
        double v = std::clamp(wave(t), -1.0, 1.0);
        // The step through a signed 16-bit value keeps the two's complement pattern: -1 becomes
        // -20000, stored as E0 B1.
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 20000))));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size())) ==
           static_cast<qint64>(out.size());
}

// One sample of a sine that dies away: the strength falls to about 37 percent in 1/decay seconds.
// `t` is the time since the note began, so a caller starts a note afresh by passing a time that
// begins at zero again.
double Tone(double t, double freq, double decay) { return std::sin(2 * M_PI * freq * t) * std::exp(-t * decay); }

// ---- Pictures ----

const QColor kInk(40, 52, 74);
const QColor kPaper(248, 246, 240);
const QColor kAccent(46, 125, 155);

// Draws a window with a title bar 26 pixels high. It leaves a white pen, the accent brush and a
// bold font behind, so whatever is drawn next must set its own. Contents should start at least 26
// pixels below the top of `r`.
void Frame(QPainter& p, const QRect& r, const QString& title) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 6, 6);
    QRect bar(r.left(), r.top(), r.width(), 26);
    p.setBrush(kAccent);
    p.drawRoundedRect(bar, 6, 6);
    p.setPen(Qt::white);
    QFont f("DejaVu Sans", 10, QFont::Bold);
    p.setFont(f);
    p.drawText(bar.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
}

// Sets its own pen and font, so it can follow any other drawing. Long text wraps at words within
// `r`.
void Caption(QPainter& p, const QRect& r, const QString& text) {
    p.setPen(kInk);
    p.setFont(QFont("DejaVu Sans", 11));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// Opaque, unlike the icons, since these pictures are saved as JPEG or GIF without transparency.
// The fill also replaces the undefined pixels of a new QImage.
QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kPaper);
    return img;
}

// A window with a menu open, its items listed.
QImage MenuPicture(const QString& window, const QString& menu, const QStringList& items) {
    // The height follows the list: four items make 196 pixels. Rows start at y 64, 24 apart and 22
    // high, so the fourth ends at 158, above the frame's lower edge at 186. The 24 here and the
    // step in the loop must stay equal.
    QImage img = Canvas(420, 60 + 24 * static_cast<int>(items.size()) + 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Frame(p, QRect(10, 10, 400, img.height() - 20), window);
    p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
    p.setPen(kInk);
    p.drawText(QRect(24, 40, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, menu);
    p.setFont(QFont("DejaVu Sans", 10));
    int y = 64;
    for (const QString& item : items) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(232, 240, 245));
        p.drawRect(QRect(24, y, 360, 22));
        p.setPen(kInk);
        p.drawText(QRect(34, y, 350, 22), Qt::AlignLeft | Qt::AlignVCenter, item);
        y += 24;
    }
    return img;
}

// An illustration: a titled window with a caption explaining the step.
QImage StepPicture(const QString& window, const QString& text, const std::function<void(QPainter&, QRect)>& draw) {
    QImage img = Canvas(420, 240);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Frame(p, QRect(10, 10, 400, 220), window);
    // `draw` gets an area of 380 by 120 from (20, 44), which clears the title bar and ends at y
    // 164, above the caption at 170. Nothing clips it to that area, and it starts with the pen,
    // brush and font that Frame left.
    draw(p, QRect(20, 44, 380, 120));
    Caption(p, QRect(20, 170, 380, 54), text);
    return img;
}

// Draws a push button; `pressed` tints it blue. The ink pen set for the outline also writes the
// label.
void Button(QPainter& p, const QRect& r, const QString& text, bool pressed = false) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(pressed ? QColor(200, 225, 235) : QColor(236, 236, 236));
    p.drawRoundedRect(r, 4, 4);
    p.setFont(QFont("DejaVu Sans", 9));
    p.drawText(r, Qt::AlignCenter, text);
}

QImage Led(const QColor& c) {
    QImage img(16, 16, QImage::Format_ARGB32);
    // The ground is the solid paper colour, since main saves the lights as GIF and WriteGif keeps
    // no transparency.
    img.fill(kPaper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre is up and to the left of the disc's own, (8, 8), so the light spot
    // looks like a reflection.
    QRadialGradient g(QPointF(6, 6), 8);
    g.setColorAt(0, c.lighter(170));
    g.setColorAt(1, c.darker(130));
    p.setBrush(g);
    p.setPen(QPen(c.darker(200), 1));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return img;
}

// The import wizard's picture: a ring of dots fading round, on the panel's
// dark blue.
QImage Spinner() {
    QImage img(120, 120, QImage::Format_RGB32);
    img.fill(QColor(5, 18, 165));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Twelve dots, 30 degrees apart, going round clockwise because y grows downwards. With 38 for
    // the ring and 7 for a dot they reach 45 pixels from the middle, inside the half width of 60.
    for (int i = 0; i < 12; ++i) {
        const double a = i * 3.14159265358979 / 6;
        // The opacity climbs from 60 to 236, so it stays under the limit of 255. More dots or a
        // larger step would have to keep to that limit.
        p.setBrush(QColor(255, 255, 255, 60 + i * 16));
        p.drawEllipse(QPointF(60 + 38 * std::cos(a), 60 + 38 * std::sin(a)), 7, 7);
    }
    return img;
}

QImage Skin(const QColor& a, const QColor& b) {
    QImage img(1200, 90, QImage::Format_RGB32);
    QPainter p(&img);
    // The gradient runs from `a` at the upper left to `b` at the lower right. The rectangle fill
    // covers the whole picture, so no separate ground is needed.
    QLinearGradient g(0, 0, 1200, 90);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // Stripes at 45 degrees. They start 90 pixels left of the picture because a stripe moves 90 to
    // the right on its way up; starting at 0 would leave the upper left corner bare.
    for (int x = -90; x < 1200; x += 40) p.drawLine(x, 90, x + 90, 0);
    return img;
}

// The splash screen's and the About box's background: light, so dark text
// and the name's shadow read on it.
QImage Backdrop() {
    QImage img(500, 400, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 500, 400);
    g.setColorAt(0, QColor(196, 222, 236));
    g.setColorAt(1, QColor(120, 164, 196));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 70), 2));
    // Rings around a point just outside the lower right corner, so that arcs alone are seen. The
    // largest radius is 658, which nearly reaches the opposite corner, about 668 away.
    for (int r = 60; r < 700; r += 46) p.drawEllipse(QPoint(520, 420), r, r);
    return img;
}

// The drop target's second animation frame: the pad lit, its arrow lower.
QImage DropPadLit() {
    // The same circle and pen widths as DropPad in make_pictures.cpp, with the arrow's points 2
    // pixels further down. Keep the circles alike, so that only the colours and the arrow change
    // between frames.
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 2));
    p.setBrush(QColor(250, 210, 90));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(16, 10, 16, 24);
    p.drawLine(10, 18, 16, 25);
    p.drawLine(22, 18, 16, 25);
    return img;
}

// A pointing hand, for links: written as an icon, then marked as a cursor
// with its hot spot at the finger's tip.
bool WriteHandCursor(const QString& path) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    QPainterPath hand;
    hand.moveTo(10, 2);
    hand.lineTo(14, 2);
    hand.lineTo(14, 12);
    hand.lineTo(26, 14);
    hand.lineTo(26, 26);
    hand.lineTo(22, 30);
    hand.lineTo(12, 30);
    hand.lineTo(4, 20);
    hand.lineTo(6, 17);
    hand.lineTo(10, 19);
    hand.closeSubpath();
    p.drawPath(hand);
    // The painter has to be finished before the picture is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // An icon file begins with a 6-byte header and a 16-byte entry for its first picture. Fewer
    // than 22 bytes cannot hold both, and the changes below reach up to byte 13.
    if (!img.save(&buf, "ICO") || bytes.size() < 22) return false;
    bytes[2] = 2;   // resource type: cursor
    // The hot spot is (12, 2), the middle of the fingertip's edge from x 10 to 14. Both numbers
    // are 16 bits wide, low byte first, so the high bytes are cleared. If the outline of the hand
    // moves, these must move with it.
    bytes[10] = 12; // hot spot x (where the icon keeps its planes)
    bytes[11] = 0;
    bytes[12] = 2;  // hot spot y (where it keeps its colour depth)
    bytes[13] = 0;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The ending of the name picks the encoder: .gif, in small letters, goes to WriteGif, and for the
// rest Qt goes by the ending. 90 is the quality, which matters for the JPEG files.
bool Save(const QImage& img, const QString& path) {
    if (path.endsWith(".gif")) return WriteGif(img, path);
    return img.save(path, nullptr, 90);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform when the application object is made, so this comes first. The object
    // itself is needed for the text in the pictures.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_resources <output folder>\n");
        return 2;
    }
    QDir outDir(QString::fromLocal8Bit(argv[1]));
    // Neither result is tested; a missing folder shows up as failed writes below.
    outDir.mkpath("tutorial");
    outDir.mkpath("program");
    const QString tut = outDir.filePath("tutorial") + "/";
    const QString prog = outDir.filePath("program") + "/";
    // Collects the results with &=, which still runs its right side after a failure, so one bad
    // file does not stop the others from being made.
    bool ok = true;

    // The area's centre comes out at (209, 103), so the globe of radius 50 spans y 53 to 153 and
    // stays clear of title and caption.
    ok &= Save(StepPicture("The web", "Anything you find on the web can become a record.",
                           [](QPainter& p, QRect r) {
                               QPointF c = r.center();
                               p.setPen(QPen(kAccent, 2));
                               p.setBrush(QColor(210, 232, 240));
                               p.drawEllipse(c, 50, 50);
                               p.drawEllipse(c, 20, 50);
                               p.drawLine(QPointF(c.x() - 50, c.y()), QPointF(c.x() + 50, c.y()));
                           }),
               tut + "earth.jpg");
    ok &= Save(StepPicture("Favorites", "Click the small triangle to open a folder of favourites.",
                           [](QPainter& p, QRect r) {
                               p.setPen(kInk);
                               p.setFont(QFont("DejaVu Sans", 10));
                               QStringList rows = {"\u25BE  Research", "      Article on rivers", "      Notes",
                                                   "\u25B8  Recipes"};
                               int y = r.top();
                               for (const QString& row : rows) {
                                   p.drawText(QRect(r.left() + 20, y, 300, 22), Qt::AlignVCenter, row);
                                   y += 26;
                               }
                           }),
               tut + "expand.jpg");
    ok &= Save(StepPicture("Drop Target", "Drag a link, text or a file from any program onto the drop target.",
                           [](QPainter& p, QRect r) {
                               p.setPen(QPen(kAccent, 3, Qt::DashLine));
                               p.setBrush(Qt::NoBrush);
                               p.drawRoundedRect(QRect(r.center().x() - 60, r.top() + 10, 120, 90), 10, 10);
                               Caption(p, QRect(r.center().x() - 60, r.top() + 10, 120, 90), "Drop here");
                           }),
               tut + "ExtDrop.jpg");
    ok &= Save(StepPicture("Records", "Use First, Previous, Next and Last to move through your records.",
                           [](QPainter& p, QRect r) {
                               // Four buttons 54 wide at steps of 62, the first shown pressed.
                               QStringList b = {"|<", "<", ">", ">|"};
                               for (int i = 0; i < 4; ++i)
                                   Button(p, QRect(r.left() + 70 + i * 62, r.top() + 40, 54, 30), b[i], i == 0);
                           }),
               tut + "first.jpg");
    ok &= Save(StepPicture("eNotra", "The main window: the favourites on the left, the record on the right.",
                           [](QPainter& p, QRect r) {
                               p.setPen(QPen(kInk, 1));
                               p.setBrush(QColor(232, 240, 245));
                               p.drawRect(QRect(r.left(), r.top(), 110, r.height()));
                               p.setBrush(Qt::white);
                               p.drawRect(QRect(r.left() + 116, r.top(), r.width() - 116, 24));
                               p.drawRect(QRect(r.left() + 116, r.top() + 30, r.width() - 116, r.height() - 30));
                           }),
               tut + "eNotraScreen.jpg");
    // The .gif ending sends this picture through WriteGif.
    ok &= Save(StepPicture("New", "New: start an empty text record of your own.",
                           [](QPainter& p, QRect r) { Button(p, QRect(r.center().x() - 50, r.top() + 40, 100, 34), "New"); }),
               tut + "new.gif");
    ok &= Save(StepPicture("Drop pad", "The drop pad in the main window takes drops as well.",
                           [](QPainter& p, QRect r) {
                               p.setPen(QPen(kAccent, 2));
                               p.setBrush(QColor(225, 240, 230));
                               p.drawEllipse(QRect(r.center().x() - 40, r.top() + 20, 80, 80));
                           }),
               tut + "dizevoz1.jpg");
    ok &= Save(StepPicture("Add a record", "Add Record saves the page you are reading as a new record.",
                           [](QPainter& p, QRect r) { Button(p, QRect(r.center().x() - 60, r.top() + 40, 120, 34), "Add Record", true); }),
               tut + "addrec.jpg");
    ok &= Save(StepPicture("E-mail", "Send a record by e-mail, a saved page as a zipped attachment.",
                           [](QPainter& p, QRect r) {
                               QRect env(r.center().x() - 60, r.top() + 20, 120, 76);
                               p.setPen(QPen(kInk, 2));
                               p.setBrush(Qt::white);
                               p.drawRect(env);
                               p.drawLine(env.topLeft(), env.center());
                               p.drawLine(env.topRight(), env.center());
                           }),
               tut + "emailbut.jpg");
    ok &= Save(StepPicture("Highlight", "Select words in a saved page and highlight them.",
                           [](QPainter& p, QRect r) {
                               // The marker goes down before the text, so that the words stay
                               // readable on it.
                               p.fillRect(QRect(r.left() + 60, r.top() + 44, 150, 22), QColor(255, 240, 120));
                               p.setPen(kInk);
                               p.setFont(QFont("DejaVu Sans", 11));
                               p.drawText(QRect(r.left() + 20, r.top() + 44, 340, 22), Qt::AlignVCenter,
                                          "Rivers carry the most sediment in spring.");
                           }),
               tut + "hilite.jpg");
    ok &= Save(MenuPicture("Preferences", "Options", {"Quick Save after a capture", "Show the drop target at start",
                                                      "Show tips at start", "Dates month first"}),
               tut + "Preferences.jpg");
    ok &= Save(MenuPicture("eNotra", "Web Page", {"Save Web Page", "Save Web Page and Links", "Save All Text",
                                                  "Save Selected Text"}),
               tut + "WebPageMenu.jpg");
    ok &= Save(MenuPicture("eNotra", "Format", {"Font ...", "Bold", "Italic", "Bullets", "Align Left"}),
               tut + "WordProcessorMenu.jpg");
    ok &= Save(MenuPicture("eNotra", "Favorites", {"New Folder", "Rename", "Delete", "Sort"}),
               tut + "FavoritesMenu.jpg");
    ok &= Save(MenuPicture("eNotra", "Import", {"Import a File ...", "Import an Image ...", "Paste as a Record"}),
               tut + "extimpmenu.jpg");
    ok &= Save(StepPicture("Save Web Page", "In your browser, use Save Web Page to keep a page with its pictures.",
                           [](QPainter& p, QRect r) {
                               Button(p, QRect(r.left() + 40, r.top() + 30, 140, 34), "Save Web Page", true);
                               p.setPen(QPen(kAccent, 3));
                               p.drawLine(QPoint(r.left() + 190, r.top() + 47), QPoint(r.left() + 260, r.top() + 47));
                               Button(p, QRect(r.left() + 270, r.top() + 30, 80, 34), "Record");
                           }),
               tut + "SaveWebPageTutorials.gif");
    ok &= Save(StepPicture(" eNotra Explorer ", "The Explorer finds files on your disk to import them.",
                           [](QPainter& p, QRect r) {
                               p.setPen(kInk);
                               p.setFont(QFont("DejaVu Sans", 10));
                               QStringList rows = {"Documents", "   report.rtf", "   photo.jpg", "Downloads"};
                               int y = r.top();
                               for (const QString& row : rows) {
                                   p.drawText(QRect(r.left() + 20, y, 300, 22), Qt::AlignVCenter, row);
                                   y += 26;
                               }
                           }),
               tut + "eNotraExplorer.jpg");

    // The InfoBox graphics the preferences offer, one per picture button.
    const struct {
        // The file name without its ending, then the upper left and lower right colours of the
        // gradient.
        const char* name;
        QColor a, b;
    } skins[] = {{"skin01", QColor(120, 160, 210), QColor(30, 50, 110)},
                 {"skin03", QColor(200, 120, 60), QColor(90, 40, 20)},
                 {"skin05", QColor(160, 160, 170), QColor(50, 50, 60)},
                 {"skin07", QColor(46, 125, 155), QColor(40, 52, 74)},
                 {"skin09", QColor(150, 90, 160), QColor(50, 30, 70)},
                 {"skin10", QColor(90, 140, 60), QColor(30, 70, 40)},
                 {"skin11", QColor(220, 190, 110), QColor(120, 90, 40)},
                 {"skin17", QColor(70, 170, 170), QColor(20, 70, 80)},
                 {"skin18", QColor(190, 70, 80), QColor(70, 20, 30)},
                 {"skin21", QColor(110, 110, 200), QColor(20, 20, 60)},
                 {"skin27", QColor(200, 200, 190), QColor(110, 110, 100)}};
    for (const auto& k : skins) ok &= Save(Skin(k.a, k.b), prog + k.name + ".jpg");
    ok &= DropPadLit().save(prog + "dizevoz2b.ico", "ICO");
    ok &= Save(Backdrop(), prog + "about.jpg");
    ok &= WriteHandCursor(prog + "hand.cur");
    ok &= Save(Led(QColor(40, 180, 60)), prog + "greenled.gif");
    ok &= Save(Spinner(), prog + "spin01.gif");
    ok &= Save(Led(QColor(230, 200, 30)), prog + "yellowled2.gif");
    ok &= Save(Led(QColor(210, 50, 40)), prog + "redled.gif");
    ok &= Save(Led(QColor(40, 110, 220)), prog + "blueled.gif");  // the explorer at work

    // Sounds: short tones of our own.
    ok &= WriteWav(prog + "click7.wav", [](double t) { return Tone(t, 2200, 300); }, 0.03);
    // A note with its octave at 0.3 of the strength. The overtone decays faster, so the sound
    // grows purer as it fades. Near the start the sum can pass 1, and WriteWav holds it there.
    ok &= WriteWav(prog + "ding.wav", [](double t) { return Tone(t, 1320, 6) + 0.3 * Tone(t, 2640, 9); }, 0.6);
    // The pitch starts at 400 Hz and drops quickly towards 180, since the added 220 dies away.
    ok &= WriteWav(prog + "boing.wav", [](double t) { return Tone(t, 180 + 220 * std::exp(-t * 8), 5); }, 0.5);
    // Two notes: 660 Hz for a quarter of a second, then 440 Hz. Subtracting 0.25 starts the second
    // at full strength.
    ok &= WriteWav(prog + "the end.wav",
                   [](double t) { return t < 0.25 ? Tone(t, 660, 4) : Tone(t - 0.25, 440, 4); }, 0.7);
    // The frequency changes with time, so the pitch heard follows the slope of t * (880 - 400 *
    // t), that is 880 - 800 * t: it glides from 880 Hz to 600 at the end.
    ok &= WriteWav(prog + "RemoveDevice.wav", [](double t) { return Tone(t, 880 - 400 * t, 5); }, 0.35);
    // The remainder starts the note again every 0.2 seconds, which gives three beeps. By then each
    // has faded to about 2 percent, so the restart is no harsh cut.
    ok &= WriteWav(prog + "BatteryLow.wav", [](double t) { return Tone(std::fmod(t, 0.2), 520, 20); }, 0.6);
    // The wavering frequency makes the squawk. The factor 1 - t * 2 falls from 1 to 0.2 over these
    // 0.4 seconds; beyond 0.5 it would turn negative and grow again.
    ok &= WriteWav(prog + "squawk1.wav",
                   [](double t) { return Tone(t, 900 + 500 * std::sin(t * 40), 7) * (1 - t * 2); }, 0.4);
    // Three bursts of 0.12 seconds, the first at 1000 Hz and the later ones at 1200, as the
    // comparison counts as 0 or 1.
    ok &= WriteWav(prog + "ringin.wav", [](double t) { return Tone(std::fmod(t, 0.12), 1000 + 200 * (t > 0.12), 15); }, 0.36);
    // The numbers become the file names, 0.wav to 100.wav, so they must match the cue numbers that
    // are asked for.
    const int cues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 16, 17, 18, 19, 20, 30, 40, 50, 60, 80, 90, 100};
    for (int code : cues) {
        // A higher number sounds higher: 0 gives 400 Hz and 100 gives 3400 Hz, well under half the
        // sample rate.
        double freq = 400 + 30 * code;
        ok &= WriteWav(prog + QString::number(code) + ".wav", [freq](double t) { return Tone(t, freq, 12); }, 0.15);
    }
    // Failures are reported once at the end, without saying which file. The exit code of 1 lets
    // the build notice.
    if (!ok) {
        std::fprintf(stderr, "make_resources: a file could not be written\n");
        return 1;
    }
    return 0;
}
