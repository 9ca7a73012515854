// Start-up, shutdown, the loaders behind their buttons, and the window's
// shared helpers.
#include "form1.h"

#include "cedict.h"
#include "codepage.h"
#include "enlarge.h"
#include "english_index.h"
#include "errors.h"
#include "gbdatabase.h"
#include "gbsort.h"
#include "lookup_index.h"
#include "memofile.h"
#include "memoview.h"
#include "pagegrid.h"
#include "paths.h"
#include "pinyinstyle.h"
#include "preload.h"
#include "startmarks.h"
#include "readerwindow.h"
#include "studywindow.h"
#include "tables.h"
#include "windowplace.h"
#include "writefile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <utility>

namespace {
QFile dbErrorFile;
TForm1::MessageSink messageSink;
// Failures to write into table/ already said in this run: a read-only
// folder is said once, not at every reload.
QSet<QString> writeFailuresSaid;

// A failure that ends a load, as the message to show.
template <typename F>
QString failureOf(F &&f)
{
    try {
        f();
    } catch (const DataError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory while reading the data files; what was loaded before stays.");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
    return {};
}
} // namespace

TForm1::TForm1(QWidget *parent, std::function<void()> whileLoading)
    : QWidget(parent)
    , m_whileLoading(std::move(whileLoading))
{
    startmarks::mark("window: building");
    buildControls();
    startmarks::mark("window: controls built");
    connectHandlers();
    setUpDiscoverability();
    startmarks::mark("window: handlers connected");
    FormCreate();
    rememberWindowPlace(this, m_settings, QStringLiteral("window/main"));
    startmarks::mark("window: made");
}

TformEnlarge *TForm1::enlargeForm()
{
    // Made when first shown rather than at start-up: it copies the memo as
    // it shows, and nobody sees it before.
    if (!m_enlarge) {
        m_enlarge = new TformEnlarge(this);
        const QRect area = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
        m_enlarge->move(area.center() - m_enlarge->rect().center());
    }
    return m_enlarge;
}

TForm1::~TForm1()
{
    delete m_enlarge;
    if (dbErrorFile.isOpen())
        dbErrorFile.close();
}

void TForm1::connectHandlers()
{
    auto on = [this](QPushButton *b, void (TForm1::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on(btInitData, &TForm1::btInitDataClick);
    on(btShowProp, &TForm1::btShowPropClick);
    on(btGBSort, &TForm1::btGBSortClick);
    on(btShowGBGrid, &TForm1::btShowGBGridClick);
    on(btReadCedic, &TForm1::btReadCedicClick);
    on(btAbout, &TForm1::btAboutClick);
    on(btNext, &TForm1::btNextClick);
    on(btPrev, &TForm1::btPrevClick);
    on(TntButton1, &TForm1::TntButton1Click);
    on(TntButton2, &TForm1::TntButton2Click);
    on(TntButton9, &TForm1::TntButton2Click);
    on(TntButton3, &TForm1::TntButton3Click);
    on(TntButton4, &TForm1::TntButton4Click);
    on(TntButton5, &TForm1::TntButton5Click);
    on(TntButton10, &TForm1::TntButton5Click);
    on(TntButton6, &TForm1::TntButton6Click);
    on(btMemoUp, &TForm1::btMemoUpClick);
    on(btMemoDown, &TForm1::btMemoDownClick);
    on(btEnlarge, &TForm1::btEnlargeClick);
    on(btRun, &TForm1::btRunClick);
    on(TntButton7, &TForm1::TntButton7Click);
    on(TntButton8, &TForm1::TntButton8Click);
    on(btSaveAll, &TForm1::btSaveAllClick);
    on(btSaveMemo, &TForm1::btSaveMemoClick);
    for (QPushButton *key : keypad)
        connect(key, &QPushButton::clicked, this, [this, key] { bt1Click(key); });
    connect(CharsGrid, &GbPageGrid::gridClick, this, &TForm1::CharsGridClick);
    connect(Memo1, &MemoView::doubleClicked, this, &TForm1::Memo1DblClick);
    connect(Memo1, &MemoView::lookUp, this, &TForm1::showText);
    connect(Memo1, &MemoView::activated, this, &TForm1::memoLineActivated);
    connect(btToneMarks, &QPushButton::clicked, this, &TForm1::btToneMarksClick);
    connect(&pinyinStyle(), &PinyinStyle::changed, this, &TForm1::applyPinyinStyle);
    connect(TntEdit3, &QLineEdit::textChanged, this, &TForm1::TntEdit3Change);
    // Enter runs what the button beside the edit runs.
    connect(edCommand, &QLineEdit::returnPressed, this, &TForm1::btRunClick);
    connect(Myglyph, &QLineEdit::returnPressed, this, &TForm1::TntButton7Click);
    edCommand->installEventFilter(this);
    // Clicks and keys anywhere in the window, on their way to their control.
    qApp->installEventFilter(this);
    connectSoundAndHistory();
    restoreSelectionLookup();
}

// The key or click of a new action: not a modifier alone, and a key only
// where it is typed, not again on its way up to the parents (a line edit
// passes Enter on after acting on it).
static bool isAction(const QObject *watched, const QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) ||
        watched != QApplication::focusWidget())
        return false;
    switch (static_cast<const QKeyEvent *>(event)->key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
        return false;
    default:
        return true;
    }
}

void TForm1::afterFirstFrame(int delayMs, std::function<void()> work)
{
    if (m_framed)
        QTimer::singleShot(delayMs, this, std::move(work));
    else
        m_afterFrame.emplace_back(delayMs, std::move(work));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_framed && watched == this && event->type() == QEvent::Paint) {
        // Its timers start once the frame is painted and handed over.
        m_framed = true;
        for (auto &[delay, work] : std::exchange(m_afterFrame, {}))
            QTimer::singleShot(delay, this, std::move(work));
    }
    if (watched == edCommand && event->type() == QEvent::MouseButtonPress)
        edCommandClick();
    if (isAction(watched, event) && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this)
        statusExpires();
    return QWidget::eventFilter(watched, event);
}

