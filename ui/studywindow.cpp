#include "studywindow.h"

#include "ankiexport.h"
#include "errors.h"
#include "fonts.h"
#include "pinyinstyle.h"
#include "readings.h"
#include "speechplayer.h"
#include "strokes.h"
#include "strokeview.h"
#include "studyadd.h"
#include "studylist.h"
#include "synth.h"
#include "wordlist.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

enum Column { Hanzi, Pinyin, Due, English, Columns };

QString localTime(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The hanzi of a text, for its stroke panels.
QStringList hanziOf(const QString &text)
{
    QStringList chars;
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            chars.append(QString(c));
    return chars;
}

// What an add or import did, in a sentence.
QString summary(const QString &what, const AddReport &r)
{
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

StudyTableModel::StudyTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void StudyTableModel::setItems(std::vector<StudyItem> items, std::int64_t now)
{
    beginResetModel();
    m_items = std::move(items);
    m_now = now;
    endResetModel();
}

int StudyTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int StudyTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant StudyTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const StudyItem &it = m_items[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Hanzi: return it.text;
        case Pinyin: return shownPinyin(it.pinyin);
        case Due:
            return it.isNew() ? QStringLiteral("new") : it.card.due <= m_now ? QStringLiteral("due now") : localTime(it.card.due);
        case English: return it.english;
        }
    }
    if (role == Qt::ToolTipRole && index.column() == Due && !it.isNew())
        return QStringLiteral("Due %1; reviewed %2 times, forgotten %3; remembered for about %4")
            .arg(localTime(it.card.due))
            .arg(it.card.reps)
            .arg(it.card.lapses)
            .arg(StudyWindow::intervalText(std::max(1, int(it.card.stability + 0.5))));
    if (role == Qt::ToolTipRole && index.column() == English)
        return it.english;
    if (role == Qt::FontRole && index.column() == Hanzi)
        return pixelFont(QStringLiteral("SimHei"), 18);
    return {};
}

QVariant StudyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *names[Columns] = {"Hanzi", "Pinyin", "Due", "English"};
    return QString::fromLatin1(names[section]);
}

QString StudyWindow::intervalText(int days)
{
    auto one = [](double n, const char *unit) {
        const QString number = QString::number(n, 'f', 1).remove(QStringLiteral(".0"));
        return QStringLiteral("%1 %2%3").arg(number, QLatin1String(unit), number == u"1" ? QString() : QStringLiteral("s"));
    };
    if (days < 31)
        return one(days, "day");
    if (days < 365)
        return one(std::round(days / 30.44 * 10) / 10, "month");
    return one(std::round(days / 365.25 * 10) / 10, "year");
}

StudyWindow::StudyWindow(StudyList &list, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_list(list)
    , m_model(new StudyTableModel(this))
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

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("studyPages"));
    m_pages->addWidget(buildListPage());
    m_pages->addWidget(buildReviewPage());

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStudyStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *top = new QHBoxLayout;
    top->addWidget(m_summary, 1);
    top->addWidget(m_import);
    top->addWidget(m_export);
    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_pages, 1);
    box->addWidget(m_status);
    resize(640, 560);

    connect(&m_list, &StudyList::changed, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(&pinyinStyle(), &PinyinStyle::changed, this, &StudyWindow::redrawPinyin);
}

StudyWindow::~StudyWindow() = default;

