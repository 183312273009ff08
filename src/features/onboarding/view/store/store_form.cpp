/*
 * Collects the shop's name, business type, country, currencies and exchange rate, and hands them
 * over as one StoreFormValues when they are valid. Most choices are written to m_values at once,
 * but the name and the rate live in their text fields until they are read. Changing the country or
 * a currency goes through applyCurrencyPair and then rebuildCurrency, which makes the whole
 * currency panel anew from m_values. The typed rate must therefore be copied to m_values before
 * each such change. submit validates the fields and passes on the result of current.
 */
#include "features/onboarding/view/store/store_form.h"

#include "core/format/number.h"
#include "core/onboarding/store_setup_data.h"
#include "core/profiles/business_profiles.h"
#include "features/onboarding/view/frame/reservations_choice.h"
#include "features/settings/face/business_type_grid.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::onboarding {

namespace {

QLabel* formCaption(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().labelLarge.withWeight(600), parent);
    label->setWordWrap(true);
    return label;
}

QLabel* formHint(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

// A caption over a drop-down; a pick without a value is ignored.
QComboBox* formSelect(const QString& label, const QString& key, QVBoxLayout& column, QWidget* parent)
{
    // The box is returned empty: the caller adds entries with a code as item data, selects the
    // present one and then connects a handler. The key becomes the object name.
    column.addWidget(formCaption(label, parent));
    column.addSpacing(8);
    auto* box = new QComboBox(parent);
    box->setObjectName(key);
    box->setFont(ui::themeOf(parent).text().bodyLarge.font());
    column.addWidget(box);
    return box;
}

// Selects the entry whose item data equals the value; findData gives -1 when there is none, and
// the box then keeps its present choice.
void selectData(QComboBox& box, const QString& value)
{
    const int index = box.findData(value);
    if (index >= 0)
        box.setCurrentIndex(index);
}

} // namespace

// Sets both currencies and keeps the rate in step with them. An unchanged pair keeps the typed
// rate; a changed one gets the suggested rate, or an empty text when there is no suggestion or no
// second currency. With IQD and USD set, choosing USD as primary leaves no secondary and clears
// the rate.
void applyCurrencyPair(StoreFormValues& values, const QString& primary, const std::optional<QString>& secondary)
{
    // Must come before the assignments: callers pass references to fields of these same values,
    // which would compare equal afterwards.
    const bool changed = primary != values.primaryCurrency || secondary != values.secondaryCurrency;
    values.primaryCurrency = primary;
    // The two currencies may not be the same, so a secondary equal to the primary becomes none.
    values.secondaryCurrency = secondary == primary ? std::nullopt : secondary;
    if (changed)
        values.rate = values.secondaryCurrency
            ? suggestedRate(values.primaryCurrency, values.secondaryCurrency).value_or(QString())
            : QString();
}

// Takes over the country's own pair, replacing currencies picked by hand. When that pair is the
// one already set, the rate stays as it is.
void applyCountry(StoreFormValues& values, const QString& country)
{
    values.country = country;
    const CountryOption& row = countryByCode(country);
    applyCurrencyPair(values, row.primaryCurrency(), row.secondaryCurrency());
}

