/*
 * Turns stroke data into painter paths and animates them. boxTransform and outlinePath, which the
 * quiz pad also uses, map the y-up box to pixels and the outline commands to paths. StrokeView
 * keeps each stroke's outline, centre line and centre-line length. A 16 ms timer calls advance
 * with the measured time, which moves m_progress along the current stroke at m_speed units per
 * second and rests between strokes. Steps stop the timer and move m_shown directly. Each change
 * emits changed, which StrokePanel uses to refresh its buttons and counter. StrokePanel fetches
 * the glyph from StrokeData and, when there is none, shows the character as text with a reason.
 */
#include "strokeview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kBox = 1024;    // the data's square, y up
constexpr double kTop = 900;     // y of the box's top edge
// The pen that uncovers a stroke has this width in box units around the centre line. The partial
// stroke is clipped to it, so only parts of the outline within 90 units of the centre line show
// while the stroke is being written.
constexpr double kBrush = 180;   // width of the pen that uncovers a stroke
constexpr double kRestMs = 150;  // between two strokes
constexpr int kFrameMs = 16;

// The length is the sum of the segment lengths, so a line of zero or one point has length 0.
double lengthOf(const QList<QPointF> &line)
{
    double len = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        len += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
    return len;
}

} // namespace

QTransform boxTransform(QPointF topLeft, double side)
{
    // With side 512, s is 0.5 and box point (x, y) lands at (left + 0.5x, top + 0.5(900 − y)). So
    // y 900 is the top edge, and y −124 is the bottom edge, 512 px lower.
    const double s = side / kBox;
    QTransform t;
    t.translate(topLeft.x(), topLeft.y());
    t.scale(s, -s);
    t.translate(0, -kTop);
    return t;
}

QPainterPath outlinePath(const Stroke &s)
{
    QPainterPath p;
    for (const StrokeCommand &c : s.outline) {
        // The ops are SVG-style letters: M and L read one point, Q two and C three. Any other op
        // is skipped.
        switch (c.op) {
        case 'M':
            p.moveTo(c.pts[0]);
            break;
        case 'L':
            p.lineTo(c.pts[0]);
            break;
        case 'Q':
            p.quadTo(c.pts[0], c.pts[1]);
            break;
        case 'C':
            p.cubicTo(c.pts[0], c.pts[1], c.pts[2]);
            break;
        case 'Z':
            p.closeSubpath();
            break;
        }
    }
    return p;
}

StrokeView::StrokeView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("strokeView"));
    setMinimumSize(48, 48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // This aims at about 60 frames a second. The distance moved comes from measured time, so slow
    // frames do not slow the animation.
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &StrokeView::tick);
}

void StrokeView::setGlyph(const std::optional<StrokeGlyph> &glyph)
{
    m_timer.stop();
    m_outlines.clear();
    m_medians.clear();
    m_lengths.clear();
    m_glyph.clear();
    m_message.clear();
    if (glyph) {
        for (const Stroke &s : glyph->strokes) {
            m_outlines.append(outlinePath(s));
            m_medians.append(s.median);
            m_lengths.append(lengthOf(s.median));
        }
    }
    // A new character shows whole until it is played.
    m_shown = int(m_outlines.size());
    m_progress = 0;
    m_stepped = false;
    update();
    emit changed();
}

void StrokeView::setMessage(const QString &glyph, const QString &text)
{
    m_glyph = glyph;
    m_message = text;
    update();
}

void StrokeView::play()
{
    // An empty view has nothing to play, and a second play while playing would restart the clock.
    if (m_outlines.isEmpty() || playing())
        return;
    // After the whole character has been shown, play starts again from the first stroke. From a
    // pause or a step it continues where it stands.
    if (m_shown >= strokeCount()) {
        m_shown = 0;
        m_progress = 0;
    }
    // There is no rest before the first stroke after play.
    m_pauseLeft = 0;
    m_stepped = false;
    // The clock starts here, so the first tick measures only the time since play.
    m_clock.start();
    m_timer.start();
    update();
    emit changed();
}

void StrokeView::pause()
{
    if (!playing())
        return;
    m_timer.stop();
    emit changed();
}

void StrokeView::stepForward()
{
    // A step never plays: it stops a play, and leaves a pause paused.
    m_timer.stop();
    m_progress = 0;
    // From the whole character (a new one, or after the last step) the
    // steps start again at the first stroke.
    m_shown = m_shown >= strokeCount() ? std::min(1, strokeCount()) : m_shown + 1;
    m_stepped = true;
    update();
    emit changed();
}

