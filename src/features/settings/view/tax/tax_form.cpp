/*
 * Edits a store's tax settings in m_values, a working copy taken from the first row, which save()
 * turns into a patch. Typing changes m_values and at most refreshes the example in place, whereas
 * the tax switch and the price mode buttons rebuild the page from m_values. A newer row of the
 * store changes what dirty() and save() compare with, not the input. The count of products with
 * their own rate has its own provider and refreshes only its own card, so the fields keep their
 * contents.
 */
#include "features/settings/view/tax/tax_form.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/state/provider_container.h"
#include "features/settings/state/store/store_settings_logic.h"
#include "features/settings/state/tax/tax_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/text_field.h"
#include "ui/focus_return.h"
#include "ui/forms/unsaved_input.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

// Unicode's left-to-right isolate and the mark that closes it. An amount wrapped in the pair keeps
// the order of its digits and currency sign inside a right-to-left sentence; the two must be used
// together.
const QChar kLtrIsolate(0x2066);
const QChar kPopIsolate(0x2069);

QLabel* taxMutedLabel(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

// The returned box goes into a card, while the layout comes back through the reference for adding
// the rows.
QWidget* taxColumn(QWidget* parent, QVBoxLayout*& layout, int spacing = 12)
{
    auto* box = new QWidget(parent);
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

} // namespace

// `initial` is copied into m_initial and then moved into m_current, so m_values has to be read
// from m_initial. This relies on the order in which the members are declared.
TaxForm::TaxForm(state::ProviderContainer& container, app_state::Router* router, StoreRow initial, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_initial(initial)
    , m_current(std::move(initial))
    , m_values(taxFormValuesOf(m_initial))
{
    setObjectName(QStringLiteral("tax-form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refreshOwnRate(); }, this);
    m_subscriber->watch(ownTaxRateCountProvider);
    rebuild();
    // dirty() is handed over as a callback, so the answer reflects the input at the moment of
    // asking.
    ui::declareUnsavedInput(*this, ui::unsaved_input::taxSettings, [this] { return dirty(); });
}

bool TaxForm::dirty() const
{
    // Compares with the newest stored row, not with the one the form opened with. Once a save has
    // reached the provider, the form counts as unchanged although m_values was not touched.
    return taxFormDirty(m_values, currentStoreOr(m_container, m_current));
}

void TaxForm::setTaxEnabled(bool enabled)
{
    // The question is put for the row the form opened with, and the answer can only turn the flag
    // on; otherwise the mode already picked stays, also when tax is switched off.
    if (preselectInclusive(m_initial, enabled))
        m_values.inclusive = true;
    m_values.enabled = enabled;
    rebuild();
}

void TaxForm::setInclusive(bool inclusive)
{
    m_values.inclusive = inclusive;
    // Pills, hint and example take the mode from m_values as they are built, so a new page brings
    // all of them into line.
    rebuild();
}

void TaxForm::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // A switch turned or a pill picked builds the page anew: the keys stay on that control.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = new ui::SettingsPage(
        { .title = l.settingsStoreSectionTax(),
            .subtitle = l.taxSettingsSubtitle(),
            .bottomButton = settingsSaveButton(
                QStringLiteral("tax-save"), [this] { save(); }, m_saving),
            .children = [this](QWidget& parent, const ui::KPageLayout&) { return sections(parent); },
            .storageKey = QStringLiteral("tax-settings") },
        this);
    layout()->addWidget(m_page);
    // The order matters: `keys` is set up while the old page is still in place, and it can hand on
    // only when the new page and its controls exist.
    keys.handOn(*m_page);
}

std::vector<QWidget*> TaxForm::sections(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    std::vector<QWidget*> out;
    auto* enabled = new ui::SettingSwitchRow(
        l.settingsStoreTaxEnabled(), l.settingsStoreTaxEnabledHint(), m_values.enabled,
        [this](bool value) { setTaxEnabled(value); }, &parent);
    enabled->setObjectName(QStringLiteral("tax-enabled"));
    out.push_back(new ui::SectionCard({}, enabled, &parent));
    // A retired page may still be alive, and a QPointer clears itself only when its widget is
    // destroyed. Without these resets, switching tax off could leave the refresh methods writing
    // into the old page.
    m_rateField = nullptr;
    m_example = nullptr;
    m_ownRate = nullptr;
    if (m_values.enabled) {
        out.push_back(rateCard(parent));
        out.push_back(vatCard(parent));
        auto* own = new QWidget(&parent);
        own->setObjectName(QStringLiteral("tax-own-rate"));
        auto* ownLayout = new QVBoxLayout(own);
        ownLayout->setContentsMargins(0, 0, 0, 0);
        m_ownRate = own;
        out.push_back(own);
        // Fills the empty holder from the count known now; later counts come through the
        // subscriber.
        refreshOwnRate();
    }
    return out;
}

QWidget* TaxForm::rateCard(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    QVBoxLayout* column = nullptr;
    QWidget* box = taxColumn(&parent, column);

    QLabel* percent = ui::plainTextLabel(QStringLiteral("%"), theme.text().bodyLarge, box);
    auto* rate = new ui::KTextField({ .label = l.settingsStoreTaxRate(),
                                        .initialValue = m_values.rateText,
                                        .helperText = l.taxRateHint(),
                                        .onChanged =
                                            [this](const QString& text) {
                                                // The text is kept exactly as typed, even half
                                                // finished; taxExample and taxChangeSet judge it
                                                // later.
                                                m_values.rateText = text;
                                                // Typing clears the error that a refused save put on
                                                // the field. The pointer is assigned after the field
                                                // is constructed, so it must be tested.
                                                if (m_rateField)
                                                    m_rateField->setErrorText({});
                                                refreshExample();
                                            },
                                        .keyboardType = ui::KeyboardType::decimal,
                                        .ltr = true,
                                        .suffix = percent },
        box);
    rate->setObjectName(QStringLiteral("tax-rate"));
    m_rateField = rate;
    column->addWidget(rate);

    column->addWidget(ui::plainTextLabel(l.settingsStoreTaxPrices(), theme.text().labelLarge, box));
    auto* mode = new QWidget(box);
    mode->setObjectName(QStringLiteral("tax-mode"));
    auto* modeRow = new QHBoxLayout(mode);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    auto* inclusive = new staff::SegmentButton(l.taxModeInclusive(), std::nullopt, true, mode);
    inclusive->setObjectName(QStringLiteral("tax-mode-inclusive"));
    inclusive->setToolTip(l.settingsStoreTaxInclusiveHint());
    inclusive->setChecked(m_values.inclusive);
    auto* exclusive = new staff::SegmentButton(l.taxModeExclusive(), std::nullopt, false, mode);
    exclusive->setObjectName(QStringLiteral("tax-mode-exclusive"));
    exclusive->setToolTip(l.settingsStoreTaxExclusiveHint());
    exclusive->setChecked(!m_values.inclusive);
    // `clicked` is not emitted by setChecked, so setting the initial state of the pills never
    // starts another rebuild.
    connect(inclusive, &QAbstractButton::clicked, this, [this] { setInclusive(true); });
    connect(exclusive, &QAbstractButton::clicked, this, [this] { setInclusive(false); });
    modeRow->addWidget(inclusive, 1);
    modeRow->addWidget(exclusive, 1);
    column->addWidget(mode);
    QLabel* modeHint = taxMutedLabel(
        m_values.inclusive ? l.settingsStoreTaxInclusiveHint() : l.settingsStoreTaxExclusiveHint(), box);
    modeHint->setObjectName(QStringLiteral("tax-mode-hint"));
    column->addWidget(modeHint);

    QLabel* example = ui::plainTextLabel(QString(), theme.text().bodySmall, box);
    example->setObjectName(QStringLiteral("tax-example"));
    example->setWordWrap(true);
    example->setMargin(10);
    QColor tint = theme.palette().accent;
    tint.setAlphaF(0.12);
    // A label does not paint its Window colour by itself; without this the tint set in the palette
    // would not show.
    example->setAutoFillBackground(true);
    QPalette colours = example->palette();
    colours.setColor(QPalette::Window, tint);
    example->setPalette(colours);
    // Must be set before refreshExample() runs, which returns at once when the pointer is null.
    m_example = example;
    column->addWidget(example);
    refreshExample();
    return new ui::SectionCard({}, box, &parent);
}

// Nothing else on the page depends on the tax number, so typing only stores the text and refreshes
// nothing.
QWidget* TaxForm::vatCard(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    auto* vat = new ui::KTextField({ .label = l.settingsStoreVat() + QLatin1Char(' ') + l.commonOptional(),
                                       .initialValue = m_values.vatText,
                                       .helperText = l.settingsStoreVatHint(),
                                       .onChanged = [this](const QString& text) { m_values.vatText = text; },
                                       .ltr = true,
                                       .maxLength = kMaxVatNumberLength },
        &parent);
    vat->setObjectName(QStringLiteral("tax-vat"));
    return new ui::SectionCard({}, vat, &parent);
}

void TaxForm::refreshExample()
{
    if (!m_example)
        return;
    const std::optional<TaxExample> example = taxExample(m_values.rateText, m_values.inclusive);
    // When the rate text yields no example the label is hidden, so that old amounts never stand
    // next to a new rate.
    m_example->setVisible(example.has_value());
    if (!example)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    // The currency is that of the row the form opened with; a later row does not change it in the
    // example.
    const QString currency = m_initial.primaryCurrencyCode;
    auto money = [this, &currency](int64_t minor) {
        return kLtrIsolate + ui::defaultMoneyFormat(this, minor, currency) + kPopIsolate;
    };
    const QString price = money(example->priceMinor);
    const QString tax = money(example->taxMinor);
    const QString total = money(example->totalMinor);
    m_example->setText(m_values.inclusive ? l.settingsStoreTaxExampleInclusive(price, tax, total)
                                          : l.settingsStoreTaxExampleExclusive(price, tax, total));
}

void TaxForm::refreshOwnRate()
{
    // There is no holder while tax is off, and a new count may still arrive then.
    if (!m_ownRate)
        return;
    // The old card goes before the count is looked at, so no outdated number stays behind when the
    // method returns early below.
    ui::retireChildren(*m_ownRate);
    const state::AsyncValue<int64_t> count = m_container.read(ownTaxRateCountProvider);
    // Testing both means that a count held together with an error is not shown either; the holder
    // is hidden and no message appears.
    if (!count.hasValue() || count.hasError()) {
        m_ownRate->hide();
        return;
    }
    m_ownRate->show();
    const AppLocalizations l = ui::catalogueOf(this);
    QVBoxLayout* column = nullptr;
    QWidget* box = taxColumn(m_ownRate, column, 8);
    const int64_t n = count.value();
    // A count of 3 gives the counting text and the button to the products; a count of 0 gives the
    // "none" text without a button.
    QLabel* text = taxMutedLabel(n > 0 ? l.taxOwnRateCount(n) : l.taxOwnRateNone(), box);
    text->setObjectName(QStringLiteral("tax-own-rate-text"));
    column->addWidget(text);
    if (n > 0) {
        auto* show = new ui::AppButton({ .label = l.taxShowProducts(),
                                           .onPressed = [this] { showOwnRateProducts(); },
                                           .variant = ui::AppButtonVariant::tertiary },
            box);
        show->setObjectName(QStringLiteral("tax-show-products"));
        column->addWidget(show, 0, Qt::AlignLeading);
    }
    m_ownRate->layout()->addWidget(new ui::SectionCard({}, box, m_ownRate));
}

void TaxForm::showOwnRateProducts()
{
    // `leave` may run only when the dialog is answered, and by then the form or the router may be
    // gone, so both are checked through their QPointers. Without a router nothing happens.
    QPointer<TaxForm> self(this);
    auto leave = [self] {
        if (self && self->m_router)
            self->m_router->go(app_state::Routes::products(QStringLiteral("ownTax")));
    };
    // With nothing unsaved the user leaves at once; otherwise the input is given up only after the
    // dialog is confirmed.
    if (!dirty()) {
        leave();
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    ui::showConfirmDialog(this,
        { .title = l.catalogFormDiscardTitle(),
            .confirmLabel = l.catalogFormDiscard(),
            .message = l.catalogFormDiscardBody(),
            .destructive = true },
        [leave](bool confirmed) {
            if (confirmed)
                leave();
        });
}

void TaxForm::save()
{
    // A second press while a save is under way does nothing.
    if (m_saving)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const std::optional<StoresCompanion> patch = taxChangeSet(m_values);
    // No patch means that the values cannot be saved. The error goes to the rate field if there is
    // one, and the method ends before the form is marked as saving, so the button stays usable.
    if (!patch) {
        if (m_rateField)
            m_rateField->setErrorText(l.settingsStoreTaxRateInvalid());
        return;
    }
    const StoreSaveFlow saver(settingsPorts(m_container));
    const bool cloud = saver.cloud();
    // The flag and the button are both set: the button on show turns busy now, and a page rebuilt
    // during the save reads the flag for its new button.
    m_saving = true;
    if (m_page && m_page->bottomButton())
        m_page->bottomButton()->setBusy(true);
    // If the form is destroyed while the save runs, `self` turns null, and from then on neither a
    // notice is shown nor a member touched.
    QPointer<TaxForm> self(this);
    try {
        // The patch is saved against the newest row of the store, and the result decides which
        // saved text the notice shows.
        const bool changed = saver.save(*patch, currentStoreOr(m_container, m_current));
        if (self)
            showSavedNotice(this, cloud, changed);
    } catch (const std::exception& error) {
        // The details go to the log and the user sees a general message. The method then carries
        // on to the reset below, so Save can be pressed again with the input still there.
        qWarning("tax settings: %s", error.what());
        if (self)
            ui::showNotice(this, l.commonErrorGeneric(), ui::NoticeKind::error);
    }
    if (!self)
        return;
    m_saving = false;
    // The page is looked up again, as a rebuild during the save may have put a new page and button
    // in place of the old ones.
    if (m_page && m_page->bottomButton())
        m_page->bottomButton()->setBusy(false);
}

} // namespace tarlex::store_settings
