/*
 * Shows one study item in a side panel, where a stacked widget switches between a hint page and a
 * scrolling page of labels over a review table. showItem is the entry point. It keeps a copy of
 * the item and the time it was given, and it reads the dictionary again only when the text, pinyin
 * or English differ from the item already held. On every call it reads the review history and the
 * other kinds' schedules again from the list's store, and keeps a DataError's message in their
 * place if one is thrown. render then fills the labels and the table from those members alone,
 * which is why it can also run whenever the pinyin style changes.
 */
#include "studyitempanel.h"

#include "errors.h"
#include "fonts.h"
#include "pinyinstyle.h"
#include "studyfilter.h"
#include "studylist.h"
#include "studylistview.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The label's text can be selected with the mouse, and it gets an object name so it can be found
// by that name; the parent owns it.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// What a review made of the item: a return the same day, or an interval.
QString nextText(const ReviewRecord &r)
{
    // Below a day (86400 s) between the review and its due time, the gap is shown in minutes,
    // rounded to the nearest and at least 1. For example, 600 s gives (600+30)/60 = 10, which is
    // "in 10 min", and 20 s gives 50/60 = 0, raised to "in 1 min". Longer gaps show the scheduled
    // days as an interval.
    if (r.due - r.at < 86400)
        return QStringLiteral("in %1 min").arg(std::max<std::int64_t>(1, (r.due - r.at + 30) / 60));
    return studyIntervalText(r.scheduledDays);
}

} // namespace

