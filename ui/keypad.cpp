// The on-screen keypad: every key types into the command line or switches
// the search mode through the Run sequence.
#include "form1.h"

#include "tables.h"
#include "text.h"

bool isPrompt(const QString &text);

void TForm1::bt1Click(QPushButton *sender)
{
    // Every key works on the command line: typing goes on there.
    edCommand->setFocus(Qt::OtherFocusReason);
    if (isPrompt(edCommand->text()))
        edCommand->clear();
    const QString caption = sender->text();
    // Digits, the wildcard and the letters type their caption.
    QString typed = caption.size() == 1 ? caption : QString();
    if (caption == u"<BS")
        edCommand->setText(edCommand->text().chopped(edCommand->text().isEmpty() ? 0 : 1));
    if (searchMode == 1)
        typed = lowerAscii(typed);
    edCommand->setText(edCommand->text() + typed);

    auto runWord = [this](const char *word) {
        edCommand->setText(QString::fromLatin1(word));
        btRunClick();
    };
    if (caption == u"FC>")
        runWord("fourc");
    else if (caption == u"<WB")
        runWord("wubi");
    else if (caption == u"<PY")
        runWord("pinyin");
    else if (caption == u"CMD")
        runWord("command");
    else if (caption == u"CLR")
        edCommand->clear();
}
