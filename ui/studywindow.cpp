/*
 * Hosts the study list in a top-level window. A toolbar (summary, Progress, Undo, Limits, Import,
 * Export) sits over a stack of three pages (list, review, progress) and a status line. Actions
 * change the store through StudyList and then call notifyChanged. The list's changed signal, while
 * the window is visible, calls refresh, which rereads the counts and only the page on screen. say
 * sets the status line and remembers whether it was an error; reviewEnded checks that before
 * adding its own summary. Keys are routed by the current page.
 */
#include "studywindow.h"

#include "ankiexport.h"
#include "errors.h"
#include "lexicon.h"
#include "pinyinstyle.h"
#include "studyadd.h"
#include "studylist.h"
#include "studylistview.h"
#include "studyprogress.h"
#include "studyreview.h"
#include "studysettings.h"
#include "studystats.h"
#include "wordlist.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// What an add or import did, in a sentence.
QString summary(const QString &what, const AddReport &r)
{
    // With 3 added, 1 present and 15 unknown, this reads "HSK 1: 3 added, 1 already in the list;
    // not in the dictionary, not added: " followed by the first 12 words and ", …". Empty unknown
    // or simplified lists add nothing.
    QString s = QStringLiteral("%1: %2 added, %3 already in the list").arg(what).arg(r.added.size()).arg(r.present.size());
    if (!r.unknown.isEmpty()) {
        const QStringList shown = r.unknown.mid(0, 12);
        s += QStringLiteral("; not in the dictionary, not added: %1%2")
                 .arg(shown.join(QStringLiteral(", ")), r.unknown.size() > shown.size() ? QStringLiteral(", …") : QString());
    }
    if (!r.simplified.isEmpty())
        s += QStringLiteral("; %1 in traditional characters, taken as simplified").arg(r.simplified.size());
    return s + u'.';
}

} // namespace

StudyWindow::StudyWindow(StudyList &list, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_list(list)
{
    setObjectName(QStringLiteral("studyWindow"));
    setWindowTitle(QStringLiteral("Study list — Tavrel"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lbStudySummary"));
    m_import = new QPushButton(QStringLiteral("Import"), this);
    m_import->setObjectName(QStringLiteral("btStudyImport"));
    m_import->setToolTip(QStringLiteral("Add the words of an HSK level, or of a list of your own (one a line)"));
    auto *importMenu = new QMenu(m_import);
    importMenu->setObjectName(QStringLiteral("studyImportMenu"));
    // One action per level, 1 to 6, each importing that level.
    for (int level = 1; level <= 6; ++level)
        importMenu->addAction(QStringLiteral("HSK %1").arg(level), this, [this, level] { importHsk(level); })
            ->setObjectName(QStringLiteral("actImportHsk%1").arg(level));
    importMenu->addSeparator();
    importMenu->addAction(QStringLiteral("A word list (text, TSV or CSV)…"), this, [this] { importFile(); })
        ->setObjectName(QStringLiteral("actImportFile"));
    m_import->setMenu(importMenu);
    m_export = new QPushButton(QStringLiteral("Export"), this);
    m_export->setObjectName(QStringLiteral("btStudyExport"));
    m_export->setToolTip(QStringLiteral("Write the list for Anki"));
    auto *exportMenu = new QMenu(m_export);
    exportMenu->setObjectName(QStringLiteral("studyExportMenu"));
    exportMenu->addAction(QStringLiteral("For Anki's text import (.tsv)…"), this, [this] { exportTo(false); })
        ->setObjectName(QStringLiteral("actExportText"));
    exportMenu->addAction(QStringLiteral("As an Anki package (.apkg)…"), this, [this] { exportTo(true); })
        ->setObjectName(QStringLiteral("actExportPackage"));
    m_export->setMenu(exportMenu);
    m_undo = new QPushButton(QStringLiteral("Undo"), this);
    m_undo->setObjectName(QStringLiteral("btStudyUndo"));
    m_undo->setToolTip(QStringLiteral("Take back the last grade, add, remove or import of this window (Ctrl+Z)"));
    connect(m_undo, &QPushButton::clicked, this, &StudyWindow::undo);
    m_limits = new QPushButton(QStringLiteral("Limits"), this);
    m_limits->setObjectName(QStringLiteral("btStudySettings"));
    m_limits->setToolTip(QStringLiteral("New items and reviews a day, and the kinds of review"));
    m_limits->setCheckable(true);
    m_showProgress = new QPushButton(QStringLiteral("Progress"), this);
    m_showProgress->setObjectName(QStringLiteral("btStudyProgress"));
    m_showProgress->setToolTip(QStringLiteral("Reviews a day, what falls due, how much you remember"));
    m_showProgress->setCheckable(true);
    connect(m_showProgress, &QPushButton::toggled, this, &StudyWindow::showProgress);
    m_settings = new StudySettingsPanel(m_list, this);
    m_settings->hide();
    connect(m_settings, &StudySettingsPanel::said, this, &StudyWindow::say);
    // The panel is reloaded each time it is opened, so it shows the store's current values.
    connect(m_limits, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            m_settings->reload();
        m_settings->setVisible(on);
    });

    // These pages are created without a parent; addWidget below makes the stack their parent.
    m_listView = new StudyListView(m_list);
    connect(m_listView, &StudyListView::reviewRequested, this, &StudyWindow::startReview);
    connect(m_listView, &StudyListView::removeRequested, this, &StudyWindow::removeSelected);
    connect(m_listView, &StudyListView::showRequested, this, &StudyWindow::showRequested);
    m_review = new StudyReview(m_list);
    connect(m_review, &StudyReview::said, this, &StudyWindow::say);
    connect(m_review, &StudyReview::finished, this, &StudyWindow::reviewEnded);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("studyPages"));
    m_pages->addWidget(m_listView);
    m_pages->addWidget(m_review);
    m_progress = new StudyProgress;
    m_pages->addWidget(m_progress);
    // Progress is left for the list, and not offered during a review.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this] {
        // The blocker keeps setChecked from emitting toggled, which would call showProgress and
        // switch pages again.
        const QSignalBlocker quiet(m_showProgress);
        m_showProgress->setChecked(m_pages->currentWidget() == m_progress);
        m_showProgress->setEnabled(m_pages->currentWidget() != m_review);
    });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStudyStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *top = new QHBoxLayout;
    top->addWidget(m_summary, 1);
    top->addWidget(m_showProgress);
    top->addWidget(m_undo);
    top->addWidget(m_limits);
    top->addWidget(m_import);
    top->addWidget(m_export);
    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_settings);
    box->addWidget(m_pages, 1);
    box->addWidget(m_status);
    resize(900, 560);

    connect(&m_list, &StudyList::changed, this, [this] {
        // Changes while hidden are skipped, because showEvent refreshes on the next show.
        if (isVisible())
            refresh();
    });
    connect(&pinyinStyle(), &PinyinStyle::changed, m_listView->model(), &StudyTableModel::redrawPinyin);
}

