// Back and Forward through the characters shown in this run, and the last
// one shown remembered for the next start.
#include "form1.h"

#include "lookup_index.h"
#include "memoview.h"
#include "pinyinstyle.h"
#include "speechplayer.h"
#include "synth.h"
#include "tables.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace {

const QString kLastShownKey = QStringLiteral("history/lastShown"); // a GB code such as D6D0

// Every write of the settings file ends in a sync to disk, which costs more
// than the character change that asked for it: changes are written at most
// every two seconds, and whatever is pending when the settings go.
class ThrottledSync : public QObject {
public:
    explicit ThrottledSync(QSettings *settings)
        : QObject(settings)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(2000);
        connect(&m_timer, &QTimer::timeout, settings, &QSettings::sync);
        settings->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        if (!m_timer.isActive())
            m_timer.start();
        return true;
    }

private:
    QTimer m_timer;
};

// The mouse's back and forward buttons, pressed anywhere over the window;
// the press goes to whichever child is under the pointer, so it is caught
// on its way there.
class MouseHistoryButtons : public QObject {
public:
    explicit MouseHistoryButtons(TForm1 *form)
        : QObject(form), m_form(form)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
        if ((b != Qt::BackButton && b != Qt::ForwardButton) || static_cast<QWidget *>(watched)->window() != m_form)
            return false;
        b == Qt::BackButton ? m_form->btBackClick() : m_form->btForwardClick();
        return true;
    }

private:
    TForm1 *m_form;
};

} // namespace

void TForm1::buildSoundAndHistoryControls()
{
    btBack->setToolTip(QStringLiteral("Back to the character shown before (Alt+Left)"));
    btForward->setToolTip(QStringLiteral("Forward again (Alt+Right)"));
    btBack->setEnabled(false);
    btForward->setEnabled(false);

    m_speech = new SpeechPlayer(this);
    auto showSound = [this] {
        const QString noSound = m_speech->unavailableReason();
        btSpeak->setEnabled(noSound.isEmpty());
        btSpeak->setToolTip(noSound.isEmpty() ? QStringLiteral("Speak the character's main reading (Ctrl+R)") : noSound);
    };
    showSound();
    // The sound device and the engine are looked for once the window is up,
    // not while it starts nor on the first press.
    if (m_speech->unavailableReason().isEmpty())
        afterFirstFrame(500, [this, showSound] {
            m_speech->findDevice();
            showSound();
            if (m_speech->unavailableReason().isEmpty())
                loadSpeechEngine();
        });
}

void TForm1::updateHistoryButtons()
{
    btBack->setEnabled(m_history.canGoBack());
    btForward->setEnabled(m_history.canGoForward());
}

void TForm1::recordShown()
{
    if (!m_historyReady)
        return; // start-up shows the first character before the remembered one
    if (!m_movingInHistory)
        m_history.visit(gbIdx);
    updateHistoryButtons();
    // Kept by QSettings and written out later (see ThrottledSync), not on every step.
    const QString &code = gbDatabase[std::clamp(dbIdx, 0, kGbChars)].gbcode;
    if (!code.isEmpty())
        m_settings->setValue(kLastShownKey, code);
}

void TForm1::restoreLastShown()
{
    const QString code = m_settings->value(kLastShownKey).toString();
    const int position = code.isEmpty() ? 0 : lastPositionWithCode(code);
    m_historyReady = true;
    if (position > 0) {
        gbIdx = position;
        ShowProps();
    } else {
        recordShown();
    }
}

void TForm1::moveInHistory(int position)
{
    if (position < 1 || position > kGbChars)
        return;
    m_movingInHistory = true;
    gbIdx = position;
    ShowProps();
    m_movingInHistory = false;
    // An entry made by a search brings its list back, ready to be chosen
    // from again; any other ends a choose step.
    const int list = m_history.currentList();
    if (m_lists.find(list))
        showList(list);
    else
        leaveChooseStep();
}

void TForm1::btBackClick()
{
    moveInHistory(m_history.back());
}

void TForm1::btForwardClick()
{
    moveInHistory(m_history.forward());
}

void TForm1::connectSoundAndHistory()
{
    connect(btBack, &QPushButton::clicked, this, &TForm1::btBackClick);
    connect(btForward, &QPushButton::clicked, this, &TForm1::btForwardClick);
    connect(btSpeak, &QPushButton::clicked, this, &TForm1::btSpeakClick);
    connect(Memo1, &MemoView::contextMenuOpening, this, &TForm1::addSpeakLineAction);
    new MouseHistoryButtons(this);
    // Shortcuts of their own rather than the buttons': a button's shortcut
    // clicks it after a delay and drops presses that come quicker.
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, this, &TForm1::btBackClick);
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this, this, &TForm1::btForwardClick);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this, this, &TForm1::btSpeakClick);
    m_settings = new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavrel"),
                               QStringLiteral("Tavrel"), this);
    new ThrottledSync(m_settings);
    // Tone marks or numbers, as last chosen; numbers the first time.
    pinyinStyle().setToneMarks(m_settings->value(QStringLiteral("display/toneMarks"), false).toBool());
    btToneMarks->setChecked(pinyinStyle().toneMarks());
}
