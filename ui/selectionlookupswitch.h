// Looking up text selected in other programs, as the main window offers it:
// the "Look up selected text" switch (a button with a menu choosing the
// selection or the clipboard, and a tray icon's menu while it is on),
// remembered in the settings; the watcher and the pop-up, made only while
// it is on. What the pop-up's buttons ask is left to the window's signals.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class Annotator;
class QAction;
class QSettings;
class QSystemTrayIcon;
class QToolButton;
class QWidget;
class SelectionPopup;
class SelectionWatcher;

class SelectionLookupSwitch : public QObject {
    Q_OBJECT
public:
    // The button is made in `parent`.
    explicit SelectionLookupSwitch(QWidget *parent);

    QToolButton *button() const { return m_button; }
    QAction *switchAction() const { return m_on; }
    // Takes the choices kept in `settings` (and keeps later ones there);
    // true when it was on in the last run (the window turns it on once it
    // is up).
    bool restore(QSettings *settings);
    void setOn(bool on);

    // Looks `text` up and shows the pop-up by the mouse, or takes it away
    // when there is nothing to look up.
    void lookUp(const QString &text);
    SelectionPopup *popup(); // made on first use

signals:
    void cardRequested(const QString &word);
    void readerRequested(const QString &text);
    void addToStudyRequested(const QString &word);
    void speakRequested(const QString &pinyin);
    void windowRequested();
    void quitRequested();
    // A message for the window's status line (the reader's tables missing).
    void problem(const QString &message);

private:
    void updateSources();
    Annotator *annotator(); // nullptr when the reader's tables cannot be read

    QSettings *m_settings = nullptr;
    QWidget *m_parent;
    QAction *m_on, *m_primary, *m_clipboard;
    QToolButton *m_button;
    SelectionWatcher *m_watcher = nullptr;
    SelectionPopup *m_popup = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    std::shared_ptr<Annotator> m_annotator;
    std::uint64_t m_serial = 0;
};
