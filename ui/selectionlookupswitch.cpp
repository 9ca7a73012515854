/*
 * Builds the switch's action, its source menu and the tool button once, then makes and drops the
 * rest as the switch turns. restore reads the stored source and returns whether the switch was on,
 * and the window then calls setOn. Turning it on makes a SelectionWatcher whose textSelected goes
 * to lookUp, adds a tray icon where the desktop has one, and reads the tables on the next
 * event-loop turn. Turning it off deletes the watcher and the tray and hides the pop-up, which
 * popup() makes once and keeps. lookUp screens the text, asks the annotator, and then shows or
 * hides the pop-up.
 */
#include "selectionlookupswitch.h"

#include "annotate.h"
#include "segtables.h"
#include "selectionlookup.h"
#include "selectionpopup.h"
#include "selectionwatcher.h"
#include "words.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace {

// Settings keys; restore takes any stored source other than "clipboard", or none at all, as the
// selection.
const QString kLookupKey = QStringLiteral("lookup/selectedText");
const QString kSourceKey = QStringLiteral("lookup/source"); // "selection" or "clipboard"

} // namespace

// Only the action, the source menu and the button are made here; m_watcher, m_popup and m_tray
// stay null until the switch or a lookup needs them.
SelectionLookupSwitch::SelectionLookupSwitch(QWidget *parent)
    : QObject(parent), m_parent(parent)
{
    setObjectName(QStringLiteral("selectionLookup"));
    m_on = new QAction(QStringLiteral("Look up selected text"), this);
    m_on->setObjectName(QStringLiteral("actLookUpSelection"));
    m_on->setCheckable(true);
    m_on->setToolTip(QStringLiteral("Look up selected text: Chinese you select (or copy) in any program "
                                    "is shown in a small pop-up by the mouse"));
    // setOn is both this slot and the public entry, so checking the action and calling setOn end
    // in the same code.
    connect(m_on, &QAction::toggled, this, &SelectionLookupSwitch::setOn);

    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("lookupMenu"));
    auto *sources = new QActionGroup(menu);
    m_primary = menu->addAction(QStringLiteral("Selected text (as soon as it is selected)"));
    m_primary->setObjectName(QStringLiteral("actLookUpPrimary"));
    m_clipboard = menu->addAction(QStringLiteral("Copied text (Ctrl+C)"));
    m_clipboard->setObjectName(QStringLiteral("actLookUpClipboard"));
    for (QAction *a : {m_primary, m_clipboard}) {
        a->setCheckable(true);
        sources->addAction(a);
    }
    m_primary->setChecked(true);
    // Whether the desktop offers selections is asked only when the menu
    // opens or the switch is on: nothing of this is made at start-up.
    connect(menu, &QMenu::aboutToShow, this, &SelectionLookupSwitch::updateSources);
    // A choice is stored at once and passed to a running watcher; with the switch off there is no
    // watcher, and setOn later reads the checked action instead.
    connect(sources, &QActionGroup::triggered, this, [this](QAction *chosen) {
        const bool clipboard = chosen == m_clipboard;
        if (m_settings)
            m_settings->setValue(kSourceKey, clipboard ? QStringLiteral("clipboard") : QStringLiteral("selection"));
        if (m_watcher)
            m_watcher->setSource(clipboard ? SelectionWatcher::Source::Clipboard : SelectionWatcher::Source::Selection);
    });

    m_button = new QToolButton(parent);
    m_button->setObjectName(QStringLiteral("btLookUp"));
    m_button->setDefaultAction(m_on);
    m_button->setMenu(menu);
    // MenuButtonPopup splits the button: its face toggles m_on, its arrow opens the source menu.
    m_button->setPopupMode(QToolButton::MenuButtonPopup);
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_button->setFocusPolicy(Qt::TabFocus);
    m_button->setFixedHeight(25);
}

// Until this runs m_settings is null and setOn and the source menu store nothing; `settings` is
// used without a null check, so it must not be null.
bool SelectionLookupSwitch::restore(QSettings *settings)
{
    m_settings = settings;
    const bool clipboard = m_settings->value(kSourceKey).toString() == QStringLiteral("clipboard");
    (clipboard ? m_clipboard : m_primary)->setChecked(true);
    // False on a first run, when the key is absent.
    return m_settings->value(kLookupKey, false).toBool();
}