StoreForm::StoreForm(StoreFormValues values, std::function<void(const StoreFormValues&)> onSubmit, QWidget* parent)
    : QWidget(parent)
    , m_onSubmit(std::move(onSubmit))
    , m_values(std::move(values))
{
    setObjectName(QStringLiteral("store-form"));
    const AppLocalizations l = ui::catalogueOf(parent);
    m_locale = l.localeName();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_name = new ui::KTextField({ .label = l.onboardingShopName(),
                                    .initialValue = m_values.name,
                                    .hint = l.onboardingShopNamePlaceholder(),
                                    .helperText = l.onboardingShopNameHint(),
                                    .validator = [l](const QString& text) -> std::optional<QString> {
                                        // Surrounding spaces do not count: " A " trims to one
                                        // character and is refused, "AB" passes.
                                        if (text.trimmed().size() < 2)
                                            return l.onboardingShopNameRequired();
                                        return std::nullopt;
                                    },
                                    .textInputAction = ui::TextInputAction::next },
        this);
    m_name->setObjectName(QStringLiteral("store-name"));
    column->addWidget(m_name);
    column->addSpacing(24);

    column->addWidget(formCaption(l.onboardingTypeLegend(), this));
    column->addSpacing(8);
    // The pick handler uses m_reservations, which is made further down, so it relies on picks
    // coming after construction. The starting type is given through .selected instead.
    m_grid = new ui::BusinessTypeGrid({ .selected = m_values.businessType,
                                          .onPick =
                                              [this](const QString& key) {
                                                  m_values.businessType = key;
                                                  m_grid->setSelected(key);
                                                  m_reservations->setBusinessType(key);
                                              } },
        this);
    column->addWidget(m_grid);
    column->addSpacing(8);
    column->addWidget(formHint(l.onboardingTypeHint(), this));
    m_reservations = new ReservationsChoice(
        m_values.reservations, m_values.businessType, [this](bool on) { m_values.reservations = on; }, this);
    column->addSpacing(12);
    column->addWidget(m_reservations);
    column->addSpacing(24);

    auto* countryColumn = new QVBoxLayout();
    countryColumn->setSpacing(0);
    m_country = formSelect(l.onboardingCountry(), QStringLiteral("store-country"), *countryColumn, this);
    for (const CountryOption* country : countriesForChooser(m_locale))
        m_country->addItem(country->name(m_locale), country->code);
    selectData(*m_country, m_values.country);
    // activated is sent for a user's pick and not for setCurrentIndex, so selectData above does
    // not set it off. It is also sent when the current entry is picked again, and that puts the
    // country's own currencies back.
    connect(m_country, &QComboBox::activated, this, [this](int index) {
        const QString code = m_country->itemData(index).toString();
        if (!code.isEmpty())
            chooseCountry(code);
    });
    column->addLayout(countryColumn);
    column->addSpacing(12);
    // A layout of its own holds the panel's place between the country and the Next button while
    // the panel is replaced.
    m_currencyBox = new QVBoxLayout();
    m_currencyBox->setSpacing(0);
    column->addLayout(m_currencyBox);
    rebuildCurrency();

    column->addSpacing(32);
    auto* next
        = new ui::AppButton({ .label = l.commonNext(), .onPressed = [this] { submit(); }, .expand = true }, this);
    next->setObjectName(QStringLiteral("store-next"));
    column->addWidget(next);
}

void StoreForm::chooseCountry(const QString& code)
{
    // Saved first, because applyCountry may keep the rate and the field is about to be replaced.
    if (m_rate)
        m_values.rate = m_rate->text();
    applyCountry(m_values, code);
    rebuildCurrency();
}

