#pragma once

// Small marks of a product shared by the till's tiles, its cart lines and the catalog: the
// one-line medicine summary, the prescription, fridge and shelf badges, the stock told in
// packs and units, and the expiry pill. Each is a function of its inputs, the language and
// the palette; the painters draw into a given box so that painted lists need no widgets.

#include "core/catalog/pharmacy.h"
#include "core/stock/expiry_badge.h"
#include "l10n/gen/app_localizations.h"
#include "ui/icons.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarlex::ui {
struct TarlexPalette;
}

namespace tarlex::pos {

struct PosProduct;

// Ingredient, strength and dosage form joined with " · "; none when nothing is left.
std::optional<QString> pharmacyLineText(const std::optional<PharmacyAttrs>& attrs, const AppLocalizations& l);
// The first Arabic-block letter or basic Latin letter decides; without one, `surrounding`.
Qt::LayoutDirection pharmacyLineDirection(const QString& text, Qt::LayoutDirection surrounding);
// The stock in packs, middle levels and units ("2 Carton + 1 Box + 1 pc"); none for a plain
// piece product without packs, whose caller shows the bare number.
std::optional<QString> posStockText(
    const AppLocalizations& l, const PosProduct& product, int64_t quantityMilli, const QString& localeTag);
QString expiryTagLabel(const AppLocalizations& l, const ExpiryBadge& badge);

struct ExpiryTagColors {
    QColor background;
    QColor foreground;
};
ExpiryTagColors expiryTagColors(const ui::TarlexPalette& palette, ExpiryBadgeKind kind);
const ui::TarlexIcon& expiryTagIcon(ExpiryBadgeKind kind);

// What the badges row shows, for painting and for the accessible texts.
struct PharmacyBadgeItem {
    enum class Kind { prescription, fridge, location };
    Kind kind;
    QString text; // "Rx", or the shelf place
    QString label; // tooltip and accessible label
};
std::vector<PharmacyBadgeItem> pharmacyBadgeItems(const std::optional<PharmacyAttrs>& attrs, const AppLocalizations& l);
// The room the badges take x high, the gaps between them included; 0 without badges.
double pharmacyBadgesWidth(const std::vector<PharmacyBadgeItem>& items, double x);

// Paints the badges x high from the start edge of `box`; returns their boxes, start to end.
std::vector<QRectF> paintPharmacyBadges(QPainter& painter, const QRectF& box, double x,
    const std::vector<PharmacyBadgeItem>& items, const ui::TarlexPalette& palette, Qt::LayoutDirection direction);
// The medicine summary in the muted colour on one line, elided, in its own direction.
void paintPharmacyLine(QPainter& painter, const QRectF& box, const QString& text, double fontSize,
    const ui::TarlexPalette& palette, Qt::LayoutDirection surrounding);

// The medicine summary; no size when there is none.
class PharmacyLine final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PharmacyLine)

public:
    PharmacyLine(std::optional<PharmacyAttrs> attrs, double fontSize, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    Qt::LayoutDirection textDirection() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_fontSize;
};

// The prescription, fridge and shelf badges; no size when none applies.
class PharmacyBadges final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PharmacyBadges)

public:
    PharmacyBadges(std::optional<PharmacyAttrs> attrs, double height, QWidget* parent = nullptr);
    const std::vector<PharmacyBadgeItem>& items() const { return m_items; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QRectF> badgeBoxes() const;
    std::vector<PharmacyBadgeItem> m_items;
    double m_height;
};

// The expiry pill: icon and label, only the icon below 64 of room.
class ExpiryTag final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryTag)

public:
    ExpiryTag(ExpiryBadge badge, double maxWidth, QWidget* parent = nullptr);
    const QString& label() const { return m_label; }
    bool showsLabel() const { return m_maxWidth >= 64; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double naturalWidth() const;
    ExpiryBadge m_badge;
    double m_maxWidth;
    QString m_label;
};

} // namespace tarlex::pos
