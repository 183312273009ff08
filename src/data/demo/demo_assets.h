#pragma once

// Where the sample shop's catalog files lie among the application's assets and how they are
// read. The files are compiled into the program; an asset path such as
// "assets/demo/demo-catalog.json" is read from the resource ":/assets/demo/demo-catalog.json".

#include <QString>

#include <optional>

namespace tarlex {

// The base catalog every sample shop starts from (it is the supermarket's own).
inline const QString kDemoCatalogAssetPath = QStringLiteral("assets/demo/demo-catalog.json");

// The text of the base catalog. Raises StateError when the asset cannot be read.
QString loadDemoCatalogAsset();

// "assets/demo/catalogs/<key in lower case>.json" for the business types that have a catalog
// of their own; none for every other key, "SUPERMARKET" among them.
std::optional<QString> demoCatalogAssetPath(const QString& businessTypeKey);

// The text of the business type's own catalog; none when the type has none or it cannot be
// read.
std::optional<QString> loadDemoTypeCatalogAsset(const QString& businessTypeKey);

} // namespace tarlex
