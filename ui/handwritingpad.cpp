#include "handwritingpad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

InkCanvas::InkCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inkCanvas"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

Ink InkCanvas::ink() const
{
    return Ink{double(width()), double(height()), m_strokes};
}

void InkCanvas::undo()
{
    if (m_strokes.empty())
        return;
    m_strokes.pop_back();
    m_drawing = false;
    update();
    emit strokesChanged();
}

void InkCanvas::clear()
{
    const bool had = !m_strokes.empty();
    m_strokes.clear();
    m_drawing = false;
    update();
    if (had)
        emit strokesChanged();
}

void InkCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    // The guide lines of a practice square.
    p.setPen(QPen(QColor(225, 200, 200), 1, Qt::DashLine));
    p.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
    p.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    p.setPen(QPen(Qt::gray));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto &s : m_strokes) {
        if (s.size() == 1) {
            p.drawPoint(s.front());
            continue;
        }
        QPainterPath path(s.front());
        for (size_t i = 1; i < s.size(); ++i)
            path.lineTo(s[i]);
        p.drawPath(path);
    }
}

void InkCanvas::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_drawing = true;
    m_strokes.push_back({e->position()});
    update();
}

void InkCanvas::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_drawing || m_strokes.empty())
        return;
    if (e->position() != m_strokes.back().back())
        m_strokes.back().push_back(e->position());
    update();
}

void InkCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_drawing || e->button() != Qt::LeftButton)
        return;
    m_drawing = false;
    if (e->position() != m_strokes.back().back())
        m_strokes.back().push_back(e->position());
    update();
    emit strokesChanged();
}

HandwritingPad::HandwritingPad(Classifier classify, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_classify(std::move(classify))
{
    setObjectName(QStringLiteral("handwritingPad"));
    setWindowTitle(QStringLiteral("Draw a character"));

    m_canvas = new InkCanvas(this);
    m_hint = new QLabel(QStringLiteral("Draw one character, stroke by stroke"), this);
    m_hint->setObjectName(QStringLiteral("handwritingHint"));

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    QFont big = font();
    big.setFamily(QStringLiteral("SimHei"));
    big.setPixelSize(26);
    for (int i = 0; i < 10; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("candidate%1").arg(i + 1));
        b->setFont(big);
        b->setFixedSize(50, 46);
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (!b->text().isEmpty())
                emit chosen(b->text());
        });
        grid->addWidget(b, i / 5, i % 5);
        m_candidates.push_back(b);
    }

    auto *undo = new QPushButton(QStringLiteral("Undo stroke"), this);
    undo->setObjectName(QStringLiteral("btUndoStroke"));
    auto *clearButton = new QPushButton(QStringLiteral("Clear"), this);
    clearButton->setObjectName(QStringLiteral("btClearInk"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btClosePad"));
    for (QPushButton *b : {undo, clearButton, close})
        b->setAutoDefault(false);
    connect(undo, &QPushButton::clicked, m_canvas, &InkCanvas::undo);
    connect(clearButton, &QPushButton::clicked, m_canvas, &InkCanvas::clear);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_canvas, &InkCanvas::strokesChanged, this, &HandwritingPad::refresh);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(undo);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_canvas, 0, Qt::AlignHCenter);
    layout->addWidget(m_hint);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void HandwritingPad::clear()
{
    m_canvas->clear();
}

void HandwritingPad::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->matches(QKeySequence::Undo)) {
        m_canvas->undo();
        return;
    }
    QWidget::keyPressEvent(e);
}

void HandwritingPad::refresh()
{
    const std::vector<Candidate> cands =
        m_canvas->isEmpty() || !m_classify ? std::vector<Candidate>{} : m_classify(m_canvas->ink());
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        const bool has = i < cands.size();
        m_candidates[i]->setText(has ? cands[i].glyph : QString());
        m_candidates[i]->setEnabled(has);
    }
    m_hint->setText(m_canvas->isEmpty() ? QStringLiteral("Draw one character, stroke by stroke")
                                        : QStringLiteral("Click the character you mean, or draw on"));
}
