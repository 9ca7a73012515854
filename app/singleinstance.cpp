#include "singleinstance.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char *kindName(InstanceRequest::Kind kind)
{
    switch (kind) {
    case InstanceRequest::Card:
        return "card";
    case InstanceRequest::Reader:
        return "reader";
    case InstanceRequest::Window:
        break;
    }
    return "window";
}

// A connected Unix socket to `path`, or -1.
int connectTo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= int(sizeof address.sun_path))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QByteArray instanceMessage(const InstanceRequest &request)
{
    QJsonObject o{{QStringLiteral("tavrel"), kInstanceProtocol}, {QStringLiteral("open"), QLatin1String(kindName(request.kind))}};
    if (request.kind == InstanceRequest::Card)
        o.insert(QStringLiteral("text"), request.text);
    else if (request.kind == InstanceRequest::Reader)
        o.insert(QStringLiteral("file"), request.text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<InstanceRequest> parseInstanceMessage(const QByteArray &line)
{
    if (line.size() >= kMaxInstanceMessage || line.contains('\n'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue version = o.value(QLatin1String("tavrel"));
    if (!version.isDouble() || version.toDouble() != kInstanceProtocol)
        return std::nullopt;
    const QString open = o.value(QLatin1String("open")).toString();
    InstanceRequest request;
    if (open == QLatin1String("window"))
        return request;
    if (open == QLatin1String("card")) {
        request.kind = InstanceRequest::Card;
        request.text = o.value(QLatin1String("text")).toString();
        if (request.text.trimmed().isEmpty() || request.text.size() > kMaxInstanceText)
            return std::nullopt;
        return request;
    }
    if (open == QLatin1String("reader")) {
        request.kind = InstanceRequest::Reader;
        request.text = o.value(QLatin1String("file")).toString();
        if (!request.text.startsWith(u'/') || request.text.contains(QChar(0)))
            return std::nullopt;
        return request;
    }
    return std::nullopt;
}

QString instanceSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/tavrel/instance");
    return QDir::tempPath() + QStringLiteral("/tavrel-%1/instance").arg(::getuid());
}

bool singleInstanceDisabled()
{
    const QByteArray v = qgetenv("TAVREL_NO_SINGLE_INSTANCE");
    return !v.isEmpty() && v != "0";
}

bool handOver(const InstanceRequest &request, const QString &path, int timeoutMs)
{
    const int fd = connectTo(path);
    if (fd < 0)
        return false;
    const QByteArray message = instanceMessage(request);
    bool taken = false;
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    if (sent == message.size()) {
        // The answer: "ok\n" when the window took the request.
        char answer[3];
        size_t got = 0;
        pollfd p{fd, POLLIN, 0};
        while (got < sizeof answer && ::poll(&p, 1, timeoutMs) > 0) {
            const ssize_t n = ::read(fd, answer + got, sizeof answer - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        taken = got == sizeof answer && std::memcmp(answer, "ok\n", 3) == 0;
    }
    ::close(fd);
    return taken;
}

// One client of the server: its bytes until the first newline, then the
// answer. A client that says nothing within 3 s, sends too much or a bad
// line is dropped without an answer.
class InstanceClient : public QObject {
public:
    InstanceClient(int fd, InstanceServer *server)
        : QObject(server), m_fd(fd), m_server(server), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &InstanceClient::readMore);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &InstanceClient::drop);
        m_timer.start(3000);
    }
    ~InstanceClient() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

    void readMore()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0)
                return drop(); // closed before a whole line came
            m_line.append(buffer, n);
            if (const qsizetype end = m_line.indexOf('\n'); end >= 0)
                return answer(m_line.left(end + 1));
            if (m_line.size() >= kMaxInstanceMessage)
                return drop();
        }
    }

private:
    void answer(QByteArray line)
    {
        m_notifier.setEnabled(false);
        std::optional<InstanceRequest> request;
        if (line.size() <= kMaxInstanceMessage) {
            line.chop(1);
            request = parseInstanceMessage(line);
        }
        if (request)
            ::send(m_fd, "ok\n", 3, MSG_NOSIGNAL); // a fresh socket's buffer takes three bytes at once
        InstanceServer *server = m_server;
        drop();
        if (request)
            emit server->requested(*request);
    }

    void drop()
    {
        m_notifier.setEnabled(false);
        m_timer.stop();
        deleteLater();
    }

    int m_fd;
    InstanceServer *m_server;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    QByteArray m_line;
};

InstanceServer::InstanceServer(QObject *parent) : QObject(parent) {}

InstanceServer::~InstanceServer()
{
    close();
}

void InstanceServer::close()
{
    if (m_fd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    // The next start need not find it stale.
    ::unlink(QFile::encodeName(m_path).constData());
}

namespace {

// A socket listening at `path`, or -1 with errno set.
int listenAt(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= int(sizeof address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

bool InstanceServer::listen(const QString &path, QString *why)
{
    close();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        if (why)
            *why = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    // Two starts at once: one at a time looks at the socket, so that neither
    // removes the one the other has just made.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.tryLock(2000);
    int fd = listenAt(path);
    if (fd < 0 && errno == EADDRINUSE) {
        if (const int live = connectTo(path); live >= 0) {
            ::close(live);
            if (why)
                *why = QStringLiteral("another Tavrel listens at %1").arg(path);
            return false;
        }
        // Left by a program that ended without removing it.
        ::unlink(QFile::encodeName(path).constData());
        fd = listenAt(path);
    }
    if (fd < 0) {
        if (why)
            *why = QStringLiteral("cannot listen at %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_fd = fd;
    m_path = path;
    // Connections wait in the backlog until the window answers.
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_notifier->setEnabled(m_answering);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::accept);
    return true;
}

bool InstanceServer::isListening() const
{
    return m_fd >= 0;
}

void InstanceServer::startAnswering()
{
    if (m_answering)
        return;
    m_answering = true;
    if (m_notifier)
        m_notifier->setEnabled(true);
    accept();
}

void InstanceServer::accept()
{
    if (m_fd < 0)
        return;
    for (;;) {
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: none waiting; anything else: tried again at the next
        }
        (new InstanceClient(client, this))->readMore();
    }
}
