// Makes the main window's own pictures: the 22 toolbar buttons, the drop
// pad's icon and the splitter's pointer. Each picture is drawn with simple
// shapes so that the buttons can be told apart at a glance.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage Blank(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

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

void Letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline) {
    QFont f("Sans", 9);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

QImage Button(int index) {
    QImage img = Blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor page(250, 250, 250), edge(90, 90, 90);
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
            p.setPen(QPen(edge, 1.5));
            p.drawLine(5, 2, 10, 10);
            p.drawLine(11, 2, 6, 10);
            p.drawEllipse(QRectF(3, 10, 4, 4));
            p.drawEllipse(QRectF(9, 10, 4, 4));
            break;
        case 8:  // copy: two sheets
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
            sheet(QRect(4, 1, 8, 6));
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(QRect(1, 6, 14, 6));
            sheet(QRect(4, 10, 8, 5));
            break;
        case 11:  // search all: a magnifier over lines
        case 12:  // find text: a magnifier
            if (index == 11)
                for (int y = 3; y < 15; y += 3) p.fillRect(QRect(1, y, 8, 1), edge);
            p.setPen(QPen(QColor(30, 30, 30), 1.5));
            p.setBrush(QColor(200, 230, 255));
            p.drawEllipse(QRectF(5, 2, 8, 8));
            p.drawLine(QPointF(7, 10), QPointF(3, 14));
            break;
        case 13:  // image: a small landscape
            p.setPen(edge);
            p.setBrush(QColor(150, 200, 250));
            p.drawRect(QRect(1, 2, 14, 12));
            p.setBrush(QColor(60, 150, 60));
            p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(7, 6), QPoint(11, 13)}));
            p.setBrush(QColor(250, 210, 40));
            p.drawEllipse(QRect(10, 4, 3, 3));
            break;
        case 14:  // preferences: a gear
            p.setPen(QPen(QColor(80, 80, 80), 3));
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
    const QColor colours[] = {QColor(40, 160, 60), QColor(60, 90, 200), QColor(128, 128, 128), QColor(210, 50, 40),
                              QColor(190, 30, 30)};
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRect(2, 1, 11, 14));
    p.fillRect(QRect(4, 3, 7, 4), colours[kind - 1]);
    for (int y = 9; y < 14; y += 2) p.fillRect(QRect(4, y, 7, 1), QColor(120, 120, 120));
    if (kind == 4) {
        p.setBrush(colours[3]);
        p.drawEllipse(QRect(8, 8, 7, 7));
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath("program");
    const QString prog = out.filePath("program") + "/";
    bool ok = true;
    for (int i = 1; i <= 22; ++i) ok &= Button(i).save(prog + QString("tb%1.png").arg(i, 2, 10, QChar('0')));
    for (int k = 1; k <= 5; ++k) ok &= ChildIcon(k).save(prog + QString("child%1.ico").arg(k), "ICO");
    ok &= DropPad().save(prog + "dizevoz2a.ico", "ICO");
    ok &= SplitPointer().save(prog + "split.ico", "ICO");
    return ok ? 0 : 1;
}
