/*
 * Builds the card with a store's currencies: one row per currency, usage notes under the rows they
 * concern, an add button and general notes. Everything is read from the options while the card is
 * built. A tap only calls onSwitch with the code and the wanted state; no row updates its data
 * afterwards, so the caller shows a new state, busy mark or note by building the card again. One
 * rule for finding the primary decides both which row is fixed and which currencies count as
 * secondary.
 */
#include "features/settings/view/currency/currency_list_card.h"

#include "core/i18n_field.h"
#include "data/repositories/currency_models.h"
#include "features/settings/state/currency/currency_catalog.h"
#include "features/settings/view/settings_icons.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/switch.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tarlex::store_settings {

namespace {

// A currency flagged as primary counts as on even when its active flag is false.
bool currencyOn(const StoreCurrencyInfo& info)
{
    return info.storeCurrency.isActive || info.storeCurrency.isPrimary;
}

// The icon is pinned to the top so that it stays beside the first line when the text wraps.
QWidget* listNote(const QString& text, const QString& name, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* note = new QWidget(parent);
    note->setObjectName(name);
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(ui::iconText(ui::icons::info.codePoint), note);
    icon->setFont(ui::iconFont(14));
    QPalette colours = icon->palette();
    colours.setColor(QPalette::WindowText, theme.palette().mutedForeground);
    icon->setPalette(colours);
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), note);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return note;
}

// A row whose tap anywhere asks for the opposite state when it has an action.
class CurrencyRowWidget final : public QWidget {
public:
    CurrencyRowWidget(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release and only inside the row, so pressing and then dragging off the row cancels
    // the tap.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_onTap && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QWidget* currencyRow(
    const StoreCurrencyInfo& info, bool primary, const CurrencyListCardOptions& options, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const QString code = info.storeCurrency.currencyCode;
    const bool on = currencyOn(info);
    const bool busy = options.busyCodes.contains(code);
    // An empty change means the row cannot be switched. The row's tap and the switch below share
    // this one action, so both obey the same conditions: a handler, the right to write, not
    // primary and not busy.
    std::function<void()> change;
    if (options.onSwitch && options.mayWrite && !primary && !busy) {
        // The handler is copied because the options belong to the card builder and are gone once
        // it returns, long before a tap.
        auto onSwitch = options.onSwitch;
        // The state is fixed when the row is built: a row built as on always asks for off, however
        // often it is tapped, until a new row replaces it.
        change = [onSwitch, code, on] { onSwitch(code, !on); };
    }
    auto* row = new CurrencyRowWidget(change, parent);
    row->setObjectName(QStringLiteral("currency-row-") + code);
    auto* outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 6, 0, 6);
    outer->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    outer->addLayout(line);

    QLabel* codeBox = ui::plainTextLabel(code, theme.text().labelLarge.withWeight(QFont::DemiBold), row);
    codeBox->setLayoutDirection(Qt::LeftToRight);
    codeBox->setAlignment(Qt::AlignCenter);
    codeBox->setMinimumSize(52, 32);
    // Filled when the currency is on, only outlined when it is off.
    codeBox->setStyleSheet(on ? QStringLiteral("background:%1;color:%2;border-radius:6px;")
                                    .arg(theme.palette().secondary.name(), theme.palette().secondaryForeground.name())
                              : QStringLiteral("border:1px solid %1;color:%2;border-radius:6px;")
                                    .arg(theme.palette().border.name(), theme.palette().mutedForeground.name()));
    line->addWidget(codeBox);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    // The store's own record names the currency first; the catalog steps in when there is no
    // record or it yields an empty name.
    QString name = info.currency ? pickI18n(info.currency->nameI18n, l.localeName()) : QString();
    if (name.isEmpty())
        name = catalogCurrencyName(code, l.localeName());
    middle->addWidget(ui::plainTextLabel(name, theme.text().bodyLarge, row));
    QString below;
    // The second line explains why the primary cannot be switched, or else shows a symbol, from
    // the record before the catalog. In a compact card the primary leaves it empty here, because
    // its sentence is placed under the whole row at the end of this function. Without any text no
    // label is made.
    if (primary) {
        if (!options.compact)
            below = l.settingsCurrenciesPrimaryFixed(code);
    } else if (info.currency && !info.currency->symbol.isEmpty()) {
        below = info.currency->symbol;
    } else if (const std::optional<Currency> known = catalogCurrency(code)) {
        below = known->symbol;
    }
    if (!below.isEmpty()) {
        QLabel* sub = ui::plainTextLabel(below, theme.text().bodySmall.withColor(theme.palette().mutedForeground), row);
        sub->setWordWrap(true);
        middle->addWidget(sub);
    }
    line->addLayout(middle, 1);

