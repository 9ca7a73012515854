// The buttons that lead to a character without typing it: the drawing pad
// beside the glyph box and the English search mode beside the command line.
#include "form1.h"

#include "cardpanel.h"
#include "glyphlookup.h"
#include "handwritingpad.h"
#include "memoview.h"
#include "pagegrid.h"
#include "readings.h"
#include "recognizer.h"
#include "tables.h"

void TForm1::buildFindControls(QWidget *card, QWidget *commandArea)
{
    // Left of the glyph box; the layout places ENG beside the command line.
    btHandwriting = new QPushButton(QStringLiteral("Draw"), card);
    btHandwriting->setObjectName(QStringLiteral("btHandwriting"));
    btHandwriting->setToolTip(QStringLiteral("Draw a character you cannot type (the pad takes the page grid's place)"));
    btHandwriting->setGeometry(180, 44, 50, 38);
    connect(btHandwriting, &QPushButton::clicked, this, [this] { btHandwritingClick(); });

    btEnglish = new QPushButton(QStringLiteral("ENG"), commandArea);
    btEnglish->setObjectName(QStringLiteral("btEnglish"));
    btEnglish->setToolTip(QStringLiteral("Search characters by English meaning; press again for the mode before"));
    btEnglish->setCheckable(true);
    btEnglish->setFixedSize(38, 22);
    connect(btEnglish, &QPushButton::clicked, this, [this] { btEnglishClick(); });
}

void TForm1::btHandwritingClick()
{
    if (handwritingPad && handwritingPad->isVisible()) {
        handwritingPad->clear();
        handwritingPad->hide();
        CharsGrid->show();
        return;
    }
    if (!handwritingPad) {
        // The model is read here, on first use, not at start-up.
        Recognizer &rec = sharedRecognizer();
        if (!rec.load()) {
            btHandwriting->setEnabled(false);
            btHandwriting->setToolTip(rec.error());
            showError(rec.error());
            return;
        }
        auto describe = [](const QString &glyph) {
            const int row = lookUpGlyphText(glyph).row;
            return row > 0 ? HandwritingPad::Description{mainReading(row), gbDatabase[row].english}
                           : HandwritingPad::Description{};
        };
        handwritingPad = new HandwritingPad([](const Ink &ink) { return recognizeInk(ink); }, describe, cardPanel);
        // In the page grid's place: the card, the glyph box and the memo
        // stay in view, and a chosen character shows on the card beside it.
        handwritingPad->setGeometry(QRect(cardPanel->leastPlace(CharsGrid), CharsGrid->size()));
        cardPanel->anchor(handwritingPad, {0.5, 0, 0, 0});
        connect(handwritingPad, &HandwritingPad::chosen, this, [this](const QString &glyph) {
            showText(glyph);
            handwritingPad->clear();
        });
        connect(handwritingPad, &HandwritingPad::closed, this, [this] {
            CharsGrid->show();
            btHandwriting->setFocus(Qt::OtherFocusReason);
        });
    }
    CharsGrid->hide();
    handwritingPad->show();
    handwritingPad->raise();
    handwritingPad->canvas()->setFocus(Qt::OtherFocusReason);
}
