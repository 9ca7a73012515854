// The baseline of the start-up benchmark: the least a Qt 6 window program
// does, a main window with one label.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Minimal window"));
    w.setCentralWidget(new QLabel(QStringLiteral("Minimal window")));
    w.show();
    return app.exec();
}
