#include "fixtures.h"

#include "codepage.h"
#include "contains_index.h"
#include "lookup_index.h"
#include "strokequiz.h"
#include "wline.h"
#include "wordsearch.h"
#include "words.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QDir>
#include <QDateTime>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray dataFileBytes(const QStringList &lines, bool encoded)
{
    QByteArray out("\xFF\xFE", 2);
    auto unit = [&out](quint16 u) {
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    };
    for (const QString &line : lines) {
        for (QChar c : line)
            unit(encoded ? quint16(c.unicode() + kEncodingOffset) : c.unicode());
        unit(0x000D);
        unit(0x000A);
    }
    return out;
}

QByteArray wordTableBytes(std::vector<WordEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WordEntry &a, const WordEntry &b) { return a.simplified < b.simplified; });
    const auto u32 = [](QByteArray &out, std::uint32_t v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    QByteArray block;
    std::vector<std::pair<QByteArray, int>> keys;
    std::map<QByteArray, std::vector<std::uint32_t>> postings;
    for (int i = 0; i < int(entries.size()); ++i) {
        const WordEntry &e = entries[size_t(i)];
        block += QStringList{e.simplified, e.traditional, e.pinyin, QString::number(e.frequency),
                             QString::number(e.hsk), e.senses.join(u'/')}
                     .join(u'\t')
                     .toUtf8() +
                 '\n';
        QByteArray key;
        for (QChar c : e.pinyin)
            if (c >= u'a' && c <= u'z')
                key += char(c.unicode());
        keys.emplace_back(key, i);
        for (int k = 0; k < e.senses.size(); ++k) {
            if (e.senses[k].startsWith(QLatin1String("CL:")))
                continue;
            QStringList ws = englishWords(e.senses[k]);
            ws.removeDuplicates();
            for (const QString &w : ws)
                postings[w.toUtf8()].push_back(std::uint32_t(i) << WordTable::kSenseBits | std::uint32_t(k));
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return entries[size_t(a.second)].frequency > entries[size_t(b.second)].frequency;
    });
    QByteArray out("Tavrel words 1\na table made by a test\n");
    out += '\0';
    u32(out, std::uint32_t(entries.size()));
    u32(out, std::uint32_t(block.size()));
    out += block;
    for (const auto &k : keys)
        u32(out, std::uint32_t(k.second));
    QByteArray words;
    std::vector<std::uint32_t> starts{0}, flat;
    for (const auto &[w, units] : postings) {
        words += w + '\n';
        flat.insert(flat.end(), units.begin(), units.end());
        starts.push_back(std::uint32_t(flat.size()));
    }
    u32(out, std::uint32_t(postings.size()));
    u32(out, std::uint32_t(words.size()));
    out += words;
    for (std::uint32_t v : starts)
        u32(out, v);
    for (std::uint32_t v : flat)
        u32(out, v);
    return out;
}

QString databaseLine(const gbDBrec &r)
{
    // wubi and py are stored with a "-" after every item.
    auto stored = [](const QString &list) {
        QStringList items = list.split(u'-');
        std::reverse(items.begin(), items.end());
        return list.isEmpty() ? QString() : items.join(u'-') + u'-';
    };
    return QStringList{r.gbcode, r.intuni, r.utf8uni, r.big5code, r.gbcoord, r.cangjie, r.english,
                       r.fourcorner, r.totalstrokes, r.indonesian, stored(r.wubi), stored(r.py),
                       r.equbig5code, r.equbig5intuni, r.gbUCGlyph, r.equbig5UCglpyh}
        .join(QStringLiteral("##"));
}

std::vector<gbDBrec> syntheticRows(int count)
{
    std::vector<gbDBrec> rows;
    for (int hi = 0xB0; hi <= 0xF7 && int(rows.size()) < count; ++hi) {
        for (int lo = 0xA1; lo <= 0xFE && int(rows.size()) < count; ++lo) {
            if (hi == 0xD7 && lo >= 0xFA)
                continue;
            const char bytes[2] = {char(hi), char(lo)};
            const QString glyph = codepage::toWide(QByteArrayView(bytes, 2));
            gbDBrec r;
            r.gbcode = QStringLiteral("%1%2").arg(hi, 2, 16).arg(lo, 2, 16).toUpper();
            r.intuni = QStringLiteral("%1").arg(glyph[0].unicode(), 4, 16, QLatin1Char('0')).toUpper();
            r.utf8uni = QString::fromLatin1(glyph.toUtf8().toHex().toUpper());
            r.gbcoord = QStringLiteral("%1-%2").arg(hi - 0xA0, 2, 10, QLatin1Char('0')).arg(lo - 0xA0, 2, 10, QLatin1Char('0'));
            r.english = QStringLiteral("meaning of %1").arg(r.gbcode);
            r.fourcorner = QStringLiteral("%1").arg((hi * 94 + lo) % 10000, 4, 10, QLatin1Char('0'));
            r.wubi = QStringLiteral("code%1").arg(r.gbcode.toLower());
            r.py = QStringLiteral("py%1").arg(lo % 5 + 1);
            r.gbUCGlyph = glyph;
            r.equbig5UCglpyh = glyph;
            rows.push_back(r);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const gbDBrec &a, const gbDBrec &b) { return a.gbUCGlyph < b.gbUCGlyph; });
    return rows;
}

