/*
 * Builds the reader window and drives its read cycle. Text enters the input box by typing,
 * setText, showText, openFile or putText. read() then segments it with the annotator, hands the
 * result to the view, refreshes study states and marks, and tells the shelf the text was read.
 * Typing restarts a 300 ms single-shot timer, so reading waits for a pause, while text put in from
 * code is read at once. The view's click, menu, add and speak signals come back here as segment
 * indexes, each looked up through wordAt against the current reading. The toggles and the HSK
 * level are written to the user settings as they change and restored in the constructor.
 */
#include "readerwindow.h"

#include "addwordsdialog.h"
#include "annotate.h"
#include "errors.h"
#include "fonts.h"
#include "pinyinstyle.h"
#include "readerimage.h"
#include "readershelf.h"
#include "readerview.h"
#include "readingmarks.h"
#include "sentences.h"
#include "speechplayer.h"
#include "studylist.h"
#include "synth.h"
#include "textinput.h"
#include "words.h"
#include "writefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Every reader setting goes through this one native, per-user store; savedTextPath opens a store
// with the same scope and names, so reader.txt lands beside this store's file.
QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavrel"), QStringLiteral("Tavrel"));
}

} // namespace

ReaderWindow::ReaderWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("readerWindow"));
    setWindowTitle(QStringLiteral("Tavrel Reader"));
    resize(900, 640);

    m_open = new QPushButton(QStringLiteral("Open…"), this);
    m_open->setObjectName(QStringLiteral("btReaderOpen"));
    m_open->setToolTip(QStringLiteral("Read a text file (UTF-8, UTF-16 or GB18030) as a new text; the text before "
                                      "stays among your Texts"));
    m_addUnknown = new QPushButton(QStringLiteral("Add unknown words…"), this);
    m_addUnknown->setObjectName(QStringLiteral("btReaderAddUnknown"));
    m_addUnknown->setToolTip(QStringLiteral("Add the text's words you do not know yet to the study list, each with "
                                            "its sentence, after a list to confirm"));
    m_pinyin = new QCheckBox(QStringLiteral("Pinyin"), this);
    m_pinyin->setObjectName(QStringLiteral("cbReaderPinyin"));
    m_pinyin->setChecked(true);
    m_pinyin->setToolTip(QStringLiteral("Show the pinyin above each word"));
    m_tones = new QCheckBox(QStringLiteral("Tone colours"), this);
    m_tones->setObjectName(QStringLiteral("cbReaderToneColours"));
    m_tones->setToolTip(QStringLiteral("Colour each character by its tone"));
    m_marks = new QCheckBox(QStringLiteral("Marks"), this);
    m_marks->setObjectName(QStringLiteral("cbReaderMarks"));
    m_marks->setChecked(true);
    m_marks->setToolTip(QStringLiteral("Mark each word by what you know of it: in your study list, learned, "
                                       "above your HSK level, or new to you"));
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("cbReaderLevel"));
    m_level->addItem(QStringLiteral("No HSK level"));
    // Combo box index i stands for HSK level i, and index 0 means no level; restoreSettings, the
    // legend label and the marks all use the index as the level.
    for (int level = 1; level <= 6; ++level)
        m_level->addItem(QStringLiteral("HSK %1").arg(level));
    m_level->setToolTip(QStringLiteral("Your HSK level: the words of it and below are taken as known and left "
                                       "unmarked, those above it are marked"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbReaderStatus"));
    m_status->setFont(readableFont(m_status->font())); // it names the text by its first line
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setToolTip(QStringLiteral("Words: each time the text has one; unknown and in your list: different "
                                        "words"));

    m_input = new QPlainTextEdit(this);
    m_input->setObjectName(QStringLiteral("teReaderInput"));
    m_input->setPlaceholderText(QStringLiteral("Paste or type Chinese text here, or open a text file or a picture"));
    m_input->setTabChangesFocus(true);
    m_input->setFont(readableFont(m_input->font()));
    m_view = new ReaderView(this);
    m_entry = new QTextBrowser(this);
    m_entry->setObjectName(QStringLiteral("tbReaderEntry"));
    m_entry->setPlaceholderText(QStringLiteral("Click a word to see its entry"));
    m_entry->setFont(readableFont(m_entry->font()));
    m_messages = new QStatusBar(this);
    m_messages->setObjectName(QStringLiteral("sbReader"));
    m_messages->setSizeGripEnabled(false);
    // Must run before restoreSettings, which writes to m_legend and m_aboveLabel.
    buildLegend();
    // The shelf and the image reader are both given the input box; the shelf must exist here
    // because its buttons and panel are placed in the layout below.
    m_shelf = new ReaderShelf(this, m_input);
    m_image = new ReaderImage(this, m_input);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_shelf->textsButton());
    bar->addWidget(m_shelf->newButton());
    bar->addWidget(m_open);
    bar->addWidget(m_addUnknown);
    bar->addWidget(m_pinyin);
    bar->addWidget(m_tones);
    bar->addWidget(m_marks);
    bar->addWidget(m_level);
    // Stretch 1 gives the status label the spare width of the bar.
    bar->addWidget(m_status, 1);
    auto *below = new QSplitter(Qt::Horizontal, this);
    below->addWidget(m_shelf->panel());
    below->addWidget(m_view);
    below->addWidget(m_entry);
    // The shelf panel, the view and the entry share the width in the ratio 1:3:1.
    below->setStretchFactor(0, 1);
    below->setStretchFactor(1, 3);
    below->setStretchFactor(2, 1);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("readerSplitter"));
    auto *inputRow = new QWidget(split);
    auto *row = new QHBoxLayout(inputRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_input, 1);
    row->addWidget(m_image->buttons());
    split->addWidget(inputRow);
    split->addWidget(below);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_legend);
    layout->addWidget(split, 1);
    layout->addWidget(m_messages);
    m_messages->addPermanentWidget(m_shelf->undoButton());
    setTabOrder(m_input, m_view);
    setTabOrder(m_view, m_entry);

    // Restored before the toggled and level signals are connected below, so restoring neither
    // writes the same values back nor calls showMarks before any text is read; restoreSettings
    // applies the values to the view itself for that reason.
    restoreSettings();

    // Typing reads the text once it pauses.
    m_pause.setSingleShot(true);
    // Each textChanged restarts the timer, so a burst of keystrokes is read once, 300 ms after the
    // last one.
    m_pause.setInterval(300);
    connect(&m_pause, &QTimer::timeout, this, &ReaderWindow::readNow);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_pause.start(); });
    connect(m_open, &QPushButton::clicked, this, &ReaderWindow::chooseFile);
    connect(m_addUnknown, &QPushButton::clicked, this, &ReaderWindow::addUnknownWords);
    connect(m_pinyin, &QCheckBox::toggled, this, [this](bool on) {
        m_view->setPinyinShown(on);
        userSettings().setValue(QStringLiteral("reader/pinyin"), on);
    });
    connect(m_tones, &QCheckBox::toggled, this, [this](bool on) {
        m_view->setToneColours(on);
        userSettings().setValue(QStringLiteral("reader/toneColours"), on);
    });
    connect(m_marks, &QCheckBox::toggled, this, [this](bool on) {
        m_view->setMarksShown(on);
        m_legend->setVisible(on);
        userSettings().setValue(QStringLiteral("reader/marks"), on);
    });
    // The index is the level: choosing HSK 3 relabels the legend item "above HSK 3" and shows it,
    // while index 0 hides it, since nothing is above no level.
    connect(m_level, &QComboBox::currentIndexChanged, this, [this](int level) {
        m_aboveLabel->setText(QStringLiteral("above HSK %1").arg(level));
        m_aboveLabel->parentWidget()->setVisible(level > 0);
        userSettings().setValue(QStringLiteral("reader/level"), level);
        showMarks();
    });
    connect(m_view, &ReaderView::wordClicked, this, &ReaderWindow::showWord);
    connect(m_view, &ReaderView::wordMenuRequested, this, &ReaderWindow::wordMenu);
    connect(m_view, &ReaderView::entryRequested, this, &ReaderWindow::showEntry);
    connect(m_view, &ReaderView::addRequested, this, &ReaderWindow::addWord);
    connect(m_view, &ReaderView::speakRequested, this, &ReaderWindow::speakWord);
    // A change of pinyin style rebuilds the entry panel for the selected segment; showEntry
    // returns without change for a negative or out-of-range index.
    connect(&pinyinStyle(), &PinyinStyle::changed, this, [this] { showEntry(m_view->selected()); });
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("readerCloseShortcut"));
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    // The text of the last run, if any; a damaged or missing file leaves
    // the box empty.
    try {
        const QString path = savedTextPath();
        if (QFileInfo::exists(path))
            setText(fromCodePoints(decodeText(readTextFile(path))));
    } catch (const DataError &e) {
        // A file that fails to decode puts its message in the header where the counts would be.
        m_status->setText(e.message());
    }
}

