// Tavrel: splash, then the main window, which loads all data as it is
// created; the program ends when the main window is closed.
#include "display.h"
#include "enlarge.h"
#include "fonts.h"
#include "form1.h"
#include "splash.h"

#include <QApplication>
#include <QScreen>

static void centre(QWidget *w)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    w->move(screen.center() - w->rect().center());
}

int main(int argc, char *argv[])
{
    if (!checkDisplay())
        return 1;
    QApplication app(argc, argv);
    installFontSubstitutes();

    auto *splash = new TSplashForm;
    centre(splash);
    splash->show();
    splash->repaint();
    QApplication::processEvents(); // lets the splash reach the screen before the load blocks

    TForm1 form;
    centre(&form);
    centre(form.enlargeForm());
    splash->close();
    delete splash;

    form.show();
    return app.exec();
}
