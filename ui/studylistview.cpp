/*
 * Holds the study list page: a table model that keeps every item plus a vector of the indexes it
 * shows, and the widget around it with the filter controls, the table, the item panel and the
 * Review and Remove buttons. Each change of items, filter or sort resets the model, and the shown
 * indexes are rebuilt with filterStudyItems and sortStudyItems. The view hooks both reset signals
 * to save the selection, the current row and the scroll position by item text before a reset, and
 * to put them back after it. Changes of selection and each restore end in showChosen, which hands
 * the chosen item to the panel.
 */
#include "studylistview.h"

#include "fonts.h"
#include "pinyinstyle.h"
#include "studyitempanel.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

// The seconds count from the Unix epoch and are shown in local time by QDateTime.
QString studyLocalTime(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Below 31 days the interval is counted in days; below 365 in months of 30.44 days, otherwise in
// years of 365.25 days, rounded to one decimal. For example, 45 gives 1.478, then 14.78 rounded to
// 15, so "1.5 months"; 61 gives "2 months"; 400 gives 1.095, rounded to 11, so "1.1 years".
QString studyIntervalText(int days)
{
    auto one = [](double n, const char *unit) {
        // The number is printed with one decimal and ".0" is removed, so whole numbers show none,
        // as in "12.0" becoming "12". The unit is plural unless the number is exactly "1".
        const QString number = QString::number(n, 'f', 1).remove(QStringLiteral(".0"));
        return QStringLiteral("%1 %2%3").arg(number, QLatin1String(unit), number == u"1" ? QString() : QStringLiteral("s"));
    };
    if (days < 31)
        return one(days, "day");
    if (days < 365)
        return one(std::round(days / 30.44 * 10) / 10, "month");
    return one(std::round(days / 365.25 * 10) / 10, "year");
}

StudyTableModel::StudyTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Because m_rows holds indexes into m_items, the sort is given both. It runs only between a
// reset's begin and end, so views never see m_rows half rebuilt.
void StudyTableModel::arrange()
{
    m_rows = filterStudyItems(m_items, m_filter, m_now);
    sortStudyItems(m_rows, m_items, StudyColumn(m_sortColumn), m_sortOrder == Qt::DescendingOrder);
}

// The items are moved in, and now is kept for the due states and for "due now".
void StudyTableModel::setItems(std::vector<StudyItem> items, std::int64_t now)
{
    beginResetModel();
    m_items = std::move(items);
    m_now = now;
    arrange();
    endResetModel();
}

void StudyTableModel::setFilter(const StudyFilter &filter)
{
    beginResetModel();
    m_filter = filter;
    arrange();
    endResetModel();
}

// QTableView calls this on header clicks once sorting is enabled; a column out of range is ignored
// and nothing is reset.
void StudyTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= Columns)
        return;
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    arrange();
    endResetModel();
}

// The result lines up with texts, with -1 where a text has no shown row. Up to 8 texts are matched
// while scanning the rows once; more texts go through a hash from text to row.
std::vector<int> StudyTableModel::rowsOf(const QStringList &texts) const
{
    std::vector<int> rows(size_t(texts.size()), -1);
    // A few texts (the usual case) are looked for in one pass; many (all
    // chosen) through an index of the rows.
    if (texts.size() <= 8) {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const QString &text = item(int(r)).text;
            for (qsizetype i = 0; i < texts.size(); ++i)
                if (rows[size_t(i)] < 0 && texts[i] == text)
                    rows[size_t(i)] = int(r);
        }
        return rows;
    }
    QHash<QString, int> at;
    at.reserve(qsizetype(m_rows.size()));
    for (size_t r = 0; r < m_rows.size(); ++r)
        at.insert(item(int(r)).text, int(r));
    for (qsizetype i = 0; i < texts.size(); ++i)
        rows[size_t(i)] = at.value(texts[i], -1);
    return rows;
}

