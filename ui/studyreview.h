// The review, a page of the study window: the hanzi first; on Show its
// pinyin, English, sound and strokes; then Again, Hard, Good or Easy (keys
// 1-4), each showing when it brings the item back.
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
    // Space or Enter shows, 1-4 grade, Esc ends; false for any other key.
    bool handleKey(int key);

signals:
    void said(const QString &text, bool error);
    // The review ended: nothing more was due (exhausted), or Back.
    void finished(bool exhausted);

private:
    void showAnswer();
    void grade(int grade); // 1..4
    void nextItem();
    void ask(const StudyItem &item);
    void speak();
    void redrawPinyin();

    StudyList &m_list;
    QLabel *m_progress, *m_hanzi, *m_pinyin, *m_english, *m_sentence;
    QWidget *m_answer;
    QPushButton *m_show, *m_speak, *m_done;
    std::array<QPushButton *, 4> m_grades{};
    std::vector<StrokePanel *> m_strokes;
    QWidget *m_strokeRow;
    SpeechPlayer *m_speech = nullptr; // made on the first Show
    std::optional<StudyItem> m_current;
    int m_reviewed = 0;
};
