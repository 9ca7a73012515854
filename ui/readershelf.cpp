/*
 * Keeps the reader's texts on a shelf in the study list's store. The box's text is either the
 * current shelf entry (m_current, with m_kept its body as last written) or detached (m_current 0).
 * keepNow writes the box's text or place into the current entry, textRead adds a new text, and
 * open swaps the box to another entry after keeping the one before. Every write goes through
 * change, where a DataError stops writing until another study list is set. A timer writes the
 * place after scrolling, an event filter treats a paste over the whole text as a new text, and
 * m_deleted holds one deletion for Undo.
 */
#include "readershelf.h"

#include "errors.h"
#include "fonts.h"
#include "readerview.h"
#include "readerwindow.h"
#include "readfile.h"
#include "studylist.h"
#include "textinput.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The list's column order, also used as indices for item data and tooltips.
enum Column { Title, From, LastRead };

QString lastReadText(std::int64_t at)
{
    // Seconds since the epoch shown in local time as year-month-day hours:minutes.
    return QDateTime::fromSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace

ReaderShelf::ReaderShelf(ReaderWindow *reader, QPlainTextEdit *input)
    : QObject(reader)
    , m_reader(reader)
    , m_input(input)
{
    m_textsButton = new QPushButton(QStringLiteral("Texts"), reader);
    m_textsButton->setObjectName(QStringLiteral("btReaderTexts"));
    m_textsButton->setCheckable(true);
    m_textsButton->setToolTip(QStringLiteral("The texts you have read, each kept with your place in it: Enter or a "
                                             "double-click opens one there, Delete takes one off"));
    m_newButton = new QPushButton(QStringLiteral("New text"), reader);
    m_newButton->setObjectName(QStringLiteral("btReaderNewText"));
    m_newButton->setToolTip(QStringLiteral("An empty box for a new text to paste or type; the text now in the box "
                                           "stays among your Texts"));
    m_undoButton = new QPushButton(QStringLiteral("Undo"), reader);
    m_undoButton->setObjectName(QStringLiteral("btReaderUndoDelete"));
    // Shown only after a deletion, for undoDelete.
    m_undoButton->setVisible(false);

    m_panel = new QWidget(reader);
    m_panel->setObjectName(QStringLiteral("readerTextsPanel"));
    m_list = new QTreeWidget(m_panel);
    m_list->setObjectName(QStringLiteral("readerTexts"));
    m_list->setFont(readableFont(m_list->font())); // titles in hanzi as large as Latin ones
    m_list->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("From"), QStringLiteral("Last read")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // Widths of their own: sizing a column to its contents measures every
    // row of a long shelf each time it is filled.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(Title, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(From, QHeaderView::Interactive);
    m_list->header()->setSectionResizeMode(LastRead, QHeaderView::Interactive);
    const QFontMetrics metrics = m_list->fontMetrics();
    // Starting widths measured from sample text in the list's font: a file name for From and a
    // time in lastReadText's format for Last read.
    m_list->header()->resizeSection(From, metrics.horizontalAdvance(QStringLiteral("file-name.txt")));
    m_list->header()->resizeSection(LastRead, metrics.horizontalAdvance(QStringLiteral("2026-12-31 23:59")) + 12);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *remove = new QAction(QStringLiteral("Delete…"), m_list);
    remove->setObjectName(QStringLiteral("actReaderDeleteText"));
    m_list->addAction(remove);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // Shown beside the text at a width of its own (a splitter gives a
    // panel hidden at first none).
    m_panel->setMinimumWidth(m_list->fontMetrics().averageCharWidth() * 52);
    m_panel->setVisible(false);
    m_list->installEventFilter(this);
    m_input->installEventFilter(this);

    // Single-shot and restarted by each scroll, so the place is written once, a second after
    // scrolling stops, rather than on every step.
    m_placeTimer.setSingleShot(true);
    m_placeTimer.setInterval(1000);
    connect(&m_placeTimer, &QTimer::timeout, this, &ReaderShelf::keepNow);
    connect(m_reader->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // A detached text has no entry to hold a place.
        if (m_current != 0)
            m_placeTimer.start();
    });
    // An emptied box leaves its text on the shelf as last kept: what comes
    // into the box next is a text of its own.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        if (m_input->document()->isEmpty())
            detach();
    });
    // The list is filled before it is shown.
    connect(m_textsButton, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            refresh();
        m_panel->setVisible(on);
        if (on)
            m_list->setFocus();
    });
    connect(m_newButton, &QPushButton::clicked, this, &ReaderShelf::startNew);
    connect(m_undoButton, &QPushButton::clicked, this, &ReaderShelf::undoDelete);
    connect(remove, &QAction::triggered, this, &ReaderShelf::askDelete);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // refresh stores each entry's id in the Title column's user data.
        open(item->data(Title, Qt::UserRole).toLongLong());
    });
}