// Every row's Pinyin cell is marked changed; with no rows nothing is emitted, since rowCount()-1
// would be -1.
void StudyTableModel::redrawPinyin()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, Pinyin), index(rowCount() - 1, Pinyin));
}

// The table is flat: a valid parent has no children.
int StudyTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StudyTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant StudyTableModel::data(const QModelIndex &index, int role) const
{
    // A row past the shown rows gives an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StudyItem &it = item(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Hanzi: return it.text;
        case Pinyin: return shownPinyin(it.pinyin);
        case Hsk: return it.hsk > 0 ? QString::number(it.hsk) : QString();
        case Due:
            // A new item shows "new", a due time at or before m_now shows "due now", and anything
            // later shows the local time.
            return it.isNew() ? QStringLiteral("new") : it.card.due <= m_now ? QStringLiteral("due now") : studyLocalTime(it.card.due);
        case Interval: return it.isNew() ? QString() : studyIntervalText(it.card.scheduledDays);
        case Lapses: return it.isNew() ? QString() : QString::number(it.card.lapses);
        case English: return it.english;
        }
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Hsk || index.column() == Lapses))
        return int(Qt::AlignCenter);
    // The tooltip rounds stability to the nearest day, at least 1. For example, 0.3 gives int(0.8)
    // = 0, raised to 1, so "1 day"; 45.6 gives 46, which becomes "1.5 months".
    if (role == Qt::ToolTipRole && index.column() == Due && !it.isNew())
        return QStringLiteral("Due %1; reviewed %2 times, forgotten %3; remembered for about %4")
            .arg(studyLocalTime(it.card.due))
            .arg(it.card.reps)
            .arg(it.card.lapses)
            .arg(studyIntervalText(std::max(1, int(it.card.stability + 0.5))));
    if (role == Qt::ToolTipRole && index.column() == English)
        return it.english;
    if (role == Qt::FontRole && index.column() == Hanzi)
        return pixelFont(QStringLiteral("SimHei"), 18);
    return {};
}

QVariant StudyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers of valid columns have data.
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns)
        return {};
    if (role == Qt::DisplayRole) {
        static const char *names[Columns] = {"Hanzi", "Pinyin", "HSK", "Due", "Interval", "Lapses", "English"};
        return QString::fromLatin1(names[section]);
    }
    // A first click on a column sorts it up, Lapses the most forgotten first.
    if (role == Qt::InitialSortOrderRole)
        return int(section == Lapses ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (role == Qt::ToolTipRole) {
        static const char *tips[Columns] = {
            "Sort by character", "Sort by reading", "HSK level (click to sort)", "When it is due (click to sort)",
            "The interval its last grade gave (click to sort)", "Times forgotten after it was learnt (click to sort)",
            "Sort by meaning"};
        return QString::fromLatin1(tips[section]);
    }
    return {};
}

