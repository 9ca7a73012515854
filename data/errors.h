// A failure that ends the running operation; its message names the file and
// what is wrong and is shown to the user in a message box.
#pragma once

#include <QString>
#include <exception>

class DataError : public std::exception {
public:
    explicit DataError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// "<file> line <n>: <what>"
QString lineMessage(const QString &path, int line, const QString &what);

// A text from a file or the user, in quotes, cut short where it is long
// (the first 40 characters, then how many there are), control characters
// escaped: what every message quoting input shows of it.
QString quoted(QStringView text);
// The same without the quotes, for a message that names a text bare.
QString shortened(QStringView text);
