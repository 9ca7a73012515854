// Tavrel: the terminal commands answer without a window; otherwise the main
// window, which loads all data as it is created (behind a splash when the
// data is slow to come); the program ends when the main window is closed.
#include "cli.h"
#include "display.h"
#include "enlarge.h"
#include "fonts.h"
#include "form1.h"
#include "preload.h"
#include "singleinstance.h"
#include "splash.h"
#include "startmarks.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

static QIcon windowIcon()
{
    QIcon icon;
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/desktop/icons/hicolor/%1x%1/apps/tavrel.png").arg(n), QSize(n, n));
    return icon;
}

// Marks the first painting of the window, its end, and the event loop's
// first idle moment (see startmarks).
static void watchFirstFrame(QWidget *form)
{
    struct FirstPaint : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && !painted) {
                painted = true;
                startmarks::mark("window painting");
                // Once the whole window is painted and handed to the screen.
                QTimer::singleShot(0, [] { startmarks::mark("window painted"); });
            }
            return false;
        }
    };
    form->installEventFilter(new FirstPaint);
    QTimer::singleShot(0, form, [] { startmarks::mark("event loop idle"); });
}

static void centre(QWidget *w)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    w->move(screen.center() - w->rect().center());
}

int main(int argc, char *argv[])
{
    startmarks::mark("main");
    QCoreApplication::setApplicationName(QStringLiteral("tavrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVREL_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // A window already running is handed what this start was asked for; the
    // first start pays one failed connect for it.
    const bool single = !singleInstanceDisabled();
    const std::optional<InstanceRequest> request = single ? windowRequest(arguments, outputCaptured()) : std::nullopt;
    if (request && handOver(*request))
        return 0;
    startmarks::mark("running window asked");
    // Terminal commands never touch the display.
    if (wantsTerminal(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        const int code = runCommandLine(app.arguments(), out, err);
        out.flush();
        err.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        // The tables are left to the system: freeing their hundreds of
        // thousands of strings one by one would cost a tenth of the run.
        std::_Exit(code);
    }

    // A start without any display is told here, before the GUI application
    // exists (and would abort).
    if (!checkDisplay())
        return 1;
    // The data files are read on the other core while the toolkit starts and
    // the window is built. (The working folder's table/ and the installed
    // data are found without the application; where the data would be found
    // beside the program only, the window reads them itself.)
    useDataFolderOption(arguments);
    preload::start();
    startmarks::mark("loads started");
    QApplication app(argc, argv);
    startmarks::mark("toolkit up");
    {
        // What the toolkit left of the arguments must still make sense.
        QTextStream out(stdout), err(stderr);
        const int code = runCommandLine(app.arguments(), out, err);
        if (code >= 0) {
            preload::discard(); // the loads fill the tables: done before they go
            return code;
        }
    }
    // Listens before the window is built, so that a second start meanwhile
    // comes here; one that started at the same moment and listened first
    // gets this start's window instead (its answer may wait for its window).
    InstanceServer instance;
    if (request && !instance.listen()) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (handOver(*request, instanceSocketPath(), 5000)) {
                preload::discard();
                return 0;
            }
            QThread::msleep(50);
            if (instance.listen())
                break;
        }
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrel.Tavrel"));
    installFontSubstitutes();
    startmarks::mark("arguments read");

    // The splash is for a load that would keep the window waiting (see
    // TForm1); with the data read on the other core meanwhile, the window
    // usually comes first, with no splash flashing by before it.
    std::unique_ptr<TSplashForm> splash;
    TForm1 form(nullptr, [&splash] {
        splash = std::make_unique<TSplashForm>();
        centre(splash.get());
        splash->show();
        splash->repaint();
        // Lets the splash reach the screen before the load blocks; the window
        // being built takes no input yet.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    centre(&form);
    if (splash)
        splash->close();
    splash.reset();

    form.show();
    startmarks::mark("window shown");
    QObject::connect(&instance, &InstanceServer::requested, &form, [&form](const InstanceRequest &r) {
        if (r.kind == InstanceRequest::Reader) {
            form.openReader(r.text);
            return;
        }
        if (r.kind == InstanceRequest::Card)
            form.showText(r.text);
        form.comeToFront();
    });
    instance.startAnswering();
    if (startmarks::enabled())
        watchFirstFrame(&form);
    // Read from the resources a moment after the window is up: its eight
    // sizes, and the image plugins they bring in, cost several milliseconds.
    form.afterFirstFrame(250, [] { QApplication::setWindowIcon(windowIcon()); });
    return app.exec();
}
