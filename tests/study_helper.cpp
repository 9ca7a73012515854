// A second process on a study list, for the tests of what several processes
// do to one file:
//   study_helper add FILE PREFIX COUNT   adds PREFIX0.. one per transaction
//   study_helper import FILE COUNT       adds item0.. in transactions of 10,
//                                        printing "committed N" after each
// Every text counts as known. Exit code 0 done, 2 on an error (said).
#include "errors.h"
#include "studyadd.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

std::optional<StudyItem> anything(const QString &text)
{
    StudyItem item;
    item.text = text;
    item.pinyin = QStringLiteral("pin1");
    item.english = QStringLiteral("meaning of ") + text;
    return item;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream out(stdout), err(stderr);
    try {
        if (a.size() == 5 && a[1] == u"add") {
            StudyStore store(a[2]);
            const int count = a[4].toInt();
            for (int i = 0; i < count; ++i)
                addToStudy(store, {a[3] + QString::number(i)}, anything, 1000);
            return 0;
        }
        if (a.size() == 4 && a[1] == u"import") {
            StudyStore store(a[2]);
            QStringList texts;
            for (int i = 0; i < a[3].toInt(); ++i)
                texts.append(QStringLiteral("item%1").arg(i));
            int total = 0;
            addToStudy(store, texts, anything, 1000, 0, [&](const QStringList &done) {
                total += int(done.size());
                out << "committed " << total << Qt::endl; // flushed: reported done
            }, 10);
            return 0;
        }
    } catch (const DataError &e) {
        err << e.message() << Qt::endl;
        return 2;
    }
    err << "usage: study_helper add FILE PREFIX COUNT | import FILE COUNT" << Qt::endl;
    return 2;
}
