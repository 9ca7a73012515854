// The study list as the windows share it: one store, the clock and the
// dictionary it is used with, and a signal when it changes, so that the
// main window's count and the study window follow each other. Nothing is
// opened before the first question.
#pragma once

#include "lexicon.h"
#include "studystore.h"

#include <QObject>
#include <functional>

class QTimer;

class StudyList : public QObject {
    Q_OBJECT
public:
    explicit StudyList(const QString &path = defaultStudyPath(), QObject *parent = nullptr);

    StudyStore &store() { return m_store; }
    std::int64_t now() const { return m_clock(); }
    // Midnight of the local day of now(): new items are shared out by day.
    std::int64_t startOfToday() const;
    const Lexicon &lexicon() const { return m_lexicon; }

    // For tests: a clock and a dictionary of their own.
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    void setLexicon(Lexicon lexicon) { m_lexicon = std::move(lexicon); }

    // Adds a typed character or word and says what happened in a sentence
    // for a status line; a failure is said, not thrown.
    QString add(const QString &text, const QString &sentence = {});
    // Adds words of a text read, each with the sentence it came from, as
    // one step of the undo journal ("adding the words of the text"); says
    // what happened, and how many were added in `added`.
    QString addFromText(const std::vector<std::pair<QString, QString>> &wordsAndSentences, int *added = nullptr);
    // Due now, or the reason there is no count (empty when there is one).
    int dueCount(QString *why = nullptr);

    // Said by whoever changed the list.
    void notifyChanged() { emit changed(); }
    // While on, the file is asked every kFollowInterval ms whether another
    // process (or another store) changed it, and changed() said when one
    // did: a window that shows the list turns it on while it is seen.
    void follow(bool on);
    static constexpr int kFollowInterval = 500;

signals:
    void changed();

private:
    StudyStore m_store;
    std::function<std::int64_t()> m_clock;
    Lexicon m_lexicon;
    QTimer *m_follow = nullptr; // made on the first follow(true)
    qint64 m_version = -1;
};