StudyListView::StudyListView(StudyList &list, QWidget *parent)
    : QWidget(parent)
    , m_model(new StudyTableModel(this))
{
    setObjectName(QStringLiteral("studyListPage"));

    // Key presses in the filter box go first to eventFilter below.
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(QStringLiteral("studyFilterText"));
    m_filterText->setPlaceholderText(QStringLiteral("Filter by hanzi, pinyin or English (Ctrl+F)"));
    m_filterText->setClearButtonEnabled(true);
    m_filterText->installEventFilter(this);
    // WidgetWithChildrenShortcut lets Find work while the focus is anywhere inside this page.
    auto *find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_filterText->setFocus();
        m_filterText->selectAll();
    });
    m_filterState = new QComboBox(this);
    m_filterState->setObjectName(QStringLiteral("studyFilterState"));
    m_filterState->setToolTip(QStringLiteral("Show the items in one state only"));
    // The data -1 means no constraint, and applyFilter leaves that part of the filter unset; the
    // state entries carry their DueState as an int.
    m_filterState->addItem(QStringLiteral("Any state"), -1);
    for (DueState s : {DueState::New, DueState::Learning, DueState::Due, DueState::NotDue}) {
        QString name = dueStateName(s);
        name[0] = name[0].toUpper();
        m_filterState->addItem(name, int(s));
    }
    m_filterHsk = new QComboBox(this);
    m_filterHsk->setObjectName(QStringLiteral("studyFilterHsk"));
    m_filterHsk->setToolTip(QStringLiteral("Show the items of one HSK level only"));
    m_filterHsk->addItem(QStringLiteral("Any HSK level"), -1);
    for (int level = 1; level <= 6; ++level)
        m_filterHsk->addItem(QStringLiteral("HSK %1").arg(level), level);
    // The HSK combo carries -1 for any level, 1 to 6 for a level and 0 for words in no list.
    m_filterHsk->addItem(QStringLiteral("In no HSK list"), 0);
    m_shown = new QLabel(this);
    m_shown->setObjectName(QStringLiteral("lbStudyShown"));
    m_shown->hide();
    // Any change of text or combo rebuilds the whole filter, which resets the model.
    connect(m_filterText, &QLineEdit::textChanged, this, &StudyListView::applyFilter);
    connect(m_filterState, &QComboBox::currentIndexChanged, this, &StudyListView::applyFilter);
    connect(m_filterHsk, &QComboBox::currentIndexChanged, this, &StudyListView::applyFilter);

    m_table = new QTableView;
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
    // With sorting enabled, QTableView calls sort with the indicator's column and order, so the
    // model starts sorted by Due, ascending.
    m_table->horizontalHeader()->setSortIndicator(StudyTableModel::Due, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->setColumnWidth(StudyTableModel::Hanzi, 90);
    m_table->setColumnWidth(StudyTableModel::Pinyin, 100);
    m_table->setColumnWidth(StudyTableModel::Hsk, 44);
    m_table->setColumnWidth(StudyTableModel::Due, 125);
    m_table->setColumnWidth(StudyTableModel::Interval, 80);
    m_table->setColumnWidth(StudyTableModel::Lapses, 54);
    // The double-clicked row goes through the model's row-to-item mapping, so the emitted text is
    // that of the item shown, whatever the filter or sort.
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { emit showRequested(m_model->item(index.row()).text); });
    // Every reset (a new reading, a filter, a sort) keeps what was chosen.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &StudyListView::rememberPlace);
    connect(m_model, &QAbstractItemModel::modelReset, this, &StudyListView::restorePlace);

    // The panel has no parent until the splitter takes it; it is the only part here that reads the
    // list.
    m_panel = new StudyItemPanel(list);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("studyListSplitter"));
    split->setChildrenCollapsible(false);
    split->addWidget(m_table);
    split->addWidget(m_panel);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({600, 260});

    m_review = new QPushButton(QStringLiteral("Review"), this);
    m_review->setObjectName(QStringLiteral("btStudyReview"));
    m_review->setToolTip(QStringLiteral("Review what is due now (Enter)"));
    // As the default button, Review takes Enter pressed in the page; eventFilter keeps Enter in
    // the filter box from reaching it.
    m_review->setDefault(true);
    connect(m_review, &QPushButton::clicked, this, &StudyListView::reviewRequested);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("btStudyRemove"));
    m_remove->setToolTip(QStringLiteral("Take the selected items off the list (Delete; Ctrl+Z brings them back)"));
    // Remove stays off until something is selected; the selection handler and restorePlace keep it
    // in step.
    m_remove->setEnabled(false);
    connect(m_remove, &QPushButton::clicked, this, &StudyListView::removeRequested);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_remove->setEnabled(m_table->selectionModel()->hasSelection());
        showChosen();
    });
    // Both a new selection and a new current row refresh the panel; during restorePlace,
    // showChosen returns early.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &StudyListView::showChosen);

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_filterText, 1);
    filters->addWidget(m_filterState);
    filters->addWidget(m_filterHsk);
    filters->addWidget(m_shown);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_review);
    buttons->addStretch(1);
    buttons->addWidget(m_remove);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(filters);
    box->addWidget(split, 1);
    box->addLayout(buttons);
}

