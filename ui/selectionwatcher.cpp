/*
 * Turns change signals from the clipboard into one report per change. Each change restarts a
 * single-shot timer, and when it fires read takes the current source's text and emits
 * textSelected. Both Qt signals stay connected and m_source decides which one counts, so setSource
 * needs no reconnecting.
 */
#include "selectionwatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

SelectionWatcher::SelectionWatcher(Source source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, &SelectionWatcher::read);
    QClipboard *clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::selectionChanged, this, [this] {
        if (m_source == Source::Selection)
            changed();
    });
    connect(clipboard, &QClipboard::dataChanged, this, [this] {
        if (m_source == Source::Clipboard)
            changed();
    });
    setSource(source);
}

bool SelectionWatcher::selectionOffered()
{
    return QGuiApplication::clipboard()->supportsSelection();
}

void SelectionWatcher::setSource(Source source)
{
    // Asking for the selection where none is offered gives the clipboard.
    m_source = source == Source::Selection && !selectionOffered() ? Source::Clipboard : source;
    // Drops a change still waiting from the old source.
    m_rest.stop();
}

void SelectionWatcher::changed()
{
    m_rest.start();
}

void SelectionWatcher::read()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QClipboard::Mode mode = m_source == Source::Selection ? QClipboard::Selection : QClipboard::Clipboard;
    // What a Tavrel window selected or copied is the user reading Tavrel.
    if (mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard())
        return;
    const QMimeData *data = clipboard->mimeData(mode);
    // Data without text, such as a copied image, emits nothing.
    if (!data || !data->hasText())
        return;
    const QString text = data->text();
    if (!text.isEmpty())
        emit textSelected(text);
}
