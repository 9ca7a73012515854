// One Tavrel per user: the request messages, the socket (stale, taken, two
// starts at once), and the real program handing over or not.
#include "cli.h"
#include "singleinstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <atomic>
#include <thread>
#include <unistd.h>

// Both types are registered so they can serve as data columns and be read back with
// value<InstanceRequest>() from QSignalSpy arguments.
Q_DECLARE_METATYPE(InstanceRequest)
Q_DECLARE_METATYPE(std::optional<InstanceRequest>)

namespace {

// Hands the request over from another thread, while this one's event loop
// lets the server answer; the hand-over's answer.
bool handOverFromThread(const InstanceRequest &request, const QString &path)
{
    // done is atomic because the client thread writes it while this thread polls it. taken is read
    // only after join, which orders the write before the read.
    std::atomic<bool> done = false;
    bool taken = false;
    // handOver blocks until it gets an answer. Running it on this thread would stall the event
    // loop that the server needs in order to answer.
    std::thread client([&] {
        taken = handOver(request, path);
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done.load(); }, 10000);
    client.join();
    return taken;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_socket;

    // Environment for a child tavrel. Dropping TAVREL_NO_SINGLE_INSTANCE lets it use the socket,
    // and the XDG paths keep its socket, settings and data inside the temporary directory. The
    // offscreen platform needs no display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TAVREL_NO_SINGLE_INSTANCE"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    QString program() const { return QStringLiteral(TAVREL_BINARY_DIR "/tavrel"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set in this process too, so instanceSocketPath here and in the children resolve to the
        // same file.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
        qunsetenv("TAVREL_NO_SINGLE_INSTANCE");
        m_socket = instanceSocketPath();
        // The socket lives at <XDG_RUNTIME_DIR>/tavrel/instance.
        QCOMPARE(m_socket, m_dir.path() + QStringLiteral("/tavrel/instance"));
    }

