#include "singleinstance.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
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

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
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

InstanceServer::InstanceServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this)) {}

InstanceServer::~InstanceServer()
{
    m_server->close(); // removes the socket file: the next start need not find it stale
}

bool InstanceServer::listen(const QString &path, QString *why)
{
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
    if (m_server->listen(path))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        const int fd = connectTo(path);
        if (fd >= 0) {
            ::close(fd);
            if (why)
                *why = QStringLiteral("another Tavrel listens at %1").arg(path);
            return false;
        }
        // Left by a program that ended without removing it.
        QLocalServer::removeServer(path);
        if (m_server->listen(path))
            return true;
    }
    if (why)
        *why = QStringLiteral("cannot listen at %1: %2").arg(path, m_server->errorString());
    return false;
}

bool InstanceServer::isListening() const
{
    return m_server->isListening();
}

void InstanceServer::startAnswering()
{
    if (m_answering)
        return;
    m_answering = true;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
    accept();
}

void InstanceServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A client that says nothing is not waited for.
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
        timer->start(3000);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kMaxInstanceMessage)
            drop(socket);
        return;
    }
    QByteArray line = socket->readLine(kMaxInstanceMessage);
    if (!line.endsWith('\n')) {
        drop(socket);
        return;
    }
    line.chop(1);
    const std::optional<InstanceRequest> request = parseInstanceMessage(line);
    if (!request) {
        drop(socket);
        return;
    }
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    emit requested(*request);
}
