// The main window's part of looking up text selected in other programs: the
// "Look up selected text" switch (a button under the dictionary memo, its
// menu choosing the selection or the clipboard, and the tray icon's menu),
// remembered; the watcher and the pop-up, made only while it is on; and the
// pop-up's buttons, answered as the reader's are.
#include "form1.h"

#include "annotate.h"
#include "errors.h"
#include "readerwindow.h"
#include "segtables.h"
#include "selectionlookup.h"
#include "selectionpopup.h"
#include "selectionwatcher.h"
#include "speechplayer.h"
#include "studylist.h"
#include "synth.h"
#include "words.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QToolButton>

namespace {

const QString kLookupKey = QStringLiteral("lookup/selectedText");
const QString kSourceKey = QStringLiteral("lookup/source"); // "selection" or "clipboard"

} // namespace

void TForm1::buildLookupControls(QWidget *parent)
{
    actLookUpSelection = new QAction(QStringLiteral("Look up selected text"), this);
    actLookUpSelection->setObjectName(QStringLiteral("actLookUpSelection"));
    actLookUpSelection->setCheckable(true);
    actLookUpSelection->setToolTip(QStringLiteral("Look up selected text: Chinese you select (or copy) in any program "
                                                  "is shown in a small pop-up by the mouse"));
    connect(actLookUpSelection, &QAction::toggled, this, &TForm1::setSelectionLookup);

    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("lookupMenu"));
    auto *sources = new QActionGroup(menu);
    actLookUpPrimary = menu->addAction(QStringLiteral("Selected text (as soon as it is selected)"));
    actLookUpPrimary->setObjectName(QStringLiteral("actLookUpPrimary"));
    actLookUpClipboard = menu->addAction(QStringLiteral("Copied text (Ctrl+C)"));
    actLookUpClipboard->setObjectName(QStringLiteral("actLookUpClipboard"));
    for (QAction *a : {actLookUpPrimary, actLookUpClipboard}) {
        a->setCheckable(true);
        sources->addAction(a);
    }
    actLookUpPrimary->setChecked(true);
    // Whether the desktop offers selections is asked only when the menu
    // opens or the switch is on: nothing of this is made at start-up.
    connect(menu, &QMenu::aboutToShow, this, &TForm1::updateLookupSources);
    connect(sources, &QActionGroup::triggered, this, [this](QAction *chosen) {
        const bool clipboard = chosen == actLookUpClipboard;
        m_settings->setValue(kSourceKey, clipboard ? QStringLiteral("clipboard") : QStringLiteral("selection"));
        if (m_selectionWatcher)
            m_selectionWatcher->setSource(clipboard ? SelectionWatcher::Source::Clipboard
                                                    : SelectionWatcher::Source::Selection);
    });

    btLookUp = new QToolButton(parent);
    btLookUp->setObjectName(QStringLiteral("btLookUp"));
    btLookUp->setDefaultAction(actLookUpSelection);
    btLookUp->setMenu(menu);
    btLookUp->setPopupMode(QToolButton::MenuButtonPopup);
    btLookUp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btLookUp->setFocusPolicy(Qt::TabFocus);
    btLookUp->setFixedHeight(25);
}

void TForm1::restoreSelectionLookup()
{
    const bool clipboard = m_settings->value(kSourceKey).toString() == QStringLiteral("clipboard");
    (clipboard ? actLookUpClipboard : actLookUpPrimary)->setChecked(true);
    if (!m_settings->value(kLookupKey, false).toBool())
        return;
    // On from the last run: made once the window is up.
    afterFirstFrame(300, [this] { actLookUpSelection->setChecked(true); });
}

void TForm1::updateLookupSources()
{
    if (SelectionWatcher::selectionOffered()) {
        actLookUpPrimary->setEnabled(true);
        actLookUpPrimary->setText(QStringLiteral("Selected text (as soon as it is selected)"));
        return;
    }
    // Wayland without XWayland: no program sees another's selection.
    actLookUpPrimary->setEnabled(false);
    actLookUpPrimary->setText(QStringLiteral("Selected text: this desktop does not share selections; copy instead"));
    actLookUpClipboard->setChecked(true);
}

void TForm1::setSelectionLookup(bool on)
{
    m_settings->setValue(kLookupKey, on);
    if (!on) {
        delete m_selectionWatcher;
        m_selectionWatcher = nullptr;
        if (m_selectionPopup)
            m_selectionPopup->hide();
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    if (m_selectionWatcher)
        return;
    updateLookupSources();
    m_selectionWatcher = new SelectionWatcher(actLookUpClipboard->isChecked() ? SelectionWatcher::Source::Clipboard
                                                                              : SelectionWatcher::Source::Selection,
                                              this);
    connect(m_selectionWatcher, &SelectionWatcher::textSelected, this, &TForm1::lookUpSelectedText);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setObjectName(QStringLiteral("trayIcon"));
        m_tray->setToolTip(QStringLiteral("Tavrel: looking up selected text"));
        auto *menu = new QMenu(this);
        menu->addAction(actLookUpSelection);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Show Tavrel"), this, &TForm1::comeToFront);
        menu->addAction(QStringLiteral("Quit"), this, &QWidget::close);
        connect(m_tray, &QObject::destroyed, menu, &QObject::deleteLater);
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                comeToFront();
        });
        m_tray->show();
    }
    // The tables read now rather than at the first selection.
    QTimer::singleShot(0, this, [this] { lookupAnnotator(); });
}

Annotator *TForm1::lookupAnnotator()
{
    const auto tables = segmentTables();
    if (!tables)
        return nullptr;
    refreshAnnotator(m_lookupAnnotator, m_lookupSerial, tables, wordTable());
    return m_lookupAnnotator.get();
}

SelectionPopup *TForm1::selectionPopup()
{
    if (!m_selectionPopup) {
        m_selectionPopup = new SelectionPopup(this);
        connect(m_selectionPopup, &SelectionPopup::cardRequested, this, [this](const QString &word) {
            showText(word);
            comeToFront();
        });
        connect(m_selectionPopup, &SelectionPopup::readerRequested, this, [this](const QString &text) {
            readerForm()->setText(text);
            btReaderClick();
        });
        connect(m_selectionPopup, &SelectionPopup::addToStudyRequested, this, [this](const QString &word) {
            const QString said = studyList().add(word);
            setStatus(said);
            m_selectionPopup->say(said);
        });
        connect(m_selectionPopup, &SelectionPopup::speakRequested, this, [this](const QString &pinyin) {
            const QString reason = m_speech->unavailableReason();
            if (!reason.isEmpty())
                return m_selectionPopup->say(reason);
            try {
                m_speech->play(synthesizePinyin(pinyin));
                m_selectionPopup->say(QString());
            } catch (const DataError &e) {
                m_selectionPopup->say(e.message());
            }
        });
    }
    return m_selectionPopup;
}

void TForm1::lookUpSelectedText(const QString &text)
{
    // A new selection with nothing to look up takes the last one's pop-up
    // away. Cheap refusals first: Latin text, a page, junk need no tables.
    const auto nothing = [this] {
        if (m_selectionPopup)
            m_selectionPopup->hide();
    };
    if (screenSelection(text) != SelectionLookup::Outcome::Words)
        return nothing();
    Annotator *annotator = lookupAnnotator();
    if (!annotator) {
        nothing();
        return setStatus(segmentTablesError(), false, true);
    }
    const SelectionLookup lookup = lookUpSelection(text, *annotator);
    if (lookup.outcome != SelectionLookup::Outcome::Words)
        return nothing();
    selectionPopup()->showLookup(lookup, QCursor::pos());
}