// Builds one sample-and-label pair per mark kind, in the order Studying, Learned, AboveLevel, New,
// followed by a stretch. The AboveLevel pair starts hidden and its label is kept in m_aboveLabel,
// because its text and visibility follow the chosen HSK level.
void ReaderWindow::buildLegend()
{
    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("readerLegend"));
    auto *row = new QHBoxLayout(m_legend);
    row->setContentsMargins(0, 0, 0, 0);
    const struct {
        WordMark mark;
        const char *text, *tip;
    } kinds[] = {
        {WordMark::Studying, "in your list", "In your study list, not learned yet"},
        {WordMark::Learned, "learned", "In your study list and learned: remembered for three weeks or more"},
        {WordMark::AboveLevel, "above HSK", "Not in your list, of an HSK level above yours"},
        {WordMark::New, "new to you", "Not in your list, and of no HSK level up to yours"},
    };
    for (const auto &k : kinds) {
        auto *item = new QWidget(m_legend);
        auto *pair = new QHBoxLayout(item);
        // The 8-pixel right margin separates one pair from the next.
        pair->setContentsMargins(0, 0, 8, 0);
        pair->setSpacing(3);
        pair->addWidget(new MarkSample(k.mark, item));
        auto *label = new QLabel(QString::fromUtf8(k.text), item);
        pair->addWidget(label);
        item->setToolTip(QString::fromUtf8(k.tip));
        if (k.mark == WordMark::AboveLevel) {
            m_aboveLabel = label;
            item->setVisible(false);
        }
        row->addWidget(item);
    }
    row->addStretch(1);
}