StudyWindow::~StudyWindow() = default;

std::optional<StudyItem> StudyWindow::current() const
{
    return m_review->current();
}

void StudyWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Changes by other processes are seen while the window is.
    m_list.follow(true);
    // refresh comes after follow, so the first view reads the store as it is now.
    refresh();
}

void StudyWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_list.follow(false);
}

void StudyWindow::say(const QString &text, bool error)
{
    // m_error keeps whether the last message was an error, for reviewEnded.
    m_error = error;
    m_status->setText(text);
    // Starting from the window's palette each time undoes an earlier red when the new message is
    // not an error.
    QPalette p = palette();
    if (error)
        p.setColor(QPalette::WindowText, Qt::darkRed);
    m_status->setPalette(p);
}

void StudyWindow::refresh()
{
    const std::int64_t now = m_list.now();
    try {
        StudyStore &store = m_list.store();
        const StudyCounts c = store.counts(now, m_list.startOfToday());
        m_summary->setText(c.items == 0 ? QStringLiteral("The study list is empty: add characters and words with ☆ on "
                                                         "the card, from the memo's menu, or import a list.")
                                        : dueLine(c));
        m_listView->setUsable(true);
        m_listView->setDue(c.due());
        // The table is read again only where it is seen.
        if (m_pages->currentWidget() == m_listView)
            m_listView->setItems(store.items(), now);
        // Statistics are computed only while Progress is shown.
        if (m_pages->currentWidget() == m_progress)
            m_progress->setStats(studyStats(store, now));
        // Re-enables what an earlier failure disabled; Export stays off while the list is empty.
        for (QWidget *w : std::initializer_list<QWidget *>{m_import, m_undo, m_limits})
            w->setEnabled(true);
        m_showProgress->setEnabled(m_pages->currentWidget() != m_review);
        m_export->setEnabled(c.items > 0);
    } catch (const DataError &e) {
        // The window stays, without the list.
        m_listView->setItems({}, now);
        m_summary->setText(QStringLiteral("The study list cannot be used."));
        m_listView->setUsable(false);
        for (QWidget *w : std::initializer_list<QWidget *>{m_import, m_export, m_undo, m_limits, m_showProgress})
            w->setEnabled(false);
        say(e.message(), true);
    }
}

void StudyWindow::startReview()
{
    // An empty message also resets m_error, so an old error does not hold back the summary at the
    // end of the review.
    say(QString()); // what was said of the list is not true of the review
    m_pages->setCurrentWidget(m_review);
    m_review->start();
}

void StudyWindow::showProgress(bool on)
{
    // The cast gives both branches of the conditional the one type QWidget *.
    m_pages->setCurrentWidget(on ? static_cast<QWidget *>(m_progress) : m_listView);
    refresh();
}

