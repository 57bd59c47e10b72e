// The desktop program: a Qt application whose windows show the program's own
// forms. Until the start routine and the main window exist, it opens an empty
// main window so that `make run` shows something real.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("eNotra Scrivlet");
    w.setCentralWidget(new QLabel("eNotra"));
    w.resize(800, 600);
    w.show();
    return app.exec();
}
