// Makes the main window's own pictures: the 22 toolbar buttons, the drop
// pad's icon, the splitter's pointer, the favourites trees' node pictures,
// the navigation pane's buttons and the tree's drag pointer. Each picture is drawn with simple
// shapes so that the buttons can be told apart at a glance.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// Starts a square picture on a clear ground. A new QImage holds undefined pixels, so the fill is
// what makes the places no shape covers transparent in the saved file.
QImage Blank(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Fills a blue triangle for a 16-pixel button. The left arrow is the right one mirrored, x
// becoming 16 - x: the tip moves from 11 to 5 and the base from 4 to 12. `bar` adds an upright
// beyond the tip. The colours go straight to the fill calls, so the painter's pen and brush stay
// as the caller left them.
void Arrow(QPainter& p, bool right, bool bar) {
    QPainterPath path;
    if (right) {
        path.moveTo(4, 3);
        path.lineTo(11, 8);
        path.lineTo(4, 13);
    } else {
        path.moveTo(12, 3);
        path.lineTo(5, 8);
        path.lineTo(12, 13);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(40, 90, 170));
    if (bar) p.fillRect(right ? QRect(12, 3, 2, 11) : QRect(2, 3, 2, 11), QColor(40, 90, 170));
}

// A picture: a small landscape with the sun.
void Landscape(QPainter& p) {
    // The sky goes down first because it covers the whole frame; the hill and the sun are painted
    // over it. One pen outlines the three shapes.
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(150, 200, 250));
    p.drawRect(QRect(1, 2, 14, 12));
    p.setBrush(QColor(60, 150, 60));
    p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(7, 6), QPoint(11, 13)}));
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QRect(10, 4, 3, 3));
}