void StrokeView::stepBack()
{
    m_timer.stop();
    // A stroke half written is undone first.
    if (m_progress > 0)
        m_progress = 0;
    else
        m_shown = std::max(m_shown - 1, 0);
    m_stepped = true;
    update();
    emit changed();
}

void StrokeView::tick()
{
    // restart returns the milliseconds since the last start or restart and begins timing the next
    // interval.
    const double ms = double(m_clock.restart());
    advance(ms);
}

void StrokeView::advance(double ms)
{
    // The elapsed time is spent across strokes and rests, so one long tick can cover several. At
    // speed 1500, a 600-unit stroke takes 400 ms; at progress 0.5, a 300 ms tick spends 200 ms
    // finishing it and then 100 ms of the 150 ms rest, if another stroke follows.
    while (ms > 0 && m_shown < strokeCount()) {
        if (m_pauseLeft > 0) {
            const double used = std::min(ms, m_pauseLeft);
            m_pauseLeft -= used;
            ms -= used;
            continue;
        }
        // A length under 1, such as that of a one-point centre line, counts as 1, so the time for
        // the stroke stays finite.
        const double len = std::max(m_lengths[m_shown], 1.0);
        const double left = (1 - m_progress) * len / m_speed * 1000;
        if (ms < left) {
            m_progress += ms * m_speed / 1000 / len;
            ms = 0;
        } else {
            ms -= left;
            ++m_shown;
            m_progress = 0;
            m_pauseLeft = kRestMs;
        }
    }
    // Stopping the timer at the end makes playing() false, which the panel shows as the Play
    // symbol again.
    if (m_shown >= strokeCount())
        m_timer.stop();
    update();
    emit changed();
}

int StrokeView::strokeNumber() const
{
    // While playing, the stroke being written (or, between two, the one
    // about to be); else the last stroke shown.
    return playing() || m_progress > 0 ? std::min(m_shown + 1, strokeCount()) : m_shown;
}

QTransform StrokeView::toWidget() const
{
    const double side = std::min(width(), height());
    // The square sits flush left, flush right or centred across the width according to the
    // alignment, and is always centred vertically.
    const double dx = m_alignment & Qt::AlignLeft ? 0 : m_alignment & Qt::AlignRight ? width() - side : (width() - side) / 2;
    return boxTransform(QPointF(dx, (height() - side) / 2), side);
}