    QWidget* trailing = nullptr;
    // The order matters: primary wins over busy, and busy over the switch, so a primary that is
    // also in busyCodes still shows its badge. Without the right to write, the state appears as a
    // badge instead of a switch.
    if (primary) {
        trailing = new ui::StatusBadge(ui::StatusTone::info, l.onboardingPrimaryCurrency(), std::nullopt, row);
    } else if (busy) {
        trailing = new ui::LoadingView({}, std::chrono::milliseconds(0), row);
        trailing->setFixedSize(24, 24);
    } else if (options.mayWrite) {
        auto* toggle = new ui::KSwitch(row);
        toggle->setChecked(on);
        toggle->setAccessibleName(l.settingsCurrenciesToggle(code));
        // Writing may be allowed while no handler was given; the switch then shows the state but
        // is disabled.
        toggle->setEnabled(static_cast<bool>(change));
        if (change)
            QObject::connect(toggle, &QAbstractButton::clicked, toggle, change);
        trailing = toggle;
    } else {
        trailing = new ui::StatusBadge(on ? ui::StatusTone::ok : ui::StatusTone::pending,
            on ? l.settingsCurrenciesOnBadge() : l.settingsCurrenciesOffBadge(), std::nullopt, row);
    }
    trailing->setObjectName(QStringLiteral("currency-trailing-") + code);
    line->addWidget(trailing, 0, Qt::AlignVCenter);
    // In compact cards the sentence goes into the outer column, where it has the full row width
    // instead of the space between code and badge.
    if (primary && options.compact) {
        QLabel* fixed = ui::plainTextLabel(l.settingsCurrenciesPrimaryFixed(code),
            theme.text().bodySmall.withColor(theme.palette().mutedForeground), row);
        fixed->setWordWrap(true);
        outer->addWidget(fixed);
    }
    return row;
}

} // namespace

// The first flagged currency wins if several are flagged. Without a flag the first in the list
// stands in, and an empty list gives null. The pointer refers into the caller's vector and is
// valid only while that vector is left unchanged.
const StoreCurrencyInfo* primaryCurrencyOf(const std::vector<StoreCurrencyInfo>& currencies)
{
    for (const StoreCurrencyInfo& info : currencies) {
        if (info.storeCurrency.isPrimary)
            return &info;
    }
    return currencies.empty() ? nullptr : &currencies.front();
}

// Keeps the list order, and the pointers refer into the given vector. The primary is excluded by
// code rather than by address, so a second entry with the primary's code is left out too.
std::vector<const StoreCurrencyInfo*> secondaryOnOf(const std::vector<StoreCurrencyInfo>& currencies)
{
    std::vector<const StoreCurrencyInfo*> out;
    const StoreCurrencyInfo* primary = primaryCurrencyOf(currencies);
    for (const StoreCurrencyInfo& info : currencies) {
        if (currencyOn(info) && primary && info.storeCurrency.currencyCode != primary->storeCurrency.currencyCode)
            out.push_back(&info);
    }
    return out;
}

