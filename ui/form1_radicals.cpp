// The radical chart's button beside Draw, and the radical on the card. The
// chart is made the first time it is opened; the card's radical follows a
// moment after the first character.
#include "form1.h"

#include "cardpanel.h"
#include "fonts.h"
#include "memoview.h"
#include "radicalchart.h"
#include "radicals.h"
#include "windowplace.h"

#include <QGuiApplication>
#include <QScreen>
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

// The table is read a moment after the window's first frame, so that the
// start-up does not wait for it (the window wants both cores until then); a
// character change then only looks the character up.
void TForm1::showRadicalOnCard(const QString &glyph)
{
    if (!m_radicalsAsked) {
        m_radicalsAsked = true;
        afterFirstFrame(100, [this] {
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
        placeBesideCard(radicalChart);
    }
    radicalChart->show();
    radicalChart->raise();
    radicalChart->activateWindow();
}

// Beside the card the chosen character appears on, on the screen, as large
// as the room there allows (see placedBeside); later it stays where the user
// puts it.
void TForm1::placeBesideCard(QWidget *window)
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window's frame is known only once it is shown: the main window's
    // stands in for it.
    const QRect frame = frameGeometry(), inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QRect card(cardPanel->mapToGlobal(QPoint(0, 0)), cardPanel->size());
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QRect placed = placedBeside(card, screen->availableGeometry(), window->size().grownBy(margins),
                                      least.grownBy(margins));
    window->setGeometry(placed.marginsRemoved(margins));
}