QWidget *StudyWindow::buildListPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("studyListPage"));
    m_table = new QTableView(page);
    m_table->setObjectName(QStringLiteral("studyTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed sizes: nothing is measured over the rows, however many.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(26);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(Hanzi, 110);
    m_table->setColumnWidth(Pinyin, 120);
    m_table->setColumnWidth(Due, 130);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        emit showRequested(m_model->item(index.row()).text);
    });

    m_review = new QPushButton(QStringLiteral("Review"), page);
    m_review->setObjectName(QStringLiteral("btStudyReview"));
    m_review->setToolTip(QStringLiteral("Review what is due now (Enter)"));
    m_review->setDefault(true);
    connect(m_review, &QPushButton::clicked, this, &StudyWindow::startReview);
    m_remove = new QPushButton(QStringLiteral("Remove"), page);
    m_remove->setObjectName(QStringLiteral("btStudyRemove"));
    m_remove->setToolTip(QStringLiteral("Take the selected items off the list (Delete)"));
    m_remove->setEnabled(false);
    connect(m_remove, &QPushButton::clicked, this, &StudyWindow::removeSelected);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_remove->setEnabled(m_table->selectionModel()->hasSelection()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_remove->setEnabled(false); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_review);
    buttons->addStretch(1);
    buttons->addWidget(m_remove);
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_table, 1);
    box->addLayout(buttons);
    return page;
}

QWidget *StudyWindow::buildReviewPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("studyReviewPage"));
    m_progress = new QLabel(page);
    m_progress->setObjectName(QStringLiteral("lbReviewProgress"));
    m_hanzi = new QLabel(page);
    m_hanzi->setObjectName(QStringLiteral("lbReviewHanzi"));
    m_hanzi->setFont(pixelFont(QStringLiteral("KaiTi"), 84));
    m_hanzi->setAlignment(Qt::AlignCenter);
    m_hanzi->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_show = new QPushButton(QStringLiteral("Show (Space)"), page);
    m_show->setObjectName(QStringLiteral("btReviewShow"));
    m_show->setToolTip(QStringLiteral("Show the reading, the meaning and the strokes"));
    connect(m_show, &QPushButton::clicked, this, &StudyWindow::showAnswer);

    m_answer = new QWidget(page);
    m_answer->setObjectName(QStringLiteral("reviewAnswer"));
    m_pinyin = new QLabel(m_answer);
    m_pinyin->setObjectName(QStringLiteral("lbReviewPinyin"));
    m_pinyin->setFont(pixelFont(QStringLiteral("Arial"), 24));
    m_pinyin->setAlignment(Qt::AlignCenter);
    m_english = new QLabel(m_answer);
    m_english->setObjectName(QStringLiteral("lbReviewEnglish"));
    m_english->setWordWrap(true);
    m_english->setAlignment(Qt::AlignCenter);
    m_speak = new QPushButton(QStringLiteral("Speak"), m_answer);
    m_speak->setObjectName(QStringLiteral("btReviewSpeak"));
    connect(m_speak, &QPushButton::clicked, this, &StudyWindow::speak);
    m_strokeRow = new QWidget(m_answer);
    m_strokeRow->setObjectName(QStringLiteral("reviewStrokes"));
    new QHBoxLayout(m_strokeRow);
    m_strokeRow->layout()->setContentsMargins(0, 0, 0, 0);
    auto *answerBox = new QVBoxLayout(m_answer);
    answerBox->setContentsMargins(0, 0, 0, 0);
    auto *reading = new QHBoxLayout;
    reading->addStretch(1);
    reading->addWidget(m_pinyin);
    reading->addWidget(m_speak);
    reading->addStretch(1);
    answerBox->addLayout(reading);
    answerBox->addWidget(m_english);
    answerBox->addWidget(m_strokeRow, 0, Qt::AlignHCenter);

    static const char *names[4] = {"Again", "Hard", "Good", "Easy"};
    static const char *objects[4] = {"btGradeAgain", "btGradeHard", "btGradeGood", "btGradeEasy"};
    static const char *tips[4] = {"Forgotten (1)", "Remembered with effort (2)", "Remembered (3)", "Remembered at once (4)"};
    auto *grades = new QHBoxLayout;
    for (int g = 0; g < 4; ++g) {
        m_grades[g] = new QPushButton(QString::fromLatin1(names[g]), page);
        m_grades[g]->setObjectName(QString::fromLatin1(objects[g]));
        m_grades[g]->setToolTip(QString::fromLatin1(tips[g]));
        m_grades[g]->setMinimumHeight(44);
        connect(m_grades[g], &QPushButton::clicked, this, [this, g] { grade(g + 1); });
        grades->addWidget(m_grades[g]);
    }
    m_done = new QPushButton(QStringLiteral("Back to the list"), page);
    m_done->setObjectName(QStringLiteral("btReviewDone"));
    m_done->setToolTip(QStringLiteral("End the review (Esc)"));
    connect(m_done, &QPushButton::clicked, this, [this] {
        m_current.reset();
        m_pages->setCurrentIndex(0);
        refresh();
    });

    auto *head = new QHBoxLayout;
    head->addWidget(m_progress, 1);
    head->addWidget(m_done);
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(head);
    box->addWidget(m_hanzi, 1);
    box->addWidget(m_show, 0, Qt::AlignHCenter);
    box->addWidget(m_answer);
    box->addLayout(grades);
    return page;
}

void StudyWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void StudyWindow::say(const QString &text, bool error)
{
    m_error = error;
    m_status->setText(text);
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
                                        : QStringLiteral("%1 %2, %3 due now")
                                              .arg(c.items)
                                              .arg(c.items == 1 ? QStringLiteral("item") : QStringLiteral("items"))
                                              .arg(c.due()));
        m_review->setText(c.due() > 0 ? QStringLiteral("Review (%1 due)").arg(c.due()) : QStringLiteral("Review"));
        m_review->setEnabled(c.due() > 0);
        // The table is read again only where it is seen.
        if (m_pages->currentIndex() == 0)
            m_model->setItems(store.items(), now);
        for (QWidget *w : std::initializer_list<QWidget *>{m_import, m_export, m_table})
            w->setEnabled(true);
        m_export->setEnabled(c.items > 0);
    } catch (const DataError &e) {
        // The window stays, without the list.
        m_model->setItems({}, now);
        m_summary->setText(QStringLiteral("The study list cannot be used."));
        for (QWidget *w : std::initializer_list<QWidget *>{m_review, m_import, m_export, m_table})
            w->setEnabled(false);
        say(e.message(), true);
    }
}

void StudyWindow::startReview()
{
    m_reviewed = 0;
    nextItem();
}

void StudyWindow::nextItem()
{
    std::optional<StudyItem> next;
    try {
        next = m_list.store().next(m_list.now(), m_list.startOfToday());
    } catch (const DataError &e) {
        say(e.message(), true);
    }
    m_current = next;
    if (!next) {
        m_pages->setCurrentIndex(0);
        refresh();
        if (m_reviewed > 0 && !m_error)
            say(QStringLiteral("Nothing more is due now: %1 reviewed.").arg(m_reviewed));
        return;
    }
    m_pages->setCurrentIndex(1);
    int due = 0;
    try {
        due = m_list.store().counts(m_list.now(), m_list.startOfToday()).due();
    } catch (const DataError &) {
    }
    m_progress->setText(QStringLiteral("%1 due, %2 reviewed%3")
                            .arg(due)
                            .arg(m_reviewed)
                            .arg(next->isNew() ? QStringLiteral(" — new") : QString()));
    m_hanzi->setText(next->text);
    m_answer->hide();
    m_show->show();
    m_show->setEnabled(true);
    for (QPushButton *b : m_grades) {
        b->setEnabled(false);
        b->setText(b->text().section(u'\n', 0, 0));
    }
    m_show->setFocus();
}