// Runs when the menu opens and on each switch-on. setChecked does not emit the group's triggered
// signal, so the stored source is left as it was; a running watcher falls back to the clipboard by
// itself.
void SelectionLookupSwitch::updateSources()
{
    if (SelectionWatcher::selectionOffered()) {
        m_primary->setEnabled(true);
        m_primary->setText(QStringLiteral("Selected text (as soon as it is selected)"));
        return;
    }
    // Wayland without XWayland: no program sees another's selection.
    m_primary->setEnabled(false);
    m_primary->setText(QStringLiteral("Selected text: this desktop does not share selections; copy instead"));
    m_clipboard->setChecked(true);
}

// The first check keeps the action and the state in step. E.g. setOn(true) with the action
// unchecked: setChecked(true) emits toggled(true), which calls setOn(true) again, and that call
// runs the body once.
void SelectionLookupSwitch::setOn(bool on)
{
    if (m_on->isChecked() != on)
        return m_on->setChecked(on); // comes back here through toggled
    if (m_settings)
        m_settings->setValue(kLookupKey, on);
    // Off: the tray's menu goes with the tray through the destroyed connection; the pop-up is only
    // hidden, not deleted.
    if (!on) {
        delete m_watcher;
        m_watcher = nullptr;
        if (m_popup)
            m_popup->hide();
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    // A second switch-on while a watcher exists does nothing, so no second watcher or tray icon is
    // made.
    if (m_watcher)
        return;
    // Runs before the watcher is made, so m_clipboard's check already says whether selections can
    // be read.
    updateSources();
    m_watcher = new SelectionWatcher(m_clipboard->isChecked() ? SelectionWatcher::Source::Clipboard
                                                              : SelectionWatcher::Source::Selection,
                                     this);
    connect(m_watcher, &SelectionWatcher::textSelected, this, &SelectionLookupSwitch::lookUp);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(m_parent->window()->windowIcon(), this);
        m_tray->setObjectName(QStringLiteral("trayIcon"));
        m_tray->setToolTip(QStringLiteral("Tavrel: looking up selected text"));
        // The menu is parented to the window, not to the tray, so it is deleted by the deleteLater
        // tied to the tray's destruction.
        auto *menu = new QMenu(m_parent->window());
        menu->addAction(m_on);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Show Tavrel"), this, &SelectionLookupSwitch::windowRequested);
        menu->addAction(QStringLiteral("Quit"), this, &SelectionLookupSwitch::quitRequested);
        connect(m_tray, &QObject::destroyed, menu, &QObject::deleteLater);
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A plain click on the icon brings the window; the right-click opens the context menu.
            if (reason == QSystemTrayIcon::Trigger)
                emit windowRequested();
        });
        m_tray->show();
    }
    // The tables read now rather than at the first selection.
    QTimer::singleShot(0, this, [this] { annotator(); });
}

// Passes the cached annotator, m_serial and both tables to refreshAnnotator and returns what it
// leaves in m_annotator; the tables are asked for again on each call.
Annotator *SelectionLookupSwitch::annotator()
{
    const auto tables = segmentTables();
    if (!tables)
        return nullptr;
    refreshAnnotator(m_annotator, m_serial, tables, wordTable());
    return m_annotator.get();
}

SelectionPopup *SelectionLookupSwitch::popup()
{
    // Made on first use and parented to the main window, not to this object; its four requests are
    // passed on unchanged as this object's signals.
    if (!m_popup) {
        m_popup = new SelectionPopup(m_parent->window());
        connect(m_popup, &SelectionPopup::cardRequested, this, &SelectionLookupSwitch::cardRequested);
        connect(m_popup, &SelectionPopup::readerRequested, this, &SelectionLookupSwitch::readerRequested);
        connect(m_popup, &SelectionPopup::addToStudyRequested, this, &SelectionLookupSwitch::addToStudyRequested);
        connect(m_popup, &SelectionPopup::speakRequested, this, &SelectionLookupSwitch::speakRequested);
    }
    return m_popup;
}

void SelectionLookupSwitch::lookUp(const QString &text)
{
    // A new selection with nothing to look up takes the last one's pop-up
    // away. Cheap refusals first: Latin text, a page, junk need no tables.
    const auto nothing = [this] {
        if (m_popup)
            m_popup->hide();
    };
    if (screenSelection(text) != SelectionLookup::Outcome::Words)
        return nothing();
    Annotator *tables = annotator();
    if (!tables) {
        nothing();
        // Reported on each selection that gets this far while the tables are missing.
        emit problem(segmentTablesError());
        return;
    }
    // A second Words check, because passing the screen does not mean the annotator finds words.
    const SelectionLookup lookup = lookUpSelection(text, *tables);
    if (lookup.outcome != SelectionLookup::Outcome::Words)
        return nothing();
    // The position is read when the lookup ends, not where the selection began.
    popup()->showLookup(lookup, QCursor::pos());
}
