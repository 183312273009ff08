/*
 * Builds three cards for the home page: products close to expiry, products to reorder and the
 * revenue of the last seven days. The make functions read their texts from the parent's catalogue,
 * turn plain data into widgets and return the finished card for the caller to place; no state is
 * kept between calls. The revenue path has two steps: dayRevenueOf sorts orders into seven day
 * slots, then makeDayRevenueCard sums those slots and hands them to the bar painter, which relies
 * on their oldest-first order.
 */
#include "features/home/home_cards.h"

#include "features/home/home_screen.h"

#include "core/catalog/measure.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::home {

namespace {

QLabel* homeCardLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    // Mouse events pass through the label to whatever lies under it, so a row made of several
    // labels still acts as one button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A product to reorder: its name, its stock and whether it is empty or low.
class ReorderRow final : public QAbstractButton {
public:
    // The name takes the free width, while the stock and the badge keep their own. The badge has
    // just two states, so the caller is expected to pass only products that are empty or low; a
    // well-stocked one would still be marked low.
    ReorderRow(const ProductListItem& item, const QString& languageTag, const std::vector<StoreUnitRef>& storeUnits,
        bool tappable, QWidget* parent)
        : QAbstractButton(parent)
    {
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const ui::TarlexPalette& p = theme.palette();
        const AppLocalizations texts = ui::catalogueOf(parent);
        setMinimumHeight(48);
        // A row without a handler must not look like a button, so this one flag decides the
        // cursor, the keyboard focus and, in paintEvent, the hover tint.
        m_tappable = tappable;
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(0);
        const QString name = pickI18n(item.product.nameI18n, languageTag);
        // The button itself carries no text, as the name sits in a child label, so assistive tools
        // need it set here.
        setAccessibleName(name);
        QLabel* title = homeCardLabel(name, theme.text().bodyMedium.withColor(p.foreground), this);
        title->setObjectName(QStringLiteral("home-reorder-name"));
        // With an ignored width hint a long name cannot widen the row or push the stock and the
        // badge out; the label takes the width those two leave.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title, 1);
        row->addSpacing(12);
        auto* stock = new ui::LtrText(reorderStockText(texts, item.product, item.stockMilli, languageTag, storeUnits),
            { .style = theme.text().bodySmall.withColor(p.mutedForeground) }, this);
        stock->setAttribute(Qt::WA_TransparentForMouseEvents);
        stock->setObjectName(QStringLiteral("home-reorder-stock"));
        row->addWidget(stock);
        row->addSpacing(8);
        // Negative stock counts as empty too: -500 and 0 both get the danger badge, while 1
        // already gets the low one.
        const bool empty = item.stockMilli <= 0;
        auto* badge = new ui::StatusBadge(empty ? ui::StatusTone::danger : ui::StatusTone::warn,
            empty ? texts.homeStockEmpty() : texts.homeStockLow(), std::nullopt, this);
        badge->setObjectName(QStringLiteral("home-reorder-badge"));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(badge);
    }
    // Raises the layout's own hint to 48 pixels, matching the minimum height set in the
    // constructor, so a row with small text keeps a comfortable height to tap.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 48)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // At rest the row paints no background of its own, so the card behind it shows through.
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

// Seven bars of revenue, oldest at the start side, each day's short date under its bar.
class DayBars final : public QWidget {
public:
    // Takes the days by value and moves them in, so the widget owns its data and can repaint after
    // the caller's vector is gone. The last entry is drawn as the current day, whatever its date.
    DayBars(std::vector<DayRevenue> days, QString languageTag, QWidget* parent)
        : QWidget(parent)
        , m_days(std::move(days))
        , m_languageTag(std::move(languageTag))
    {
        setMinimumHeight(160);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return { 320, 160 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const ui::TarlexPalette& p = theme.palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = theme.text().labelSmall.font();
        painter.setFont(font);
        // This strip is kept free under the bars for the dates: the text height plus 6 pixels, of
        // which 4 become the gap between a bar's foot and its date.
        const int labelHeight = QFontMetrics(font).height() + 6;
        const QRectF area = QRectF(rect()).adjusted(0, 4, 0, -labelHeight);
        // Starting at 1 instead of 0 keeps the division below valid in a week without revenue; all
        // bars then have height zero and only the dates show.
        int64_t top = 1;
        for (const DayRevenue& day : m_days) {
            top = std::max(top, day.revenueMinor);
        }
        const int count = int(m_days.size());
        // Leaves before the slot width is divided by the number of days.
        if (count == 0) {
            return;
        }
        // Each day gets an equal slot and its bar fills 60 percent of it, up to 32 pixels. A width
        // of 350 with seven days gives slots of 50 and bars of 30; at 700 the slots are 100 and
        // the bars stop at 32.
        const double slot = area.width() / count;
        const double barWidth = std::min(32.0, slot * 0.6);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < count; ++i) {
            const DayRevenue& day = m_days[size_t(i)];
            // The painter's coordinates do not mirror by themselves, so a right-to-left layout
            // turns the order round here: of seven days the oldest, i = 0, lands in position 6, at
            // the right edge.
            const int position = rtl ? count - 1 - i : i;
            const double centre = area.left() + slot * (position + 0.5);
            // Heights are relative to the best day. With a top of 80000, a day of 20000 fills a
            // quarter of the area.
            const double height = area.height() * double(day.revenueMinor) / double(top);
            QPainterPath bar;
            bar.addRoundedRect(QRectF(centre - barWidth / 2, area.bottom() - height, barWidth, height), 4, 4);
            // The last bar gets the full primary colour and the earlier ones a paler tint, so the
            // current day stands out.
            painter.fillPath(bar, i == count - 1 ? p.primary : p.tint(p.primary, 0.45));
            painter.setPen(p.mutedForeground);
            painter.drawText(QRectF(centre - slot / 2, area.bottom() + 4, slot, labelHeight), Qt::AlignHCenter,
                formatDayKey(day.day, m_languageTag, true));
        }
    }

private:
    std::vector<DayRevenue> m_days;
    QString m_languageTag;
};

} // namespace

// Leaves out a count of zero, so the separator appears only when both parts are there. With both
// counts at zero the result is an empty string.
QString expiryMessage(const AppLocalizations& texts, const ExpiryCounts& counts)
{
    QStringList parts;
    if (counts.expired > 0) {
        parts.append(texts.expiryHomeExpired(counts.expired));
    }
    if (counts.week > 0) {
        parts.append(texts.expiryHomeWeek(counts.week));
    }
    return parts.join(QStringLiteral(" · "));
}

// Returns null when nothing has expired or is about to, so the caller must test the result before
// adding it to a layout.
QWidget* makeExpiryCard(const ExpiryCounts& counts, std::function<void()> open, QWidget& parent)
{
    if (counts.expired == 0 && counts.week == 0) {
        return nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(&parent);
    // One expired product is enough for the danger tone, however many others merely expire within
    // the week.
    auto* card = new HomeStatusCard({ .icon = 0xE304,
                                        .tone = counts.expired > 0 ? ui::StatusTone::danger : ui::StatusTone::warn,
                                        .title = texts.expiryTitle(),
                                        .message = expiryMessage(texts, counts),
                                        .onTap = std::move(open) },
        &parent);
    card->setObjectName(QStringLiteral("home-expiry-card"));
    return card;
}

// Stock is held in thousandths of a unit, so 2500 is formatted as 2.5 and followed by the unit's
// text.
QString reorderStockText(const AppLocalizations& texts, const ProductRow& product, int64_t stockMilli,
    const QString& languageTag, const std::vector<StoreUnitRef>& storeUnits)
{
    const QString quantity = formatQuantity(product.unitKey, languageTag, double(stockMilli) / 1000.0);
    return quantity + QLatin1Char(' ') + unitText(texts, product.unitKey, storeUnits, true);
}

// Shows one of three bodies: a loading view while there is no summary, a stock-is-fine state when
// the summary has no items, or the rows. The link to all products sits inside the empty state in
// the second case and in the card's header in the third; while loading there is none.
QWidget* makeReorderCard(ReorderCardOptions options, QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* trailing = nullptr;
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
            auto* row = new ReorderRow(item, options.languageTag, options.storeUnits, bool(options.openProduct), body);
            row->setObjectName(QStringLiteral("home-reorder-") + item.product.id);
            // The handler and the product id are copied into the connection, so a click still
            // works after the options and their summary are gone. Using the row as context ends
            // the connection with the row.
            if (options.openProduct) {
                QObject::connect(row, &QAbstractButton::clicked, row,
                    [open = options.openProduct, id = item.product.id] { open(id); });
            }
            column->addWidget(row);
        }
        // The summary may list fewer products than it counts: a total of 12 with 5 items listed
        // gives a line for 7 more. The list size is made signed first, so the difference is not
        // worked out in an unsigned type.
        const int64_t more = options.summary->total - int64_t(options.summary->items.size());
        if (more > 0) {
            column->addSpacing(8);
            QLabel* label = homeCardLabel(
                texts.homeReorderMore(more), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
            label->setObjectName(QStringLiteral("home-reorder-more"));
            column->addWidget(label);
        }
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

// Always returns seven entries, oldest first and ending with today, so days without sales keep
// their place in the chart. The day must be an ISO date, because the slots are found by comparing
// ISO day strings.
std::vector<DayRevenue> dayRevenueOf(const std::vector<OrderDetail>& sold, const QString& today,
    const std::optional<QString>& timeZone, const QString& currencyCode)
{
    std::vector<DayRevenue> days;
    const QDate last = QDate::fromString(today, Qt::ISODate);
    // Counts back from six days ago to today: if today is the 10th, the slots run from the 4th to
    // the 10th.
    for (int back = 6; back >= 0; --back) {
        days.push_back({ .day = last.addDays(-back).toString(Qt::ISODate) });
    }
    for (const OrderDetail& detail : sold) {
        // An order belongs to the day it was settled; one without a settling time falls back to
        // the day it was created. The store's time zone then decides which calendar day that
        // moment falls in.
        const QDateTime at = detail.order.settledAt.value_or(detail.order.createdAt);
        const QString day = storeDayKey(at, timeZone);
        const auto slot = std::find_if(days.begin(), days.end(), [&](const DayRevenue& d) { return d.day == day; });
        // An order outside the seven days is skipped, so the caller may pass a wider range.
        if (slot == days.end()) {
            continue;
        }
        // Receipts count in every currency, but revenue only in the one asked for, since minor
        // units of different currencies cannot be added.
        ++slot->receipts;
        if (detail.order.currencyCode == currencyCode) {
            slot->revenueMinor += detail.order.totalMinor;
        }
    }
    return days;
}

// The currency only labels the sum and nothing is converted here, so it must be the one the days
// were built with in dayRevenueOf.
QWidget* makeDayRevenueCard(
    const std::vector<DayRevenue>& days, const QString& currencyCode, const QString& languageTag, QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    int64_t total = 0;
    for (const DayRevenue& day : days) {
        total += day.revenueMinor;
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* sum = new ui::MoneyText({ .minor = total, .currency = currencyCode, .size = ui::MoneySize::title }, body);
    sum->setObjectName(QStringLiteral("home-week-total"));
    column->addWidget(sum);
    column->addWidget(new DayBars(days, languageTag, body));
    auto* card = new ui::SectionCard({ .title = texts.homeLast7Days() }, body, &parent);
    card->setObjectName(QStringLiteral("home-week-chart"));
    return card;
}

} // namespace tarlex::home