void StudyWindow::showAnswer()
{
    if (!m_current || m_answer->isVisible() || m_pages->currentIndex() != 1)
        return;
    const StudyItem &it = *m_current;
    m_pinyin->setText(shownPinyin(it.pinyin));
    m_english->setText(it.english);
    const auto next = fsrs::preview(it.card, m_list.now());
    for (int g = 0; g < 4; ++g) {
        m_grades[g]->setText(m_grades[g]->text().section(u'\n', 0, 0) + u'\n' + intervalText(next[size_t(g)].scheduledDays));
        m_grades[g]->setEnabled(true);
    }
    // One stroke panel per hanzi, all writing at once.
    const QStringList chars = hanziOf(it.text).mid(0, 6);
    while (m_strokes.size() < size_t(chars.size())) {
        auto *panel = new StrokePanel(strokeData(), m_strokeRow);
        panel->setObjectName(QStringLiteral("reviewStrokePanel%1").arg(m_strokes.size() + 1));
        panel->setFixedSize(130, 150);
        m_strokeRow->layout()->addWidget(panel);
        m_strokes.push_back(panel);
    }
    for (size_t i = 0; i < m_strokes.size(); ++i) {
        m_strokes[i]->setVisible(int(i) < chars.size());
        if (int(i) < chars.size()) {
            m_strokes[i]->setCharacter(chars[int(i)]);
            m_strokes[i]->view()->play();
        }
    }
    m_show->hide();
    m_answer->show();
    m_grades[2]->setFocus();
    speak();
}

void StudyWindow::speak()
{
    if (!m_current)
        return;
    if (!m_speech) {
        // Looked for on the first Show, not when the window opens.
        m_speech = new SpeechPlayer(this);
        m_speech->findDevice();
    }
    const QString noSound = m_speech->unavailableReason();
    m_speak->setEnabled(noSound.isEmpty());
    m_speak->setToolTip(noSound.isEmpty() ? QStringLiteral("Say it again") : noSound);
    if (!noSound.isEmpty())
        return;
    try {
        QString syllables;
        try {
            syllables = pinyinToSpeak(m_current->pinyin);
        } catch (const DataError &) {
            syllables = pinyinToSpeak(m_current->text);
        }
        m_speech->play(synthesizePinyin(syllables));
    } catch (const DataError &e) {
        say(e.message());
    }
}

void StudyWindow::grade(int g)
{
    if (!m_current || !m_answer->isVisible())
        return;
    try {
        const StudyItem done = m_list.store().grade(m_current->text, fsrs::Grade(g), m_list.now());
        ++m_reviewed;
        say(QStringLiteral("%1: next review %2 (in %3).")
                .arg(done.text, localTime(done.card.due), intervalText(done.card.scheduledDays)));
        m_list.notifyChanged();
    } catch (const DataError &e) {
        say(e.message(), true);
        return;
    }
    nextItem();
}

void StudyWindow::removeSelected()
{
    QStringList texts;
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        texts.append(m_model->item(row.row()).text);
    if (texts.isEmpty())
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
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Word lists (*.txt *.tsv *.csv)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    try {
        QStringList texts;
        for (const ListedWord &w : readWordList(path))
            texts.append(w.text);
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
    dialog.setDefaultSuffix(package ? QStringLiteral("apkg") : QStringLiteral("tsv"));
    dialog.selectFile(package ? QStringLiteral("tavrel-study.apkg") : QStringLiteral("tavrel-study.tsv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    try {
        const std::vector<StudyItem> items = m_list.store().items();
        exportForAnki(path, items, m_list.now());
        say(QStringLiteral("Wrote %1 %2 to %3.").arg(items.size()).arg(items.size() == 1 ? "item" : "items", path));
    } catch (const DataError &e) {
        say(e.message(), true);
    }
}

void StudyWindow::redrawPinyin()
{
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, Pinyin), m_model->index(m_model->rowCount() - 1, Pinyin));
    if (m_current && m_answer->isVisible())
        m_pinyin->setText(shownPinyin(m_current->pinyin));
}

void StudyWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_pages->currentIndex() == 1) {
        const int key = event->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            showAnswer();
            return;
        }
        if (key >= Qt::Key_1 && key <= Qt::Key_4) {
            grade(key - Qt::Key_0);
            return;
        }
        if (key == Qt::Key_Escape) {
            m_done->click();
            return;
        }
    } else if (event->key() == Qt::Key_Delete) {
        removeSelected();
        return;
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_review->isEnabled()) {
        startReview();
        return;
    } else if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
