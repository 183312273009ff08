/*
 * Builds the report's cards for payments, best sellers and coupon codes, along with the thin bar
 * that draws a share. Each card is a plain widget that fills a body with rows and then hands it to
 * one shared helper, which puts it into a titled section card and lays that out over the whole
 * widget. Payments and best sellers build all their rows in the constructor. Coupon rows go into a
 * model, and a view makes their widgets on request. The row builders also compose a sentence for
 * the screen reader from the texts they show, or are given one, so what is heard and what is seen
 * agree.
 */
#include "features/reports/view/report_cards.h"

#include "core/format/number.h"
#include "core/i18n_field.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/kind_look.h"
#include "ui/lists/list_model.h"
#include "ui/lists/widget_item_view.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::reports {

namespace {

constexpr char32_t kPaymentsIcon = 0xE204; // wallet
constexpr char32_t kBestSellersIcon = 0xE373; // trophy
constexpr char32_t kCouponIcon = 0xE5B0; // ticket-percent

// An upper limit, not a fixed width: short amounts take less, and a very long one can't push the
// name beside it off the row.
constexpr int kAmountWidth = 168;
constexpr int kCouponRowGap = 12;

// Installs the layout on `parent`, the card's outer widget. A widget takes only one layout, so
// call this once per card and give `parent` no layout before it.
QWidget* wrapInCard(QWidget* parent, ui::SectionCardOptions options, QWidget* body, const QString& key)
{
    auto* card = new ui::SectionCard(std::move(options), body, parent);
    card->setObjectName(key);
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);
    return card;
}

// A negative amount takes the negative tone whatever tone was asked for: a loss of -250 in a muted
// line still stands out. Zero and positive amounts keep `tone`.
ui::MoneyText* amountText(int64_t minor, const QString& currency, ui::MoneySize size, QWidget* parent,
    ui::MoneyTone tone = ui::MoneyTone::normal)
{
    auto* text = new ui::MoneyText(
        { .minor = minor, .currency = currency, .size = size, .tone = minor < 0 ? ui::MoneyTone::negative : tone },
        parent);
    text->setMaximumWidth(kAmountWidth);
    return text;
}

QLabel* iconLabel(char32_t icon, const QColor& color, int size, QWidget* parent)
{
    QLabel* mark
        = ui::plainTextLabel(ui::iconText(icon), ui::themeOf(parent).text().bodySmall.withColor(color), parent);
    mark->setFont(ui::iconFont(size));
    // Four pixels wider than the glyph's size, so 18 gives 22. The fixed width makes the texts
    // after the icons start at the same place in every row.
    mark->setFixedWidth(size + 4);
    return mark;
}

QLabel* elidedLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    // Ignored tells the layout to disregard the width the text would like, so a long name gives
    // way to the amount instead of widening the page. The minimum below keeps a piece of it in
    // sight, and the tooltip carries the whole text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(24);
    label->setToolTip(text);
    return label;
}

// One payment method and currency: its label, amount and share, over its bar.
QWidget* paymentRow(const PaymentShare& share, const QString& reportCurrency, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* row = new QWidget(parent);
    // The name needs both parts, because one method can appear once for each currency it was paid
    // in.
    row->setObjectName(QStringLiteral("report-payment-") + share.methodKey + QLatin1Char('-') + share.currencyCode);
    QString label = paymentMethodLabel(t, share.methodKey);
    // The currency is named only where it differs from the report's: in a EUR report, card
    // payments in USD read as the method's label followed by " · USD", those in EUR as the label
    // alone.
    if (share.currencyCode != reportCurrency)
        label += QStringLiteral(" · ") + share.currencyCode;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    line->addWidget(iconLabel(ui::paymentMethodGlyph(share.methodKey), p.mutedForeground, 18, row));
    line->addWidget(elidedLabel(label, theme.text().bodyMedium.withWeight(500), row), 1);
    line->addWidget(amountText(share.amountMinor, share.currencyCode, ui::MoneySize::body, row));
    QString spoken = label + QStringLiteral(": ") + ui::defaultMoneyFormat(row, share.amountMinor, share.currencyCode);
    // A share may come without a percentage. The row then has no number and says none, and its bar
    // stays an empty track.
    if (share.percent) {
        const QString percent = QString::number(*share.percent) + QStringLiteral(" %");
        auto* shown = new ui::LtrText(percent, { .style = theme.text().bodySmall.withColor(p.mutedForeground) }, row);
        shown->setObjectName(QStringLiteral("payment-percent"));
        // A fixed column, aligned right, keeps the amounts before it in line whether the
        // percentage has one digit or three.
        shown->setFixedWidth(44);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(shown);
        spoken += QStringLiteral(", ") + percent;
    }
    column->addLayout(line);
    // The bar takes a fraction, so 45 percent becomes 0.45.
    column->addWidget(
        new ShareBar(share.percent ? std::optional<double>(double(*share.percent) / 100.0) : std::nullopt, row));
    row->setAccessibleName(spoken);
    return row;
}