// Reads the four reader keys with their defaults (pinyin on, tone colours off, marks on, level 0).
// It then pushes them to the view and the legend directly, because the signals that would do so
// are not connected yet.
void ReaderWindow::restoreSettings()
{
    const QSettings settings = userSettings();
    m_pinyin->setChecked(settings.value(QStringLiteral("reader/pinyin"), true).toBool());
    m_tones->setChecked(settings.value(QStringLiteral("reader/toneColours"), false).toBool());
    m_marks->setChecked(settings.value(QStringLiteral("reader/marks"), true).toBool());
    const int level = settings.value(QStringLiteral("reader/level"), 0).toInt();
    // A stored level outside 0..6, such as 9, falls back to index 0 (no level).
    m_level->setCurrentIndex(level >= 0 && level <= 6 ? level : 0);
    m_view->setPinyinShown(m_pinyin->isChecked());
    m_view->setToneColours(m_tones->isChecked());
    m_view->setMarksShown(m_marks->isChecked());
    m_legend->setVisible(m_marks->isChecked());
    m_aboveLabel->setText(QStringLiteral("above HSK %1").arg(m_level->currentIndex()));
    m_aboveLabel->parentWidget()->setVisible(m_level->currentIndex() > 0);
}

ReaderWindow::~ReaderWindow() = default;

// The path is built from the directory of the native per-user settings file, so reader.txt sits
// wherever the platform keeps those settings.
QString ReaderWindow::savedTextPath()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavrel"),
                             QStringLiteral("Tavrel"));
    return QFileInfo(settings.fileName()).absolutePath() + QStringLiteral("/reader.txt");
}

// Returns an empty string on success or when there is nothing to keep; otherwise it returns a
// reason.
QString ReaderWindow::saveText() const
{
    const QString path = savedTextPath();
    const QString text = m_input->toPlainText();
    // An empty box with no file yet writes nothing. An empty box with an existing file overwrites
    // it with empty text, so a cleared box stays cleared on the next run.
    if (text.isEmpty() && !QFileInfo::exists(path))
        return {};
    // The settings directory may not exist yet on a first run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        // checkWriteTarget reports a refused target by throwing DataError, and its message becomes
        // the returned reason.
        checkWriteTarget(path);
    } catch (const DataError &e) {
        return e.message();
    }
    const QString why = saveWholeFile(path, text.toUtf8());
    // E.g. a failure reason "disk full" comes back as "<path>: the text was not kept (disk full)".
    return why.isEmpty() ? QString() : QStringLiteral("%1: the text was not kept (%2)").arg(path, why);
}