// Both pages are built once here and stay empty until render fills them.
StudyItemPanel::StudyItemPanel(StudyList &list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
{
    setObjectName(QStringLiteral("studyItemPanel"));
    setMinimumWidth(220);
    auto *none = new QLabel(QStringLiteral("Choose an item to see its readings, its schedule and its reviews."), this);
    none->setObjectName(QStringLiteral("lbItemNone"));
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignCenter);

    // body has no parent until scroll->setWidget takes it over.
    auto *body = new QWidget;
    m_hanzi = valueLabel("lbItemHanzi", body);
    m_hanzi->setFont(pixelFont(QStringLiteral("SimHei"), 40));
    m_readings = valueLabel("lbItemReadings", body);
    m_readings->setWordWrap(true);
    m_readings->setTextFormat(Qt::RichText);
    auto *form = m_form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    // Each row pairs a caption with the member that receives its label; the object name is
    // "lbItem" plus the caption, for example "lbItemState".
    const std::pair<const char *, QLabel **> rows[] = {
        {"State", &m_state},         {"Due", &m_due},           {"Interval", &m_interval}, {"Stability", &m_stability},
        {"Difficulty", &m_difficulty}, {"Reviews", &m_reviews}, {"Lapses", &m_lapses},     {"Added", &m_added},
    };
    for (const auto &[name, label] : rows) {
        *label = valueLabel(qPrintable(QStringLiteral("lbItem") + QLatin1String(name)), body);
        form->addRow(QLatin1String(name), *label);
    }
    m_stability->setToolTip(QStringLiteral("Days until the chance of recalling it falls to 90%"));
    m_difficulty->setToolTip(QStringLiteral("How hard it is to remember, from 1 to 10"));
    m_lapses->setToolTip(QStringLiteral("Times it was forgotten (graded Again) after it was learnt"));
    // The rows above are recognition's; recall and listening, when the list
    // asks them, each have a schedule of their own.
    m_kinds = valueLabel("lbItemKinds", body);
    m_kinds->setWordWrap(true);
    form->addRow(QStringLiteral("Other kinds"), m_kinds);
    // The history table only displays: it cannot be edited, selected or focused.
    m_history = new QTableWidget(0, 3, body);
    m_history->setObjectName(QStringLiteral("studyItemHistory"));
    m_history->setHorizontalHeaderLabels({QStringLiteral("Reviewed"), QStringLiteral("Grade"), QStringLiteral("Next")});
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_history->setSelectionMode(QAbstractItemView::NoSelection);
    m_history->setFocusPolicy(Qt::NoFocus);
    m_history->verticalHeader()->hide();
    m_history->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_history->verticalHeader()->setDefaultSectionSize(22);
    m_history->horizontalHeader()->setStretchLastSection(true);
    m_history->setColumnWidth(0, 120);
    m_history->setColumnWidth(1, 110); // room for "Again (listening)"
    m_history->setMinimumHeight(120);
    m_historyNote = valueLabel("lbItemHistoryNote", body);
    m_historyNote->setWordWrap(true);

    auto *box = new QVBoxLayout(body);
    box->addWidget(m_hanzi);
    box->addWidget(m_readings);
    box->addLayout(form);
    box->addWidget(m_historyNote);
    box->addWidget(m_history, 1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("studyItemScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);

    // The order of addWidget sets the indexes showItem switches between: 0 is the hint, 1 the
    // details.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(none);
    m_pages->addWidget(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
    // render returns at once when no item is held, so a style change with nothing chosen does
    // nothing.
    connect(&pinyinStyle(), &PinyinStyle::changed, this, &StudyItemPanel::render);
}

void StudyItemPanel::showItem(const StudyItem *item, std::int64_t now)
{
    // Dropping the stored item makes the next item count as a different one, so its readings are
    // read, and it makes style changes render nothing in the meantime.
    if (!item) {
        m_item.reset();
        m_pages->setCurrentIndex(0);
        return;
    }
    // The dictionary is read again only for another item; the history
    // (one indexed query) each time, as a grade of another kind of review
    // leaves the schedule shown here as it was.
    const bool same = m_item && m_item->text == item->text && m_item->pinyin == item->pinyin &&
                      m_item->english == item->english;
    m_item = *item;
    m_now = now;
    if (!same) {
        m_readingsOf = studyReadings(item->text);
        // When the dictionary has no reading for the text, the item's own pinyin and English
        // become its one reading.
        if (m_readingsOf.empty())
            m_readingsOf.push_back({item->pinyin, {item->english}});
    }
    // These are cleared before the try, so what a DataError interrupts holds nothing of the
    // previous item's data.
    m_historyError.clear();
    m_reviewsOf.clear();
    m_otherKinds.clear();
    try {
        m_reviewsOf = m_list.store().history(item->text);
        const int modes = m_list.store().settings().modes;
        // Recognition's schedule is the item itself. Each other mode the settings turn on is
        // looked up for the same text, and a mode with no stored item is left out.
        for (ReviewMode mode : kReviewModes)
            if (mode != ReviewMode::Recognition && hasMode(modes, mode))
                if (std::optional<StudyItem> other = m_list.store().find(item->text, mode))
                    m_otherKinds.push_back(std::move(*other));
    } catch (const DataError &e) {
        m_historyError = e.message();
    }
    // The details are filled before their page is shown.
    render();
    m_pages->setCurrentIndex(1);
}

void StudyItemPanel::render()
{
    if (!m_item)
        return;
    const StudyItem &it = *m_item;
    // The HSK level appears beside the text only when it is above 0. The text is escaped because
    // the label treats the markup as rich text.
    m_hanzi->setText(it.hsk > 0 ? QStringLiteral("%1 <small>HSK %2</small>").arg(it.text.toHtmlEscaped()).arg(it.hsk)
                                : it.text.toHtmlEscaped());
    QString readings;
    // Each reading becomes a paragraph: the pinyin in the current style in bold, then the senses
    // joined by "; ", both escaped for the rich-text label.
    for (const StudyReading &r : m_readingsOf)
        readings += QStringLiteral("<p><b>%1</b> %2</p>")
                        .arg(shownPinyin(r.pinyin).toHtmlEscaped(), r.senses.join(QStringLiteral("; ")).toHtmlEscaped());
    m_readings->setText(readings);

    const fsrs::Card &c = it.card;
    const bool fresh = it.isNew();
    // The state is judged at the time passed to showItem, not at the time of painting.
    switch (dueState(it, m_now)) {
    case DueState::New: m_state->setText(QStringLiteral("new, not reviewed yet")); break;
    case DueState::Learning: m_state->setText(QStringLiteral("learning: asked again today")); break;
    case DueState::Due: m_state->setText(QStringLiteral("due")); break;
    case DueState::NotDue: m_state->setText(QStringLiteral("not due")); break;
    }
    const QString none = QStringLiteral("–");
    // A new item has no schedule, so each of its fields shows a dash; reviews and lapses still
    // show as numbers. Due gets " (now)" when it falls at or before m_now.
    m_due->setText(fresh ? none : studyLocalTime(c.due) + (c.due <= m_now ? QStringLiteral(" (now)") : QString()));
    m_interval->setText(fresh ? none : studyIntervalText(c.scheduledDays));
    // Stability is shown with one decimal below 10 days and none from 10 on, and it is singular
    // only within 0.05 of 1. For example, 1.02 gives "1.0 day", 9.46 gives "9.5 days" and 12.4
    // gives "12 days".
    m_stability->setText(fresh ? none
                               : QStringLiteral("%1 day%2")
                                     .arg(QString::number(c.stability, 'f', c.stability < 10 ? 1 : 0))
                                     .arg(std::abs(c.stability - 1) < 0.05 ? "" : "s"));
    m_difficulty->setText(fresh ? none : QStringLiteral("%1 of 10").arg(QString::number(c.difficulty, 'f', 1)));
    m_reviews->setText(QString::number(c.reps));
    m_lapses->setText(QString::number(c.lapses));
    m_added->setText(studyLocalTime(it.added));
    QStringList kinds;
    // Each other kind gets one line. The row is hidden when there is none.
    for (const StudyItem &k : m_otherKinds)
        kinds.append(k.isNew() ? QStringLiteral("%1: new").arg(modeName(k.mode))
                               : QStringLiteral("%1: due %2, interval %3, %4 review%5")
                                     .arg(modeName(k.mode), studyLocalTime(k.card.due),
                                          studyIntervalText(k.card.scheduledDays))
                                     .arg(k.card.reps)
                                     .arg(k.card.reps == 1 ? "" : "s"));
    m_kinds->setText(kinds.join(u'\n'));
    m_form->setRowVisible(m_kinds, !kinds.isEmpty());

    // The row count is set again on each render, and setItem replaces each cell's item, which the
    // table owns.
    m_history->setRowCount(int(m_reviewsOf.size()));
    static const char *grades[] = {"Again", "Hard", "Good", "Easy"};
    for (size_t i = 0; i < m_reviewsOf.size(); ++i) {
        // Row i takes record size-1-i, so the last record of the history becomes row 0.
        const ReviewRecord &r = m_reviewsOf[m_reviewsOf.size() - 1 - i]; // newest first
        // The schedule above is recognition's; the other kinds' grades are named.
        const QString grade = QLatin1String(grades[int(r.grade) - 1]) +
                              (r.mode == ReviewMode::Recognition ? QString() : QStringLiteral(" (%1)").arg(modeName(r.mode)));
        const QString cells[] = {studyLocalTime(r.at), grade, nextText(r)};
        for (int col = 0; col < 3; ++col)
            m_history->setItem(int(i), col, new QTableWidgetItem(cells[col]));
    }
    m_history->setVisible(!m_reviewsOf.empty());
    // The note shows the read error if there was one, and otherwise whether any reviews exist; the
    // table is shown only when there are rows.
    m_historyNote->setText(!m_historyError.isEmpty() ? m_historyError
                           : m_reviewsOf.empty()     ? QStringLiteral("No reviews yet.")
                                                     : QStringLiteral("Reviews, newest first:"));
}
