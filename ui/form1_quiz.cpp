// The card's Write button: the writing quiz on the card's character, in a
// window of its own beside the main one, made the first time it is asked.
#include "form1.h"

#include "strokequiz.h"

void TForm1::openWritingQuiz(const QString &glyph)
{
    if (!writingQuiz) {
        writingQuiz = new StrokeQuiz(strokeData(), this);
        writingQuiz->setWindowFlag(Qt::Window);
        writingQuiz->resize(360, 460);
        placeBesideCard(writingQuiz);
        // Written from the card, not from a review: the grade is the
        // learner's own answer, and the window goes.
        connect(writingQuiz, &StrokeQuiz::graded, writingQuiz, &QWidget::close);
    }
    writingQuiz->setWindowTitle(tr("Write %1").arg(glyph));
    writingQuiz->setCharacter(glyph);
    writingQuiz->show();
    writingQuiz->raise();
    writingQuiz->activateWindow();
}