// A square picture of `size` pixels on a clear ground, drawn by `draw`.
template <class Draw>
QImage Drawn(int size, Draw draw) {
    QImage img = Blank(size);
    QPainter p(&img);
    // The callback gets a painter that already smooths edges but otherwise has Qt's defaults, a
    // black pen and no brush, so a shape that is to be filled needs a brush set first.
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

// Writes the text centred on a 16-pixel button. Qt needs a live QGuiApplication to draw text, so
// this must run after main has created one. "Sans" is matched to a font installed on the building
// machine, so the letter shapes can differ between machines.
void Letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline) {
    QFont f("Sans", 9);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

// Draws toolbar button `index`, counted from 1. One case runs per call on a fresh painter, so what
// it leaves in the pen and brush affects no other button. A number without a case of its own, 22
// among them, gets the font size picture, so a new button needs a case here as well as a higher
// limit in main's loop.
QImage Button(int index) {
    QImage img = Blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor page(250, 250, 250), edge(90, 90, 90);
    // Leaves the grey pen and the near-white brush set; the later steps of a case build on them or
    // replace them.
    auto sheet = [&](QRect r) {
        p.setPen(edge);
        p.setBrush(page);
        p.drawRect(r);
    };
    switch (index) {
        case 1: Arrow(p, false, true); break;
        case 2: Arrow(p, false, false); break;
        case 3: Arrow(p, true, false); break;
        case 4: Arrow(p, true, true); break;
        case 5:  // new record: a sheet with a star
            sheet(QRect(3, 2, 9, 12));
            p.setPen(QColor(220, 160, 0));
            p.drawLine(11, 1, 15, 5);
            p.drawLine(15, 1, 11, 5);
            break;
        case 6:  // delete: a red cross
            p.setPen(QPen(QColor(200, 30, 30), 2.5));
            p.drawLine(4, 4, 12, 12);
            p.drawLine(12, 4, 4, 12);
            break;
        case 7:  // cut: scissors
            // No brush is set in this case, so the two finger rings stay hollow.
            p.setPen(QPen(edge, 1.5));
            p.drawLine(5, 2, 10, 10);
            p.drawLine(11, 2, 6, 10);
            p.drawEllipse(QRectF(3, 10, 4, 4));
            p.drawEllipse(QRectF(9, 10, 4, 4));
            break;
        case 8:  // copy: two sheets
            // The second sheet is filled and so hides a corner of the first, which makes it look
            // nearer.
            sheet(QRect(2, 2, 8, 9));
            sheet(QRect(6, 5, 8, 9));
            break;
        case 9:  // paste: a board with a sheet
            p.setPen(edge);
            p.setBrush(QColor(190, 140, 70));
            p.drawRect(QRect(2, 3, 10, 12));
            sheet(QRect(7, 6, 7, 8));
            break;
        case 10:  // print: a printer
            // Painted from back to front: the sheet going in (y 1 to 7), the body over its lower
            // edge (6 to 12), then the sheet coming out over the body (from 10). The last call
            // sets the page brush again, so the grey stays on the body.
            sheet(QRect(4, 1, 8, 6));
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(QRect(1, 6, 14, 6));
            sheet(QRect(4, 10, 8, 5));
            break;
        case 11:  // search all: a magnifier over lines
        case 12:  // find text: a magnifier
            // Both numbers share the magnifier. For 11, lines at y 3, 6, 9 and 12 are drawn before
            // it, so that the filled lens covers their ends.
            if (index == 11)
                for (int y = 3; y < 15; y += 3) p.fillRect(QRect(1, y, 8, 1), edge);
            p.setPen(QPen(QColor(30, 30, 30), 1.5));
            p.setBrush(QColor(200, 230, 255));
            p.drawEllipse(QRectF(5, 2, 8, 8));
            p.drawLine(QPointF(7, 10), QPointF(3, 14));
            break;
        case 13: Landscape(p); break;  // image
        case 14:  // preferences: a gear
            p.setPen(QPen(QColor(80, 80, 80), 3));
            // Four strokes through the centre, at 0, 45, 90 and 135 degrees, give eight teeth,
            // since a stroke reaches 6 pixels to both sides. save and restore keep the shifts and
            // turns from adding up from one pass to the next. The hub comes afterwards and hides
            // the crossing.
            for (int a = 0; a < 180; a += 45) {
                p.save();
                p.translate(8, 8);
                p.rotate(a);
                p.drawLine(-6, 0, 6, 0);
                p.restore();
            }
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 200, 200));
            p.drawEllipse(QRectF(5, 5, 6, 6));
            break;
        case 15:  // drop target: a funnel
            p.setPen(edge);
            p.setBrush(QColor(90, 170, 90));
            p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(15, 2), QPoint(9, 9), QPoint(9, 14), QPoint(7, 14),
                                    QPoint(7, 9)}));
            break;
        case 16:  // e-mail: an envelope
            p.setPen(edge);
            p.setBrush(page);
            p.drawRect(QRect(1, 4, 14, 9));
            p.drawLine(1, 4, 8, 10);
            p.drawLine(15, 4, 8, 10);
            break;
        case 17:  // save: a disk
            p.setPen(edge);
            p.setBrush(QColor(50, 70, 150));
            p.drawRect(QRect(2, 2, 12, 12));
            p.setBrush(page);
            p.drawRect(QRect(4, 2, 8, 5));
            break;
        case 18:  // highlight: a yellow marker stroke
            // The stroke goes down before the letters; in the other order it would cover part of
            // them.
            p.fillRect(QRect(1, 9, 14, 5), QColor(255, 240, 60));
            Letter(p, "ab", false, false, false);
            break;
        case 19: Letter(p, "B", true, false, false); break;
        case 20: Letter(p, "I", false, true, false); break;
        case 21: Letter(p, "U", false, false, true); break;
        default:  // 22: font size
            Letter(p, "A", true, false, false);
            p.fillRect(QRect(11, 12, 4, 2), edge);
            break;
    }
    return img;
}

// The pad at rest. DropPadLit in make_resources.cpp draws the same circle in other colours, with
// the arrow 2 pixels lower. Change the circle in both places together, or the pad will seem to
// jump between the two pictures.
QImage DropPad() {
    QImage img = Blank(32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 90, 40), 2));
    p.setBrush(QColor(120, 200, 120));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(16, 8, 16, 22);
    p.drawLine(10, 16, 16, 23);
    p.drawLine(22, 16, 16, 23);
    return img;
}

QImage SplitPointer() {
    QImage img = Blank(32);
    QPainter p(&img);
    // Smoothing is not turned on here, so a pixel ends up black, white or fully clear, with no
    // half-clear edge.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRect(14, 4, 3, 24));
    p.drawPolygon(QPolygon({QPoint(4, 16), QPoint(11, 10), QPoint(11, 22)}));
    p.drawPolygon(QPolygon({QPoint(28, 16), QPoint(20, 10), QPoint(20, 22)}));
    return img;
}

