/*
 * Shows the unknown words it is given as a checkable list and returns the checked ones. The
 * constructor builds the widgets and calls fill, which rebuilds the rows from m_words each time
 * the above-level box is toggled. Each row stores its index into m_words under kIndexRole, so
 * chosen can map a checked row back to its word and sentence whatever filter is on. count reads
 * chosen to refresh the label after each fill and on every item change.
 */
#include "addwordsdialog.h"

#include "fonts.h"
#include "pinyinstyle.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The column order matches the header labels set in the constructor; the Word column also holds
// each row's checkbox and its stored index.
enum Column { Word, Pinyin, English, Sentence };
constexpr int kIndexRole = Qt::UserRole;
} // namespace

AddWordsDialog::AddWordsDialog(std::vector<UnknownWord> words, int level, QWidget *parent)
    : QDialog(parent)
    , m_words(std::move(words))
    , m_aboveOnly(new QCheckBox(this))
    , m_list(new QTreeWidget(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("addWordsDialog"));
    setWindowTitle(QStringLiteral("Add unknown words"));
    m_aboveOnly->setObjectName(QStringLiteral("cbAddAboveLevel"));
    m_aboveOnly->setText(level > 0 ? QStringLiteral("Only words above HSK %1").arg(level)
                                   : QStringLiteral("Only words above your level (choose an HSK level first)"));
    // With level 0 the box stays disabled and unchecked, so fill lists words of every mark.
    m_aboveOnly->setEnabled(level > 0);
    m_list->setObjectName(QStringLiteral("lvAddWords"));
    m_list->setFont(readableFont(m_list->font()));
    m_list->setHeaderLabels({QStringLiteral("Word"), QStringLiteral("Pinyin"), QStringLiteral("English"),
                             QStringLiteral("Sentence")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    m_count->setObjectName(QStringLiteral("lbAddWordsCount"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("addWordsButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Add"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_aboveOnly);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);
    layout->addWidget(buttons);
    connect(m_aboveOnly, &QCheckBox::toggled, this, &AddWordsDialog::fill);
    // itemChanged fires when a checkbox is toggled, so the count follows every click; fill blocks
    // this signal while it rebuilds the list.
    connect(m_list, &QTreeWidget::itemChanged, this, &AddWordsDialog::count);
    fill();
    resize(720, 480);
}

void AddWordsDialog::fill()
{
    // What was unchecked stays so when the filter changes.
    QSet<int> unchecked;
    // The states are read before clear() discards the rows, keyed by the stored m_words index
    // rather than the row position.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(Word) == Qt::Unchecked)
            unchecked.insert(m_list->topLevelItem(i)->data(Word, kIndexRole).toInt());
    // Keeps itemChanged from running count once for each row added and checked; fill calls count
    // once at the end instead.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int i = 0; i < int(m_words.size()); ++i) {
        const UnknownWord &w = m_words[size_t(i)];
        // With the box checked only AboveLevel words get a row, but each row still stores its
        // index i in the full m_words.
        if (m_aboveOnly->isChecked() && w.mark != WordMark::AboveLevel)
            continue;
        auto *row = new QTreeWidgetItem(m_list, {w.text, shownPinyin(w.pinyin), w.english, w.sentence});
        row->setData(Word, kIndexRole, i);
        // A new row starts checked unless its index was unchecked before the rebuild.
        row->setCheckState(Word, unchecked.contains(i) ? Qt::Unchecked : Qt::Checked);
        row->setToolTip(Sentence, w.sentence);
        row->setToolTip(English, w.english);
    }
    m_list->resizeColumnToContents(Word);
    m_list->resizeColumnToContents(Pinyin);
    // English gets a fixed width because Sentence, the last section, stretches to fill the rest.
    m_list->setColumnWidth(English, 200);
    count();
}

void AddWordsDialog::count()
{
    const std::size_t n = chosen().size();
    // An empty list gives the no-words text, which is checked before n because n is also 0 then.
    m_count->setText(m_list->topLevelItemCount() == 0 ? QStringLiteral("No unknown words in this text.")
                     : n == 1                         ? QStringLiteral("1 word to add")
                                                      : QStringLiteral("%1 words to add").arg(n));
}

std::vector<std::pair<QString, QString>> AddWordsDialog::chosen() const
{
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->checkState(Word) == Qt::Checked) {
            // The stored index, not the row position, picks the word, because filtering leaves
            // gaps: if row 0 holds index 3, m_words[3] is used.
            const UnknownWord &w = m_words[size_t(row->data(Word, kIndexRole).toInt())];
            out.emplace_back(w.text, w.sentence);
        }
    }
    return out;
}