void TForm1::describeOnShow(const QString &text, bool alert)
{
    m_statusOnShow = text;
    m_statusOnShowAlert = alert;
    setStatus(text, false, alert);
}

void TForm1::statusExpires()
{
    if (StatusMsg->text() != m_statusOnShow)
        setStatus(m_statusOnShow, false, m_statusOnShowAlert);
}

void TForm1::setStatus(const QString &text, bool repaintNow, bool alert)
{
    setCaption(StatusMsg, text);
    if (StatusMsg->property("alert").toBool() != alert) {
        StatusMsg->setProperty("alert", alert);
        QPalette p = palette();
        if (alert)
            p.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
        StatusMsg->setPalette(p);
        QFont f = StatusMsg->font();
        f.setBold(alert);
        StatusMsg->setFont(f);
        StatusMsg->adjustSize();
    }
    if (repaintNow)
        StatusMsg->repaint();
}

void TForm1::setMessageSink(MessageSink sink)
{
    messageSink = std::move(sink);
}

void TForm1::tell(const QString &text, bool error)
{
    if (m_startNotes)
        m_startNotes->append(text);
    else if (messageSink)
        messageSink(text);
    else if (error)
        QMessageBox::warning(this, QStringLiteral("Tavrel"), text);
    else
        QMessageBox::information(this, QStringLiteral("Tavrel"), text);
}

void TForm1::showError(const QString &text)
{
    tell(text, true);
}

void TForm1::showMessage(const QString &text)
{
    tell(text, false);
}

void TForm1::guarded(const std::function<void()> &f)
{
    if (const QString failure = failureOf(f); !failure.isEmpty())
        showError(failure);
}

