/*
 * Builds a tool window for finding a character by its radical and by the number of strokes it has
 * besides the radical. RadicalGrid lays the radicals out as tiles grouped by stroke count, with a
 * red header tile before each group, and reports the radical that is chosen. RadicalChart then
 * asks radicalRows for that radical's characters, filtered by the number in the residual field,
 * and passes them with their residuals to RadicalCharacters. RadicalCharacters groups them by
 * residual in the same way and reports a clicked character through the chart's chosen signal. Both
 * grids place fixed-size cells in as many columns as their width allows and set their minimum
 * height, so the scroll areas around them can scroll.
 */
#include "radicalchart.h"

#include "fonts.h"
#include "pinyinstyle.h"
#include "radicals.h"
#include "radicalsearch.h"
#include "resultline.h"
#include "tables.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Sizes in pixels for the radical tiles and the gap between cells; kCell is the side of a square
// character cell. widthFor and relayout both derive columns from these values.
constexpr int kTileWidth = 40, kTileHeight = 46, kGap = 2;
constexpr int kCell = 34;
const QColor kGroupColour(170, 40, 40); // the red of the card's title

// "水 (氵 ⽔ 氺 ⺡ ⺢)": the radical's ideograph, then its other forms.
QString formsText(const RadicalForms &f)
{
    // Forms equal to the ideograph, or already listed, are dropped, so each form appears once.
    // others is split into single code points, one form each.
    QStringList others;
    for (const QString &s : {f.shown, f.simplified, f.kangxi})
        if (!s.isEmpty() && s != f.ideograph && !others.contains(s))
            others.append(s);
    for (uint c : f.others.toUcs4())
        if (const QString s = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1); !others.contains(s))
            others.append(s);
    return others.isEmpty() ? f.ideograph : QStringLiteral("%1 (%2)").arg(f.ideograph, others.join(u' '));
}

QString residualText(int residual)
{
    // The sign is always written: 3 gives "+3", 0 gives "+0" and -1 gives "-1".
    return (residual < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(residual));
}