// The child windows' icons by kind: a saved page, a word-processor record,
// (unused), the live browser, a PDF.
QImage ChildIcon(int kind) {
    QImage img = Blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // `kind` counts from 1 and indexes this table unchecked, so it must be 1 to 5. A further kind
    // needs a colour here and a higher limit in main's loop.
    const QColor colours[] = {QColor(40, 160, 60), QColor(60, 90, 200), QColor(128, 128, 128), QColor(210, 50, 40),
                              QColor(190, 30, 30)};
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRect(2, 1, 11, 14));
    p.fillRect(QRect(4, 3, 7, 4), colours[kind - 1]);
    for (int y = 9; y < 14; y += 2) p.fillRect(QRect(4, y, 7, 1), QColor(120, 120, 120));
    // The disc tells kind 4 from kind 5, whose band is a similar red.
    if (kind == 4) {
        p.setBrush(colours[3]);
        p.drawEllipse(QRect(8, 8, 7, 7));
    }
    return img;
}

// ---- Favourites trees ----

void Folder(QPainter& p, bool open) {
    // Paints two layers, the darker back with its tab and then the lighter front over it. The open
    // folder's front is a slanted flap, its top edge running from x 3 to 15 and its bottom edge
    // from 1 to 13; the closed one's is an upright rectangle.
    const QColor back(220, 170, 40), front(250, 210, 80), edge(150, 110, 20);
    p.setPen(edge);
    p.setBrush(back);
    p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(14, 5), QPoint(14, 13), QPoint(1, 13)}));
    p.setBrush(front);
    if (open)
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
    else
        p.drawRect(QRect(1, 6, 13, 7));
}

// Draws a page with a folded corner. The colour of the band is what tells one kind of record from
// another. `lines` adds text lines at y 9, 11 and 13, and is off where another shape will cover
// that part.
void Sheet(QPainter& p, const QColor& band, bool lines) {
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(252, 252, 252));
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 15), QPoint(3, 15)}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    p.fillRect(QRect(4, 5, 8, 3), band);
    if (lines)
        for (int y = 9; y < 15; y += 2) p.fillRect(QRect(5, y, 6, 1), QColor(130, 130, 130));
}

// Scales with `r`: the inner ellipse is drawn in by a quarter of the width on both sides, so a
// globe 14 wide gets a meridian 7 wide. The brush is cleared after the ball is filled and stays
// cleared, so a caller that fills more shapes must set its own.
void Globe(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(20, 80, 150), 1));
    p.setBrush(QColor(120, 190, 240));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() / 4, 0, -r.width() / 4, 0));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.setPen(QPen(QColor(40, 140, 60), 2));
    p.drawPoint(QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.35));
}

// A selected record's picture: the same picture on a light frame, so the
// chosen node stands out in the tree.
void Chosen(QPainter& p) {
    // Call this after the picture is drawn. The empty brush matters: a filled rectangle would
    // paint over the whole picture.
    p.setPen(QPen(QColor(40, 110, 210), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, 15, 15));
}

// The favourites tree's pictures by number: 1 a folder, 2 an open (chosen)
// folder, 3 and 4 a text record, 5 and 6 a PDF (chosen first), 7 and 8 a
// picture record (chosen first), 9 a web page, 10 any other record.
QImage TreePicture(int index) {
    QImage img = Blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case 1: Folder(p, false); break;
        case 2: Folder(p, true); break;
        case 3:
        case 4:
            Sheet(p, QColor(60, 90, 200), true);
            // The second number of this pair is the chosen one, while in the two pairs below it is
            // the first. Whoever picks a picture by number has to keep to that difference.
            if (index == 4) Chosen(p);
            break;
        case 5:
        case 6:
            Sheet(p, QColor(200, 30, 30), true);
            if (index == 5) Chosen(p);
            break;
        case 7:
        case 8:
            Landscape(p);
            if (index == 7) Chosen(p);
            break;
        case 9:
            // No text lines here, because the globe takes up the lower right part of the page.
            Sheet(p, QColor(40, 160, 60), false);
            Globe(p, QRectF(6, 8, 8, 7));
            break;
        default: Sheet(p, QColor(128, 128, 128), true); break;
    }
    return img;
}