void TForm1::FormCreate()
{
    memoChanged = false;
    memoPageSize = 15;
    setMode(1, QStringLiteral("Search Mode Pinyin"), QStringLiteral("Enter pinyin here"));
    // The tables are another thread's while it loads them (see preload);
    // until then the index is left to that load.
    const bool loadedEarly = preload::pending();
    if (!loadedEarly)
        rebuildLookupIndex();
    // Whatever start-up has to say comes in one box at the end.
    QStringList notes;
    if (!paths::dataFound()) {
        showError(paths::noDataMessage());
        return;
    }
    m_startNotes = &notes;
    writeFailuresSaid.clear();
    // Nothing is ever written to the log, so a folder that cannot take it
    // (read-only, say) is said but does not keep the data from loading.
    if (dbErrorFile.isOpen())
        dbErrorFile.close();
    try {
        createEmptyFile(dbErrorFile, paths::writeFile(paths::errorLog));
    } catch (const DataError &e) {
        writeFailuresSaid.insert(e.message());
        notes.append(e.message());
    }
    // The data read on other threads while the window was built is usually
    // in by now; a load that would keep the window waiting longer than a
    // glance has the splash shown meanwhile.
    startmarks::mark("window: waiting for the loads");
    if (m_whileLoading && !preload::ready(std::chrono::milliseconds(60)))
        m_whileLoading();
    bool databaseIn = false;
    const QString failure = failureOf([this, &databaseIn] {
        loadDatabase(true);
        databaseIn = true;
        startmarks::mark("window: database taken");
        loadCedict();
        startmarks::mark("window: dictionary taken");
        ShowProps(); // the status line tells the first character's lines
        gridCode = QStringLiteral("B0A0");
        lastGridPage.clear();
        setCaption(TntLabel10, QStringLiteral("Tavrel"));
    });
    if (!failure.isEmpty()) {
        notes.append(failure);
        preload::dropDump();
    }
    m_startNotes = nullptr;
    // A load that failed at start-up leaves a read unused; a later load
    // must see the files as they are then.
    preload::discard();
    if (loadedEarly && !failure.isEmpty())
        rebuildLookupIndex(); // over the tables as the failed load left them
    if (databaseIn && !failure.isEmpty()) {
        // The card, without the dictionary that failed; the status line
        // goes on saying what failed.
        const QString said = StatusMsg->text();
        const bool alert = StatusMsg->property("alert").toBool();
        guarded([this] { ShowProps(); });
        setStatus(said, false, alert);
    }
    if (!notes.isEmpty())
        showError(notes.join(QStringLiteral("\n\n")));
    startmarks::mark("window: loads shown");
    restoreLastShown();
    startmarks::mark("window: last character shown");
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
    if (m_enlarge)
        m_enlarge->close();
    if (m_reader)
        m_reader->close(); // keeps its text for the next run
    if (m_studyWindow)
        m_studyWindow->close(); // keeps its place for the next run
}

void TForm1::FormClose()
{
    btSaveAllClick();
}

void TForm1::btSaveAllClick()
{
    setStatus(QStringLiteral("Saving to Database ...") + QString(31, u' '), true);
    if (dbErrorFile.isOpen())
        dbErrorFile.close();
    setStatus(QStringLiteral("Saving to Database, Done!"), true);
}

void TForm1::loadDatabase(bool encoded)
{
    setStatus(encoded ? QStringLiteral("Init Tavrel - Starting...") : QStringLiteral("Read GB Database - Starting..."), true);
    GbDatabaseLoad load;
    bool inPlace = false;
    if (const QString failure = failureOf([&] {
            const QString dataPath = paths::dataFile(paths::gbData), sortPath = paths::dataFile(paths::gbSort);
            // Loaded early, it is in place already.
            if (m_startNotes && encoded && preload::takeDatabase(dataPath, sortPath)) {
                inPlace = true;
                return;
            }
            ByteFile dataFile;
            dataFile.open(dataPath);
            load = readGbDatabase(dataFile, sortPath, encoded);
        });
        !failure.isEmpty()) {
        setStatus(m_startNotes ? QStringLiteral("Init Tavrel failed: the character database could not be read.")
                               : QStringLiteral("Reading the GB database failed; the tables loaded before stay."),
                  true);
        throw DataError(failure);
    }
    setStatus(QStringLiteral("Read GB Database OK. Next Click on Read Cedict for Dict-Entries!"));
    if (!inPlace)
        commitGbDatabase(std::move(load));
    englishIndexStale();
    if (!m_startNotes) // start-up shows the card once, with the dictionary
        ShowProps();
}

void TForm1::btInitDataClick()
{
    guarded([this] { loadDatabase(true); });
}

void TForm1::ReadGBDatabase()
{
    guarded([this] { loadDatabase(false); });
}

// A failure to write a file, unless it was said already this run.
static QString firstWriteFailure(const QString &failure)
{
    if (failure.isEmpty() || writeFailuresSaid.contains(failure))
        return QString();
    writeFailuresSaid.insert(failure);
    return failure;
}

