// The buttons that lead to a character without typing it: the drawing pad
// beside the glyph box and the English search mode beside the command line.
#include "form1.h"

#include "handwritingpad.h"
#include "memoview.h"
#include "recognizer.h"

#include <QScreen>
#include <algorithm>

void TForm1::buildFindControls(QWidget *card, QWidget *commandArea)
{
    // Left of the glyph box; the layout places ENG beside the command line.
    btHandwriting = new QPushButton(QStringLiteral("Draw"), card);
    btHandwriting->setObjectName(QStringLiteral("btHandwriting"));
    btHandwriting->setToolTip(QStringLiteral("Draw a character you cannot type"));
    btHandwriting->setGeometry(180, 44, 50, 38);
    connect(btHandwriting, &QPushButton::clicked, this, [this] { btHandwritingClick(); });

    btEnglish = new QPushButton(QStringLiteral("ENG"), commandArea);
    btEnglish->setObjectName(QStringLiteral("btEnglish"));
    btEnglish->setToolTip(QStringLiteral("Search characters by English meaning"));
    btEnglish->setFixedSize(38, 22);
    connect(btEnglish, &QPushButton::clicked, this, [this] { btEnglishClick(); });
}

// Beside the window where the screen has room, so that the card the chosen
// character appears on stays in view; else over the memo.
QPoint TForm1::padPlace(const QSize &pad) const
{
    const QRect window = frameGeometry();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : window;
    const int top = std::clamp(window.top(), screen.top(), std::max(screen.top(), screen.bottom() - pad.height()));
    if (window.right() + 8 + pad.width() <= screen.right())
        return {window.right() + 8, top};
    if (window.left() - 8 - pad.width() >= screen.left())
        return {window.left() - 8 - pad.width(), top};
    return Memo1->mapToGlobal(QPoint(Memo1->width() - pad.width(), 0));
}

void TForm1::btHandwritingClick()
{
    if (!handwritingPad) {
        // The model is read here, on first use, not at start-up.
        Recognizer &rec = sharedRecognizer();
        if (!rec.load()) {
            btHandwriting->setEnabled(false);
            btHandwriting->setToolTip(rec.error());
            showError(rec.error());
            return;
        }
        handwritingPad = new HandwritingPad([](const Ink &ink) { return recognizeInk(ink); }, this);
        connect(handwritingPad, &HandwritingPad::chosen, this, [this](const QString &glyph) {
            Myglyph->setText(glyph);
            TntButton7Click();
            handwritingPad->clear();
        });
        handwritingPad->adjustSize();
        handwritingPad->move(padPlace(handwritingPad->frameGeometry().size()));
    }
    handwritingPad->show();
    handwritingPad->raise();
    handwritingPad->activateWindow();
}