void StudyListView::setItems(std::vector<StudyItem> items, std::int64_t now)
{
    // The flag is set only around setItems, so restorePlace can tell a new reading, which keeps
    // the top row, from a filter or sort, which centres the current row.
    m_reloading = true;
    m_model->setItems(std::move(items), now);
    m_reloading = false;
}

void StudyListView::applyFilter()
{
    StudyFilter f;
    f.text = m_filterText->text();
    // A value of 0 or more becomes the constraint, and -1 leaves it unset.
    if (const int s = m_filterState->currentData().toInt(); s >= 0)
        f.state = DueState(s);
    if (const int h = m_filterHsk->currentData().toInt(); h >= 0)
        f.hsk = h;
    m_model->setFilter(f);
}

// This runs on modelAboutToBeReset, while rows still map to the old items. Everything is kept by
// text because row numbers change with the reset.
void StudyListView::rememberPlace()
{
    m_place = Place();
    QItemSelectionModel *sel = m_table->selectionModel();
    for (const QModelIndex &row : sel->selectedRows())
        m_place.selected.append(m_model->item(row.row()).text);
    if (const QModelIndex current = sel->currentIndex(); current.isValid())
        m_place.current = m_model->item(current.row()).text;
    // rowAt(0) is the row at the top of the viewport, and -1 when no row is there.
    if (const int top = m_table->rowAt(0); top >= 0)
        m_place.top = m_model->item(top).text;
    m_place.scroll = m_table->verticalScrollBar()->value();
}

void StudyListView::restorePlace()
{
    m_restoring = true;
    QItemSelectionModel *sel = m_table->selectionModel();
    // Texts are appended in the order selected, current, top, and rowsOf keeps that order, so the
    // last two values popped are top and then current.
    QStringList texts = m_place.selected;
    texts.append(m_place.current);
    texts.append(m_place.top);
    std::vector<int> rows = m_model->rowsOf(texts);
    const int top = rows.back();
    rows.pop_back();
    const int current = rows.back();
    rows.pop_back();
    // The chosen rows as few ranges as they make.
    std::sort(rows.begin(), rows.end());
    QItemSelection chosen;
    for (size_t i = 0; i < rows.size();) {
        if (rows[i] < 0) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        chosen.select(m_model->index(rows[i], 0), m_model->index(rows[j - 1], StudyTableModel::Columns - 1));
        i = j;
    }
    if (!chosen.isEmpty())
        sel->select(chosen, QItemSelectionModel::Select);
    if (current >= 0)
        sel->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
    // The scroll range of the new rows, now rather than at the next paint.
    m_table->doItemsLayout();
    // A new reading puts the remembered top item back at the top, or restores the old scroll value
    // when that item is gone. A filter or sort centres the current row if it is still selected,
    // and otherwise scrolls to the top.
    if (m_reloading) {
        // A new reading: the same row at the top, else the same place.
        if (top >= 0)
            m_table->scrollTo(m_model->index(top, 0), QAbstractItemView::PositionAtTop);
        else
            m_table->verticalScrollBar()->setValue(m_place.scroll);
    } else if (current >= 0 && sel->isRowSelected(current, {})) {
        m_table->scrollTo(m_model->index(current, 0), QAbstractItemView::PositionAtCenter);
    } else {
        m_table->scrollToTop();
    }
    m_remove->setEnabled(sel->hasSelection());
    // The count of rows shown out of all items appears only while the filter holds something.
    const bool filtered = !m_model->filter().isEmpty();
    m_shown->setVisible(filtered);
    if (filtered)
        m_shown->setText(QStringLiteral("%1 of %2 shown").arg(m_model->rowCount()).arg(m_model->total()));
    // The flag is cleared before the last showChosen, so this one call updates the panel after the
    // selection signals above were ignored.
    m_restoring = false;
    showChosen();
}

