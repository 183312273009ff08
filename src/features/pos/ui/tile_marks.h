#pragma once

// The product marks as the painted grid cells draw them: the pharmacy badges, the writing
// direction of the pharmacy line and the colours of the expiry pill, after the rules of
// the till's marks.

#include "core/catalog/pharmacy.h"
#include "core/stock/expiry_badge.h"
#include "features/pos/state/pos_product.h"
#include "ui/tarlex_palette.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::ui {
class TarlexTheme;
}

namespace tarlex::pos {

// Prescription, fridge or a shelf place.
bool hasPharmacyBadges(const std::optional<PharmacyAttrs>& attrs);
double pharmacyBadgesWidth(const std::optional<PharmacyAttrs>& attrs, double height, const ui::TarlexTheme& theme);
void paintPharmacyBadges(QPainter& painter, const QRectF& area, const std::optional<PharmacyAttrs>& attrs,
    const ui::TarlexTheme& theme, Qt::LayoutDirection direction);
// The first Arabic-block code point or basic Latin letter decides; else `surrounding`.
Qt::LayoutDirection pharmacyLineDirection(const QString& text, Qt::LayoutDirection surrounding);

struct ExpiryTagLook {
    QColor background;
    QColor foreground;
    char32_t icon;
};
ExpiryTagLook expiryTagLook(const ui::TarlexPalette& palette, const ExpiryBadge& badge);
QString expiryTagText(const AppLocalizations& texts, const ExpiryBadge& badge);

// A stock quantity told in packs, middle levels and units; none for a plain piece product
// without packs (the caller shows the bare number).
std::optional<QString> tileStockText(
    const AppLocalizations& texts, const PosProduct& product, int64_t quantityMilli, const QString& localeTag);
// Active ingredient, strength and dosage form joined with " · "; none when nothing is set.
std::optional<QString> tilePharmacyLineText(const std::optional<PharmacyAttrs>& attrs, const AppLocalizations& texts);

// An amount in the currency's own format for a locale tag.
QString formatTileMoney(int64_t minor, const QString& currency, const QString& localeTag);

} // namespace tarlex::pos
