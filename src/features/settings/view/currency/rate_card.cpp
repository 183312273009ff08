#include "features/settings/view/currency/rate_card.h"

#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/settings_providers.h"
#include "features/settings/state/currency/rate_logic.h"
#include "features/settings/view/settings_icons.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/info_row.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace tarlex::store_settings {

namespace {

QHash<QString, QString> memberNames(state::ProviderContainer& container)
{
    const state::AsyncValue<QHash<QString, QString>> names = container.read(memberNamesProvider);
    return names.hasValue() ? names.value() : QHash<QString, QString> {};
}

template <class T> std::optional<T> valueOf(const state::AsyncValue<T>& value)
{
    if (value.hasValue())
        return value.value();
    return std::nullopt;
}

// Empties a box that holds one rebuilt child.
QVBoxLayout* resetBox(QWidget* box)
{
    ui::retireChildren(*box);
    if (auto* layout = qobject_cast<QVBoxLayout*>(box->layout()))
        return layout;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel* rateMuted(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

RateCard::RateCard(state::ProviderContainer& container, QString quoteCode, QString baseCode,
    std::optional<QString> timeZone, std::function<void()> onNewRate, bool first, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_quote(std::move(quoteCode))
    , m_base(std::move(baseCode))
    , m_zone(std::move(timeZone))
    , m_onNewRate(std::move(onNewRate))
    , m_first(first)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("rate-card-") + m_base);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    subscriber->watch(currentRateProvider(CurrencyPair { m_base, m_quote }));
    subscriber->watch(memberNamesProvider);
    m_content = this;
    rebuild();
}

void RateCard::rebuild()
{
    QVBoxLayout* outer = resetBox(this);
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QString tag = l.localeName();
    const std::optional<ExchangeRateRow> rate
        = valueOf(m_container.read(currentRateProvider(CurrencyPair { m_base, m_quote }))).value_or(std::nullopt);
    const QDateTime now = instantFromMs(m_container.read(appClockProvider)->nowMillis());

    ui::StatusTone tone = ui::StatusTone::warn;
    QString badgeText = l.settingsRateNone();
    if (rate) {
        switch (rateFreshness(rate->effectiveFrom, now)) {
        case RateFreshness::old:
            tone = ui::StatusTone::danger;
            badgeText = l.settingsRateOld(rateAgeDays(rate->effectiveFrom, now));
            break;
        case RateFreshness::stale:
            badgeText = l.settingsRateStale();
            break;
        case RateFreshness::fresh:
            tone = ui::StatusTone::ok;
            badgeText = l.settingsRateFresh();
            break;
        }
    }
    auto* badge = new ui::StatusBadge(tone, badgeText, std::nullopt, this);
    badge->setObjectName(QStringLiteral("rate-badge"));
    badge->setAccessibleName(badgeText);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* line = new QWidget(body);
    auto* lineLayout
        = m_compact ? static_cast<QBoxLayout*>(new QVBoxLayout(line)) : static_cast<QBoxLayout*>(new QHBoxLayout(line));
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(12);
    auto* block = new QWidget(line);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(4);
    const QString rateLine = QStringLiteral("1 ") + m_base + QStringLiteral(" = ")
        + (rate ? formatRate(rate->rateMicros, tag) : QStringLiteral("?")) + QLatin1Char(' ') + m_quote;
    auto* rateText = new ui::FittedText(
        rateLine, theme.text().headlineSmall.withWeight(QFont::Bold).font(), theme.palette().foreground, block);
    rateText->setObjectName(QStringLiteral("rate-line"));
    rateText->setLayoutDirection(Qt::LeftToRight);
    blockLayout->addWidget(rateText);
    QString setLine;
    if (!rate) {
        setLine = l.settingsRateNoneHint(m_base);
    } else {
        const QString time = formatDayTime(QVariant(rate->effectiveFrom), tag, m_zone);
        const QHash<QString, QString> names = memberNames(m_container);
        if (rate->setByUserId && names.contains(*rate->setByUserId))
            setLine = l.posRateSetBy(names.value(*rate->setByUserId), time);
        else
            setLine = l.settingsRateSetAt(time);
    }
    QLabel* set = rateMuted(setLine, block);
    set->setObjectName(QStringLiteral("rate-set-line"));
    blockLayout->addWidget(set);
    lineLayout->addWidget(block, 1);
    auto* button
        = new ui::AppButton({ .label = l.settingsRateNew(),
                                .onPressed = m_onNewRate,
                                .variant = m_first ? ui::AppButtonVariant::primary : ui::AppButtonVariant::secondary,
                                .icon = icons::plus.codePoint },
            line);
    button->setObjectName(QStringLiteral("rate-new-") + m_base);
    lineLayout->addWidget(button, 0, m_compact ? Qt::Alignment() : Qt::Alignment(Qt::AlignVCenter));
    column->addWidget(line);
    column->addWidget(rateMuted(l.settingsRateHintReceipts(), body));

    outer->addWidget(new ui::SectionCard(
        { .title = l.posRateTitle(), .icon = icons::exchange.codePoint, .trailing = badge }, body, this));
}

RateHistoryCard::RateHistoryCard(state::ProviderContainer& container, QString quoteCode, QString baseCode,
    std::optional<QString> timeZone, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_quote(std::move(quoteCode))
    , m_base(std::move(baseCode))
    , m_zone(std::move(timeZone))
{
    setObjectName(QStringLiteral("rate-history-") + m_base);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    subscriber->watch(rateHistoryProvider(CurrencyPair { m_base, m_quote }));
    subscriber->watch(memberNamesProvider);
    rebuild();
}

void RateHistoryCard::rebuild()
{
    QVBoxLayout* outer = resetBox(this);
    const std::vector<ExchangeRateRow> rates
        = valueOf(m_container.read(rateHistoryProvider(CurrencyPair { m_base, m_quote })))
              .value_or(std::vector<ExchangeRateRow> {});
    setVisible(rates.size() >= 2);
    if (rates.size() < 2)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QString tag = l.localeName();
    const QHash<QString, QString> names = memberNames(m_container);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (size_t i = 0; i < rates.size(); ++i) {
        const ExchangeRateRow& rate = rates[i];
        if (i > 0) {
            auto* divider = new QFrame(body);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1").arg(theme.palette().border.name()));
            column->addWidget(divider);
        }
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("rate-history-row-%1").arg(i));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* start = new QWidget(row);
        auto* startLayout = new QVBoxLayout(start);
        startLayout->setContentsMargins(0, 0, 0, 0);
        startLayout->setSpacing(2);
        startLayout->addWidget(ui::plainTextLabel(
            formatDayTime(QVariant(rate.effectiveFrom), tag, m_zone), theme.text().bodyMedium, start));
        if (rate.setByUserId && names.contains(*rate.setByUserId))
            startLayout->addWidget(rateMuted(names.value(*rate.setByUserId), start));
        rowLayout->addWidget(start, 1);
        auto* end = new QWidget(row);
        auto* endLayout = new QVBoxLayout(end);
        endLayout->setContentsMargins(0, 0, 0, 0);
        endLayout->setSpacing(2);
        const bool inForce = i == 0;
        QLabel* value = ui::plainTextLabel(formatRate(rate.rateMicros, tag) + QLatin1Char(' ') + m_quote,
            inForce ? theme.text().bodyMedium.withWeight(QFont::DemiBold)
                    : theme.text().bodyMedium.withColor(theme.palette().mutedForeground),
            end);
        value->setLayoutDirection(Qt::LeftToRight);
        endLayout->addWidget(value, 0, Qt::AlignTrailing);
        if (inForce) {
            auto* current = new ui::StatusBadge(ui::StatusTone::ok, l.settingsRateCurrent(), std::nullopt, end);
            current->setObjectName(QStringLiteral("rate-history-current"));
            current->setAccessibleName(l.settingsRateCurrent());
            endLayout->addWidget(current, 0, Qt::AlignTrailing);
        }
        rowLayout->addWidget(end);
        column->addWidget(row);
    }
    outer->addWidget(
        new ui::SectionCard({ .title = l.settingsRateHistory(), .icon = icons::history.codePoint }, body, this));
}

RateSummary::RateSummary(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("rate-summary"));
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    subscriber->watch(storeCurrenciesProvider);
    rebuild();
}

QString RateSummary::text() const
{
    const QLabel* label = findChild<QLabel*>(QStringLiteral("rate-summary-text"));
    return label && label->isVisibleTo(this) ? label->text() : QString();
}

void RateSummary::rebuild()
{
    QVBoxLayout* outer = resetBox(this);
    const std::vector<StoreCurrencyInfo> currencies
        = valueOf(m_container.read(storeCurrenciesProvider)).value_or(std::vector<StoreCurrencyInfo> {});
    if (currencies.empty()) {
        if (m_pairSubscriber) {
            m_pairSubscriber->clear();
            m_pairSubscriber->deleteLater();
            m_pairSubscriber = nullptr;
            m_pair.reset();
        }
        return;
    }
    const StoreCurrencyInfo* primary = &currencies.front();
    for (const StoreCurrencyInfo& info : currencies) {
        if (info.storeCurrency.isPrimary) {
            primary = &info;
            break;
        }
    }
    const QString primaryCode = primary->storeCurrency.currencyCode;
    std::optional<QString> other;
    for (const StoreCurrencyInfo& info : currencies) {
        if (info.storeCurrency.currencyCode != primaryCode) {
            other = info.storeCurrency.currencyCode;
            break;
        }
    }
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QString text;
    bool missing = false;
    if (!other) {
        text = l.settingsSingleCurrencyShort(primaryCode);
    } else {
        const std::pair<QString, QString> pair { *other, primaryCode };
        if (m_pair != pair) {
            // Possibly inside the old subscriber's own refresh: it goes once that returns.
            if (m_pairSubscriber) {
                m_pairSubscriber->clear();
                m_pairSubscriber->deleteLater();
            }
            m_pair = pair;
            m_pairSubscriber = new ui::ProviderSubscriber(
                m_container, [this] { rebuild(); }, this);
            m_pairSubscriber->watch(currentRateProvider(CurrencyPair { pair.first, pair.second }));
        }
        const std::optional<ExchangeRateRow> rate
            = valueOf(m_container.read(currentRateProvider(CurrencyPair { pair.first, pair.second })))
                  .value_or(std::nullopt);
        if (!rate) {
            text = l.settingsRateMissing();
            missing = true;
        } else {
            text = QStringLiteral("1 ") + *other + QStringLiteral(" = ") + formatRate(rate->rateMicros, l.localeName())
                + QLatin1Char(' ') + primaryCode;
        }
    }
    QLabel* label = ui::plainTextLabel(text,
        theme.text().bodySmall.withColor(missing ? theme.palette().warning : theme.palette().mutedForeground), this);
    label->setObjectName(QStringLiteral("rate-summary-text"));
    if (other && !missing)
        label->setLayoutDirection(Qt::LeftToRight);
    outer->addWidget(label);
}

} // namespace tarlex::store_settings