ReaderShelf::~ReaderShelf() = default;

template <class F>
bool ReaderShelf::change(F &&f)
{
    // Writes run only while a shelf exists and writing has not failed. The first DataError sets
    // m_writable false, so every later change returns false without trying until setStudyList
    // makes a new shelf. The result is whether f ran without error.
    if (!m_shelf || !m_writable)
        return false;
    try {
        f();
        return true;
    } catch (const DataError &e) {
        m_writable = false;
        m_reader->showMessage(e.message() + QStringLiteral(" The text is kept in reader.txt instead."));
        return false;
    }
}

void ReaderShelf::setStudyList(StudyList *list)
{
    if (list == m_study)
        return;
    // The old text is kept under the old list before everything is reset.
    keepNow();
    m_study = list;
    m_shelf.reset();
    m_current = 0;
    m_kept.clear();
    m_deleted.reset();
    m_undoButton->setVisible(false);
    // Set in advance, so with no list the panel's one row says why.
    m_unavailable = QStringLiteral("No shelf of texts without a study list");
    if (!list)
        return;
    m_shelf = std::make_unique<TextShelf>(list->store());
    m_writable = true;
    carryOldText();
    try {
        const std::vector<ShelfEntry> entries = m_shelf->list();
        // The first entry the shelf lists is opened into the box.
        if (!entries.empty())
            open(entries.front().id);
    } catch (const DataError &e) {
        m_shelf.reset(); // the list is refused: the text stays in reader.txt
        m_unavailable = e.message();
        m_reader->showMessage(e.message());
    }
    if (m_panel->isVisible())
        refresh();
}

// The one text an earlier Tavrel kept, put on the shelf once.
void ReaderShelf::carryOldText()
{
    // An empty file counts as carried with nothing added; a failed add leaves the file, so its
    // text is not lost.
    const QString path = ReaderWindow::savedTextPath();
    if (!QFileInfo::exists(path))
        return;
    QString text;
    try {
        text = fromCodePoints(decodeText(readTextFile(path)));
    } catch (const DataError &) {
        return; // said when the window read it; the file is left as it is
    }
    const bool kept = text.isEmpty() || change([&] { m_shelf->add(text, QString(), m_study->now()); });
    if (kept && !QFile::remove(path))
        m_reader->showMessage(QStringLiteral("%1 cannot be removed; its text is on the shelf").arg(path));
}

void ReaderShelf::leave()
{
    // Keeping before detaching writes the text and place out, so what comes into the box next goes
    // on as a new entry.
    keepNow();
    detach();
}

void ReaderShelf::detach()
{
    // With m_kept cleared, even the same text is treated as new by textRead.
    m_current = 0;
    m_kept.clear();
    m_placeTimer.stop();
    if (m_panel->isVisible())
        refresh();
}

std::int64_t ReaderShelf::place() const
{
    const ReaderView *view = m_reader->view();
    const int top = view->topSegment();
    // The offset where the view's top segment starts: top segment 3 starting at offset 120 gives
    // 120; with no segment or no reading it is 0.
    return top >= 0 && view->reading() ? view->reading()->segments[size_t(top)].start : 0;
}

void ReaderShelf::keepNow()
{
    m_placeTimer.stop();
    if (!keeping())
        return;
    if (m_current == 0)
        return textRead(); // a text not read yet (typed a moment ago, or no tables to read it with)
    // Text equal to m_kept only moves the place; otherwise the body is rewritten with it. found is
    // false when the entry is no longer on the shelf.
    const QString text = m_input->toPlainText();
    // An empty box never overwrites its entry.
    if (text.isEmpty())
        return;
    bool found = true;
    const std::int64_t id = m_current;
    change([&] {
        found = text == m_kept ? m_shelf->setPlace(id, place(), m_study->now())
                               : m_shelf->setBody(id, text, place(), m_study->now());
    });
    if (found) {
        const bool edited = text != m_kept;
        m_kept = text;
        if (edited && m_panel->isVisible())
            refresh(); // its title and length
    } else {
        detach(); // taken off meanwhile (another window): the text goes on again
        textRead();
    }
}