// The outline as far as the pen has come along the stroke's centre line.
QPainterPath StrokeView::writtenPart(int stroke, double fraction) const
{
    const QList<QPointF> &line = m_medians[stroke];
    // At a full fraction, or with a centre line too short to walk, the stroke is all or nothing:
    // its whole outline if the fraction is above 0, else an empty path.
    if (fraction >= 1 || line.size() < 2)
        return fraction > 0 ? m_outlines[stroke] : QPainterPath();
    // The walk stops part way along the segment where the wanted length runs out. With a fraction
    // of 0.5 and segments of 100 and 300, it covers the first 100 and then a third of the second.
    double want = fraction * m_lengths[stroke];
    QPainterPath pen(line[0]);
    for (qsizetype i = 1; i < line.size() && want > 0; ++i) {
        const QPointF d = line[i] - line[i - 1];
        const double seg = std::hypot(d.x(), d.y());
        if (seg >= want) {
            pen.lineTo(line[i - 1] + d * (want / seg));
            break;
        }
        pen.lineTo(line[i]);
        want -= seg;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(kBrush);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Intersecting the outline with the widened partial centre line uncovers the stroke only as
    // far as the pen has gone, with a round end.
    return m_outlines[stroke].intersected(stroker.createStroke(pen));
}

void StrokeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    // Without strokes, the glyph is drawn as large text above the message. The message band is at
    // most three lines of the small font or half the height, and nothing when there is no message.
    if (m_outlines.isEmpty()) {
        QRect r = rect().adjusted(2, 2, -2, -2);
        QFont small = font();
        small.setPixelSize(std::max(8, height() / 10));
        const int textHeight = m_message.isEmpty() ? 0 : std::min(r.height() / 2, 3 * QFontMetrics(small).height());
        QFont big = font();
        // The glyph's font takes four fifths of the height left above the band, but at least 8 px.
        big.setPixelSize(std::max(8, (r.height() - textHeight) * 4 / 5));
        p.setFont(big);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r.adjusted(0, 0, 0, -textHeight), (m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   m_glyph);
        p.setFont(small);
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(r.adjusted(0, r.height() - textHeight, 0, 0), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setTransform(toWidget());
    // The stroke being written, or the one a step just added.
    const int current = playing() || m_progress > 0 ? m_shown : m_stepped ? m_shown - 1 : -1;
    for (int i = 0; i < strokeCount(); ++i) {
        // Strokes not yet reached are grey, and the red partial part is painted over the current
        // one after the loop.
        if (i >= m_shown)
            p.fillPath(m_outlines[i], QColor(0xd8, 0xd8, 0xd8));
        else
            p.fillPath(m_outlines[i], i == current ? QColor(0xd0, 0x20, 0x20) : palette().color(QPalette::Text));
    }
    if (m_shown < strokeCount() && m_progress > 0)
        p.fillPath(writtenPart(m_shown, m_progress), QColor(0xd0, 0x20, 0x20));
}

StrokePanel::StrokePanel(StrokeData &data, QWidget *parent) : QWidget(parent), m_data(data)
{
    setObjectName(QStringLiteral("strokePanel"));
    setAutoFillBackground(true);
    m_view = new StrokeView(this);
    // The buttons are compact and take focus only by Tab, so a click does not take focus from the
    // card.
    auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::TabFocus);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumWidth(18);
        b->setMaximumHeight(20);
        return b;
    };
    m_back = button("btStrokeBack", QStringLiteral("◀"), tr("Step back one stroke"));
    m_play = button("btStrokePlay", QStringLiteral("▶"), tr("Play the strokes in writing order"));
    m_forward = button("btStrokeForward", QStringLiteral("▶|"), tr("Step forward one stroke"));
    m_write = button("btStrokeWrite", QStringLiteral("✎"), tr("Write the character yourself, stroke by stroke"));
    // The Write button stays hidden until setWritable turns it on.
    m_write->setVisible(false);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbStrokeCount"));
    m_count->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(m_back);
    row->addWidget(m_play);
    row->addWidget(m_forward);
    row->addWidget(m_count, 1);
    row->addWidget(m_write);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    col->addWidget(m_view, 1);
    col->addLayout(row);

    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_view->playing())
            m_view->pause();
        else
            m_view->play();
    });
    connect(m_back, &QPushButton::clicked, m_view, &StrokeView::stepBack);
    connect(m_forward, &QPushButton::clicked, m_view, &StrokeView::stepForward);
    connect(m_view, &StrokeView::changed, this, &StrokePanel::refresh);
    connect(m_write, &QPushButton::clicked, this, [this] { emit writeRequested(m_glyph); });
    // The first refresh disables the buttons and blanks the counter, because the view has no
    // strokes yet.
    refresh();
}

void StrokePanel::setWritable(bool on)
{
    m_write->setVisible(on);
}

void StrokePanel::setCharacter(const QString &glyph)
{
    const auto ucs = glyph.toUcs4();
    // Text that is not exactly one code point becomes 0, meaning no character.
    const char32_t cp = ucs.size() == 1 ? ucs[0] : 0;
    // The same single character again leaves the view alone, so a play in progress is not
    // interrupted. A code point of 0 never takes this early return, so empty text always sets the
    // message again.
    if (cp == m_codePoint && cp != 0)
        return;
    m_codePoint = cp;
    m_glyph = glyph;
    std::optional<StrokeGlyph> g;
    if (cp != 0 && m_data.available())
        g = m_data.glyph(cp);
    m_view->setGlyph(g);
    // Without strokes the card still shows the character, and says why.
    if (!g) {
        // When strokeCount gives 0 for the code point, the card says the character has no stroke
        // order. Otherwise, including for empty text, it shows the data's error.
        const QString why = cp != 0 && m_data.strokeCount(cp) == 0 ? tr("no stroke order for this character")
                                                                    : m_data.error();
        m_view->setMessage(glyph, why);
        m_view->setToolTip(why);
    } else {
        m_view->setToolTip(QString());
    }
    refresh();
}

void StrokePanel::refresh()
{
    const int n = m_view->strokeCount();
    const bool on = n > 0;
    // Write is disabled along with the others when there are no strokes, even if it is shown.
    for (QPushButton *b : {m_back, m_play, m_forward, m_write})
        b->setEnabled(on);
    m_play->setText(m_view->playing() ? QStringLiteral("❚❚") : QStringLiteral("▶"));
    m_play->setToolTip(m_view->playing() ? tr("Pause") : tr("Play the strokes in writing order"));
    if (!on)
        m_count->setText(QString());
    else if (m_view->playing() || m_view->shown() < n || m_view->stepped())
        m_count->setText(QStringLiteral("%1/%2").arg(m_view->strokeNumber()).arg(n));
    else
        m_count->setText(n == 1 ? tr("1 stroke") : tr("%1 strokes").arg(n));
}