void ReaderWindow::hideEvent(QHideEvent *event)
{
    // The shelf keeps its current text first. reader.txt is written only when the shelf is not
    // keeping texts, so one hide writes one store or the other.
    m_shelf->keepNow();
    const QString why = m_shelf->keeping() ? QString() : saveText();
    if (!why.isEmpty()) {
        m_status->setText(why);
        // Also logged, because the header of a window being hidden may never be seen.
        qWarning("%s", qUtf8Printable(why));
    }
    QWidget::hideEvent(event);
}

// Drops every connection from the old list to this window before taking the new one, so a replaced
// list no longer triggers redraws. Both the changed handler and the call below refresh only while
// visible; showEvent catches up when the window is shown.
void ReaderWindow::setStudyList(StudyList *list)
{
    if (m_study)
        disconnect(m_study, nullptr, this, nullptr);
    m_study = list;
    // The shelf follows the same list, or none when list is null.
    m_shelf->setStudyList(list);
    if (list)
        connect(list, &StudyList::changed, this, [this] {
            if (isVisible()) { // else when it is shown again
                readStates();
                showMarks();
            }
        });
    if (isVisible()) { // else when it is shown
        readStates();
        showMarks();
    }
}

void ReaderWindow::showMessage(const QString &text)
{
    m_messages->showMessage(text);
}

void ReaderWindow::setText(const QString &text)
{
    // The shelf is told to leave its current text before the box is replaced; the empty label
    // clears the header title.
    m_shelf->leave();
    showText(text, QString());
}

void ReaderWindow::showText(const QString &text, const QString &label)
{
    // setPlainText also clears the box's undo history, unlike replaceText.
    m_input->setPlainText(text);
    m_source = label;
    read(false);
}

QString ReaderWindow::text() const
{
    return m_input->toPlainText();
}

// decodeTextFile throws DataError for what cannot be read or decoded; the message then goes to
// both the header and the message line, and false is returned. When the shelf takes the text, the
// box is left to it; otherwise the box is replaced as one undoable edit labelled with the file
// name.
bool ReaderWindow::openFile(const QString &path)
{
    try {
        const QString name = QFileInfo(path).fileName();
        const QString text = fromCodePoints(decodeTextFile(readTextFile(path), path));
        if (m_shelf->openNew(text, path)) {
            showMessage(QStringLiteral("%1 opened; the text before is among your Texts").arg(name));
            return true;
        }
        replaceText(text, name);
        showMessage(QStringLiteral("%1 opened; Ctrl+Z in the text box brings the previous text back").arg(name));
        return true;
    } catch (const DataError &e) {
        m_status->setText(e.message());
        showMessage(e.message());
        return false;
    }
}

void ReaderWindow::putText(const QString &text, const QString &source, const QString &path)
{
    // The same split as openFile, without the messages: the shelf first, and the edit of the box
    // only when openNew returns false.
    if (!m_shelf->openNew(text, path))
        replaceText(text, source);
}

void ReaderWindow::replaceText(const QString &text, const QString &source)
{
    // One edit of the box: Ctrl+Z brings the text before it back.
    QTextCursor cursor(m_input->document());
    cursor.beginEditBlock();
    // Selecting the whole document and inserting over it keeps the undo history, so the previous
    // text is one Ctrl+Z away.
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    m_source = source;
    read(false);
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
    read(true);
}

// keepPlace goes to the view; it is true only from the typing timer through readNow, and false
// when a whole text is put in.
void ReaderWindow::read(bool keepPlace)
{
    // setPlainText and replaceText emit textChanged, which restarted the timer; stopping it here
    // prevents a second read of the same text 300 ms later.
    m_pause.stop();
    const QString text = m_input->toPlainText();
    // An unchanged text is skipped only while the view still holds a reading; the failure path
    // below clears m_readText, so the same text is tried again.
    if (text == m_readText && m_view->reading())
        return;
    const auto tables = segmentTables();
    // Without segment tables nothing can be read: the view is emptied and the tables' error
    // replaces the header.
    if (!tables) {
        m_status->setText(segmentTablesError());
        m_view->setReading(nullptr, nullptr);
        m_readText.clear();
        m_shelf->textRead(); // kept all the same
        return;
    }
    const WordTable *words = wordTable();
    // refreshAnnotator is given the annotator and its serial along with the current tables and
    // word table; the annotator it leaves is the one passed to the view and later used by the
    // marks, the entries and the menu.
    refreshAnnotator(m_annotator, m_wordSerial, tables, words);
    auto read = std::make_shared<ReadText>(readText(toCodePoints(text), *m_annotator));
    m_view->setReading(std::move(read), m_annotator, keepPlace);
    m_readText = text;
    // A negative selection means no word is chosen, so a stale entry is cleared; with a selection
    // the panel is left as it is.
    if (m_view->selected() < 0)
        m_entry->clear();
    // m_readStatus collects the parts of the header other than the counts, which showMarks
    // appends. A missing word table still allows reading, with glosses of single characters only.
    m_readStatus.clear();
    if (!words)
        m_readStatus += QStringLiteral(" — ") + wordTableError() + QStringLiteral("; glosses of single characters only");
    if (const QString rules = readingRulesError(); !rules.isEmpty())
        m_readStatus += QStringLiteral(" — ") + rules;
    // States first: showMarks reads m_states.
    readStates();
    showMarks();
    m_shelf->textRead();
}

