/*
 * Runs a review session on the study list's store. start and takeBack lead to ask, which lays out
 * one item for its review mode. Recognition and listening wait for showAnswer and a grade button,
 * while recall hands each hanzi in turn to the stroke quiz, whose graded signal drives written.
 * Both paths end in saveGrade, which writes the grade, announces when the item returns and calls
 * nextItem for the store's next due item, or emits finished(true) when there is none. m_current
 * holds the item on screen and every handler returns early while it is empty; m_toWrite, m_writing
 * and m_lowest carry a recall item through the quiz.
 */
#include "studyreview.h"

#include "errors.h"
#include "fonts.h"
#include "pinyinstyle.h"
#include "readings.h"
#include "sentences.h"
#include "speechplayer.h"
#include "strokequiz.h"
#include "strokes.h"
#include "strokeview.h"
#include "studylist.h"
#include "studylistview.h"
#include "synth.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The hanzi of a text, for its stroke panels.
QStringList hanziOf(const QString &text)
{
    // Keeps only code units in the basic CJK Unified Ideographs block, one string each: "我们a"
    // gives ["我", "们"]. Latin letters, punctuation and characters outside that block are dropped.
    QStringList chars;
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            chars.append(QString(c));
    return chars;
}

// The sentence of a recall review: the word left out, so that it does not
// give the answer away.
QString sentenceWithout(const QString &sentence, const QString &word)
{
    // Each occurrence of the word becomes as many full-width underscores as it has UTF-16 units,
    // so "我喜欢学习" without "学习" reads "我喜欢＿＿". Escaping happens after the replacement, for the
    // rich-text prompt.
    QString blanked = sentence;
    blanked.replace(word, QString(word.size(), QChar(u'＿')));
    return blanked.toHtmlEscaped();
}

// Whether the quiz can ask for every hanzi of a text.
bool writable(const QStringList &chars)
{
    // An empty list or missing stroke data fails at once, and a single character with no strokes
    // fails the whole word. toUcs4().value(0) is the character's code point.
    if (chars.isEmpty() || !strokeData().available())
        return false;
    for (const QString &c : chars)
        if (strokeData().strokeCount(c.toUcs4().value(0)) <= 0)
            return false;
    return true;
}

} // namespace