void ReaderShelf::textRead()
{
    if (!keeping())
        return;
    const QString text = m_input->toPlainText();
    if (text.isEmpty() || text == m_kept)
        return;
    // With a current entry the text is an edit of it, written by keepNow.
    if (m_current != 0)
        return keepNow();
    std::int64_t id = 0;
    bool added = false;
    // When add reports the text as not new, the id is that of the entry already holding it.
    if (!change([&] { id = m_shelf->add(text, QString(), m_study->now(), &added); }))
        return;
    m_current = id;
    m_kept = text;
    if (!added) {
        // A text the shelf holds already: where it was left there.
        try {
            if (const auto held = m_shelf->open(id))
                goTo(held->position);
        } catch (const DataError &e) {
            m_reader->showMessage(e.message());
        }
    }
    if (m_panel->isVisible())
        refresh();
}

bool ReaderShelf::openNew(const QString &text, const QString &path)
{
    if (!keeping())
        return false;
    // The present text is kept first; m_current is then reset so open does not take its same-id
    // shortcut when add returns the current entry.
    keepNow();
    std::int64_t id = 0;
    if (!change([&] { id = m_shelf->add(text, path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath(), m_study->now()); }))
        return false;
    m_current = 0; // shown afresh, even when it is the text in the box
    open(id);
    // False when open could not read the entry back.
    return m_current == id;
}

void ReaderShelf::open(std::int64_t id)
{
    if (!m_shelf || id == 0)
        return;
    // The same entry only focuses the view: the box already holds it.
    if (id == m_current) {
        m_reader->view()->setFocus();
        return;
    }
    keepNow();
    std::optional<ShelfText> text;
    try {
        text = m_shelf->open(id);
    } catch (const DataError &e) {
        return m_reader->showMessage(e.message());
    }
    // An empty result means the entry was removed meanwhile; the list is refreshed to drop it.
    if (!text) {
        refresh();
        return m_reader->showMessage(QStringLiteral("That text is no longer on the shelf"));
    }
    m_current = id;
    m_kept = text->body;
    m_reader->showText(text->body, text->title);
    goTo(text->position);
    // Opening counts as reading it: the place is written back with the current time.
    change([&] { m_shelf->setPlace(id, text->position, m_study->now()); });
    // goTo's scrolling would have started the timer; the place was just written.
    m_placeTimer.stop();
    if (m_panel->isVisible())
        refresh();
}

// The segment a place falls in goes to the top of the view.
void ReaderShelf::goTo(std::int64_t position)
{
    const ReadText *read = m_reader->view()->reading();
    if (!read || position <= 0)
        return;
    // upper_bound finds the first segment starting after the position, and the one before it holds
    // that position: with starts 0, 40 and 90 and position 55 it points at 90, so segment 1 goes
    // to the top. A position of 0 or less needs no scroll.
    const auto at = std::upper_bound(read->segments.begin(), read->segments.end(), position,
                                     [](std::int64_t p, const Segment &s) { return p < s.start; });
    if (at != read->segments.begin())
        m_reader->view()->scrollToSegment(int(at - read->segments.begin()) - 1);
}

void ReaderShelf::startNew()
{
    // Leaving keeps and detaches the old text before the box is cleared.
    leave();
    m_input->clear();
    m_input->setFocus();
    m_reader->showMessage(keeping() ? QStringLiteral("Paste or type a new text; the one before is among your Texts")
                                    : QStringLiteral("Paste or type a new text"));
}