// Clears the states and their error first, so with no list or no reading the marks are computed
// without study states. A failing store read leaves m_states empty and the message in
// m_statesError, which showMarks and addUnknownWords report.
void ReaderWindow::readStates()
{
    m_states.clear();
    m_statesError.clear();
    if (!m_study || !m_view->reading())
        return;
    try {
        m_states = studyStates(m_study->store().items());
    } catch (const DataError &e) {
        m_statesError = e.message();
    }
}

// Recomputes the word marks from the reading, the annotator, the study states and the chosen
// level, hands them to the view and rebuilds the header. Counts use US English grouping, so 12345
// words shows as 12,345.
void ReaderWindow::showMarks()
{
    const ReadText *read = m_view->reading();
    if (!read || !m_annotator)
        return;
    TextMarks marks = textMarks(*read, *m_annotator, m_states, m_level->currentIndex());
    m_view->setMarks(std::move(marks.byWord));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A text's title is its first line: a long one would push the counts
    // out of the header.
    constexpr qsizetype kTitleShown = 20;
    // E.g. a 30-character title keeps its first 19 characters plus the ellipsis, 20 in all, while
    // a title of 20 or fewer characters is shown whole.
    const QString title =
        m_source.size() > kTitleShown ? m_source.left(kTitleShown - 1) + QStringLiteral("…") : m_source;
    QString line = title.isEmpty() ? QString() : title + QStringLiteral(": ");
    line += QStringLiteral("%1 words, %2 unknown").arg(english.toString(marks.words), english.toString(marks.unknown));
    // The in-list count is shown only when a list is set and its states loaded, since otherwise
    // m_states holds nothing from the list.
    if (m_study && m_statesError.isEmpty())
        line += QStringLiteral(", %1 in your list").arg(english.toString(marks.inList));
    line += m_readStatus;
    if (!m_statesError.isEmpty())
        line += QStringLiteral(" — ") + m_statesError + QStringLiteral("; marked without the study list");
    m_status->setText(line);
}

void ReaderWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list may have changed while the window was away.
    readStates();
    showMarks();
}

// Gives the simplified form of the word at a segment. It gives an empty string for a missing
// reading or annotator, an index outside the reading, or a segment whose word index is negative;
// callers treat empty as nothing to do.
QString ReaderWindow::wordAt(int segment) const
{
    const ReadText *read = m_view->reading();
    if (!read || !m_annotator || segment < 0 || size_t(segment) >= read->words.size() || read->words[size_t(segment)] < 0)
        return {};
    return m_annotator->word(read->words[size_t(segment)]).simplified;
}

void ReaderWindow::addWord(int segment)
{
    const QString word = wordAt(segment);
    if (word.isEmpty())
        return;
    if (!m_study)
        return showMessage(QStringLiteral("%1 cannot be added here: no study list").arg(word));
    // wordAt has already checked the index against words, and segments is indexed with the same
    // number. The sentence around the segment's start and length is added along with the word.
    const Segment &s = m_view->reading()->segments[size_t(segment)];
    // the list's change redraws the marks
    showMessage(m_study->add(word, sentenceAround(m_view->reading()->text, s.start, s.length)));
}

