// The review, a page of the study window, asking each item in the kind of
// review that is due (study/reviewmode.h), the kinds mixed:
// - recognition ("Read it"): the hanzi first; on Show its pinyin, English,
//   sound and strokes;
// - recall ("Write it"): the pinyin, English and the sentence (the word
//   left out); each hanzi written in turn in the writing quiz, whose
//   suggested grade, which the learner may change, is given (a word gets
//   the lowest of its characters'); a hanzi without stroke data falls back
//   to Show and a grade of one's own;
// - listening ("Listen"): the reading is played (Play again, S); Show
//   reveals the hanzi, pinyin and English.
// Then Again, Hard, Good or Easy (keys 1-4), each showing when it brings
// the item back.
#pragma once

#include "studyitem.h"

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class SpeechPlayer;
class StrokePanel;
class StrokeQuiz;
class StudyList;

class StudyReview : public QWidget {
    Q_OBJECT
public:
    explicit StudyReview(StudyList &list, QWidget *parent = nullptr);

    // Starts a review of what is due: finished() at once when nothing is.
    void start();
    // Its grade was taken back: the item is asked again, its question
    // first, and counts as not reviewed.
    void takeBack(const StudyItem &item);
    const std::optional<StudyItem> &current() const { return m_current; }
    int reviewed() const { return m_reviewed; }
    // Space or Enter shows, 1-4 grade, S plays the reading again (while
    // listening), Esc ends; once a character is written in the quiz, Space
    // or Enter gives the grade chosen there and 1-4 that grade. False for
    // any other key.
    bool handleKey(int key);
    // The writing quiz of a recall review (hidden otherwise).
    StrokeQuiz *quiz() const { return m_quiz; }

signals:
    void said(const QString &text, bool error);
    // The review ended: nothing more was due (exhausted), or Back.
    void finished(bool exhausted);

private:
    void showAnswer();
    void grade(int grade); // 1..4, once the answer is shown
    void saveGrade(int grade);
    void nextItem();
    void ask(const StudyItem &item);
    void speak();
    void redrawPinyin();
    // A hanzi of a recall review written and graded in the quiz.
    void written(int grade);
    void showPrompt();

    StudyList &m_list;
    QLabel *m_progress, *m_mode, *m_prompt, *m_hanzi, *m_pinyin, *m_english, *m_sentence;
    QWidget *m_answer;
    QPushButton *m_show, *m_speak, *m_play, *m_done;
    StrokeQuiz *m_quiz;
    QStringList m_toWrite; // the hanzi of a recall review, written in turn
    int m_writing = 0;     // the one in the quiz
    int m_lowest = 4;      // the lowest grade given to those written
    std::array<QPushButton *, 4> m_grades{};
    std::vector<StrokePanel *> m_strokes;
    QWidget *m_strokeRow;
    SpeechPlayer *m_speech = nullptr; // made on the first Show
    std::optional<StudyItem> m_current;
    int m_reviewed = 0;
};