// A favourite of the browser's favourites folder: a globe with a link arrow.
QImage Shortcut() {
    return Drawn(16, [](QPainter& p) {
        Globe(p, QRectF(1, 1, 13, 13));
        // A white patch without an outline blanks the globe's lower left corner, so that the dark
        // arrow stands out.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRect(0, 9, 7, 7));
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.drawLine(QPointF(1.5, 14.5), QPointF(5.5, 10.5));
        p.drawLine(QPointF(3, 10.5), QPointF(5.5, 10.5));
        p.drawLine(QPointF(5.5, 10.5), QPointF(5.5, 13));
    });
}

// The keyword buttons beside the entry box: a green plus adds, a red minus
// deletes.
QImage KeywordButton(bool add) {
    QImage img = Blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(add ? QColor(30, 150, 40) : QColor(200, 30, 30), 3));
    // Both signs share the level stroke; the plus adds the upright one.
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    if (add) p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    return img;
}

// The navigation pane's buttons: the four views, then add the record,
// remove the node and make a new folder.
QImage PaneButton(const char* which) {
    QImage img = Blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The name is held as a QString so that the comparisons below go by text; == between two char
    // pointers would compare addresses.
    const QString w = which;
    if (w == "allrecs") {
        // Five rows, at y 2, 5, 8, 11 and 14; the last, 2 pixels high, ends exactly at the
        // picture's edge.
        for (int y = 2; y < 15; y += 3) {
            p.fillRect(QRect(1, y, 2, 2), QColor(60, 90, 200));
            p.fillRect(QRect(5, y, 10, 2), QColor(90, 90, 90));
        }
    } else if (w == "favorites") {
        Folder(p, false);
        QPainterPath star;
        // Ten corners, 36 degrees apart, alternate between radius 4.5 and 2 and so make five
        // points. The first lies straight up at (8, 5). The sine is subtracted because y grows
        // downwards.
        for (int i = 0; i < 10; ++i) {
            const double a = 3.14159265 / 2 + i * 3.14159265 / 5, r = i % 2 ? 2.0 : 4.5;
            const QPointF pt(8 + r * std::cos(a), 9.5 - r * std::sin(a));
            if (i == 0) star.moveTo(pt);
            else star.lineTo(pt);
        }
        star.closeSubpath();
        p.fillPath(star, QColor(200, 40, 40));
    } else if (w == "iefavs") {
        Globe(p, QRectF(1, 1, 14, 14));
    } else if (w == "search") {
        for (int y = 3; y < 15; y += 3) p.fillRect(QRect(1, y, 7, 1), QColor(90, 90, 90));
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(6, 2, 8, 8));
        p.drawLine(QPointF(8, 10), QPointF(4, 14));
    } else if (w == "add") {
        Sheet(p, QColor(60, 90, 200), true);
        p.setPen(QPen(QColor(30, 150, 40), 2.5));
        p.drawLine(QPointF(11.5, 8), QPointF(11.5, 15));
        p.drawLine(QPointF(8, 11.5), QPointF(15, 11.5));
    } else if (w == "del") {
        Folder(p, false);
        p.setPen(QPen(QColor(200, 30, 30), 2.5));
        p.drawLine(6, 6, 14, 14);
        p.drawLine(14, 6, 6, 14);
    } else {  // new folder
        // Main's "new" lands here, and so would a name that matches no branch, without any error.
        Folder(p, false);
        p.setPen(QPen(QColor(30, 150, 40), 2.5));
        p.drawLine(QPointF(11.5, 1), QPointF(11.5, 8));
        p.drawLine(QPointF(8, 4.5), QPointF(15, 4.5));
    }
    return img;
}