// Builds the currency panel from m_values: a one-line summary until the change button is pressed,
// then two drop-downs, with the rate part below either of them if there is a second currency. Save
// the rate text before calling this, since the new field starts from m_values.rate.
void StoreForm::rebuildCurrency()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // A rebuild is often started by a control inside this panel, whose handler is still running,
    // so the panel must not be deleted on the spot. There is no panel yet on the first call.
    if (m_currency) {
        ui::retireFromLayout(*m_currencyBox, m_currency);
    }
    m_currency = new QWidget(this);
    auto* column = new QVBoxLayout(m_currency);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_currencyOpen) {
        auto* summary = new QWidget(m_currency);
        summary->setObjectName(QStringLiteral("store-currency-summary"));
        // A plain child widget does not paint its palette's window colour unless this is set.
        summary->setAutoFillBackground(true);
        QPalette palette = summary->palette();
        palette.setColor(QPalette::Window, theme.palette().muted);
        summary->setPalette(palette);
        auto* row = new QHBoxLayout(summary);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto* icon = new QLabel(ui::iconText(ui::icons::banknote.codePoint), summary);
        icon->setFont(ui::iconFont(20));
        row->addWidget(icon);
        // Adds one title and currency pair to the row. It captures by reference, so it must not be
        // kept beyond this block.
        const auto part = [&](const QString& title, const QString& code, const QString& key) {
            auto* box = new QVBoxLayout();
            box->setSpacing(2);
            box->addWidget(
                ui::plainTextLabel(title, theme.text().labelSmall.withColor(theme.palette().mutedForeground), summary));
            QLabel* value
                = ui::plainTextLabel(currencyLabel(code, m_locale), theme.text().bodyMedium.withWeight(600), summary);
            value->setObjectName(key);
            // A long currency name wraps rather than squeezing the change button's label.
            value->setWordWrap(true);
            box->addWidget(value);
            row->addLayout(box);
        };
        part(l.onboardingPrimaryCurrency(), m_values.primaryCurrency, QStringLiteral("store-primary-label"));
        if (m_values.secondaryCurrency) {
            row->addSpacing(12);
            part(l.onboardingSecondaryCurrency(), *m_values.secondaryCurrency, QStringLiteral("store-secondary-label"));
        }
        row->addStretch(1);
        auto* change = new ui::AppButton({ .label = l.onboardingCurrencyChange(),
                                             .onPressed =
                                                 [this] {
                                                     if (m_rate)
                                                         m_values.rate = m_rate->text();
                                                     // chooseCountry does not reset this, so a later
                                                     // change of country leaves the drop-downs open.
                                                     m_currencyOpen = true;
                                                     rebuildCurrency();
                                                 },
                                             .variant = ui::AppButtonVariant::tertiary },
            summary);
        change->setObjectName(QStringLiteral("store-currency-change"));
        // With Minimum the size hint is the least width, so the currency names give way and not
        // the button.
        change->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        row->addWidget(change);
        column->addWidget(summary);
    } else {
        QComboBox* primary
            = formSelect(l.onboardingPrimaryCurrency(), QStringLiteral("store-primary"), *column, m_currency);
        for (const QString& code : currencyCodes())
            primary->addItem(currencyLabel(code, m_locale), code);
        selectData(*primary, m_values.primaryCurrency);
        column->addSpacing(16);
        QComboBox* secondary = formSelect(l.onboardingSecondaryCurrency() + QLatin1Char(' ') + l.commonOptional(),
            QStringLiteral("store-secondary"), *column, m_currency);
        // The entry for no second currency carries an empty code, which the handler below turns
        // into nullopt. The same empty code selects this entry when no secondary is set.
        secondary->addItem(l.onboardingCurrencyNone(), QString());
        for (const QString& code : currencyCodes()) {
            // Leaving out the primary keeps the user from picking the same currency twice here.
            // The opposite case, a primary equal to the present secondary, is settled in
            // applyCurrencyPair.
            if (code != m_values.primaryCurrency)
                secondary->addItem(currencyLabel(code, m_locale), code);
        }
        selectData(*secondary, m_values.secondaryCurrency.value_or(QString()));
        column->addSpacing(8);
        column->addWidget(formHint(l.onboardingCurrencyHint(), m_currency));
        connect(primary, &QComboBox::activated, this, [this, primary](int index) {
            const QString code = primary->itemData(index).toString();
            if (code.isEmpty())
                return;
            if (m_rate)
                m_values.rate = m_rate->text();
            applyCurrencyPair(m_values, code, m_values.secondaryCurrency);
            rebuildCurrency();
        });
        connect(secondary, &QComboBox::activated, this, [this, secondary](int index) {
            const QString code = secondary->itemData(index).toString();
            if (m_rate)
                m_values.rate = m_rate->text();
            applyCurrencyPair(m_values, m_values.primaryCurrency, code.isEmpty() ? std::nullopt : std::optional(code));
            rebuildCurrency();
        });
    }
    // These still point into the old panel. Both are cleared and both are made again together,
    // which is why refreshRate tests only m_rate before it uses the preview.
    m_rate = nullptr;
    m_ratePreview = nullptr;
    if (m_values.secondaryCurrency) {
        const QString second = *m_values.secondaryCurrency;
        column->addSpacing(24);
        m_rate = new ui::KTextField({ .label = l.onboardingRateLabel(m_values.primaryCurrency, second),
                                        .initialValue = m_values.rate,
                                        .validator = [l, second](const QString& text) -> std::optional<QString> {
                                            // A rate that parses is accepted; what does not parse
                                            // is told apart as missing or invalid, so that a blank
                                            // field asks for the rate and does not call it wrong.
                                            if (parseRateMicros(text))
                                                return std::nullopt;
                                            if (text.trimmed().isEmpty())
                                                return l.onboardingRateRequired(second);
                                            return l.onboardingRateInvalid();
                                        },
                                        .onChanged = [this](const QString&) { refreshRate(); },
                                        // The form's last field: Return sends it as Next does.
                                        .onSubmitted = [this](const QString&) { submit(); },
                                        .textInputAction = ui::TextInputAction::done,
                                        .keyboardType = ui::KeyboardType::decimal,
                                        .ltr = true },
            m_currency);
        m_rate->setObjectName(QStringLiteral("store-rate"));
        column->addWidget(m_rate);
        column->addSpacing(4);
        QLabel* help = formHint(QString(), m_currency);
        help->setObjectName(QStringLiteral("store-rate-help"));
        column->addWidget(help);
        m_ratePreview = ui::plainTextLabel(QString(), theme.text().titleSmall.withWeight(600), m_currency);
        m_ratePreview->setObjectName(QStringLiteral("store-rate-preview"));
        m_ratePreview->setLayoutDirection(Qt::LeftToRight);
        // Leading follows the label's own direction, set left to right just above, so the preview
        // stays on the left in a right-to-left language too.
        m_ratePreview->setAlignment(Qt::AlignLeading);
        column->addSpacing(8);
        column->addWidget(m_ratePreview);
    }
    m_currencyBox->addWidget(m_currency);
    // Comes last because it fills the empty help and preview labels made above and looks for the
    // help inside the new m_currency.
    refreshRate();
}