// Each count above zero adds a line: usage with 3 products, 0 credit limits and 1 open balance
// gives the title and two lines. If all are zero, only the title remains.
QWidget* makeCurrencyInUseNote(const QString& code, const CurrencyUsage& usage, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::StatusColors colours = ui::statusColors(theme.palette(), ui::StatusTone::warn);
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("currency-in-use-") + code);
    // The selector names this one frame because QLabel is itself a QFrame; a plain QFrame rule
    // would also paint the background and rounding on the labels inside. The object name must
    // therefore be set before this line reads it.
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:8px;}")
                           .arg(box->objectName(), colours.background.name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    QLabel* title = ui::plainTextLabel(l.settingsCurrenciesInUseTitle(code),
        theme.text().bodyMedium.withWeight(QFont::Bold).withColor(colours.foreground), box);
    title->setWordWrap(true);
    column->addWidget(title);
    auto line = [&](const QString& text) {
        QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(colours.foreground), box);
        label->setWordWrap(true);
        column->addWidget(label);
    };
    if (usage.products > 0)
        line(l.settingsCurrenciesInUseProducts(code, usage.products));
    if (usage.creditLimits > 0)
        line(l.settingsCurrenciesInUseLimits(code, usage.creditLimits));
    if (usage.openBalances > 0)
        line(l.settingsCurrenciesInUseBalances(code, usage.openBalances));
    box->setAccessibleName(title->text());
    // Tells assistive technology that an alert has appeared, which happens on every build of the
    // note. It comes last so that the accessible name is already set.
    QAccessibleEvent shown(box, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    return box;
}

QWidget* makeCurrencyListCard(CurrencyListCardOptions options, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Points into options.currencies. The loop below must go over that same vector by reference,
    // since it recognises the primary row by comparing addresses; a copied element would never
    // match.
    const StoreCurrencyInfo* primary = primaryCurrencyOf(options.currencies);
    bool firstRow = true;
    for (const StoreCurrencyInfo& info : options.currencies) {
        if (!firstRow) {
            auto* divider = new QFrame(body);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1").arg(theme.palette().border.name()));
            column->addWidget(divider);
        }
        firstRow = false;
        column->addWidget(currencyRow(info, &info == primary, options, body));
        const QString code = info.storeCurrency.currencyCode;
        if (options.usageNotes.contains(code))
            column->addWidget(makeCurrencyInUseNote(code, options.usageNotes.value(code), body));
    }
    // The add button sits below the rows in a compact card and in the card's header otherwise. The
    // two conditions exclude each other, so the shared object name occurs at most once per card.
    if (options.onAdd && options.compact) {
        auto* add = new ui::AppButton({ .label = l.settingsCurrenciesAdd(),
                                          .onPressed = options.onAdd,
                                          .variant = ui::AppButtonVariant::secondary,
                                          .icon = icons::plus.codePoint,
                                          .expand = true },
            body);
        add->setObjectName(QStringLiteral("currencies-add"));
        column->addWidget(add);
    }
    const std::vector<const StoreCurrencyInfo*> secondaries = secondaryOnOf(options.currencies);
    // Shown only from two active secondaries on. With USD as primary and EUR and GBP on, in that
    // order, the note names EUR and USD; with EUR alone there is no note.
    if (primary && secondaries.size() >= 2)
        column->addWidget(listNote(l.settingsCurrenciesTillOnly(secondaries.front()->storeCurrency.currencyCode,
                                       primary->storeCurrency.currencyCode),
            QStringLiteral("currencies-till-only"), body));
    if (options.mayWrite && options.cloud)
        column->addWidget(listNote(l.settingsCurrenciesCloudSync(), QStringLiteral("currencies-cloud-note"), body));
    if (!options.mayWrite)
        column->addWidget(listNote(l.settingsStoreOwnerOnly(), QStringLiteral("currencies-owner-only"), body));

    QWidget* trailing = nullptr;
    if (options.onAdd && !options.compact) {
        // Created without a parent, unlike the compact button, because it is handed to the card as
        // its trailing widget.
        auto* add = new ui::AppButton({ .label = l.settingsCurrenciesAdd(),
            .onPressed = options.onAdd,
            .variant = ui::AppButtonVariant::tertiary,
            .icon = icons::plus.codePoint });
        add->setObjectName(QStringLiteral("currencies-add"));
        trailing = add;
    }
    auto* card = new ui::SectionCard({ .title = l.settingsCurrenciesListTitle(), .trailing = trailing }, body, parent);
    card->setObjectName(QStringLiteral("currency-list-card"));
    return card;
}

} // namespace tarlex::store_settings
