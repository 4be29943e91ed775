// The one error type of the glossary layer: a database message or a refused call,
// carried up to whichever event handler shows it.
#pragma once

#include <QString>

#include <exception>

class TGlossaryError : public std::exception {
public:
    explicit TGlossaryError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