void ReaderShelf::refresh()
{
    m_list->clear();
    // Without a shelf the list shows one disabled row with the reason, which askDelete then
    // refuses.
    if (!m_shelf) {
        auto *none = new QTreeWidgetItem(m_list, {m_unavailable});
        none->setToolTip(Title, m_unavailable);
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    std::vector<ShelfEntry> entries;
    try {
        entries = m_shelf->list();
    } catch (const DataError &e) {
        return m_reader->showMessage(e.message());
    }
    // A fixed English locale groups the length's digits the same everywhere: 12345 shows as
    // "12,345".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(entries.size()));
    QTreeWidgetItem *current = nullptr;
    for (const ShelfEntry &e : entries) {
        auto *item = new QTreeWidgetItem(
            {e.title, e.source.isEmpty() ? QStringLiteral("pasted") : QFileInfo(e.source).fileName(), lastReadText(e.lastRead)});
        item->setData(Title, Qt::UserRole, qint64(e.id));
        item->setToolTip(Title, QStringLiteral("%1 (%2 characters)").arg(e.title, english.toString(qint64(e.length))));
        item->setToolTip(From, e.source.isEmpty() ? QStringLiteral("pasted or typed") : e.source);
        // The current entry is bolded and selected; otherwise the first row is selected.
        if (e.id == m_current) {
            QFont bold = item->font(Title);
            bold.setBold(true);
            item->setFont(Title, bold);
            current = item;
        }
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_list->setCurrentItem(current ? current : m_list->topLevelItem(0));
}

bool ReaderShelf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_list && key->key() == Qt::Key_Delete) {
            askDelete();
            return true;
        }
        // A paste over the whole text is a new text, the one before kept.
        if (watched == m_input && key->matches(QKeySequence::Paste) && m_current != 0) {
            const QTextCursor cursor = m_input->textCursor();
            // characterCount counts the final paragraph separator, hence the - 1. The filter
            // returns false, so leave runs before the box's own paste replaces the text.
            if (cursor.selectionStart() == 0 && cursor.selectionEnd() >= m_input->document()->characterCount() - 1)
                leave();
        }
    }
    return QObject::eventFilter(watched, event);
}

void ReaderShelf::askDelete()
{
    QTreeWidgetItem *item = m_list->currentItem();
    // The disabled placeholder row has no id to delete.
    if (!item || !m_shelf || !(item->flags() & Qt::ItemIsEnabled))
        return;
    const std::int64_t id = item->data(Title, Qt::UserRole).toLongLong();
    const QString title = item->text(Title);
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Delete a text"),
                                QStringLiteral("Delete “%1” from your texts?").arg(title), QMessageBox::Cancel, m_reader);
    box->setObjectName(QStringLiteral("readerDeleteText"));
    box->setInformativeText(QStringLiteral("Undo on the status line brings it back."));
    QPushButton *yes = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    yes->setObjectName(QStringLiteral("btReaderDeleteTextYes"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    // open shows the box without blocking, and the answer arrives through buttonClicked; the box
    // frees itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, yes, id, title](QAbstractButton *clicked) {
        if (clicked != yes)
            return;
        std::optional<ShelfText> removed;
        if (!change([&] { removed = m_shelf->remove(id); }))
            return;
        // An entry already gone only refreshes the list.
        if (!removed) {
            refresh();
            return;
        }
        // Only the last deletion is held; a new one replaces it.
        m_deleted = std::move(removed);
        m_deletedWasCurrent = id == m_current;
        if (m_deletedWasCurrent) {
            // The text read before it takes its place in the box (emptied
            // first: the text deleted is not kept again).
            m_reader->showText(QString(), QString());
            std::vector<ShelfEntry> entries;
            try {
                entries = m_shelf->list();
            } catch (const DataError &e) {
                m_reader->showMessage(e.message());
            }
            if (!entries.empty())
                open(entries.front().id);
        }
        refresh();
        m_undoButton->setVisible(true);
        m_reader->showMessage(QStringLiteral("“%1” deleted from your texts").arg(title));
    });
    box->open();
}

void ReaderShelf::undoDelete()
{
    // The held text is cleared before restoring, so a failed restore cannot be undone twice.
    m_undoButton->setVisible(false);
    if (!m_deleted)
        return;
    const ShelfText text = *m_deleted;
    m_deleted.reset();
    std::int64_t id = 0;
    if (!change([&] { id = m_shelf->restore(text); }))
        return;
    // The restored entry comes back into the box only if it was the one shown, opened under the id
    // restore returns.
    if (m_deletedWasCurrent)
        open(id);
    else
        refresh();
    m_reader->showMessage(QStringLiteral("“%1” is back among your texts").arg(text.title));
}