// A ranked best seller: rank, name and revenue, its bar, then quantity and profit.
QWidget* topRowView(
    int rank, const TopRow& top, double share, const QString& currency, const QString& locale, QWidget* parent)
{
    // `rank` counts from 1 and is what the reader sees; it also makes the object name, as in
    // "top-row-1". `share` is the bar's fraction, relative to the best seller and not to the
    // range's total.
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("top-row-%1").arg(rank));
    auto* outer = new QHBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* rankText = new ui::LtrText(
        QString::number(rank), { .style = theme.text().labelSmall.withColor(p.mutedForeground) }, row);
    rankText->setFixedWidth(24);
    outer->addWidget(rankText, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    auto* nameLine = new QHBoxLayout();
    nameLine->setSpacing(8);
    // The name is worked out once and used for both the label and the spoken sentence.
    const QString name = topRowName(top, locale, t.posCustomAmount());
    nameLine->addWidget(elidedLabel(name, theme.text().titleSmall, row), 1);
    nameLine->addWidget(amountText(top.revenueMinor, currency, ui::MoneySize::body, row));
    column->addLayout(nameLine);
    column->addSpacing(8);
    column->addWidget(new ShareBar(share, row));
    column->addSpacing(4);
    auto* facts = new QWidget(row);
    // Quantity and profit wrap, so in a narrow column the profit drops to a second line instead of
    // being squeezed.
    auto* wrap = new ui::WrapLayout(facts, 12, 4, Qt::AlignLeading);
    const ui::TarlexTextStyle small = theme.text().bodySmall.withColor(p.mutedForeground);
    const QString sold = t.reportsSoldQuantity(formatDecimal(top.quantity, locale));
    wrap->addWidget(ui::plainTextLabel(sold, small, facts));
    QString spoken = QString::number(rank) + QStringLiteral(". ") + name + QStringLiteral(": ")
        + ui::defaultMoneyFormat(row, top.revenueMinor, currency) + QStringLiteral(", ") + sold;
    // Profit is optional. An absent one leaves out both the line and its part of the sentence,
    // which is different from a profit of zero: that one is shown.
    if (top.profitMinor) {
        auto* profit = new QWidget(facts);
        auto* profitLine = new QHBoxLayout(profit);
        profitLine->setContentsMargins(0, 0, 0, 0);
        profitLine->setSpacing(0);
        profitLine->addWidget(ui::plainTextLabel(t.reportsGrossProfit() + QLatin1Char(' '), small, profit));
        profitLine->addWidget(
            amountText(*top.profitMinor, currency, ui::MoneySize::small, profit, ui::MoneyTone::muted));
        profit->setObjectName(QStringLiteral("top-row-profit"));
        wrap->addWidget(profit);
        spoken += QStringLiteral(", ") + t.reportsGrossProfit() + QLatin1Char(' ')
            + ui::defaultMoneyFormat(row, *top.profitMinor, currency);
    }
    column->addWidget(facts);
    outer->addLayout(column, 1);
    row->setAccessibleName(spoken);
    return row;
}

// A coupon code: the code over its uses and the overuse badge, its discount at the end.
QWidget* couponRow(const CouponUsageRow& coupon, const QString& currency, const QString& spoken, QWidget* parent)
{
    // The sentence comes ready-made from the caller, which gives the same one to the model, so the
    // row widget and the model's accessible text can't drift apart.
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("report-coupon-") + coupon.code);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* start = new QVBoxLayout();
    start->setSpacing(2);
    start->addWidget(new ui::LtrText(coupon.code, { .style = theme.text().bodyLarge, .elide = true }, row));
    auto* facts = new QWidget(row);
    auto* wrap = new ui::WrapLayout(facts, 8, 4, Qt::AlignLeading);
    wrap->addWidget(ui::plainTextLabel(
        t.couponsUses(int64_t(coupon.uses)), theme.text().bodySmall.withColor(p.mutedForeground), facts));
    // The badge follows the flag in the row's data; the use count isn't compared with a limit
    // here.
    if (coupon.overLimit) {
        auto* badge = new ui::StatusBadge(ui::StatusTone::warn, t.couponsOverused(), std::nullopt, facts);
        badge->setObjectName(QStringLiteral("coupon-overused"));
        wrap->addWidget(badge);
    }
    start->addWidget(facts);
    line->addLayout(start, 1);
    line->addWidget(amountText(coupon.discountMinor, currency, ui::MoneySize::body, row), 0, Qt::AlignTop);
    row->setAccessibleName(spoken);
    return row;
}