// Checks run in order: a list, a reading, loaded states, then any unknown words at the chosen
// level; each failure ends with a message. The dialog deletes itself when closed, and the chosen
// words are added only when it is accepted.
void ReaderWindow::addUnknownWords()
{
    const ReadText *read = m_view->reading();
    if (!m_study)
        return showMessage(QStringLiteral("No study list to add to"));
    if (!read || !m_annotator)
        return showMessage(QStringLiteral("No text read yet"));
    if (!m_statesError.isEmpty())
        return showMessage(m_statesError);
    // The level is the combo index, so index 0 passes no level.
    std::vector<UnknownWord> words = unknownWords(*read, *m_annotator, m_states, m_level->currentIndex(), false);
    if (words.empty())
        return showMessage(QStringLiteral("No unknown words in this text"));
    auto *dialog = new AddWordsDialog(std::move(words), m_level->currentIndex(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const auto chosen = dialog->chosen();
        if (chosen.empty())
            return showMessage(QStringLiteral("No word added"));
        showMessage(m_study->addFromText(chosen)); // the list's change redraws the marks
    });
    dialog->open();
}

// A null player and a player with a reason both end in a message. Otherwise the word's pinyin is
// synthesized and played, and a DataError from either step is shown instead.
void ReaderWindow::speakWord(int segment)
{
    const QString word = wordAt(segment);
    if (word.isEmpty())
        return;
    const QString reason = m_speech ? m_speech->unavailableReason() : QStringLiteral("No sound in this window.");
    if (!reason.isEmpty())
        return showMessage(reason);
    try {
        // The annotator and the reading are used directly: a non-empty word from wordAt means they
        // and the segment index were valid.
        const QString syllables = m_annotator->word(m_view->reading()->words[size_t(segment)]).annotation.pinyin;
        m_speech->play(synthesizePinyin(syllables));
        showMessage(QStringLiteral("Speaking %1 %2").arg(word, shownPinyin(syllables)));
    } catch (const DataError &e) {
        showMessage(e.message());
    }
}

// Fills the entry panel here, then asks the main window for the word's card.
void ReaderWindow::showWord(int segment)
{
    const QString word = wordAt(segment);
    if (word.isEmpty())
        return;
    showEntry(segment);
    emit showTextRequested(word);
}

// Builds the panel as HTML. It has a heading with the word, then for each dictionary entry the
// pinyin, the traditional form only when it differs, the HSK level only when above zero, and the
// numbered senses. Every inserted string is HTML-escaped.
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
        // A single part means the word could not be split and would only repeat itself; two parts
        // such as 学 and 生 show as "学 + 生".
        if (parts.size() > 1)
            html += QStringLiteral("<p><i>Not in the dictionary; read by its parts: %1</i></p>")
                        .arg(parts.join(QStringLiteral(" + ")).toHtmlEscaped());
    }
    m_entry->setHtml(html);
}

// The menu deletes itself when closed. It always has the card action. With a study list it also
// has exactly one of these: the disabled in-list line with its state, Add, or the disabled
// not-in-dictionary line. Speak is added only when the player reports no reason now.
void ReaderWindow::wordMenu(int segment, const QPoint &globalPos)
{
    const QString word = wordAt(segment);
    if (word.isEmpty())
        return;
    showEntry(segment); // the panel follows the word the menu is for
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("readerWordMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    QAction *card = menu->addAction(QStringLiteral("Show %1 on the card").arg(word), this,
                                    [this, word] { emit cardRequested(word); });
    card->setObjectName(QStringLiteral("actReaderShowCard"));
    // Only what can be done: a word in the list or one the dictionary
    // lacks says so instead of offering an Add that would be refused.
    if (m_study) {
        if (const auto found = m_states.constFind(word); found != m_states.constEnd()) {
            QAction *in = menu->addAction(
                QStringLiteral("%1 is in your study list (%2)").arg(word, QLatin1String(studyStateName(*found))));
            in->setObjectName(QStringLiteral("actReaderInList"));
            in->setEnabled(false);
        } else if (m_study->lexicon()(word)) {
            QAction *add = menu->addAction(QStringLiteral("Add %1 to study").arg(word), this,
                                           [this, segment] { addWord(segment); });
            add->setObjectName(QStringLiteral("actReaderAddToStudy"));
        } else {
            QAction *no = menu->addAction(QStringLiteral("%1 cannot be studied: not in the dictionary").arg(word));
            no->setObjectName(QStringLiteral("actReaderNotInDictionary"));
            no->setEnabled(false);
        }
    }
    if (m_speech && m_speech->unavailableReason().isEmpty()) {
        QAction *speak = menu->addAction(QStringLiteral("Speak %1").arg(word), this, [this, segment] { speakWord(segment); });
        speak->setObjectName(QStringLiteral("actReaderSpeak"));
    }
    // popup returns at once; the actions run later through their lambdas, which re-check the
    // segment through wordAt.
    menu->popup(globalPos);
}