    void message_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<InstanceRequest>>("expected");
        using R = InstanceRequest;
        const auto none = std::optional<InstanceRequest>();
        // A plain window request is the default-constructed InstanceRequest.
        QTest::newRow("window") << QByteArray("{\"tavrel\":1,\"open\":\"window\"}") << std::optional(R{});
        QTest::newRow("card") << QByteArray("{\"tavrel\":1,\"open\":\"card\",\"text\":\"学生\"}")
                              << std::optional(R{R::Card, QStringLiteral("学生")});
        QTest::newRow("reader") << QByteArray("{\"tavrel\":1,\"open\":\"reader\",\"file\":\"/tmp/a b.txt\"}")
                                << std::optional(R{R::Reader, QStringLiteral("/tmp/a b.txt")});
        // Key order is free, and unknown keys are ignored.
        QTest::newRow("unknown keys ignored") << QByteArray("{\"open\":\"window\",\"tavrel\":1,\"later\":[1,2]}")
                                              << std::optional(R{});
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("not json") << QByteArray("open card 学") << none;
        QTest::newRow("array") << QByteArray("[1,\"window\"]") << none;
        // The version key is required, must be exactly 1, and must be a number.
        QTest::newRow("no version") << QByteArray("{\"open\":\"window\"}") << none;
        QTest::newRow("other version") << QByteArray("{\"tavrel\":2,\"open\":\"window\"}") << none;
        QTest::newRow("version as text") << QByteArray("{\"tavrel\":\"1\",\"open\":\"window\"}") << none;
        QTest::newRow("unknown kind") << QByteArray("{\"tavrel\":1,\"open\":\"quit\"}") << none;
        QTest::newRow("card without text") << QByteArray("{\"tavrel\":1,\"open\":\"card\"}") << none;
        // Card text that is only blanks is refused, as is text that is not a string.
        QTest::newRow("card blank") << QByteArray("{\"tavrel\":1,\"open\":\"card\",\"text\":\"  \"}") << none;
        QTest::newRow("card text a number") << QByteArray("{\"tavrel\":1,\"open\":\"card\",\"text\":5}") << none;
        // 501 characters is refused, the same length the command-line row rejects.
        QTest::newRow("card too long") << ("{\"tavrel\":1,\"open\":\"card\",\"text\":\"" + QByteArray(501, 'a') + "\"}")
                                       << none;
        QTest::newRow("reader relative") << QByteArray("{\"tavrel\":1,\"open\":\"reader\",\"file\":\"a.txt\"}") << none;
        QTest::newRow("reader nul") << QByteArray("{\"tavrel\":1,\"open\":\"reader\",\"file\":\"/a\\u0000b\"}") << none;
        // Exactly one line is accepted. Anything after the first newline rejects the message.
        QTest::newRow("two lines") << QByteArray("{\"tavrel\":1,\"open\":\"window\"}\n{}") << none;
        QTest::newRow("over the limit") << ("{\"tavrel\":1,\"open\":\"window\",\"pad\":\"" + QByteArray(9000, 'x') + "\"}")
                                        << none;
        // The bytes 0xff 0xfe are not valid UTF-8.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"tavrel\":1,\"open\":\"card\",\"text\":\"\xff\xfe\"}") << none;
    }
    void message()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<InstanceRequest>, expected);
        const std::optional<InstanceRequest> got = parseInstanceMessage(line);
        QCOMPARE(got.has_value(), expected.has_value());
        if (!expected)
            return;
        QCOMPARE(got->kind, expected->kind);
        QCOMPARE(got->text, expected->text);
        // What is written is read back the same, newline and all.
        const QByteArray written = instanceMessage(*expected);
        QVERIFY(written.endsWith('\n'));
        QCOMPARE(parseInstanceMessage(written.chopped(1)), expected);
    }

    // A socket file left by a program that died is replaced; a live one is not.
    void staleSocketReplaced()
    {
        QDir().mkpath(QFileInfo(m_socket).absolutePath());
        QFile::remove(m_socket);
        // Binding a Unix socket and closing it without listen or unlink leaves a socket file that
        // nobody answers, as a program that died would.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(m_socket);
        // No terminating NUL is copied, but the zero-initialised address already ends in one while
        // the path is shorter than sun_path.
        memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(m_socket));
        // With a 200 ms limit, a hand-over to the dead socket fails quickly instead of hanging.
        QVERIFY(!handOver(InstanceRequest{}, m_socket, 200));

        InstanceServer server;
        QString why;
        // listen has to replace the stale file to succeed. why receives the reason if it fails.
        QVERIFY2(server.listen(m_socket, &why), qPrintable(why));
        // Requests are delivered only once answering starts, as malformedIgnored shows.
        server.startAnswering();
        QSignalSpy spy(&server, &InstanceServer::requested);
        const InstanceRequest card{InstanceRequest::Card, QStringLiteral("学生")};
        QVERIFY(handOverFromThread(card, m_socket));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<InstanceRequest>(), card);

        // A second server does not take the live socket away.
        InstanceServer second;
        // The second server fails while the first is alive, and its reason names the other
        // instance.
        QVERIFY(!second.listen(m_socket, &why));
        QVERIFY(why.contains(QStringLiteral("another Tavrel")));
        // The first server still answers, bringing the count to two.
        QVERIFY(handOverFromThread(InstanceRequest{}, m_socket));
        QCOMPARE(spy.size(), 2);
    }

    // Malformed, oversized and silent clients get no answer and change
    // nothing; the server answers the next good request.
    void malformedIgnored()
    {
        InstanceServer server;
        // The server listens but is not yet answering.
        QVERIFY(server.listen(m_socket));
        QSignalSpy spy(&server, &InstanceServer::requested);
        // Requests that come before the window is ready wait for it.
        std::atomic<bool> earlyTaken = false;
        // The early hand-over blocks in its own thread until the server answers.
        std::thread early([&] { earlyTaken = handOver(InstanceRequest{InstanceRequest::Card, QStringLiteral("早")}, m_socket); });
        QTest::qWait(100);
        // 100 ms pass without a request being delivered before startAnswering.
        QCOMPARE(spy.size(), 0);
        server.startAnswering();
        // The waiting request is delivered once answering starts.
        QTRY_COMPARE(spy.size(), 1);
        early.join();
        QVERIFY(earlyTaken);
        // The inputs are an unknown kind, 20000 bytes with no newline, a NUL line, and JSON cut
        // off with no newline.
        for (const QByteArray &junk : {QByteArray("{\"tavrel\":1,\"open\":\"quit\"}\n"), QByteArray(20000, 'x'),
                                       QByteArray("\0\n", 2), QByteArray("{\"tavrel\":1")}) {
            QLocalSocket socket;
            socket.connectToServer(m_socket);
            QVERIFY(socket.waitForConnected(1000));
            socket.write(junk);
            socket.flush();
            QTest::qWait(50);
            // After 50 ms no answer line has arrived for the client.
            QVERIFY(!socket.canReadLine());
        }
        QCOMPARE(spy.size(), 1);
        // The next good request is still answered after the junk.
        QVERIFY(handOverFromThread(InstanceRequest{}, m_socket));
        QCOMPARE(spy.size(), 2);
    }

    // Which starts go to a running window: terminal commands never do.
    void windowRequestOf_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("captured");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::addColumn<QString>("text");
        // README.md serves as a file that surely exists.
        const QString file = QStringLiteral(TAVREL_SOURCE_DIR "/README.md");
        QTest::newRow("no arguments") << QStringList() << false << int(InstanceRequest::Window) << QString();
        QTest::newRow("no arguments, captured") << QStringList() << true << int(InstanceRequest::Window) << QString();
        // A toolkit option like -platform still starts a plain window.
        QTest::newRow("toolkit option") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << false
                                        << int(InstanceRequest::Window) << QString();
        QTest::newRow("text") << QStringList{QStringLiteral("学生")} << false << int(InstanceRequest::Card)
                              << QStringLiteral("学生");
        // Several arguments become one card text, joined by single spaces.
        QTest::newRow("two words") << QStringList{QStringLiteral("学"), QStringLiteral("生")} << false
                                   << int(InstanceRequest::Card) << QStringLiteral("学 生");
        // When output is captured, the text start runs here and prints instead of handing over.
        QTest::newRow("text, captured") << QStringList{QStringLiteral("学生")} << true << -1 << QString();
        QTest::newRow("read") << QStringList{QStringLiteral("--read"), file} << false << int(InstanceRequest::Reader)
                              << file;
        QTest::newRow("read, captured") << QStringList{QStringLiteral("--read"), file} << true << -1 << QString();
        // A missing file, standard input or JSON output keep the read in the terminal.
        QTest::newRow("read missing") << QStringList{QStringLiteral("--read"), QStringLiteral("/no/such")} << false << -1
                                      << QString();
        QTest::newRow("read stdin") << QStringList{QStringLiteral("--read"), QStringLiteral("-")} << false << -1 << QString();
        QTest::newRow("read json") << QStringList{QStringLiteral("--read"), file, QStringLiteral("--json")} << false << -1
                                   << QString();
        for (const char *terminal : {"--lookup", "--search", "--recognize", "--speak", "--study", "--quiz"})
            QTest::newRow(terminal) << QStringList{QString::fromLatin1(terminal), QStringLiteral("学")} << false << -1
                                    << QString();
        QTest::newRow("json") << QStringList{QStringLiteral("学"), QStringLiteral("--json")} << false << -1 << QString();
        QTest::newRow("tone marks") << QStringList{QStringLiteral("学"), QStringLiteral("--tone-marks")} << false << -1
                                    << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << false << -1 << QString();
        QTest::newRow("version") << QStringList{QStringLiteral("-v")} << false << -1 << QString();
        QTest::newRow("data dir") << QStringList{QStringLiteral("--data-dir"), QStringLiteral("/tmp")} << false << -1
                                  << QString();
        QTest::newRow("bad option") << QStringList{QStringLiteral("--nonsense")} << false << -1 << QString();
        QTest::newRow("text too long") << QStringList{QString(501, u'学')} << false << -1 << QString();
    }
    void windowRequestOf()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, captured);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // windowRequest expects the program name first, as in argv.
        arguments.prepend(QStringLiteral("tavrel"));
        const std::optional<InstanceRequest> got = windowRequest(arguments, captured);
        // A kind of -1 in the data means that no request is expected.
        QCOMPARE(got.has_value(), kind >= 0);
        if (got) {
            QCOMPARE(int(got->kind), kind);
            QCOMPARE(got->text, text);
        }
    }

    // The real program: a start handed over ends at once with exit code 0;
    // a terminal command, or captured output, prints as always.
    void programHandsOver()
    {
        InstanceServer server;
        QVERIFY(server.listen(m_socket));
        server.startAnswering();
        QSignalSpy spy(&server, &InstanceServer::requested);

        QProcess second;
        second.setProcessEnvironment(environment());
        // The output is discarded and so not captured, so the text start hands over instead of
        // printing.
        second.setStandardOutputFile(QProcess::nullDevice());
        second.start(program(), {QStringLiteral("学生")});
        QVERIFY(second.waitForStarted());
        // The start ends as soon as the server takes its request.
        QTRY_COMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<InstanceRequest>(), (InstanceRequest{InstanceRequest::Card, QStringLiteral("学生")}));

        // Here standard output is read through the pipe, which counts as captured, so even the
        // plain text start prints rather than handing over.
        for (const QStringList &arguments : {QStringList{QStringLiteral("--lookup"), QStringLiteral("学")},
                                             QStringList{QStringLiteral("学")}}) {
            QProcess terminal;
            terminal.setProcessEnvironment(environment());
            terminal.start(program(), arguments);
            QVERIFY(terminal.waitForStarted());
            QTRY_COMPARE(terminal.state(), QProcess::NotRunning);
            QCOMPARE(terminal.exitCode(), 0);
            // The printed lookup includes the pinyin of 学.
            QVERIFY(terminal.readAllStandardOutput().contains("xue2"));
        }
        // Neither start reached the server.
        QCOMPARE(spy.size(), 1);
    }

    // Two windows started at once: one listens, the other hands over and ends.
    void twoStartsAtOnce()
    {
        // Removes any socket file left by earlier cases, so both starts find none.
        QFile::remove(m_socket);
        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            p->setProcessEnvironment(environment());
            p->start(program(), {});
        }
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        // Allows up to 30 s for one of the two starts to hand over and exit.
        QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning, 30000);
        QProcess &ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess &running = &ended == &a ? b : a;
        // Exit code 0 means the start that ended handed over.
        QCOMPARE(ended.exitCode(), 0);
        // After 300 ms the other start must still be running as the listening window.
        QTest::qWait(300);
        QCOMPARE(running.state(), QProcess::Running);
        // The one left takes requests.
        QVERIFY(handOverFromThread(InstanceRequest{}, m_socket));
        // terminate sends SIGTERM, and the wait keeps the process from outliving the test.
        running.terminate();
        QVERIFY(running.waitForFinished(10000));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed for the Q_OBJECT class defined in this
// file.
QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
