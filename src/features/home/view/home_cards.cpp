/*
 * Builds the dashboard's two stock cards as widget trees from values already loaded: the expiry
 * counts and the low-stock summary. Nothing here reads a provider or keeps state between calls, so
 * newer data means building a card anew. Taps leave through the callbacks the caller passes in. A
 * reorder row is a button whose words are child labels, so those labels let the mouse through to
 * it.
 */
#include "features/home/view/home_cards.h"

#include "features/home/view/home_status_card.h"

#include "core/catalog/measure.h"
#include "core/i18n_field.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace tarlex::home {

QLabel* homeLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

namespace {

// A product to reorder: its name, its stock and whether it is empty or low.
class ReorderRow final : public QAbstractButton {
public:
    ReorderRow(const ProductListItem& item, const QString& languageTag, const std::vector<StoreUnitRef>& storeUnits,
        bool tappable, QWidget* parent)
        : QAbstractButton(parent)
    {
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const ui::TarlexPalette& p = theme.palette();
        const AppLocalizations texts = ui::catalogueOf(parent);
        setMinimumHeight(48);
        // One flag settles the cursor, the keyboard focus and the hover tint, so a row that opens
        // nothing neither looks clickable nor stops the Tab key.
        m_tappable = tappable;
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(0);
        const QString name = pickI18n(item.product.nameI18n, languageTag);
        // The button's own text stays empty because child labels draw the words, so assistive
        // tools get the product's name from here.
        setAccessibleName(name);
        QLabel* title = homeLabel(name, theme.text().bodyMedium.withColor(p.foreground), this);
        title->setObjectName(QStringLiteral("home-reorder-name"));
        // Ignored drops the name's own width from the layout's demands: a long name can't widen
        // the row, and the name gets what the stock and the badge leave over.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title, 1);
        row->addSpacing(12);
        QLabel* stock
            = ui::plainTextLabel(reorderStockText(texts, item.product, item.stockMilli, languageTag, storeUnits),
                ui::tarlexNumericStyle(theme.text().bodySmall.withColor(p.mutedForeground)), this);
        stock->setAttribute(Qt::WA_TransparentForMouseEvents);
        stock->setObjectName(QStringLiteral("home-reorder-stock"));
        row->addWidget(stock);
        row->addSpacing(8);
        // Negative stock counts as empty too: -500 and 0 get the danger badge, while 1 (a
        // thousandth of a unit) is already low.
        const bool empty = item.stockMilli <= 0;
        auto* badge = new ui::StatusBadge(empty ? ui::StatusTone::danger : ui::StatusTone::warn,
            empty ? texts.homeStockEmpty() : texts.homeStockLow(), std::nullopt, this);
        badge->setObjectName(QStringLiteral("home-reorder-badge"));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(badge);
    }
    // The zero width leaves the layout's width as it is; only the height is raised to 48 when the
    // labels need less.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 48)); }

protected:
    // QAbstractButton leaves painting to its subclasses. Only the hover tint is drawn here, as the
    // labels and the badge paint themselves on top of it.
    void paintEvent(QPaintEvent*) override
    {
        if (!m_tappable || !underMouse()) {
            return;
        }
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, p.tint(p.foreground, 0.04));
    }

private:
    bool m_tappable = false;
};

} // namespace

QString expiryMessage(const AppLocalizations& texts, const ExpiryCounts& counts)
{
    QStringList parts;
    // With 2 expired and 0 for the week, only the first text is added, so the join leaves no stray
    // separator.
    if (counts.expired > 0) {
        parts.append(texts.expiryHomeExpired(counts.expired));
    }
    if (counts.week > 0) {
        parts.append(texts.expiryHomeWeek(counts.week));
    }
    return parts.join(QStringLiteral(" · "));
}

