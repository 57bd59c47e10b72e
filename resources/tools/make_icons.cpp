// Renders the program's scalable icon at the fixed sizes that desktops look
// up in the icon theme: make_icons <icon.svg> <output folder> <name>. Writes
// <output>/<N>x<N>/apps/<name>.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons <icon.svg> <output folder> <name>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Each size is drawn from the vector picture, never scaled from
        // another size, so the small ones stay sharp.
        QImageReader reader(source, "svg");
        reader.setScaledSize(QSize(size, size));
        QImage img = reader.read();
        if (img.isNull() || img.size() != QSize(size, size)) {
            std::fprintf(stderr, "make_icons: cannot draw %s at %d pixels: %s\n", argv[1], size,
                         qPrintable(reader.errorString()));
            return 1;
        }
        const QString dir = QString("%1/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(dir) || !img.save(dir + "/" + name + ".png", "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
