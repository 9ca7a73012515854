/*
 * Shows one GB2312 page as a 7 by 17 table and keeps it in step with the main form's current code.
 * GbPageGrid draws its cells through CellDelegate, and it turns mouse clicks and keyboard moves on
 * character cells into a single gridClick signal. showGBGrid rebuilds the 96 character cells from
 * the page in TntLabel1, but only when that page changes, and maps each code to a character with
 * gbCodeToUni. markCurrentCell then moves the current cell to the shown code. CharsGridClick goes
 * the other way, from the chosen cell to a code and a position. lastGridPage is the state these
 * functions share.
 */
#include "pagegrid.h"

#include "form1.h"
#include "tables.h"
#include "lookup_index.h"
#include "text.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The cells hold one character each, centred: drawn directly, what the
// style's item drawing would draw for them (background, selection, text in
// the state's colour, focus frame), without its text layout and eliding,
// which made the grid a quarter of the window's first frame.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool enabled = index.flags() & Qt::ItemIsEnabled;
        const bool selected = option.state & QStyle::State_Selected;
        // Items that are not enabled, which are the header and filler cells, use the disabled
        // colours; the other items follow whether the window is active.
        const QPalette::ColorGroup group = !enabled ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        if (selected) {
            p->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        } else if (const QVariant bg = index.data(Qt::BackgroundRole); bg.canConvert<QBrush>()) {
            p->fillRect(option.rect, qvariant_cast<QBrush>(bg));
        }
        QColor ink = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // The item's foreground is used only when the cell is not selected, so selected text
        // always uses HighlightedText.
        if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QBrush>() && !selected)
            ink = qvariant_cast<QBrush>(fg).color();
        p->setPen(ink);
        p->setFont(option.font);
        p->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        // The focus frame is drawn only when focus came by keyboard, so a mouse click leaves no
        // frame.
        if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
            QStyleOptionFocusRect focus;
            // Copies the base QStyleOption part of the view option, so the frame gets its palette,
            // state and direction.
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            const QWidget *view = option.widget;
            (view ? view->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, view);
        }
    }
};

} // namespace

GbPageGrid::GbPageGrid(QWidget *parent)
    : QTableWidget(7, 17, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setDefaultSectionSize(24);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false); // Tab moves on to the next control
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new CellDelegate(this));
    // Every item is created here with its flags and colours, so later setCell calls only change
    // the text.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 17; ++c)
            setCell(c, r, QString());
    // Keyboard moves are reported here. A move made by a mouse press is skipped and reported by
    // cellClicked instead, and header cells never emit.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        if (!m_inPress && row >= 1 && col >= 1)
            emit gridClick();
    });
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (row >= 1 && col >= 1)
            emit gridClick();
    });
}

// The arguments run column then row, the reverse of QTableWidget::item. Each item is made once, so
// a header cell keeps the palette colours it was given at creation.
void GbPageGrid::setCell(int col, int row, const QString &text)
{
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        if (row == 0 || col == 0) {
            it->setFlags(Qt::NoItemFlags); // fixed cells are never selected
            it->setBackground(palette().button());
            it->setForeground(palette().buttonText());
        } else {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        setItem(row, col, it);
    }
    it->setText(text);
}