QWidget* makeExpiryCard(const ExpiryCounts& counts, std::function<void()> open, QWidget& parent)
{
    if (counts.expired == 0 && counts.week == 0) {
        return nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(&parent);
    // Expired stock decides the tone even when the week's count is larger: 1 expired and 5 for the
    // week gives danger, and the message still names both.
    auto* card = new HomeStatusCard({ .icon = 0xE304,
                                        .tone = counts.expired > 0 ? ui::StatusTone::danger : ui::StatusTone::warn,
                                        .title = texts.expiryTitle(),
                                        .message = expiryMessage(texts, counts),
                                        .onTap = std::move(open) },
        &parent);
    card->setObjectName(QStringLiteral("home-expiry-card"));
    return card;
}

// The stock comes in thousandths of a unit. 2500 is shown as 2.5 and, not being whole, takes the
// general unit text; 3000 is shown as 3 with the unit's form for 3. For -2000 the quantity keeps
// its sign, while the unit form is chosen for 2.
QString reorderStockText(const AppLocalizations& texts, const ProductRow& product, int64_t stockMilli,
    const QString& languageTag, const std::vector<StoreUnitRef>& storeUnits)
{
    // Only the number is isolated: the unit is a word of the line's language and follows the
    // number in its reading order ("0 قطعة", not "قطعة 0").
    const QString quantity = formatQuantity(product.unitKey, languageTag, double(stockMilli) / 1000.0);
    // A whole count says the unit in its form for that count.
    const QString unit = stockMilli % 1000 == 0
        ? unitCountText(texts, product.unitKey, storeUnits, std::abs(stockMilli / 1000))
        : unitText(texts, product.unitKey, storeUnits, true);
    return ui::ltrIsolated(quantity) + QLatin1Char(' ') + unit;
}

QWidget* makeReorderCard(ReorderCardOptions options, QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stays null while loading and when nothing is to be reordered; the empty state carries its
    // own button to the products.
    QWidget* trailing = nullptr;
    // A missing summary and an empty one are different cases: the first shows the loading view,
    // the second says that the stock is fine.
    if (!options.summary) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300), body);
        loading->setFixedHeight(96);
        column->addWidget(loading);
    } else if (options.summary->items.empty()) {
        auto* empty = new ui::EmptyState({ .icon = 0xE266,
                                             .title = texts.homeStockOk(),
                                             .actionLabel = texts.homeAllProducts(),
                                             .onAction = options.openProducts,
                                             .compact = true },
            body);
        empty->setObjectName(QStringLiteral("home-stock-ok"));
        column->addWidget(empty);
    } else {
        for (const ProductListItem& item : options.summary->items) {
            // Whether the row looks tappable and whether its click is connected below hang on the
            // same callback, so the two must change together.
            auto* row = new ReorderRow(item, options.languageTag, options.storeUnits, bool(options.openProduct), body);
            row->setObjectName(QStringLiteral("home-reorder-") + item.product.id);
            if (options.openProduct) {
                // The callback and the id are captured by copy, since the options and the item are
                // gone by the time of a click. With the row as context, the connection ends with
                // it.
                QObject::connect(row, &QAbstractButton::clicked, row,
                    [open = options.openProduct, id = item.product.id] { open(id); });
            }
            column->addWidget(row);
        }
        // The total also covers the products not listed: a total of 12 with 5 rows gives 7 more,
        // and equal numbers give 0 and no line.
        const int64_t more = options.summary->total - int64_t(options.summary->items.size());
        if (more > 0) {
            column->addSpacing(8);
            QLabel* label = homeLabel(
                texts.homeReorderMore(more), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
            label->setObjectName(QStringLiteral("home-reorder-more"));
            column->addWidget(label);
        }
        // Made without a parent because the card that receives it as its trailing widget is only
        // built below.
        auto* all = new ui::AppButton({ .label = texts.homeAllProducts(),
                                          .onPressed = options.openProducts,
                                          .variant = ui::AppButtonVariant::tertiary },
            nullptr);
        all->setObjectName(QStringLiteral("home-all-products"));
        trailing = all;
    }
    auto* card
        = new ui::SectionCard({ .title = texts.homeReorder(), .icon = 0xE26A, .trailing = trailing }, body, &parent);
    card->setObjectName(QStringLiteral("home-reorder-card"));
    return card;
}

} // namespace tarlex::home