// The browser bar's buttons: back, forward, stop, reload, home, search,
// go, the explorer beside the address box and the header's hide switch.
QImage BrowserButton(const char* which) {
    QImage img = Blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QString w = which;
    const QColor blue(40, 90, 170), green(30, 150, 40);
    // `dir` mirrors the outline about x 8: to the right the tail is at 2 and the tip at 14, to the
    // left the other way round.
    auto arrow = [&](bool right, const QColor& colour) {
        QPainterPath path;
        const double dir = right ? 1 : -1;
        path.moveTo(8 - 6 * dir, 6);
        path.lineTo(8, 6);
        path.lineTo(8, 2);
        path.lineTo(8 + 6 * dir, 8);
        path.lineTo(8, 14);
        path.lineTo(8, 10);
        path.lineTo(8 - 6 * dir, 10);
        path.closeSubpath();
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(colour);
        p.drawPath(path);
    };
    if (w == "back") {
        arrow(false, blue);
    } else if (w == "forward") {
        arrow(true, blue);
    } else if (w == "go") {
        arrow(true, green);
    } else if (w == "stop") {
        QPolygonF octagon;
        // Starting at 22.5 degrees instead of 0 puts flat sides at the top, bottom, left and
        // right. The first corner is at about (14.3, 10.6).
        for (int i = 0; i < 8; ++i) {
            const double a = 3.14159265 / 8 + i * 3.14159265 / 4;
            octagon << QPointF(8 + 6.8 * std::cos(a), 8 + 6.8 * std::sin(a));
        }
        p.setPen(QPen(QColor(130, 20, 20), 1));
        p.setBrush(QColor(210, 40, 40));
        p.drawPolygon(octagon);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    } else if (w == "refresh") {
        p.setPen(QPen(green, 2));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
        // from 60 to 350 degrees and leaves a gap at the right; the triangle sits on its start,
        // near (10.8, 3.2), pointing clockwise.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(14.5, 3), QPointF(9.5, 6.5)}));
    } else if (w == "home") {
        p.setPen(QPen(QColor(90, 60, 30), 1));
        p.setBrush(QColor(200, 60, 40));
        p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(8, 1.5), QPointF(15, 8)}));
        p.setBrush(QColor(240, 220, 170));
        p.drawRect(QRectF(3.5, 8, 9, 6.5));
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(QRectF(7, 10, 2.5, 4.5));
    } else if (w == "search") {
        p.setPen(QPen(QColor(30, 30, 30), 1.8));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(2, 2, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    } else if (w == "explore") {
        Folder(p, true);
    } else {  // the header's switch: a bar with a fold
        // Main's "header" is drawn by this last branch, which also takes a name that matches none
        // above.
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 3), blue);
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.drawLine(QPointF(5, 11), QPointF(8, 8));
        p.drawLine(QPointF(8, 8), QPointF(11, 11));
    }
    return img;
}

// The pointer of a favourites drag: an orange arrow, its point at the
// picture's top left corner, where the drop lands.
QImage DragArrow() {
    return Drawn(32, [](QPainter& p) {
        p.setPen(QPen(QColor(120, 50, 0), 1.5));
        p.setBrush(QColor(255, 140, 20));
        p.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 22), QPointF(7, 16), QPointF(12, 27), QPointF(17, 25),
                                 QPointF(12, 14), QPointF(20, 14)}));
    });
}

}  // namespace

int main(int argc, char** argv) {
    // This must be set before the application object exists, since Qt picks its platform plugin
    // then. With "offscreen" the tool runs on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication, which takes the options it knows out of argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // The result is not tested here: if the folder cannot be made, the saves below fail and main
    // returns 1.
    out.mkpath("program");
    const QString prog = out.filePath("program") + "/";
    bool ok = true;
    // &= evaluates its right side even when `ok` is already false, so one failed save does not
    // keep the remaining pictures from being made. The number is padded to two digits, giving
    // tb01.png to tb22.png.
    for (int i = 1; i <= 22; ++i) ok &= Button(i).save(prog + QString("tb%1.png").arg(i, 2, 10, QChar('0')));
    for (int k = 1; k <= 5; ++k) ok &= ChildIcon(k).save(prog + QString("child%1.ico").arg(k), "ICO");
    ok &= DropPad().save(prog + "dizevoz2a.ico", "ICO");
    ok &= SplitPointer().save(prog + "split.ico", "ICO");
    for (int i = 1; i <= 10; ++i) ok &= TreePicture(i).save(prog + QString("tree%1.png").arg(i, 2, 10, QChar('0')));
    ok &= Shortcut().save(prog + "iefav03.png");
    for (const char* b : {"allrecs", "favorites", "iefavs", "search", "add", "del", "new"})
        ok &= PaneButton(b).save(prog + QString("pane_%1.png").arg(b));
    ok &= DragArrow().save(prog + "arrow.ico", "ICO");
    for (const char* b : {"back", "forward", "stop", "refresh", "home", "search", "go", "explore", "header"})
        ok &= BrowserButton(b).save(prog + QString("bb_%1.png").arg(b));
    ok &= KeywordButton(true).save(prog + "key_add.png");
    ok &= KeywordButton(false).save(prog + "key_del.png");
    return ok ? 0 : 1;
}