QVBoxLayout* stackOf(QWidget* parent)
{
    // The layout is made without a parent and gets its owner only through `addLayout`. Each stack
    // must therefore be added to another layout, or it leaks and its widgets are never arranged.
    auto* stack = new QVBoxLayout();
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    (void)parent;
    return stack;
}

} // namespace

char32_t paymentsIcon()
{
    return kPaymentsIcon;
}

// A missing fraction counts as 0, and values outside the range are cut: 1.3 fills the whole bar,
// -0.2 none of it.
ShareBar::ShareBar(std::optional<double> fraction, QWidget* parent)
    : QWidget(parent)
    , m_fill(std::clamp(fraction.value_or(0.0), 0.0, 1.0))
{
    // Catches NaN. Its comparisons are all false, so `std::clamp` returns it unchanged, and it
    // would also slip past the `m_fill <= 0` test when painting. Infinities have already been
    // clamped to 0 or 1.
    if (!std::isfinite(m_fill))
        m_fill = 0;
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar is only a picture; mouse events go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShareBar::paintEvent(QPaintEvent*)
{
    // The palette is looked up at each painting and not stored, so a repaint after a theme change
    // uses the new colours.
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(trackShape, p.muted);
    if (m_fill <= 0)
        return;
    const double w = track.width() * m_fill;
    // The fill grows from the reading side. On a track 200 wide with a fraction of 0.25 it covers
    // 0 to 50 from left to right, and 150 to 200 from right to left.
    const QRectF fill = layoutDirection() == Qt::RightToLeft ? QRectF(track.right() - w, 0, w, track.height())
                                                             : QRectF(0, 0, w, track.height());
    QPainterPath fillShape;
    fillShape.addRoundedRect(fill, track.height() / 2, track.height() / 2);
    painter.fillPath(fillShape, p.chart[0]);
}

PaymentSplitCard::PaymentSplitCard(Options options, QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* body = new QWidget(this);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    bool cash = false;
    // Rows keep the order of the given shares. The loop also notes whether one of them is cash,
    // because the card's subtitle is shown only then.
    for (const PaymentShare& share : options.payments) {
        rows->addWidget(paymentRow(share, options.currencyCode, body));
        cash = cash || share.methodKey == u"cash";
    }
    wrapInCard(this,
        { .title = t.reportsPaymentSplitTitle(),
            .subtitle = cash ? t.reportsPaymentSplitHint() : QString(),
            .icon = kPaymentsIcon },
        body, QStringLiteral("report-payments"));
}

QString topRowName(const TopRow& row, const QString& locale, const QString& customAmount)
{
    // A row without a product id is a freely entered amount and has no translations to pick from,
    // so it takes the caller's text.
    return row.productId ? pickI18n(row.nameI18n, locale) : customAmount;
}

TopProductsCard::TopProductsCard(Options options, QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const int n = int(options.rows.size());
    if (n == 0) {
        column->addWidget(
            new ui::EmptyState({ .icon = kBestSellersIcon, .title = t.reportsNothingSold(), .compact = true }, body));
    } else {
        // The first row sets the scale, so the rows must arrive with the highest revenue first.
        // With 5000 at the top, a row of 2500 gets a bar of 0.5; a larger one further down would
        // be cut to a full bar.
        const int64_t top = options.rows.front().revenueMinor;
        // When even the best row brought in nothing or less, every bar is empty. This avoids
        // dividing by zero, and dividing by a negative top, which would turn losses into long
        // bars.
        const auto shareOf
            = [top](const TopRow& row) { return top < 1 ? 0.0 : double(row.revenueMinor) / double(top); };
        // Fewer than four rows stay in one column even on a wide screen.
        const bool twoColumns = !options.compact && n >= 4;
        // The first column takes the odd row: 7 rows split into 4 and 3. For one column `first`
        // equals `n`, an index the loop never reaches, so no second stack is begun.
        const int first = twoColumns ? (n + 1) / 2 : n;
        auto* columns = new QHBoxLayout();
        columns->setSpacing(32);
        QVBoxLayout* stack = stackOf(body);
        for (int i = 0; i < n; ++i) {
            // At the split the full stack is handed to the row of columns and a new one begins.
            // The last stack, or the only one, is added after the loop.
            if (i == first) {
                columns->addLayout(stack, 1);
                stack = stackOf(body);
            }
            stack->addWidget(topRowView(i + 1, options.rows[size_t(i)], shareOf(options.rows[size_t(i)]),
                options.currencyCode, options.locale, body));
        }
        // The second column can be one row shorter; the stretch takes up the spare height at its
        // end, so its rows stay level with the top of the first.
        stack->addStretch(1);
        columns->addLayout(stack, 1);
        // Records how the rows were divided, {4, 3} or {7} for seven rows. Without rows this is
        // not reached.
        m_columns = twoColumns ? std::vector<int> { first, n - first } : std::vector<int> { n };
        column->addLayout(columns);
        // The callback decides on the button: an empty function means there is nothing more to
        // see, whatever `totalCount` says.
        if (options.onSeeAll) {
            auto* seeAll = new ui::AppButton({ .label = t.reportsSeeAll(options.totalCount),
                                                 .onPressed = options.onSeeAll,
                                                 .variant = ui::AppButtonVariant::secondary },
                body);
            seeAll->setObjectName(QStringLiteral("report-see-all"));
            column->addWidget(seeAll, 0, Qt::AlignLeading);
        }
    }
    wrapInCard(this, { .title = t.reportsBestSellers(), .icon = kBestSellersIcon }, body,
        QStringLiteral("report-top-products"));
}

CouponUsageCard::CouponUsageCard(Options options, QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* body = new QWidget(this);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A copy, because the closures below are called after the constructor has returned and
    // `options` is gone.
    const QString currency = options.currencyCode;
    // What a coupon's row says to the screen reader, from the same texts its widget shows.
    const auto spoken = [t, currency, this](const CouponUsageRow& coupon) {
        return coupon.code + QStringLiteral(": ") + t.couponsUses(int64_t(coupon.uses)) + QStringLiteral(", ")
            + ui::defaultMoneyFormat(this, coupon.discountMinor, currency)
            + (coupon.overLimit ? QStringLiteral(", ") + t.couponsOverused() : QString());
    };
    // The model answers with the code and the spoken sentence without a row widget having to
    // exist. The last function gives each row its identity: the code's id if there is one,
    // otherwise the code's text.
    m_model = new CouponRowsModel(
        [spoken](const CouponUsageRow& coupon, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return coupon.code;
            case Qt::AccessibleTextRole:
                return spoken(coupon);
            default:
                return {};
            }
        },
        [](const CouponUsageRow& coupon) { return coupon.codeId.value_or(coupon.code); }, this);
    // Moves the rows into the model; `options.rows` must not be read after this.
    m_model->setRows(std::move(options.rows));
    // Only the rows in sight of the page have a widget: a range with thousands of single-use
    // codes builds no more than a screenful.
    m_view = new ui::WidgetItemView(body, kCouponRowGap);
    m_view->setObjectName(QStringLiteral("report-coupon-rows"));
    m_view->setAccessibleName(t.couponsReportTitle());
    // The rows are read, not chosen: the report's keys pass them by as they passed the rows.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setModel(m_model);
    // A plain pointer is enough for the closure: the model is a child of this card and the view
    // sits inside it, so both last as long as the card.
    const CouponRowsModel* model = m_model;
    // Rows are made on demand from the model's current content. An index without an item gives no
    // widget instead of dereferencing null.
    m_view->setMake([model, currency, spoken](QWidget* rowParent, const QModelIndex& index) -> QWidget* {
        const CouponUsageRow* coupon = model->itemAt(index.row());
        return coupon ? couponRow(*coupon, currency, spoken(*coupon), rowParent) : nullptr;
    });
    rows->addWidget(m_view);
    wrapInCard(this, { .title = t.couponsReportTitle(), .icon = kCouponIcon }, body, QStringLiteral("report-coupons"));
}

} // namespace tarlex::reports