StudyReview::StudyReview(StudyList &list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
{
    setObjectName(QStringLiteral("studyReviewPage"));
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lbReviewProgress"));
    // What is asked: "Read it", "Write it", "Listen".
    m_mode = new QLabel(this);
    m_mode->setObjectName(QStringLiteral("lbReviewMode"));
    m_mode->setFont(pixelFont(QStringLiteral("Arial"), 18, true));
    // The question of recall and listening, where recognition shows the hanzi.
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lbReviewPrompt"));
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setTextFormat(Qt::RichText);
    m_prompt->setFont(pixelFont(QStringLiteral("Arial"), 22));
    m_prompt->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_play = new QPushButton(QStringLiteral("Play again (S)"), this);
    m_play->setObjectName(QStringLiteral("btReviewPlay"));
    connect(m_play, &QPushButton::clicked, this, &StudyReview::speak);
    m_quiz = new StrokeQuiz(strokeData(), this);
    m_quiz->setObjectName(QStringLiteral("reviewQuiz"));
    m_quiz->setMinimumSize(260, 300);
    // The quiz's character argument is dropped, because written tracks which hanzi is being
    // written through m_writing.
    connect(m_quiz, &StrokeQuiz::graded, this, [this](const QString &, int g) { written(g); });
    m_hanzi = new QLabel(this);
    m_hanzi->setObjectName(QStringLiteral("lbReviewHanzi"));
    m_hanzi->setFont(pixelFont(QStringLiteral("KaiTi"), 84));
    m_hanzi->setAlignment(Qt::AlignCenter);
    m_hanzi->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_show = new QPushButton(QStringLiteral("Show (Space)"), this);
    m_show->setObjectName(QStringLiteral("btReviewShow"));
    m_show->setToolTip(QStringLiteral("Show the reading, the meaning and the strokes"));
    connect(m_show, &QPushButton::clicked, this, &StudyReview::showAnswer);

    m_answer = new QWidget(this);
    m_answer->setObjectName(QStringLiteral("reviewAnswer"));
    m_pinyin = new QLabel(m_answer);
    m_pinyin->setObjectName(QStringLiteral("lbReviewPinyin"));
    m_pinyin->setFont(pixelFont(QStringLiteral("Arial"), 24));
    m_pinyin->setAlignment(Qt::AlignCenter);
    m_english = new QLabel(m_answer);
    m_english->setObjectName(QStringLiteral("lbReviewEnglish"));
    m_english->setWordWrap(true);
    m_english->setAlignment(Qt::AlignCenter);
    // The sentence the item was added from, its word in bold.
    m_sentence = new QLabel(m_answer);
    m_sentence->setObjectName(QStringLiteral("lbStudySentence"));
    m_sentence->setWordWrap(true);
    m_sentence->setAlignment(Qt::AlignCenter);
    m_sentence->setTextFormat(Qt::RichText);
    m_sentence->setFont(pixelFont(QStringLiteral("Arial"), 20));
    m_speak = new QPushButton(QStringLiteral("Speak"), m_answer);
    m_speak->setObjectName(QStringLiteral("btReviewSpeak"));
    connect(m_speak, &QPushButton::clicked, this, &StudyReview::speak);
    m_strokeRow = new QWidget(m_answer);
    m_strokeRow->setObjectName(QStringLiteral("reviewStrokes"));
    new QHBoxLayout(m_strokeRow);
    m_strokeRow->layout()->setContentsMargins(0, 0, 0, 0);
    auto *answerBox = new QVBoxLayout(m_answer);
    answerBox->setContentsMargins(0, 0, 0, 0);
    auto *reading = new QHBoxLayout;
    reading->addStretch(1);
    reading->addWidget(m_pinyin);
    reading->addWidget(m_speak);
    reading->addStretch(1);
    answerBox->addLayout(reading);
    answerBox->addWidget(m_english);
    answerBox->addWidget(m_sentence);
    answerBox->addWidget(m_strokeRow, 0, Qt::AlignHCenter);

    static const char *names[4] = {"Again", "Hard", "Good", "Easy"};
    static const char *objects[4] = {"btGradeAgain", "btGradeHard", "btGradeGood", "btGradeEasy"};
    static const char *tips[4] = {"Forgotten (1)", "Remembered with effort (2)", "Remembered (3)", "Remembered at once (4)"};
    auto *grades = new QHBoxLayout;
    for (int g = 0; g < 4; ++g) {
        m_grades[g] = new QPushButton(QString::fromLatin1(names[g]), this);
        m_grades[g]->setObjectName(QString::fromLatin1(objects[g]));
        m_grades[g]->setToolTip(QString::fromLatin1(tips[g]));
        m_grades[g]->setMinimumHeight(44);
        // Button index g gives grade g + 1, so Again is 1 and Easy is 4, matching keys 1-4.
        connect(m_grades[g], &QPushButton::clicked, this, [this, g] { grade(g + 1); });
        grades->addWidget(m_grades[g]);
    }
    m_done = new QPushButton(QStringLiteral("Back to the list"), this);
    m_done->setObjectName(QStringLiteral("btReviewDone"));
    m_done->setToolTip(QStringLiteral("End the review (Esc)"));
    connect(m_done, &QPushButton::clicked, this, [this] {
        // m_current is cleared first, so current() is already empty when the window handles
        // finished.
        m_current.reset();
        emit finished(false);
    });

    auto *head = new QHBoxLayout;
    head->addWidget(m_mode);
    head->addWidget(m_progress, 1);
    head->addWidget(m_done);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(head);
    box->addWidget(m_prompt);
    box->addWidget(m_play, 0, Qt::AlignHCenter);
    box->addWidget(m_hanzi, 1);
    box->addWidget(m_quiz, 1, Qt::AlignHCenter);
    box->addWidget(m_show, 0, Qt::AlignHCenter);
    box->addWidget(m_answer);
    // Where neither the hanzi nor the quiz is shown (listening), the room
    // left goes here, under the question.
    box->addStretch(0);
    box->addLayout(grades);

    // A change of pinyin display restyles the pinyin and prompt already on screen.
    connect(&pinyinStyle(), &PinyinStyle::changed, this, &StudyReview::redrawPinyin);
}

void StudyReview::start()
{
    // The reviewed count shown in the progress line restarts with each session.
    m_reviewed = 0;
    nextItem();
}

void StudyReview::nextItem()
{
    // If the store throws, the error is reported and next stays empty, so the session ends as if
    // nothing were due. The window then keeps the error message rather than its summary.
    std::optional<StudyItem> next;
    try {
        next = m_list.store().next(m_list.now(), m_list.startOfToday());
    } catch (const DataError &e) {
        emit said(e.message(), true);
    }
    // Cleared before finished is emitted, so no handler sees the graded item as current.
    m_current.reset();
    if (!next) {
        emit finished(true);
        return;
    }
    ask(*next);
}

void StudyReview::takeBack(const StudyItem &item)
{
    // std::max keeps the count at zero when more grades are taken back than this session made.
    m_reviewed = std::max(0, m_reviewed - 1);
    ask(item);
}

void StudyReview::ask(const StudyItem &item)
{
    m_current = item;
    // If the counts cannot be read, 0 is shown and the question still goes ahead.
    int due = 0;
    try {
        due = m_list.store().counts(m_list.now(), m_list.startOfToday()).due();
    } catch (const DataError &) {
    }
    m_progress->setText(QStringLiteral("%1 due, %2 reviewed%3")
                            .arg(due)
                            .arg(m_reviewed)
                            .arg(item.isNew() ? QStringLiteral(" — new") : QString()));
    m_mode->setText(modeTitle(item.mode));
    m_hanzi->setText(item.text);
    m_answer->hide();
    // showAnswer appended a second line with the interval. section keeps the text up to the first
    // newline, turning "Good\n<interval>" back into "Good".
    for (QPushButton *b : m_grades) {
        b->setEnabled(false);
        b->setText(b->text().section(u'\n', 0, 0));
    }
    const bool recognition = item.mode == ReviewMode::Recognition;
    m_hanzi->setVisible(recognition);
    m_prompt->setVisible(!recognition);
    m_play->setVisible(item.mode == ReviewMode::Listening);
    // m_toWrite must be set before showPrompt, which uses its size for "Write character x of n",
    // and before the visibility settings below, which all follow from whether it is empty.
    m_toWrite = item.mode == ReviewMode::Recall ? hanziOf(item.text) : QStringList();
    if (!writable(m_toWrite))
        m_toWrite.clear(); // Show and a grade of one's own
    m_writing = 0;
    // The lowest grade starts at the top, 4, so the minimum over the characters written becomes
    // the word's grade.
    m_lowest = 4;
    showPrompt();
    m_quiz->setVisible(!m_toWrite.isEmpty());
    m_show->setVisible(m_toWrite.isEmpty());
    // The quiz gives its own grade.
    for (QPushButton *b : m_grades)
        b->setVisible(m_toWrite.isEmpty());
    m_show->setEnabled(true);
    if (!m_toWrite.isEmpty())
        m_quiz->setCharacter(m_toWrite.first());
    m_show->setFocus();
    // A listening item plays its reading as soon as the question is up.
    if (item.mode == ReviewMode::Listening)
        speak();
}

void StudyReview::showPrompt()
{
    const StudyItem &it = *m_current;
    if (it.mode == ReviewMode::Listening) {
        m_prompt->setText(QStringLiteral("Listen: which word is it, and what does it mean?"));
        return;
    }
    // Recognition shows the hanzi instead and keeps the prompt label hidden, so its text is left
    // alone.
    if (it.mode != ReviewMode::Recall)
        return;
    QString html = QStringLiteral("<b>%1</b><br>%2").arg(shownPinyin(it.pinyin).toHtmlEscaped(), it.english.toHtmlEscaped());
    if (!it.sentence.isEmpty())
        html += QStringLiteral("<br><span style=\"font-size: small\">%1</span>").arg(sentenceWithout(it.sentence, it.text));
    // The counter appears only for words of two or more hanzi. m_writing is 0-based, so the first
    // one reads "1 of n".
    if (m_toWrite.size() > 1)
        html += QStringLiteral("<br>Write character %1 of %2.").arg(m_writing + 1).arg(m_toWrite.size());
    m_prompt->setText(html);
}

void StudyReview::written(int grade)
{
    // Grades from the quiz are ignored unless a recall item is being written.
    if (!m_current || m_toWrite.isEmpty())
        return;
    m_lowest = std::min(m_lowest, grade);
    // For a three-hanzi word graded 3, 1 and 4, the first two grades load the next hanzi. The
    // third makes m_writing 3 and m_lowest 1, and the word is saved as Again.
    if (++m_writing < m_toWrite.size()) {
        m_quiz->setCharacter(m_toWrite[m_writing]);
        showPrompt();
        return;
    }
    // All written: the word's grade is its weakest character's.
    saveGrade(m_lowest);
}

void StudyReview::showAnswer()
{
    // A recall review in the quiz is answered by writing.
    if (!m_current || m_answer->isVisible() || !m_toWrite.isEmpty())
        return;
    // Because the early return covers an answer already shown, pressing Space again does not redo
    // the layout, the intervals or the sound.
    const StudyItem &it = *m_current;
    m_hanzi->show();
    m_pinyin->setText(shownPinyin(it.pinyin));
    m_english->setText(it.english);
    m_sentence->setText(sentenceHtml(it.sentence, it.text));
    m_sentence->setVisible(!it.sentence.isEmpty());
    // preview gives one schedule per grade, indexed 0 for Again to 3 for Easy, from the item's
    // card and the current time.
    const auto next = fsrs::preview(it.card, m_list.now());
    for (int g = 0; g < 4; ++g) {
        // Again, and Hard at first sight, bring it back today.
        const bool returns = g == 0 || (g == 1 && it.isNew());
        // The button becomes two lines: the grade's name, then either kAgainDelay shown in minutes
        // or the previewed interval. ask strips the second line again.
        m_grades[g]->setText(m_grades[g]->text().section(u'\n', 0, 0) + u'\n' +
                             (returns ? QStringLiteral("%1 min").arg(kAgainDelay / 60)
                                      : studyIntervalText(next[size_t(g)].scheduledDays)));
        m_grades[g]->setEnabled(true);
    }
    // One stroke panel per hanzi, all writing at once.
    const QStringList chars = hanziOf(it.text).mid(0, 6);
    // Panels are created only when more are needed and then kept for later items. Those beyond
    // this item's hanzi are hidden below.
    while (m_strokes.size() < size_t(chars.size())) {
        auto *panel = new StrokePanel(strokeData(), m_strokeRow);
        panel->setObjectName(QStringLiteral("reviewStrokePanel%1").arg(m_strokes.size() + 1));
        panel->setFixedSize(130, 150);
        m_strokeRow->layout()->addWidget(panel);
        m_strokes.push_back(panel);
    }
    for (size_t i = 0; i < m_strokes.size(); ++i) {
        m_strokes[i]->setVisible(int(i) < chars.size());
        if (int(i) < chars.size()) {
            m_strokes[i]->setCharacter(chars[int(i)]);
            m_strokes[i]->view()->play();
        }
    }
    m_show->hide();
    m_answer->show();
    // Focus moves to Good once the grades are enabled.
    m_grades[2]->setFocus();
    speak();
}

void StudyReview::speak()
{
    if (!m_current)
        return;
    if (!m_speech) {
        // Looked for on the first Show, not when the window opens.
        m_speech = new SpeechPlayer(this);
        m_speech->findDevice();
    }
    // An empty reason means sound can be played. Otherwise both sound buttons are disabled and the
    // reason becomes their tooltip.
    const QString noSound = m_speech->unavailableReason();
    for (QPushButton *b : {m_speak, m_play}) {
        b->setEnabled(noSound.isEmpty());
        b->setToolTip(noSound.isEmpty() ? QStringLiteral("Say it again") : noSound);
    }
    if (!noSound.isEmpty())
        return;
    try {
        QString syllables;
        // The item's pinyin is tried first; if it cannot be converted, the hanzi text is tried.
        try {
            syllables = pinyinToSpeak(m_current->pinyin);
        } catch (const DataError &) {
            syllables = pinyinToSpeak(m_current->text);
        }
        m_speech->play(synthesizePinyin(syllables));
    } catch (const DataError &e) {
        emit said(e.message(), false);
    }
}

void StudyReview::grade(int g)
{
    // Keys 1-4 pressed before Show do nothing, because grading needs the answer on screen.
    if (!m_current || !m_answer->isVisible())
        return;
    saveGrade(g);
}

void StudyReview::saveGrade(int g)
{
    try {
        // The store returns the graded item, whose card supplies the due time and scheduled days
        // for the message.
        const StudyItem done = m_list.store().grade(m_current->text, fsrs::Grade(g), m_list.now(), m_current->mode);
        ++m_reviewed;
        emit said(done.returnsSameDay()
                      ? QStringLiteral("%1: again in about %2 min.").arg(done.text).arg(kAgainDelay / 60)
                      : QStringLiteral("%1: next %2review %3 (in %4).")
                            .arg(done.text,
                                 done.mode == ReviewMode::Recognition ? QString() : modeName(done.mode) + u' ',
                                 QDateTime::fromSecsSinceEpoch(done.card.due).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                 studyIntervalText(done.card.scheduledDays)),
                  false);
        // notifyChanged lets the window refresh its counts while the review goes on.
        m_list.notifyChanged();
    } catch (const DataError &e) {
        emit said(e.message(), true);
        // On failure the same item stays on screen, so it can be graded again.
        return;
    }
    // Only a saved grade moves on to the next item.
    nextItem();
}

void StudyReview::redrawPinyin()
{
    // The answer's pinyin is updated only while shown; otherwise showAnswer sets it fresh.
    if (m_current && m_answer->isVisible())
        m_pinyin->setText(shownPinyin(m_current->pinyin));
    // showPrompt rewrites the recall prompt, pinyin included, and the listening prompt.
    if (m_current)
        showPrompt();
}

bool StudyReview::handleKey(int key)
{
    // A character written in the quiz: Space or Enter gives the grade
    // chosen there, 1-4 that grade.
    if (!m_toWrite.isEmpty() && m_quiz->state().done()) {
        // The quiz's own widgets are found by object name. Keys 1-4 select combo index 0-3 (Key_1
        // is Again), then the grade button is clicked, which reaches written through the graded
        // signal.
        auto *chosen = m_quiz->findChild<QComboBox *>(QStringLiteral("cbQuizGrade"));
        if (key >= Qt::Key_1 && key <= Qt::Key_4 && chosen)
            chosen->setCurrentIndex(key - Qt::Key_1);
        if ((key >= Qt::Key_1 && key <= Qt::Key_4) || key == Qt::Key_Space || key == Qt::Key_Return ||
            key == Qt::Key_Enter) {
            if (auto *give = m_quiz->findChild<QPushButton *>(QStringLiteral("btQuizGrade")))
                give->click();
            return true;
        }
    }
    // Everywhere else, Space and Enter mean Show; during writing, showAnswer ignores them.
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        showAnswer();
        return true;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_4) {
        // Key_3 - Key_0 is 3, which is Good.
        grade(key - Qt::Key_0);
        return true;
    }
    // S works only while listening, when Play again is shown.
    if (key == Qt::Key_S && m_play->isVisible()) {
        speak();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Esc goes through the Back button, so it resets the item and emits finished(false) the
        // same way a click does.
        m_done->click();
        return true;
    }
    return false;
}