QString GbPageGrid::cell(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void GbPageGrid::mousePressEvent(QMouseEvent *event)
{
    // A press that moves the current cell is reported by the click that
    // follows it, not twice.
    m_inPress = true;
    QTableWidget::mousePressEvent(event);
    m_inPress = false;
}

// Gives two uppercase hex digits, zero-padded: 0xA1 gives "A1" and 0x0B gives "0B".
static QString hex2(int v)
{
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

QString TForm1::gbCodeToUni(const QString &code)
{
    // A letter O typed for a zero is read as zero, so "BOA1" is looked up as "B0A1".
    QString c = code;
    c.replace(u'O', u'0');
    const QString tail = c.mid(2, 2);
    // The codes are four uppercase hex digits, so string order matches numeric order. Codes below
    // B0A1 or above F7FE, codes from D7FA to D7FE, and trail bytes of A0 or below or FF all give
    // "3007". A code with no database row gives "3036", and showGBGrid treats both values as
    // filler.
    if (c < u"B0A1" || (c >= u"D7FA" && c <= u"D7FE") || c > u"F7FE" || tail <= u"A0" || tail == u"FF")
        return QStringLiteral("3007");
    const int row = lastRowWithCode(c);
    return row ? gbDatabase[row].intuni : QStringLiteral("3036");
}

void TForm1::showGBGrid()
{
    const QString page = TntLabel1->text().left(2);
    setCaption(lbGBPage, QStringLiteral("GB Page : ") + page);
    const QByteArray pageBytes = page.toLatin1();
    // Only a change of page rebuilds the grid; a move within the same page just moves the current
    // cell.
    if (pageBytes == lastGridPage) {
        markCurrentCell();
        return;
    }
    lastGridPage = pageBytes;
    // Blocking the grid's signals keeps the rebuild and the cell moves from emitting gridClick and
    // calling back into CharsGridClick.
    const QSignalBlocker block(CharsGrid);
    CharsGrid->setRowCount(7);
    CharsGrid->setColumnCount(17);
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    const QString base = page + QStringLiteral("A0");
    CharsGrid->setCell(0, 0, QStringLiteral("蔡"));
    for (int r = 1; r <= 6; ++r) {
        // Row r is labelled with hex digit r + 9, so rows 1 to 6 read A to F, the high digit of
        // the trail byte. Columns read 0 to F, the low digit.
        QString h = digits.mid(r + 9, 1);
        // A header equal to the matching digit of base gets "!". With a two-letter page such as
        // "B0", base is "B0A0", so row A and column 0 are marked.
        if (base.size() > 2 && h[0] == base[2])
            h += u'!';
        CharsGrid->setCell(0, r, h);
    }
    for (int c = 1; c <= 16; ++c) {
        QString h = digits.mid(c - 1, 1);
        if (base.size() > 3 && h[0] == base[3])
            h += u'!';
        CharsGrid->setCell(c, 0, h);
    }
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 16; ++c) {
            // For example, row 2, column 3 is 0xA0 + 16 + 2 = 0xB2, which on page B0 is the code
            // "B0B2".
            const QString u = gbCodeToUni(page + hex2(0xA0 + 16 * (r - 1) + (c - 1)));
            // The code point text is padded or cut to exactly four characters, and its four hex
            // digits are combined into one UTF-16 unit: "4E2D" gives 0x4E2D.
            const QString u4 = u.leftJustified(4, QChar(0), true);
            const char16_t ch = char16_t(hexDigitValue(u4[0]) * 4096 + hexDigitValue(u4[1]) * 256 + hexDigitValue(u4[2]) * 16 + hexDigitValue(u4[3]));
            CharsGrid->setCell(c, r, QString(QChar(ch)));
            // Cells between the characters can never be chosen.
            const bool filler = u == u"3007" || u == u"3036";
            const Qt::ItemFlags flags = filler ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Flags are set only when they differ, so unchanged cells are left untouched when a
            // page is rebuilt.
            if (QTableWidgetItem *it = CharsGrid->item(r, c); it->flags() != flags)
                it->setFlags(flags);
        }
    }
    markCurrentCell();
}

void TForm1::markCurrentCell()
{
    const QSignalBlocker block(CharsGrid);
    const QString code = TntLabel1->text();
    // Subtracting 0xA0 from the trail byte gives 0 to 95. For "B0C5", 0xC5 - 0xA0 = 37, which is
    // row 37 / 16 + 1 = 3 and column 37 % 16 + 1 = 6. A code of another length, or one that is not
    // hex, gives a negative value.
    const int trail = code.size() == 4 ? code.mid(2).toInt(nullptr, 16) - 0xA0 : -1;
    // When the code is not on the page the grid shows, no cell is current.
    if (trail < 0 || trail >= 96 || code.left(2) != QString::fromLatin1(lastGridPage)) {
        CharsGrid->clearSelection();
        CharsGrid->setCurrentCell(-1, -1);
        return;
    }
    if (CharsGrid->currentRow() != trail / 16 + 1 || CharsGrid->currentColumn() != trail % 16 + 1)
        CharsGrid->setCurrentCell(trail / 16 + 1, trail % 16 + 1);
}

// Builds the code back from the cell, the inverse of markCurrentCell: row 3, column 6 on page B0
// gives "B0C5". When no position has that code, gbIdx is kept as it was, but ShowProps still runs.
void TForm1::CharsGridClick()
{
    const int r = CharsGrid->currentRow();
    const int c = CharsGrid->currentColumn();
    if (r < 1 || c < 1)
        return;
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    const QString page = TntLabel1->text().left(2);
    lastGridPage = page.toLatin1();
    gridCode = page + digits[r + 9] + digits[c - 1];
    if (const int pos = lastPositionWithCode(gridCode))
        gbIdx = pos;
    ShowProps();
}

void TForm1::btShowGBGridClick()
{
    showGBGrid();
}
