// The main window's part of the reader: a button and a shortcut open it,
// a word clicked there is shown on the card (raising this window when the
// reader's menu asks), and the reader shares the study list and the voice.
#include "form1.h"

#include "readerwindow.h"
#include "windowplace.h"

#include <QShortcut>

void TForm1::buildReaderControls(QWidget *parent)
{
    btReader = new QPushButton(QStringLiteral("Reader"), parent);
    btReader->setObjectName(QStringLiteral("btReader"));
    btReader->setToolTip(QStringLiteral("Read a Chinese text word by word, with pinyin and meanings (Ctrl+Shift+R)"));
    connect(btReader, &QPushButton::clicked, this, [this] { btReaderClick(); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), this);
    shortcut->setObjectName(QStringLiteral("readerShortcut"));
    connect(shortcut, &QShortcut::activated, this, [this] { btReaderClick(); });
}

ReaderWindow *TForm1::readerForm()
{
    if (!m_reader) {
        // Its tables are read when it first reads a text, not at start-up.
        m_reader = new ReaderWindow(this);
        connect(m_reader, &ReaderWindow::showTextRequested, this, &TForm1::showText);
        connect(m_reader, &ReaderWindow::cardRequested, this, [this](const QString &text) {
            showText(text);
            raise();
            activateWindow();
        });
        m_reader->setStudyList(&studyList());
        m_reader->setSpeechPlayer(m_speech);
        rememberWindowPlace(m_reader, m_settings, QStringLiteral("window/reader"));
    }
    return m_reader;
}

void TForm1::btReaderClick()
{
    ReaderWindow *reader = readerForm();
    reader->show();
    reader->raise();
    reader->activateWindow();
}

void TForm1::openReader(const QString &path)
{
    ReaderWindow *reader = readerForm();
    reader->openFile(path); // a file it cannot read it says so itself
    if (reader->isMinimized())
        reader->showNormal();
    btReaderClick();
}
