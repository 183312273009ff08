#pragma once

#include <QString>

#include <stdexcept>

namespace tarlex {

class AppLocale;

// Raised when a catalogue is asked for a language it does not have. Callers that try a
// language chosen by a user or a store catch it and go on without that language.
class UnsupportedLocaleError : public std::runtime_error {
public:
    UnsupportedLocaleError(const QString& catalogueName, const AppLocale& locale);

    const QString& message() const { return m_message; }

private:
    explicit UnsupportedLocaleError(QString message);

    QString m_message;
};

} // namespace tarlex
