// F1 and the "help" command word open the usage page.
#include "help.h"

#include "form1.h"

#include <QDialog>
#include <QFile>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

// Only lines starting with "## " count as headings, compared after trimming. "## Install" ends the
// scan even when it comes before the usage heading, which gives an empty result. Once `in` is set
// it is never cleared, so other headings after "## Using Tavrel" stay in the text.
QString usageSection(const QString &readme)
{
    const QStringList lines = readme.split(u'\n');
    QStringList out;
    bool in = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("## "))) {
            const QString heading = line.trimmed();
            if (heading == u"## Install")
                break;
            in = in || heading == u"## Using Tavrel";
        }
        // The usage heading line is kept itself, because `in` is set before this test. Example:
        // "## Using Tavrel", "Press F1", "![shot](a.png)", "## Install" gives "## Using
        // Tavrel\nPress F1".
        if (in && !line.trimmed().startsWith(QLatin1String("![")))
            out.append(line);
    }
    return out.join(u'\n').trimmed();
}

void TForm1::showHelp()
{
    // The page is built once and found again by object name among the window's children. Later
    // calls show and raise the same dialog, with whatever size the user gave it.
    auto *page = findChild<QDialog *>(QStringLiteral("helpPage"));
    if (!page) {
        page = new QDialog(this);
        page->setObjectName(QStringLiteral("helpPage"));
        page->setWindowTitle(QStringLiteral("Using Tavrel"));
        auto *text = new QTextBrowser(page);
        text->setObjectName(QStringLiteral("helpText"));
        QFile readme(QStringLiteral(":/README.md"));
        QString usage;
        // If the resource won't open or has no usage section, usage stays empty and the fallback
        // sentence is shown.
        if (readme.open(QIODevice::ReadOnly))
            usage = usageSection(QString::fromUtf8(readme.readAll()));
        text->setMarkdown(usage.isEmpty() ? QStringLiteral("The usage page is missing from this build.") : usage);
        auto *box = new QVBoxLayout(page);
        box->addWidget(text);
        page->resize(640, 520);
        page->setMinimumSize(320, 240);
    }
    page->show();
    page->raise();
    page->activateWindow();
}
