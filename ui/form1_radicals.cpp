// The radical chart's button beside Draw, and the radical on the card. The
// chart is made the first time it is opened; the card's radical follows a
// moment after the first character.
#include "form1.h"

#include "fonts.h"
#include "memoview.h"
#include "radicalchart.h"
#include "radicals.h"

#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

void TForm1::buildRadicalControls(QWidget *card)
{
    btRadicals = new QPushButton(QStringLiteral("部首"), card);
    btRadicals->setObjectName(QStringLiteral("btRadicals"));
    btRadicals->setToolTip(QStringLiteral("Find a character by its radical (部首) and the strokes besides it"));
    btRadicals->setGeometry(128, 44, 48, 38);
    btRadicals->setFont(pixelFont(QStringLiteral("SimHei"), 15));
    connect(btRadicals, &QPushButton::clicked, this, [this] { btRadicalsClick(); });

    // Below the traditional form.
    lbRadical = new QLabel(card);
    lbRadical->setObjectName(QStringLiteral("lbRadical"));
    lbRadical->setGeometry(99, 404, 76, 34);
    lbRadical->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// The table is read a moment after the first character is shown, so that
// the start-up does not wait for it (the window wants both cores until its
// first frame); a character change then only looks the character up.
void TForm1::showRadicalOnCard(const QString &glyph)
{
    if (!m_radicalsAsked) {
        m_radicalsAsked = true;
        QTimer::singleShot(100, this, [this] {
            if (!m_radicals)
                takeRadicalTable();
        });
    }
    const RadicalOf r = m_radicals && !glyph.isEmpty() ? m_radicals->of(glyph[0].unicode()) : RadicalOf{};
    if (r.radical == 0) {
        lbRadical->clear();
        return;
    }
    const QString form = m_radicals->cardForm(r);
    lbRadical->setText(QStringLiteral("Radical %1 %2\n%3%4 strokes")
                           .arg(r.radical)
                           .arg(form, r.residual < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                           .arg(std::abs(r.residual)));
    lbRadical->setToolTip(QStringLiteral("部首 %1: Kangxi radical %2; %3 strokes besides it. The 部首 button "
                                         "lists the others.")
                              .arg(form)
                              .arg(r.radical)
                              .arg(r.residual));
}

// The table in use (read again when the file changed), for the card too.
void TForm1::takeRadicalTable()
{
    m_radicals = radicalTable();
    lbRadical->setToolTip(m_radicals ? QString() : radicalError());
    showRadicalOnCard(btGB->text());
}

void TForm1::btRadicalsClick()
{
    if (!radicalChart) {
        takeRadicalTable();
        const std::shared_ptr<const RadicalTable> table = m_radicals;
        if (!table) {
            btRadicals->setEnabled(false);
            btRadicals->setToolTip(radicalError());
            showError(radicalError());
            return;
        }
        radicalChart = new RadicalChart(table, this);
        connect(radicalChart, &RadicalChart::chosen, this, &TForm1::showText);
        // Where the pad goes, kept on the screen: the chart is tall.
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : geometry();
        radicalChart->resize(radicalChart->width(), std::min(radicalChart->height(), screen.height() - 40));
        const QSize size = radicalChart->frameGeometry().size();
        QPoint at = besideWindow(size);
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height())));
        radicalChart->move(at);
    }
    radicalChart->show();
    radicalChart->raise();
    radicalChart->activateWindow();
}

// Beside the window where the screen has room, so that the card the chosen
// character appears on stays in view; else over the memo.
QPoint TForm1::besideWindow(const QSize &size) const
{
    const QRect window = frameGeometry();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : window;
    const int top = std::clamp(window.top(), screen.top(), std::max(screen.top(), screen.bottom() - size.height()));
    if (window.right() + 8 + size.width() <= screen.right())
        return {window.right() + 8, top};
    if (window.left() - 8 - size.width() >= screen.left())
        return {window.left() - 8 - size.width(), top};
    return Memo1->mapToGlobal(QPoint(Memo1->width() - size.width(), 0));
}