void drawGroupCell(QPainter &p, const QRect &r, const QString &text, const QFont &font)
{
    p.fillRect(r, kGroupColour);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

// ---------------------------------------------------------------- RadicalGrid

RadicalGrid::RadicalGrid(std::shared_ptr<const RadicalTable> table, QWidget *parent)
    : QWidget(parent), m_table(std::move(table))
{
    setObjectName(QStringLiteral("radicalGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Radicals are sorted by the stroke count of their shown form; the stable sort keeps
    // radical-number order within each count.
    std::vector<int> order(kRadicalCount);
    for (int n = 1; n <= kRadicalCount; ++n)
        order[size_t(n - 1)] = n;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_table->forms(a).shownStrokes < m_table->forms(b).shownStrokes;
    });
    // A header cell, radical 0, is placed before each new stroke count: counts 1, 1, 2 give header
    // 1, two radicals, header 2 and one radical. strokes starts at 0, so the first group also gets
    // a header.
    int strokes = 0;
    for (int n : order) {
        const int s = m_table->forms(n).shownStrokes;
        if (s != strokes)
            m_cells.push_back({0, strokes = s, {}});
        m_cells.push_back({n, s, {}});
    }
    // relayout reads width(), so the widget is given its size hint first.
    setMinimumWidth(widthFor(kLeastColumns));
    resize(sizeHint());
    relayout();
}

int RadicalGrid::widthFor(int columns)
{
    // There is no gap after the last tile: 10 columns give 10 * 42 - 2 = 418 pixels.
    return columns * (kTileWidth + kGap) - kGap;
}

int RadicalGrid::heightFor(int columns) const
{
    // The row count is rounded up, and header cells take slots just as radicals do.
    const int rows = (int(m_cells.size()) + columns - 1) / columns;
    return rows * (kTileHeight + kGap) - kGap;
}

QSize RadicalGrid::sizeHint() const
{
    return {widthFor(kColumns), heightFor(kColumns)};
}

// As many columns as the width takes: an enlarged chart shows more of the
// radicals at once.
void RadicalGrid::relayout()
{
    // This is the inverse of widthFor: 418 pixels give (418 + 2) / 42 = 10 columns. When the
    // column count does not change, the tiles stay where they are and nothing is emitted.
    const int columns = std::max(kLeastColumns, (width() + kGap) / (kTileWidth + kGap));
    if (columns == m_columns)
        return;
    m_columns = columns;
    int i = 0;
    for (Cell &c : m_cells) {
        c.rect = QRect((i % columns) * (kTileWidth + kGap), (i / columns) * (kTileHeight + kGap), kTileWidth, kTileHeight);
        ++i;
    }
    // The minimum height holds every row, so the scroll area around the grid scrolls rather than
    // squeezing it. laidOut lets the chart cap that area at the same height.
    setMinimumHeight(heightFor(columns));
    update();
    emit laidOut(heightFor(columns));
}

void RadicalGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

bool RadicalGrid::choosable(int radical) const
{
    // Header cells (0) and radicals with no characters can be chosen neither by mouse nor by keys.
    return radical >= 1 && radical <= kRadicalCount && m_table->forms(radical).characters > 0;
}

QRect RadicalGrid::tileRect(int radical) const
{
    // Header cells share radical 0, so asking for 0 gives an empty rect rather than a header.
    for (const Cell &c : m_cells)
        if (c.radical == radical && radical != 0)
            return c.rect;
    return {};
}

int RadicalGrid::radicalAt(QPoint p) const
{
    // Both a header cell and a point between tiles give 0.
    for (const Cell &c : m_cells)
        if (c.rect.contains(p))
            return c.radical;
    return 0;
}

void RadicalGrid::setCurrent(int radical)
{
    // Only the highlight changes. No signal is emitted, so callers that need the chart refreshed
    // must refresh it themselves.
    if (radical == m_current)
        return;
    m_current = radical;
    update();
}

void RadicalGrid::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    // With WA_OpaquePaintEvent set, the widget must paint its whole exposed area, gaps included,
    // so that area is filled first. Tiles outside it are skipped.
    p.fillRect(e->rect(), palette().window());
    const QFont glyphFont = pixelFont(QStringLiteral("SimHei"), 22);
    const QFont small = pixelFont(QStringLiteral("Arial"), 9);
    const QFont group = pixelFont(QStringLiteral("Arial"), 15, true);
    for (const Cell &c : m_cells) {
        if (!c.rect.intersects(e->rect()))
            continue;
        if (c.radical == 0) {
            drawGroupCell(p, c.rect, QString::number(c.strokes), group);
            continue;
        }
        const RadicalForms &f = m_table->forms(c.radical);
        const bool current = c.radical == m_current;
        const bool enabled = choosable(c.radical);
        p.fillRect(c.rect, current ? palette().highlight() : palette().base());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        const QColor ink = current    ? palette().color(QPalette::HighlightedText)
                           : enabled ? palette().color(QPalette::Text)
                                     : palette().color(QPalette::Disabled, QPalette::Text);
        p.setPen(ink);
        p.setFont(glyphFont);
        // The glyph sits in the upper part of the tile, leaving 10 pixels at the bottom for the
        // character count; the radical number goes at top left.
        p.drawText(c.rect.adjusted(0, 2, 0, -10), Qt::AlignCenter, f.shown);
        p.setFont(small);
        // The small numbers use the disabled text colour, except on the current tile, where they
        // take the highlight's text colour.
        p.setPen(current ? ink : palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(c.rect.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(c.radical));
        p.drawText(c.rect.adjusted(0, 0, -3, -1), Qt::AlignRight | Qt::AlignBottom, QString::number(f.characters));
        // The focus frame marks the current tile only while the grid has focus.
        if (current && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = c.rect.adjusted(2, 2, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

void RadicalGrid::mousePressEvent(QMouseEvent *e)
{
    // Presses on headers, gaps or empty radicals leave the current radical as it is.
    if (e->button() != Qt::LeftButton)
        return;
    const int radical = radicalAt(e->position().toPoint());
    if (!choosable(radical))
        return;
    setCurrent(radical);
    emit radicalChosen(radical);
}

void RadicalGrid::keyPressEvent(QKeyEvent *e)
{
    // Left and Right go through the radicals in the chart's order.
    const int step = e->key() == Qt::Key_Right ? 1 : e->key() == Qt::Key_Left ? -1 : 0;
    if (step == 0) {
        // Other keys go to QWidget, which ignores them, so they pass up to the chart; this is how
        // digits typed in the grid reach the filter.
        QWidget::keyPressEvent(e);
        return;
    }
    auto at = std::find_if(m_cells.begin(), m_cells.end(), [this](const Cell &c) { return c.radical == m_current; });
    // With no current radical, Right starts before the first cell and Left after the last. The
    // walk skips headers and empty radicals, and it stops at either end without wrapping.
    long i = at == m_cells.end() ? (step > 0 ? -1 : long(m_cells.size())) : long(at - m_cells.begin());
    for (i += step; i >= 0 && i < long(m_cells.size()); i += step) {
        if (choosable(m_cells[size_t(i)].radical)) {
            setCurrent(m_cells[size_t(i)].radical);
            // Unlike setCurrent, a key move reports the choice, as a click does.
            emit radicalChosen(m_current);
            return;
        }
    }
}

bool RadicalGrid::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int radical = radicalAt(help->pos());
        // Over a header, the tip gives its stroke count. Between tiles nothing is shown, but the
        // event is still taken.
        if (radical == 0) {
            for (const Cell &c : m_cells)
                if (c.rect.contains(help->pos()))
                    QToolTip::showText(help->globalPos(), QStringLiteral("Radicals of %1 strokes").arg(c.strokes), this);
        } else {
            const RadicalForms &f = m_table->forms(radical);
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("Radical %1 %2: %3 characters").arg(radical).arg(formsText(f)).arg(f.characters),
                               this);
        }
        return true;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- RadicalCharacters

RadicalCharacters::RadicalCharacters(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("radicalCharacters"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// rows and residuals are parallel and must be the same size. A residual header is added wherever
// the residual differs from the one before, so each run of equal residuals gets one header; the
// runs follow the order of rows.
void RadicalCharacters::setRows(const std::vector<int> &rows, const std::vector<int> &residuals)
{
    m_cells.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || residuals[i] != residuals[i - 1])
            m_cells.push_back({0, residuals[i], {}});
        m_cells.push_back({rows[i], residuals[i], {}});
    }
    // Cells are placed before repainting, and relayout also sets the height the scroll area
    // scrolls over.
    relayout();
    update();
}

QStringList RadicalCharacters::glyphs() const
{
    QStringList out;
    // Gives the character cells only, in display order.
    for (const Cell &c : m_cells)
        if (c.row > 0)
            out.append(gbDatabase[c.row].gbUCGlyph);
    return out;
}

QRect RadicalCharacters::cellRect(const QString &glyph) const
{
    for (const Cell &c : m_cells)
        if (c.row > 0 && gbDatabase[c.row].gbUCGlyph == glyph)
            return c.rect;
    return {};
}

QSize RadicalCharacters::sizeHint() const
{
    // The size is as wide as the grid's default columns and six character rows high.
    return {RadicalGrid::widthFor(RadicalGrid::kColumns), 6 * (kCell + kGap)};
}

void RadicalCharacters::relayout()
{
    // There is always at least one column, however narrow the widget. Unlike the radical grid,
    // this always lays out again, since setRows changes the cells.
    const int columns = std::max(1, (width() + kGap) / (kCell + kGap));
    int i = 0;
    for (Cell &c : m_cells) {
        c.rect = QRect((i % columns) * (kCell + kGap), (i / columns) * (kCell + kGap), kCell, kCell);
        ++i;
    }
    // QRect::bottom is the last pixel row, hence the + 1. For example, 50 cells in 12 columns end
    // in row 4, at 4 * 36 + 33 = 177, which gives a height of 178.
    m_height = m_cells.empty() ? 0 : m_cells.back().rect.bottom() + 1;
    setMinimumHeight(m_height);
}

void RadicalCharacters::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

const RadicalCharacters::Cell *RadicalCharacters::cellAt(QPoint p) const
{
    for (const Cell &c : m_cells)
        if (c.rect.contains(p))
            return &c;
    return nullptr;
}

void RadicalCharacters::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.fillRect(e->rect(), palette().window());
    const QFont glyphFont = pixelFont(QStringLiteral("SimHei"), 24);
    const QFont group = pixelFont(QStringLiteral("Arial"), 13, true);
    for (const Cell &c : m_cells) {
        if (!c.rect.intersects(e->rect()))
            continue;
        if (c.row == 0) {
            drawGroupCell(p, c.rect, residualText(c.residual), group);
            continue;
        }
        p.fillRect(c.rect, palette().base());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        p.setFont(glyphFont);
        p.drawText(c.rect, Qt::AlignCenter, gbDatabase[c.row].gbUCGlyph);
    }
}

void RadicalCharacters::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Residual headers are not characters, and a press on one does nothing.
    if (const Cell *c = cellAt(e->position().toPoint()); c && c->row > 0)
        emit characterChosen(gbDatabase[c->row].gbUCGlyph);
}

bool RadicalCharacters::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        if (const Cell *c = cellAt(help->pos())) {
            QString tip;
            if (c->row == 0) {
                tip = QStringLiteral("%1 strokes besides the radical").arg(residualText(c->residual));
            } else {
                const gbDBrec &rec = gbDatabase[c->row];
                // The tip shows the glyph, then the first reading of py (the part before any '-')
                // in the chosen pinyin style, then the English passed through cutAtWord with 40.
                tip = QStringLiteral("%1 %2 %3").arg(rec.gbUCGlyph, shownPinyin(rec.py.section(u'-', 0, 0)),
                                                     cutAtWord(rec.english, 40));
            }
            QToolTip::showText(help->globalPos(), tip, this);
        } else {
            // Off any cell, an open tip is hidden.
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- RadicalChart

RadicalChart::RadicalChart(std::shared_ptr<const RadicalTable> table, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_table(std::move(table))
{
    setObjectName(QStringLiteral("radicalChart"));
    setWindowTitle(QStringLiteral("Find a character by its radical"));

    auto *hint = new QLabel(QStringLiteral("Choose the radical (部首), then the character. Type a number to keep "
                                           "those with that many strokes besides the radical."),
                            this);
    hint->setObjectName(QStringLiteral("radicalHint"));
    hint->setWordWrap(true);

    m_grid = new RadicalGrid(m_table, this);
    auto *gridArea = new QScrollArea(this);
    gridArea->setObjectName(QStringLiteral("radicalGridArea"));
    gridArea->setWidget(m_grid);
    gridArea->setWidgetResizable(true);
    gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always on and its width is counted in areaExtra, so the grid's width,
    // and with it the column count, does not change when the bar comes and goes.
    gridArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int areaExtra = 2 * gridArea->frameWidth() + gridArea->verticalScrollBar()->sizeHint().width();
    gridArea->setMinimumWidth(RadicalGrid::widthFor(RadicalGrid::kLeastColumns) + areaExtra);
    // At least three rows of radical tiles stay in view.
    gridArea->setMinimumHeight(3 * (kTileHeight + kGap));
    // Once every radical is in view, the rest of the room goes to the
    // characters.
    auto fitArea = [gridArea](int height) { gridArea->setMaximumHeight(height + 2 * gridArea->frameWidth()); };
    // The grid ran its first layout in its constructor, before this connection existed, so the cap
    // is also applied once by hand.
    connect(m_grid, &RadicalGrid::laidOut, gridArea, fitArea);
    fitArea(m_grid->heightFor(m_grid->columns()));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("radicalTitle"));
    m_title->setFont(pixelFont(QStringLiteral("SimHei"), 15));
    m_title->setWordWrap(true); // a long one does not widen a narrow chart
    auto *residualLabel = new QLabel(QStringLiteral("Strokes besides it:"), this);
    residualLabel->setObjectName(QStringLiteral("lbResidual"));
    m_residual = new QLineEdit(this);
    m_residual->setObjectName(QStringLiteral("edResidual"));
    m_residual->setPlaceholderText(QStringLiteral("all"));
    m_residual->setToolTip(QStringLiteral("Keep the characters with this many strokes besides the radical"));
    // Accepts an optional minus and up to two digits. "" and "-" are accepted while typing, and
    // both count as no filter.
    m_residual->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,2}")), m_residual));
    m_residual->setFixedWidth(48);
    residualLabel->setBuddy(m_residual);

    m_characters = new RadicalCharacters(this);
    m_characterArea = new QScrollArea(this);
    m_characterArea->setObjectName(QStringLiteral("radicalCharacterArea"));
    m_characterArea->setWidget(m_characters);
    m_characterArea->setWidgetResizable(true);
    m_characterArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_characterArea->setMinimumHeight(2 * (kCell + kGap));

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btCloseRadicals"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_title, 1);
    filterRow->addWidget(residualLabel);
    filterRow->addWidget(m_residual);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    // The grid area and the character area share extra height 3 to 2, until the grid area reaches
    // its cap.
    layout->addWidget(gridArea, 3);
    layout->addLayout(filterRow);
    layout->addWidget(m_characterArea, 2);
    layout->addLayout(buttons);
    const QMargins margins = layout->contentsMargins();
    // The width fits the grid's default columns plus the scroll area's frames, its bar and the
    // layout margins.
    resize(RadicalGrid::widthFor(RadicalGrid::kColumns) + areaExtra + margins.left() + margins.right(), 620);

    // A click or key on the grid and each edit of the filter rebuild the character list. The first
    // refresh shows the prompt before any radical is chosen.
    connect(m_grid, &RadicalGrid::radicalChosen, this, [this] { refresh(); });
    connect(m_residual, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_characters, &RadicalCharacters::characterChosen, this, &RadicalChart::chosen);
    refresh();
}

void RadicalChart::chooseRadical(int radical)
{
    // setCurrent emits nothing, so the list is refreshed here.
    m_grid->setCurrent(radical);
    refresh();
}

int RadicalChart::radical() const
{
    return m_grid->current();
}

std::optional<int> RadicalChart::residualFilter() const
{
    bool ok = false;
    // Empty text or a lone "-" fails toInt and means no filter; "0" keeps the characters with no
    // strokes besides the radical.
    const int n = m_residual->text().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void RadicalChart::refresh()
{
    const int n = m_grid->current();
    // When no radical is chosen (current 0), the list is left empty.
    if (n < 1 || n > kRadicalCount) {
        m_title->setText(QStringLiteral("Choose a radical"));
        m_characters->setRows({}, {});
        return;
    }
    const std::optional<int> residual = residualFilter();
    const std::vector<int> rows = radicalRows(*m_table, {n}, residual);
    std::vector<int> residuals;
    residuals.reserve(rows.size());
    for (int row : rows)
        residuals.push_back(m_table->of(gbDatabase[row].gbUCGlyph[0].unicode()).residual);
    m_characters->setRows(rows, residuals);
    // A new list starts scrolled to the top.
    m_characterArea->verticalScrollBar()->setValue(0);
    const QString radical = QStringLiteral("%1 %2").arg(n).arg(formsText(m_table->forms(n)));
    // The title takes one of three forms: "n forms: 12 characters" without a filter, and "n forms
    // +3: none" or "n forms +3: 12 characters" with one.
    if (!residual)
        m_title->setText(QStringLiteral("%1: %2 characters").arg(radical).arg(rows.size()));
    else if (rows.empty())
        m_title->setText(QStringLiteral("%1 %2: none").arg(radical, residualText(*residual)));
    else
        m_title->setText(QStringLiteral("%1 %2: %3 characters").arg(radical, residualText(*residual)).arg(rows.size()));
}

void RadicalChart::keyPressEvent(QKeyEvent *e)
{
    // The first Escape empties the filter, and a second one closes the chart.
    if (e->key() == Qt::Key_Escape) {
        if (!m_residual->text().isEmpty())
            m_residual->clear();
        else
            close();
        return;
    }
    // A number typed anywhere in the chart goes to the filter.
    const QString text = e->text();
    // Digits, '-' and Backspace typed while the filter lacks focus move focus there and send it
    // the same key, so the keystroke is not lost.
    if (!m_residual->hasFocus() &&
        ((text.size() == 1 && ((text[0] >= u'0' && text[0] <= u'9') || text[0] == u'-')) ||
         e->key() == Qt::Key_Backspace)) {
        m_residual->setFocus();
        QApplication::sendEvent(m_residual, e);
        return;
    }
    QWidget::keyPressEvent(e);
}
