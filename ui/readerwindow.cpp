#include "readerwindow.h"

#include "annotate.h"
#include "errors.h"
#include "pinyinstyle.h"
#include "readerview.h"
#include "textinput.h"
#include "words.h"
#include "writefile.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

ReaderWindow::ReaderWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("readerWindow"));
    setWindowTitle(QStringLiteral("Tavrel Reader"));
    resize(900, 640);

    m_open = new QPushButton(QStringLiteral("Open…"), this);
    m_open->setObjectName(QStringLiteral("btReaderOpen"));
    m_open->setToolTip(QStringLiteral("Read a text file (UTF-8, UTF-16 or GB18030)"));
    m_pinyin = new QCheckBox(QStringLiteral("Pinyin"), this);
    m_pinyin->setObjectName(QStringLiteral("cbReaderPinyin"));
    m_pinyin->setChecked(true);
    m_pinyin->setToolTip(QStringLiteral("Show the pinyin above each word"));
    m_tones = new QCheckBox(QStringLiteral("Tone colours"), this);
    m_tones->setObjectName(QStringLiteral("cbReaderToneColours"));
    m_tones->setToolTip(QStringLiteral("Colour each character by its tone"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbReaderStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_input = new QPlainTextEdit(this);
    m_input->setObjectName(QStringLiteral("teReaderInput"));
    m_input->setPlaceholderText(QStringLiteral("Paste or type Chinese text here, or open a text file"));
    m_view = new ReaderView(this);
    m_entry = new QTextBrowser(this);
    m_entry->setObjectName(QStringLiteral("tbReaderEntry"));
    m_entry->setPlaceholderText(QStringLiteral("Click a word to see its entry"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_open);
    bar->addWidget(m_pinyin);
    bar->addWidget(m_tones);
    bar->addWidget(m_status, 1);
    auto *below = new QSplitter(Qt::Horizontal, this);
    below->addWidget(m_view);
    below->addWidget(m_entry);
    below->setStretchFactor(0, 3);
    below->setStretchFactor(1, 1);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("readerSplitter"));
    split->addWidget(m_input);
    split->addWidget(below);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // Typing reads the text once it pauses.
    m_pause.setSingleShot(true);
    m_pause.setInterval(300);
    connect(&m_pause, &QTimer::timeout, this, &ReaderWindow::readNow);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_pause.start(); });
    connect(m_open, &QPushButton::clicked, this, &ReaderWindow::chooseFile);
    connect(m_pinyin, &QCheckBox::toggled, m_view, &ReaderView::setPinyinShown);
    connect(m_tones, &QCheckBox::toggled, m_view, &ReaderView::setToneColours);
    connect(m_view, &ReaderView::wordClicked, this, &ReaderWindow::showWord);
    connect(m_view, &ReaderView::wordMenuRequested, this, &ReaderWindow::wordMenu);
    connect(&pinyinStyle(), &PinyinStyle::changed, this, [this] { showEntry(m_view->selected()); });

    // The text of the last run, if any; a damaged or missing file leaves
    // the box empty.
    try {
        const QString path = savedTextPath();
        if (QFileInfo::exists(path))
            setText(fromCodePoints(decodeText(readTextFile(path))));
    } catch (const DataError &e) {
        m_status->setText(e.message());
    }
}

ReaderWindow::~ReaderWindow() = default;

QString ReaderWindow::savedTextPath()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavrel"),
                             QStringLiteral("Tavrel"));
    return QFileInfo(settings.fileName()).absolutePath() + QStringLiteral("/reader.txt");
}

QString ReaderWindow::saveText() const
{
    const QString path = savedTextPath();
    const QString text = m_input->toPlainText();
    if (text.isEmpty() && !QFileInfo::exists(path))
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        checkWriteTarget(path);
    } catch (const DataError &e) {
        return e.message();
    }
    const QString why = saveWholeFile(path, text.toUtf8());
    return why.isEmpty() ? QString() : QStringLiteral("%1: the text was not kept (%2)").arg(path, why);
}

void ReaderWindow::hideEvent(QHideEvent *event)
{
    const QString why = saveText();
    if (!why.isEmpty()) {
        m_status->setText(why);
        qWarning("%s", qUtf8Printable(why));
    }
    QWidget::hideEvent(event);
}

void ReaderWindow::setText(const QString &text)
{
    m_input->setPlainText(text);
    readNow();
}

QString ReaderWindow::text() const
{
    return m_input->toPlainText();
}

bool ReaderWindow::openFile(const QString &path)
{
    try {
        const std::u32string text = decodeText(readTextFile(path));
        setText(fromCodePoints(text));
        m_status->setText(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), m_status->text()));
        return true;
    } catch (const DataError &e) {
        m_status->setText(e.message());
        return false;
    }
}

