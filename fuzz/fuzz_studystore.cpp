// The study list's store on an arbitrary file in its place. The file is
// either taken (read, its progress figures too, then changed: an add, a
// grade, the limits, undone again) or refused with a message naming it, and a file refused is left
// byte for byte as it was.
#include "ankiexport.h"
#include "errors.h"
#include "studystats.h"
#include "studystore.h"

#include "fuzz_util.h"

#include <QCoreApplication>
#include <QDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // Qt's SQL drivers are plugins
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const QString path = scratchFile(QStringLiteral("study.sqlite"), bytes);
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString &log : {QStringLiteral("study.sqlite-wal"), QStringLiteral("study.sqlite-shm"),
                               QStringLiteral("study.sqlite-journal")})
        QFile::remove(QDir(folder).filePath(log));
    bool refused = false;
    {
        StudyStore store(path);
        try {
            store.items();
            const StudyStats stats = studyStats(store, 1767254400);
            FUZZ_CHECK(stats.reviewsPerDay.size() == size_t(kStatsDays) && stats.duePerDay.size() == size_t(kStatsDays));
            StudyItem item;
            item.text = QStringLiteral("学");
            item.pinyin = QStringLiteral("xue2");
            item.english = QStringLiteral("to study");
            store.add({item}, 100);
            FUZZ_CHECK(store.find(QStringLiteral("学")).has_value());
            store.counts(200, 0);
            store.settings();
            // An export of whatever the list holds: every item, and the
            // ids it keeps from then on.
            const AnkiSource source = store.ankiSource();
            FUZZ_CHECK(source.items.size() == source.rows.size() && !source.items.empty());
            FUZZ_CHECK(!ankiPackage(source, 200).isEmpty());
            const AnkiSource again = store.ankiSource();
            FUZZ_CHECK(again.ids.noteType == source.ids.noteType && again.ids.deck == source.ids.deck);
            // A grade, then taken back by this store: the item is as it was.
            const std::optional<StudyItem> before = store.find(QStringLiteral("学"));
            bool graded = false;
            try {
                graded = store.grade(QStringLiteral("学"), fsrs::Grade::Again, 1767254400).returnsSameDay();
            } catch (const DataError &e) {
                // A list whose 学 was last reviewed later still says so;
                // anything else must name the file.
                if (!e.message().contains(QStringLiteral("a grade cannot come before it")))
                    throw;
            }
            if (graded) {
                FUZZ_CHECK(store.next(1767254400, 1767225600).has_value());
                const std::optional<UndoneStep> undone = store.undo(true);
                FUZZ_CHECK(undone && undone->kind == u"grade");
                FUZZ_CHECK(store.find(QStringLiteral("学"))->card == before->card);
            }
        } catch (const DataError &e) {
            FUZZ_CHECK(e.message().startsWith(path));
            refused = e.message().contains(QStringLiteral("it is left as it is"));
        }
    }
    if (refused) {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::ReadOnly) && f.readAll() == bytes);
    }
    return 0;
}
