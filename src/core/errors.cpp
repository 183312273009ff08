/*
 * Fills the error types with their texts and turns a captured exception back into a message.
 */
#include "core/errors.h"

#include <utility>

namespace tarlex {

// The UTF-8 copy is made from the member, as the parameter is already moved from; this relies on
// m_message being declared before m_utf8.
TarlexError::TarlexError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

ArgumentError::ArgumentError(QString name, QString value, QString message)
    : TarlexError(std::move(message))
    , m_name(std::move(name))
    , m_value(std::move(value))
{
}

FormatException::FormatException(QString message, QString source)
    : TarlexError(std::move(message))
    , m_source(std::move(source))
{
}

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        // Rethrowing recovers the type. TarlexError must be caught before its base std::exception.
        std::rethrow_exception(error);
    } catch (const TarlexError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

} // namespace tarlex
