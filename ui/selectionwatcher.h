// Watches the text the user selects (X11's primary selection) or copies
// (the clipboard) in other programs, and says when new text is there.
// Tavrel's own selections and copies are not reported.
#pragma once

#include <QObject>
#include <QTimer>

class SelectionWatcher : public QObject {
    Q_OBJECT
public:
    enum class Source { Selection, Clipboard };

    explicit SelectionWatcher(Source source, QObject *parent = nullptr);

    // Where the selection is read from; the clipboard where the desktop
    // offers no selection (Wayland without XWayland).
    void setSource(Source source);
    Source source() const { return m_source; }
    // Whether the desktop gives programs each other's selections.
    static bool selectionOffered();

    // A selection grows while the mouse drags: it is read once it has
    // rested this long.
    static constexpr int kRestMs = 40;

signals:
    void textSelected(const QString &text);

private:
    void changed();
    void read();

    Source m_source;
    QTimer m_rest;
};
