// The English search mode of the command line: characters by meaning. The
// search and the choose step are those of the other modes; what is its own
// is the button, which toggles back to the mode before, and building the
// index while the user types.
#include "form1.h"

#include "english_index.h"
#include "tables.h"

#include <QTimer>

namespace {
bool isEnglish(std::uint8_t mode)
{
    return mode == 4 || mode == 44;
}
} // namespace

void TForm1::btEnglishClick()
{
    edCommand->setFocus(Qt::OtherFocusReason); // the English is typed there
    if (isEnglish(searchMode)) {
        setSearchMode(m_modeBeforeEnglish);
        return;
    }
    edCommand->setText(QStringLiteral("english"));
    btRunClick();
}

void TForm1::enterEnglishMode()
{
    if (!isEnglish(searchMode))
        m_modeBeforeEnglish = searchMode >= 10 ? searchMode / 11 : searchMode;
    setSearchMode(4);
    // The index takes a moment to build; build it while the user types.
    QTimer::singleShot(0, this, [] { englishIndex(); });
}