QByteArray sortIndexFor(const std::vector<gbDBrec> &rows)
{
    std::vector<std::pair<QString, int>> order;
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].gbcode, int(i + 1));
    std::sort(order.begin(), order.end());
    QByteArray out;
    for (size_t k = 0; k < order.size(); ++k)
        out += QStringLiteral("%1:%2:%3:%3\r\n").arg(k + 1).arg(order[k].first).arg(order[k].second).toLatin1();
    return out;
}

Workdir::Workdir()
    : m_previous(QDir::currentPath())
{
    QDir(m_dir.path()).mkpath(QStringLiteral("table"));
    QDir(m_dir.path()).mkpath(QStringLiteral("chid"));
    QDir::setCurrent(m_dir.path());
    // The window remembers things for the next start; each folder starts
    // as a fresh user would, and the tester's own settings stay untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

Workdir::~Workdir()
{
    // A newer folder may already have been entered.
    if (QDir::currentPath() == QDir(m_dir.path()).canonicalPath() || QDir::currentPath() == m_dir.path())
        QDir::setCurrent(m_previous);
}

QString Workdir::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}

void Workdir::write(const QString &relative, const QByteArray &bytes) const
{
    QFile f(path(relative));
    QFile::remove(f.fileName());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(relative));
}

void Workdir::writeDatabase(const std::vector<gbDBrec> &rows) const
{
    QStringList lines{QStringLiteral("gbcode##intuni##...")};
    for (const gbDBrec &r : rows)
        lines.append(databaseLine(r));
    write(QStringLiteral("table/gbdataenc.txt"), dataFileBytes(lines));
    write(QStringLiteral("table/gbsort.gdx"), sortIndexFor(rows));
}

void Workdir::writeDictionary(const QStringList &lines) const
{
    const QStringList all = QStringList{QStringLiteral("# test dictionary")} + lines;
    QByteArray gb;
    for (const QString &l : all)
        gb += codepage::toBytes(l) + "\r\n";
    write(QStringLiteral("table/cedict.gb"), gb);
    write(QStringLiteral("table/cedictenc.ucs"), dataFileBytes(all));
}

QByteArray tablesDigest()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    auto add = [&h](QStringView s) {
        h.addData(QByteArrayView(reinterpret_cast<const char *>(s.utf16()), s.size() * 2));
        h.addData("\x01");
    };
    for (const gbDBrec &r : gbDatabase)
        for (const QString *f : {&r.gbcode, &r.intuni, &r.utf8uni, &r.big5code, &r.gbcoord, &r.cangjie, &r.english,
                                 &r.fourcorner, &r.totalstrokes, &r.indonesian, &r.wubi, &r.py, &r.equbig5code,
                                 &r.equbig5intuni, &r.gbUCGlyph, &r.equbig5UCglpyh})
            add(*f);
    for (const gbSortRec &r : gbSortTable)
        add(QStringLiteral("%1:%2:%3").arg(r.gbcode).arg(r.posGBDB).arg(r.posCedict));
    for (const gbCedictRec &r : gbCedictTable) {
        add(r.gbcode);
        add(r.gbUCGlyph);
        h.addData(r.explain);
        add(r.explainWS);
    }
    for (const CedictEntryRec &r : cedictEntries) {
        h.addData(r.entrystr);
        add(r.entryWS);
    }
    add(dbHeaderLine);
    add(QStringLiteral("%1:%2").arg(gbIdx).arg(dbIdx));
    return h.result();
}

QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A link to a device is known by its target; a huge (sparse) file
        // by its size and time.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            files.insert(QDir(folder).relativeFilePath(path), "-> " + QFile::encodeName(QFileInfo(path).symLinkTarget()));
            continue;
        }
        if (f.size() > (qint64(64) << 20)) {
            files.insert(QDir(folder).relativeFilePath(path),
                         QByteArray::number(f.size()) + ' ' + QFileInfo(f).lastModified().toString().toLatin1());
            continue;
        }
        files.insert(QDir(folder).relativeFilePath(path),
                     f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
                                                 : QByteArray("unreadable"));
    }
    return files;
}

void resetTables()
{
    for (auto &r : gbDatabase) r = {};
    for (auto &r : gbCedictTable) r = {};
    for (auto &r : cedictEntries) r = {};
    for (auto &r : gbSortTable) r = {};
    for (auto &r : fcIndex) r = {};
    for (auto &r : entryList) r.clear();
    for (auto &r : entryListWS) r.clear();
    gbIdx = dbIdx = memoPage = memoPageSize = entryCount = foundCount = 0;
    memoChanged = false;
    searchMode = 0;
    gridCode.clear();
    lastGridPage.clear();
    dbHeaderLine.clear();
    rebuildLookupIndex();
    rebuildContainsIndex();
}

MessageBoxCatcher::MessageBoxCatcher()
{
    startTimer(10);
}

void MessageBoxCatcher::timerEvent(QTimerEvent *)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->isVisible()) {
            texts.append(box->text());
            box->accept();
        }
    }
}

void answerNextBox(QMessageBox::StandardButton button, QString *text)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->text();
            box->button(button)->click();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

QByteArray segWordsBytes(const std::map<std::u32string, quint32> &words, quint64 total)
{
    struct Node {
        std::map<char32_t, int> children;
        quint32 count = 0;
    };
    std::vector<Node> nodes(1);
    for (const auto &[w, count] : words) {
        int n = 0;
        for (char32_t c : w) {
            auto it = nodes[size_t(n)].children.find(c);
            if (it == nodes[size_t(n)].children.end()) {
                nodes.push_back({});
                it = nodes[size_t(n)].children.emplace(c, int(nodes.size() - 1)).first;
            }
            n = it->second;
        }
        nodes[size_t(n)].count = count;
    }
    std::vector<int> order{0};
    std::vector<char32_t> chars{0};
    for (size_t k = 0; k < order.size(); ++k)
        for (const auto &[c, child] : nodes[size_t(order[k])].children)
            order.push_back(child), chars.push_back(c);
    QByteArray out("Tavrel segmentation words 1\n");
    auto put = [&out](auto value) {
        value = qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    put(total);
    put(quint32(order.size()));
    for (char32_t c : chars)
        put(quint16(c));
    for (int n : order)
        put(quint16(nodes[size_t(n)].children.size()));
    for (int n : order)
        put(nodes[size_t(n)].count);
    return out;
}

SmallDisk::SmallDisk(const QString &dir, const char *options)
    : m_dir(QFile::encodeName(dir)), m_options(options)
{
    m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_dir.constData(), "tmpfs", 0, m_options) == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_dir.constData(), MNT_DETACH);
}

bool SmallDisk::makeReadOnly()
{
    return ::mount("tmpfs", m_dir.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, m_options) == 0;
}

bool SmallDisk::fill(const QString &filler)
{
    QFile f(QFile::decodeName(m_dir) + u'/' + filler);
    if (!m_mounted || !f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, '\0');
    while (f.write(block) == block.size()) {
    }
    while (f.write("x", 1) == 1) { // the last part of a block
    }
    return true;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    m_before[0] = qint64(before.rlim_cur);
    m_before[1] = qint64(before.rlim_max);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = rlim_t(bytes);
    m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit before{rlim_t(m_before[0]), rlim_t(m_before[1])};
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, m_handler);
}

void drawOnPad(QuizPad *pad, const QList<QPointF> &boxPoints)
{
    const QTransform t = pad->toWidget();
    QTest::mousePress(pad, Qt::LeftButton, {}, t.map(boxPoints.front()).toPoint());
    for (qsizetype i = 1; i + 1 < boxPoints.size(); ++i)
        QTest::mouseMove(pad, t.map(boxPoints[i]).toPoint());
    QTest::mouseRelease(pad, Qt::LeftButton, {}, t.map(boxPoints.back()).toPoint());
}

void runSql(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &s : statements) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(s), qPrintable(s));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QVariant sqlValue(const QString &path, const QString &sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("value"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("value"));
    return value;
}
