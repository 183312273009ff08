#include "data/images/image_path.h"

#include "data/cloud/http_exchange.h"
#include "data/sync/media_path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStringList>

namespace tarlex {

bool isLocalImagePath(const QString& value)
{
    return value.trimmed().startsWith(QLatin1String("local/"));
}

std::optional<QString> imageExtensionOf(const QByteArray& bytes)
{
    if (bytes.size() < 12)
        return std::nullopt;
    const auto at = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF)
        return QStringLiteral("jpg");
    if (at(0) == 0x89 && at(1) == 0x50 && at(2) == 0x4E && at(3) == 0x47)
        return QStringLiteral("png");
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return std::nullopt;
}

bool looksLikeImage(const QByteArray& bytes)
{
    return imageExtensionOf(bytes).has_value();
}

QString cacheFileName(const QString& value)
{
    const QByteArray digest = QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString segment = value.section(QLatin1Char('/'), -1);
    const qsizetype point = segment.lastIndexOf(QLatin1Char('.'));
    QString extension;
    if (point > 0 && segment != QLatin1String(".."))
        extension = segment.mid(point).toLower();
    if (extension != QLatin1String(".jpg") && extension != QLatin1String(".jpeg") && extension != QLatin1String(".png")
        && extension != QLatin1String(".webp"))
        extension = QStringLiteral(".img");
    return QString::fromLatin1(digest) + extension;
}

std::optional<QString> imageFileIn(const QString& folder, const std::optional<QString>& value)
{
    if (!value || value->trimmed().isEmpty() || folder.isEmpty())
        return std::nullopt;
    return QDir(folder).filePath(cacheFileName(*value));
}

std::optional<QUrl> productImageUri(const QUrl& base, const QString& value)
{
    const std::optional<QString> path = pulledMediaPath(value.trimmed());
    if (!path || !base.isValid() || base.host().isEmpty())
        return std::nullopt;
    QString encoded = QStringLiteral("/api/media");
    for (const QString& segment : path->split(QLatin1Char('/')))
        encoded += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return endpointUrl(base, encoded);
}

} // namespace tarlex