void StudyWindow::reviewEnded(bool exhausted)
{
    m_pages->setCurrentWidget(m_listView);
    refresh();
    // The summary appears only when the review ran out of items, at least one item was graded and
    // the last message was not an error.
    if (exhausted && m_review->reviewed() > 0 && !m_error)
        say(QStringLiteral("Nothing more is due now: %1 reviewed.").arg(m_review->reviewed()));
}

void StudyWindow::undo()
{
    try {
        const std::optional<UndoneStep> undone = m_list.store().undo(true);
        if (!undone) {
            say(QStringLiteral("Nothing to undo."));
            return;
        }
        say(QStringLiteral("Took back %1.").arg(undone->description()));
        // A grade taken back during the review: that item is asked again.
        if (m_pages->currentWidget() == m_review && undone->kind == u"grade")
            if (const auto item = m_list.store().find(undone->texts.value(0), undone->mode))
                m_review->takeBack(*item);
    } catch (const DataError &e) {
        say(e.message(), true);
    }
    // Notified on every path, including nothing to undo and a failure.
    m_list.notifyChanged();
}

void StudyWindow::removeSelected()
{
    const QStringList texts = m_listView->selectedTexts();
    // No selection, or a declined confirmation, leaves the list untouched.
    if (texts.isEmpty() || !m_listView->confirmRemove())
        return;
    try {
        m_list.store().remove(texts);
        say(texts.size() == 1 ? QStringLiteral("%1 removed from the study list.").arg(texts.first())
                              : QStringLiteral("%1 items removed from the study list.").arg(texts.size()));
        m_list.notifyChanged();
    } catch (const DataError &e) {
        say(e.message(), true);
    }
}

void StudyWindow::importHsk(int level)
{
    try {
        QStringList texts;
        for (const ListedWord &w : hskWords(level))
            texts.append(w.text);
        // The step group lives to the end of this block, spanning addToStudy, with kind "import"
        // and the level as its label.
        const StudyStore::StepGroup step(m_list.store(), QStringLiteral("import"), QStringLiteral("HSK %1").arg(level));
        const AddReport r = addToStudy(m_list.store(), texts, m_list.lexicon(), m_list.now(), level);
        say(summary(QStringLiteral("HSK %1").arg(level), r));
    } catch (const DataError &e) {
        say(e.message(), true);
    }
    m_list.notifyChanged();
}

void StudyWindow::importFile()
{
    QFileDialog dialog(this, QStringLiteral("Import a word list"));
    dialog.setObjectName(QStringLiteral("studyFileDialog"));
    // The Qt dialog is used rather than the platform's, with the object name set on it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Word lists (*.txt *.tsv *.csv)"), QStringLiteral("All files (*)")});
    // A cancelled dialog or an empty choice returns before the store is touched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    try {
        QStringList texts;
        for (const ListedWord &w : readWordList(path))
            texts.append(w.text);
        const StudyStore::StepGroup step(m_list.store(), QStringLiteral("import"), QFileInfo(path).fileName());
        say(summary(QFileInfo(path).fileName(), addToStudy(m_list.store(), texts, m_list.lexicon(), m_list.now())));
    } catch (const DataError &e) {
        say(e.message(), true);
    }
    m_list.notifyChanged();
}

void StudyWindow::exportTo(bool package)
{
    QFileDialog dialog(this, package ? QStringLiteral("Export an Anki package") : QStringLiteral("Export for Anki's text import"));
    dialog.setObjectName(QStringLiteral("studyFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(package ? QStringLiteral("Anki packages (*.apkg)") : QStringLiteral("Tab-separated text (*.tsv)"));
    // A name typed without an extension gets .apkg or .tsv.
    dialog.setDefaultSuffix(package ? QStringLiteral("apkg") : QStringLiteral("tsv"));
    dialog.selectFile(package ? QStringLiteral("tavrel-study.apkg") : QStringLiteral("tavrel-study.tsv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    try {
        const AnkiSource source = m_list.store().ankiSource();
        exportForAnki(path, source, m_list.now(), dictionaryReadings);
        // The count comes from the same source that was exported.
        const auto n = source.items.size();
        say(QStringLiteral("Wrote %1 %2 to %3.").arg(n).arg(n == 1 ? "item" : "items", path));
    } catch (const DataError &e) {
        say(e.message(), true);
    }
}

void StudyWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Undo is checked first, so Ctrl+Z works on every page, during a review too.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    // On the review page, only keys that handleKey declines reach QWidget's handler.
    if (m_pages->currentWidget() == m_review) {
        if (m_review->handleKey(key))
            return;
    } else if (m_pages->currentWidget() == m_progress) {
        if (key == Qt::Key_Escape) {
            showProgress(false);
            return;
        }
    } else if (key == Qt::Key_Delete) {
        // Reached only on the list page: Delete removes the selection, Enter starts a review when
        // the list view allows one, and Esc closes the window.
        removeSelected();
        return;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_listView->canReview()) {
        startReview();
        return;
    } else if (key == Qt::Key_Escape) {
        close();
        return;
    }
    // Any other key, and any key a page did not use, goes to QWidget.
    QWidget::keyPressEvent(event);
}
