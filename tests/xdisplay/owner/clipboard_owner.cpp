// Another program on the test's X display, as a browser or a terminal is
// to eNotra: it copies (owns the clipboard) and highlights (owns the
// primary selection) what its command line gives, each in the formats
// that program would offer, and keeps them until it is ended.
//
//   enotra_clipboard_owner [clipboard|selection TYPE HEX]...
//
// TYPE is a format's name as the X client offers it ("text/html",
// "chromium/x-source-url"), HEX its bytes. It writes "ready" once it owns
// what it was given.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto* copied = new QMimeData;
    auto* selected = new QMimeData;
    bool copies = false, selects = false;
    for (int i = 1; i + 2 < argc; i += 3) {
        const bool clipboard = std::strcmp(argv[i], "clipboard") == 0;
        (clipboard ? copied : selected)->setData(QString::fromUtf8(argv[i + 1]), QByteArray::fromHex(argv[i + 2]));
        (clipboard ? copies : selects) = true;
    }
    QClipboard* clip = QGuiApplication::clipboard();
    if (copies) clip->setMimeData(copied, QClipboard::Clipboard);
    else delete copied;
    if (selects) clip->setMimeData(selected, QClipboard::Selection);
    else delete selected;
    if ((copies && !clip->ownsClipboard()) || (selects && !clip->ownsSelection())) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
