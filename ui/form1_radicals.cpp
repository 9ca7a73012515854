// The radical chart's button beside Draw, and the radical on the card. The
// chart is made, and the radical table read, the first time it is opened;
// the card reads the table with its first character.
#include "form1.h"

#include "fonts.h"
#include "radicalchart.h"
#include "radicals.h"
#include "radicalsearch.h"

#include <QScreen>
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

void TForm1::showRadicalOnCard(const QString &glyph)
{
    const std::shared_ptr<const RadicalTable> table = radicalTable();
    const RadicalOf r = table && !glyph.isEmpty() ? table->of(glyph[0].unicode()) : RadicalOf{};
    if (r.radical == 0) {
        lbRadical->clear();
        lbRadical->setToolTip(table ? QString() : radicalError());
        return;
    }
    const QString form = table->cardForm(r);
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

void TForm1::btRadicalsClick()
{
    if (!radicalChart) {
        const std::shared_ptr<const RadicalTable> table = radicalTable();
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
        QPoint at = padPlace(size);
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height())));
        radicalChart->move(at);
    }
    radicalChart->show();
    radicalChart->raise();
    radicalChart->activateWindow();
}
