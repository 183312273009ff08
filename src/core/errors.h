#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tarlex {

// Common base of the typed errors raised inside a subsystem. The message is one of the
// system's own texts (German for internal errors); what() gives it as UTF-8.
class TarlexError : public std::exception {
public:
    explicit TarlexError(QString message);

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value handed to an operation that it cannot accept: the argument's name, the invalid
// value as text (empty when there is none to show) and the message.
class ArgumentError : public TarlexError {
public:
    ArgumentError(QString name, QString value, QString message);

    const QString& name() const noexcept { return m_name; }
    const QString& value() const noexcept { return m_value; }

private:
    QString m_name;
    QString m_value;
};

// A number outside the range an operation can represent or accept (an index past the end,
// an int64 overflow). It is an argument error, so callers catching those see it too.
class RangeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

// An operation called when the state does not allow it.
class StateError : public TarlexError {
public:
    using TarlexError::TarlexError;
};

// A text that does not have the expected form; `source` is the offending text.
class FormatException : public TarlexError {
public:
    explicit FormatException(QString message, QString source = {});

    const QString& source() const noexcept { return m_source; }

private:
    QString m_source;
};

// What a caught failure says: a TarlexError's own text, any other exception's what(),
// "unbekannter Fehler" for a throw of something else, and nothing for no failure.
QString errorText(const std::exception_ptr& error);

} // namespace tarlex
