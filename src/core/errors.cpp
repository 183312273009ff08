#include "core/errors.h"

#include <utility>

namespace tarlex {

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

} // namespace tarlex
