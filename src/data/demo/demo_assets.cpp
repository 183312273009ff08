/*
 * Reads catalog texts from the Qt resources, with two ways to fail: the base catalog is required,
 * so its loader throws, while a business type's own catalog is optional and its loader returns
 * none.
 */
#include "data/demo/demo_assets.h"

#include "core/errors.h"

#include <QFile>

#include <array>

namespace tarlex {

namespace {

std::optional<QString> readDemoAsset(const QString& assetPath)
{
    QFile file(QStringLiteral(":/") + assetPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty text, not none; only a failed open counts as unreadable.
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString loadDemoCatalogAsset()
{
    if (std::optional<QString> text = readDemoAsset(kDemoCatalogAssetPath))
        return *text;
    throw StateError(QStringLiteral("Demo-Katalog nicht gefunden: ") + kDemoCatalogAssetPath);
}

std::optional<QString> demoCatalogAssetPath(const QString& businessTypeKey)
{
    static const std::array<QLatin1String, 14> typed { QLatin1String("PHARMACY"), QLatin1String("RETAIL"),
        QLatin1String("RESTAURANT"), QLatin1String("CAFE"), QLatin1String("BAKERY"), QLatin1String("ELECTRONICS"),
        QLatin1String("SERVICE"), QLatin1String("PRINTING"), QLatin1String("BUTCHER"), QLatin1String("HARDWARE"),
        QLatin1String("FABRIC"), QLatin1String("PERFUME"), QLatin1String("STATIONERY"), QLatin1String("MOBILE") };
    for (const QLatin1String key : typed) {
        // The comparison is case-sensitive: "PHARMACY" gives "assets/demo/catalogs/pharmacy.json",
        // while "pharmacy" gives none. Only listed keys get into a path.
        if (businessTypeKey == key)
            return QStringLiteral("assets/demo/catalogs/") + businessTypeKey.toLower() + QStringLiteral(".json");
    }
    return std::nullopt;
}

std::optional<QString> loadDemoTypeCatalogAsset(const QString& businessTypeKey)
{
    const std::optional<QString> path = demoCatalogAssetPath(businessTypeKey);
    if (!path)
        return std::nullopt;
    return readDemoAsset(*path);
}

} // namespace tarlex
