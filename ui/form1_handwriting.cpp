// The buttons that lead to a character without typing it: the drawing pad
// beside the glyph box and the English search mode beside the command line.
#include "form1.h"

#include "handwritingpad.h"
#include "recognizer.h"

void TForm1::buildFindControls()
{
    btHandwriting = new QPushButton(QStringLiteral("Draw"), this);
    btHandwriting->setObjectName(QStringLiteral("btHandwriting"));
    btHandwriting->setToolTip(QStringLiteral("Draw a character you cannot type"));
    btHandwriting->setGeometry(294, 47, 49, 43);
    connect(btHandwriting, &QPushButton::clicked, this, [this] { btHandwritingClick(); });

    btEnglish = new QPushButton(QStringLiteral("ENG"), this);
    btEnglish->setObjectName(QStringLiteral("btEnglish"));
    btEnglish->setToolTip(QStringLiteral("Search characters by English meaning"));
    btEnglish->setGeometry(743, 34, 38, 20);
    connect(btEnglish, &QPushButton::clicked, this, [this] { btEnglishClick(); });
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
        const QPoint below = btHandwriting->mapToGlobal(QPoint(0, btHandwriting->height() + 4));
        handwritingPad->adjustSize();
        handwritingPad->move(below - QPoint(handwritingPad->width() / 2, 0));
    }
    handwritingPad->show();
    handwritingPad->raise();
    handwritingPad->activateWindow();
}
