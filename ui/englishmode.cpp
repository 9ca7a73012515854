// The English search mode of the command line: characters by meaning. The
// search and the choose step are those of the other modes; what is its own
// is the button and building the index while the user types.
#include "form1.h"

#include "english_index.h"

#include <QTimer>

void TForm1::btEnglishClick()
{
    edCommand->setText(QStringLiteral("english"));
    btRunClick();
}

void TForm1::enterEnglishMode()
{
    setSearchMode(4);
    // The index takes a moment to build; build it while the user types.
    QTimer::singleShot(0, this, [] { englishIndex(); });
}
