#include "studylistview.h"

#include "fonts.h"
#include "pinyinstyle.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString localTime(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

QString studyIntervalText(int days)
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

void StudyTableModel::redrawPinyin()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, Pinyin), index(rowCount() - 1, Pinyin));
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
            .arg(studyIntervalText(std::max(1, int(it.card.stability + 0.5))));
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

StudyListView::StudyListView(QWidget *parent)
    : QWidget(parent)
    , m_model(new StudyTableModel(this))
{
    setObjectName(QStringLiteral("studyListPage"));
    m_table = new QTableView(this);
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
    m_table->setColumnWidth(StudyTableModel::Hanzi, 110);
    m_table->setColumnWidth(StudyTableModel::Pinyin, 120);
    m_table->setColumnWidth(StudyTableModel::Due, 130);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { emit showRequested(m_model->item(index.row()).text); });

    m_review = new QPushButton(QStringLiteral("Review"), this);
    m_review->setObjectName(QStringLiteral("btStudyReview"));
    m_review->setToolTip(QStringLiteral("Review what is due now (Enter)"));
    m_review->setDefault(true);
    connect(m_review, &QPushButton::clicked, this, &StudyListView::reviewRequested);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("btStudyRemove"));
    m_remove->setToolTip(QStringLiteral("Take the selected items off the list (Delete)"));
    m_remove->setEnabled(false);
    connect(m_remove, &QPushButton::clicked, this, &StudyListView::removeRequested);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_remove->setEnabled(m_table->selectionModel()->hasSelection()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_remove->setEnabled(false); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_review);
    buttons->addStretch(1);
    buttons->addWidget(m_remove);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_table, 1);
    box->addLayout(buttons);
}

void StudyListView::setItems(std::vector<StudyItem> items, std::int64_t now)
{
    m_model->setItems(std::move(items), now);
}

void StudyListView::setDue(int due)
{
    m_review->setText(due > 0 ? QStringLiteral("Review (%1 due)").arg(due) : QStringLiteral("Review"));
    m_review->setEnabled(due > 0);
}

void StudyListView::setUsable(bool usable)
{
    m_table->setEnabled(usable);
    if (!usable)
        m_review->setEnabled(false);
}

QStringList StudyListView::selectedTexts() const
{
    QStringList texts;
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        texts.append(m_model->item(row.row()).text);
    return texts;
}

bool StudyListView::canReview() const
{
    return m_review->isEnabled();
}