void StudyListView::showChosen()
{
    if (m_restoring)
        return;
    QItemSelectionModel *sel = m_table->selectionModel();
    // The panel shows the current row when it is selected, otherwise the first of the selected
    // rows, otherwise nothing, which shows its hint page.
    int row = sel->currentIndex().isValid() && sel->isRowSelected(sel->currentIndex().row(), {})
                  ? sel->currentIndex().row()
                  : -1;
    if (row < 0 && sel->hasSelection())
        row = sel->selectedRows().value(0).row();
    // The model's time is passed on, so the panel judges states at the time the items were read.
    m_panel->showItem(row >= 0 ? &m_model->item(row) : nullptr, m_model->now());
}

bool StudyListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filterText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter goes to the list (not to the review); Escape clears first.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            m_table->setFocus();
            if (!m_table->selectionModel()->hasSelection() && m_model->rowCount() > 0)
                m_table->selectRow(0);
            return true;
        }
        // Escape in an empty box is passed on.
        if (key == Qt::Key_Escape && !m_filterText->text().isEmpty()) {
            m_filterText->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StudyListView::setDue(int due)
{
    // A count of 0 or less disables Review.
    m_review->setText(due > 0 ? QStringLiteral("Review (%1 due)").arg(due) : QStringLiteral("Review"));
    m_review->setEnabled(due > 0);
}

// Turning the page back on does not re-enable Review; only setDue does that.
void StudyListView::setUsable(bool usable)
{
    m_table->setEnabled(usable);
    for (QWidget *w : std::initializer_list<QWidget *>{m_filterText, m_filterState, m_filterHsk})
        w->setEnabled(usable);
    if (!usable)
        m_review->setEnabled(false);
}

// The texts come in the order of selectedRows.
QStringList StudyListView::selectedTexts() const
{
    QStringList texts;
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        texts.append(m_model->item(row.row()).text);
    return texts;
}

// Among the selected items, this counts those with reps above 0 and the sum of their reps, and
// asks nothing when none has been reviewed. one keeps the last reviewed text and is used only for
// a single row. For example, 3 items chosen, with 2 reviewed 4 and 1 times, give "2 of the 3 items
// chosen have been reviewed (5 reviews in all)".
bool StudyListView::confirmRemove()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    int reviewed = 0, reviews = 0;
    QString one;
    for (const QModelIndex &row : rows) {
        const StudyItem &it = m_model->item(row.row());
        if (it.card.reps > 0) {
            ++reviewed;
            reviews += it.card.reps;
            one = it.text;
        }
    }
    if (reviewed == 0)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Remove from the study list"), QString(),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("studyRemoveQuestion"));
    if (rows.size() == 1)
        box.setText(QStringLiteral("%1 has been reviewed %2. Remove it and its review history?")
                        .arg(one, reviews == 1 ? QStringLiteral("once") : QStringLiteral("%1 times").arg(reviews)));
    else
        box.setText(QStringLiteral("%1 of the %2 items chosen %3 been reviewed (%4 in all). Remove the %2 items and "
                                   "their review history?")
                        .arg(reviewed)
                        .arg(rows.size())
                        .arg(reviewed == 1 ? QStringLiteral("has") : QStringLiteral("have"))
                        .arg(reviews == 1 ? QStringLiteral("1 review") : QStringLiteral("%1 reviews").arg(reviews)));
    box.setInformativeText(rows.size() == 1 ? QStringLiteral("Undo (Ctrl+Z) brings it back.")
                                            : QStringLiteral("Undo (Ctrl+Z) brings them back."));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Remove"));
    // Cancel is the default, so Enter alone never removes anything.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

// This reports whether the button is enabled, as setDue and setUsable left it.
bool StudyListView::canReview() const
{
    return m_review->isEnabled();
}
