// One Tavrel per user: a start that finds a window running hands it its
// request over a local socket and ends. No widgets here: the window answers
// InstanceServer::requested.
//
// A request is one line of JSON, at most kMaxInstanceMessage bytes with its
// newline: {"tavrel":1,"open":"window"} brings the window to the front,
// {"tavrel":1,"open":"card","text":"学生"} shows a text on the card,
// {"tavrel":1,"open":"reader","file":"/abs/path"} opens the reader with a
// file. The window answers "ok\n" to a request it takes; anything else it
// drops without an answer.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QSocketNotifier;

inline constexpr int kInstanceProtocol = 1;
inline constexpr int kMaxInstanceMessage = 8192;
// The longest text a card request carries (as --lookup shows).
inline constexpr int kMaxInstanceText = 500;

struct InstanceRequest {
    enum Kind { Window, Card, Reader };
    Kind kind = Window;
    QString text; // the card's text, or the reader's absolute file path
    bool operator==(const InstanceRequest &) const = default;
};

QByteArray instanceMessage(const InstanceRequest &request);
// The request of one message line (the newline left off), or nothing when it
// is malformed, of another version, or too long.
std::optional<InstanceRequest> parseInstanceMessage(const QByteArray &line);

// The socket's path: $XDG_RUNTIME_DIR/tavrel/instance, or a folder of the
// user's own in the temporary folder where there is no runtime folder.
QString instanceSocketPath();

// Whether this start should neither hand over nor listen
// (TAVREL_NO_SINGLE_INSTANCE set and not 0: for scripts and tests).
bool singleInstanceDisabled();

// Hands the request to the window listening at `path` and says whether it
// took it. Where no window listens this is one failed connect; a window that
// does not answer within `timeoutMs` has not taken it.
bool handOver(const InstanceRequest &request, const QString &path = instanceSocketPath(), int timeoutMs = 2000);

// The listening end, in the running window.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    // Listens at `path`; a socket left by a program that died (nothing
    // answers a connect) is replaced. False when another live program
    // listens there, or the socket cannot be made (said in `why`).
    bool listen(const QString &path = instanceSocketPath(), QString *why = nullptr);
    bool isListening() const;
    // Starts reading requests: those that came before wait until then, so
    // that none is lost while the window is being built.
    void startAnswering();

signals:
    void requested(const InstanceRequest &request);

private:
    void accept();
    void close();

    int m_fd = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
    bool m_answering = false;
};
