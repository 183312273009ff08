/*
 * Accepts a pulled picture path or answers none, testing the trimmed text for its shape but
 * returning the value untrimmed.
 */
#include "data/sync/media_path.h"

#include <QStringList>

namespace tarlex {

std::optional<QString> pulledMediaPath(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed.contains(QLatin1Char(':')) || trimmed.contains(QLatin1String("..")))
        return std::nullopt;
    // Scans the original, because trimming would hide a trailing newline that the returned value
    // still carries.
    for (const QChar c : *value) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return std::nullopt;
    }
    const QStringList segments = trimmed.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        // "a//b.jpg" splits into "a", "" and "b.jpg" and is refused.
        if (segment.isEmpty() || segment == QLatin1String("."))
            return std::nullopt;
    }
    return value;
}

} // namespace tarlex