void TForm1::loadCedict()
{
    setStatus(QStringLiteral("Cedict Reading ...") + QString(91, u' '), true);
    CedictLoad load;
    QString earlyDumpPath; // where the thread that read the lines will write the dump
    if (const QString failure = failureOf([&] {
            const QString gbPath = paths::dataFile(paths::cedictGb), ucsPath = paths::dataFile(paths::cedictUcs);
            if (auto early = m_startNotes ? preload::takeDictionary(gbPath, ucsPath) : std::nullopt) {
                load = std::move(early->load); // in place already
                earlyDumpPath = std::move(early->dumpPath);
            } else {
                load = readCedict(gbPath, ucsPath);
            }
        });
        !failure.isEmpty()) {
        setStatus(m_startNotes ? QStringLiteral("Cedict Reading failed: the dictionary could not be read.")
                               : QStringLiteral("Cedict Reading failed; the dictionary loaded before stays."),
                  true);
        throw DataError(failure);
    }
    // The dump only shows what was read: a folder that cannot take it is
    // said (once a run), and the dictionary is used all the same. At
    // start-up it is written behind the window, and said when it is done.
    const QString dumpPath = paths::writeFile(paths::cedictDump);
    QString dumpFailure;
    if (!earlyDumpPath.isEmpty() && dumpPath == earlyDumpPath) {
        // After the first frame: until then the window wants both cores.
        afterFirstFrame(100, [this] {
            preload::allowDump(true);
            collectDump();
        });
    } else {
        // A dump still waiting from start-up would be stale: this one
        // replaces it (and its thread would otherwise wait for good).
        preload::dropDump();
        // A dictionary loaded early is in place already: its lines are there.
        dumpFailure = failureOf([&] { writeCedictDump(load.entries ? *load.entries : cedictEntries, dumpPath); });
    }
    dumpFailure = firstWriteFailure(dumpFailure);
    const int leftOut = load.leftOut;
    if (load.lines > 0)
        btDule->setText(load.lastGlyph);
    if (load.entries)
        commitCedict(std::move(load));
    englishIndexStale();
    if (!m_startNotes) // start-up shows the card once, after this
        ShowProps(); // the card and memo show the new lines, and Save Memo saves them
    setStatus(QStringLiteral("Cedict Read, Done!"), true);
    if (leftOut > 0)
        showMessage(QStringLiteral("%1 holds more lines than the dictionary's %2: the last %3 were left out.")
                        .arg(paths::dataFile(paths::cedictGb))
                        .arg(kCedictCapacity)
                        .arg(leftOut));
    if (!dumpFailure.isEmpty())
        showError(dumpFailure + QStringLiteral("; the dictionary was loaded."));
}

void TForm1::collectDump()
{
    const std::optional<QString> failure = preload::dumpWritten();
    if (!failure) {
        QTimer::singleShot(20, this, &TForm1::collectDump); // not done yet
        return;
    }
    if (const QString said = firstWriteFailure(*failure); !said.isEmpty())
        showError(said + QStringLiteral("; the dictionary was loaded."));
}

void TForm1::ReadCedicFile()
{
    guarded([this] { loadCedict(); });
}

void TForm1::btReadCedicClick()
{
    ReadCedicFile();
}

void TForm1::btAboutClick()
{
    QMessageBox::information(this, QStringLiteral("About Tavrel"),
                             QStringLiteral("Tavrel v.2.35\n\nChinese Character Browser and Dictionary\n"
                                            "for the 6763 hanzi of GB2312.\n\nBy the Tavrel developers.\n\n")
                                 + paths::foldersInUse());
}

void TForm1::btGBSortClick()
{
    setStatus(QStringLiteral("GB Sorting ...") + QString(22, u' '), true);
    rebuildGbSortTable();
    ShowProps(); // the same position may now hold another character
    setStatus(QStringLiteral("GB Sorting Done!") + QString(20, u' '), true);
}

void TForm1::TntEdit3Change()
{
    if (dbIdx >= 1 && dbIdx <= kGbChars)
        gbDatabase[dbIdx].indonesian = TntEdit3->text();
}

void TForm1::TntButton8Click()
{
    TntEdit3Change();
}

void TForm1::btSaveMemoClick()
{
    if (dbIdx < 1 || dbIdx > kGbChars)
        return;
    guarded([this] {
        const gbDBrec &rec = gbDatabase[dbIdx];
        writeMemoFile(memoFileName(rec), memoLines());
        setStatus(QStringLiteral("Saving Memo, GB%1 Done!").arg(rec.gbcode), true);
    });
}

void TForm1::comeToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // Some X11 window managers give the focus only when the window asks.
    if (QWindow *w = windowHandle())
        w->requestActivate();
}
