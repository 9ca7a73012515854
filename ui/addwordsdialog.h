// The confirmation of the reader's "Add unknown words": the text's words
// that the learner does not know yet, each with a checkbox (all checked),
// its pinyin, English and sentence; optionally only those above the
// learner's HSK level.
#pragma once

#include "sentences.h"

#include <QDialog>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QTreeWidget;

class AddWordsDialog : public QDialog {
    Q_OBJECT
public:
    // `words` as unknownWords() gives them (all marks), `level` the
    // learner's (0: none, and no choice of only those above it).
    AddWordsDialog(std::vector<UnknownWord> words, int level, QWidget *parent = nullptr);

    // The checked words shown, each with its sentence.
    std::vector<std::pair<QString, QString>> chosen() const;

private:
    void fill();
    void count();

    std::vector<UnknownWord> m_words;
    QCheckBox *m_aboveOnly;
    QTreeWidget *m_list;
    QLabel *m_count;
};
