/*
 * Turns an image reference into a flat cache file name and tells an image's type from its leading
 * bytes. The backup job finds the cached file by the first and names its archive entry by the
 * second, so the reference's extension never decides the type.
 */
#include "data/backup/backup_images.h"

#include "core/js_string.h"

#include <QCryptographicHash>

namespace tarlex::backup {

QString cacheFileName(const QString& reference)
{
    const QByteArray sha1 = QCryptographicHash::hash(reference.toUtf8(), QCryptographicHash::Sha1).toHex();
    const qsizetype dot = reference.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = reference.lastIndexOf(QLatin1Char('/'));
    // A dot counts only after the last slash: "a.b/c" has them at 1 and 3, so it ends in ".img".
    QString extension = dot > slash ? reference.mid(dot).toLower() : QString();
    if (extension != u".jpg" && extension != u".jpeg" && extension != u".png" && extension != u".webp")
        extension = QStringLiteral(".img");
    return QString::fromLatin1(sha1) + extension;
}

bool isLocalImagePath(const QString& reference)
{
    return jsTrim(reference).startsWith(QStringLiteral("local/"));
}

std::optional<QString> imageExtensionOf(const QByteArray& bytes)
{
    if (bytes.size() < 12)
        return std::nullopt;
    if (bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return QStringLiteral("jpg");
    if (bytes.startsWith(QByteArray("\x89PNG", 4)))
        return QStringLiteral("png");
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return std::nullopt;
}

} // namespace tarlex::backup