// Brings the help line and the preview into line with the rate text, on each edit and after each
// rebuild. It does nothing when there is no rate field.
void StoreForm::refreshRate()
{
    if (!m_rate)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const QString text = m_rate->text();
    const std::optional<QString> suggestion = suggestedRate(m_values.primaryCurrency, m_values.secondaryCurrency);
    // Searched for in the current panel only, as a replaced panel has a label of the same name.
    auto* help = m_currency->findChild<QLabel*>(QStringLiteral("store-rate-help"));
    // The comparison is by text, not by value: if the suggestion is "1530", typing "1530.0" brings
    // back the general hint.
    if (help)
        help->setText(suggestion && text == *suggestion ? l.onboardingRateSuggestion() : l.onboardingRateHint());
    const std::optional<int64_t> micros = parseRateMicros(text);
    // The preview disappears while the text is not a valid rate, so it does not show an outdated
    // amount.
    m_ratePreview->setVisible(micros.has_value());
    if (micros) {
        // "1 USD = 1,530 IQD", always left to right.
        const QString amount = formatDecimal(double(*micros) / 1'000'000.0, m_locale, { .maxFractionDigits = 4 });
        // The preview reads one unit of the second currency in units of the primary: 1'530'000'000
        // micros divided by a million gives 1530. U+2066 and U+2069 open and close a left-to-right
        // isolate, which keeps the order of the parts inside right-to-left text.
        m_ratePreview->setText(QChar(0x2066) + QStringLiteral("1 ") + *m_values.secondaryCurrency
            + QStringLiteral(" = ") + amount + QLatin1Char(' ') + m_values.primaryCurrency + QChar(0x2069));
    }
}

// Joins m_values with the texts still held in the fields. The rate is empty without a second
// currency, and is otherwise passed on as typed.
StoreFormValues StoreForm::current() const
{
    StoreFormValues values = m_values;
    values.name = m_name->text().trimmed();
    values.rate = values.secondaryCurrency && m_rate ? m_rate->text() : QString();
    // Reservations count only for a business type whose profile has tables. The choice in m_values
    // is left alone, so going to a type without tables and back again does not lose it.
    values.reservations = m_values.reservations && profileFor(m_values.businessType).modules.tables;
    return values;
}

void StoreForm::submit()
{
    bool valid = m_name->validate();
    // validate stands before && so that it runs even when the name has failed; the other way
    // round, a wrong rate would show its message only after the name was put right.
    if (m_rate)
        valid = m_rate->validate() && valid;
    if (!valid)
        return;
    if (m_onSubmit)
        m_onSubmit(current());
}

} // namespace tarlex::onboarding