void ReaderWindow::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Read a text file"), QString(),
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!path.isEmpty())
        openFile(path);
}

void ReaderWindow::readNow()
{
    m_pause.stop();
    const QString text = m_input->toPlainText();
    if (text == m_readText && m_view->reading())
        return;
    QElapsedTimer clock;
    clock.start();
    const auto tables = segmentTables();
    if (!tables) {
        m_status->setText(segmentTablesError());
        m_view->setReading(nullptr, nullptr);
        return;
    }
    // A new annotator when a table was read again: its words are keyed by
    // the word list's nodes and annotated from the word table.
    const WordTable *words = wordTable();
    const std::uint64_t serial = words ? words->serial() : 0;
    if (!m_annotator || &m_annotator->tables() != tables.get() || m_annotator->wordTable() != words ||
        m_wordSerial != serial) {
        m_annotator = std::make_shared<Annotator>(tables, words);
        m_wordSerial = serial;
    }
    auto read = std::make_shared<ReadText>(readText(toCodePoints(text), *m_annotator));
    const size_t count = size_t(std::count_if(read->words.begin(), read->words.end(), [](int w) { return w >= 0; }));
    m_view->setReading(std::move(read), m_annotator);
    m_readText = text;
    m_entry->clear();
    QString status = QStringLiteral("%1 words").arg(count);
    if (!words)
        status += QStringLiteral(" — ") + wordTableError() + QStringLiteral("; glosses of single characters only");
    if (const QString rules = readingRulesError(); !rules.isEmpty())
        status += QStringLiteral(" — ") + rules;
    m_status->setText(status);
}

void ReaderWindow::showWord(int segment)
{
    const ReadText *read = m_view->reading();
    if (!read || segment < 0 || read->words[size_t(segment)] < 0)
        return;
    showEntry(segment);
    emit showTextRequested(m_annotator->word(read->words[size_t(segment)]).simplified);
}

void ReaderWindow::showEntry(int segment)
{
    const ReadText *read = m_view->reading();
    if (!read || segment < 0 || size_t(segment) >= read->words.size() || read->words[size_t(segment)] < 0)
        return;
    const ReadWord &w = m_annotator->word(read->words[size_t(segment)]);
    QString html = QStringLiteral("<h2>%1</h2>").arg(w.simplified.toHtmlEscaped());
    const std::vector<WordEntry> entries = m_annotator->entries(w.simplified);
    for (const WordEntry &e : entries) {
        html += QStringLiteral("<p><b>%1</b>").arg(shownPinyin(e.pinyin).toHtmlEscaped());
        if (e.traditional != e.simplified)
            html += QStringLiteral(" %1").arg(e.traditional.toHtmlEscaped());
        if (e.hsk > 0)
            html += QStringLiteral(" <i>HSK %1</i>").arg(e.hsk);
        html += QStringLiteral("</p><ol>");
        for (const QString &sense : e.senses)
            html += QStringLiteral("<li>%1</li>").arg(sense.toHtmlEscaped());
        html += QStringLiteral("</ol>");
    }
    if (entries.empty()) {
        // Not listed: what its parts say.
        html += QStringLiteral("<p><b>%1</b></p><p>%2</p>")
                    .arg(shownPinyin(w.annotation.pinyin).toHtmlEscaped(),
                         (w.annotation.english.isEmpty() ? QStringLiteral("No meaning known.") : w.annotation.english)
                             .toHtmlEscaped());
        const QStringList parts = m_annotator->parts(w.simplified);
        if (parts.size() > 1)
            html += QStringLiteral("<p><i>Not in the dictionary; read by its parts: %1</i></p>")
                        .arg(parts.join(QStringLiteral(" + ")).toHtmlEscaped());
    }
    m_entry->setHtml(html);
}

void ReaderWindow::wordMenu(int segment, const QPoint &globalPos)
{
    const ReadText *read = m_view->reading();
    if (!read || read->words[size_t(segment)] < 0)
        return;
    const QString word = m_annotator->word(read->words[size_t(segment)]).simplified;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("readerWordMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *card = menu->addAction(QStringLiteral("Show on the card"), this, [this, segment] { showWord(segment); });
    card->setObjectName(QStringLiteral("actReaderShowCard"));
    QAction *study = menu->addAction(QStringLiteral("Add to study"), this, [this, word] { emit addToStudyRequested(word); });
    study->setObjectName(QStringLiteral("actReaderAddToStudy"));
    menu->popup(globalPos);
}
