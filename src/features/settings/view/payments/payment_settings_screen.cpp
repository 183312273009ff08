/*
 * Builds the payment settings page in two forms, an editable PaymentForm and a read-only summary,
 * and hands both builders to a StoreSettingsFrame. The form keeps the chosen step, mode and credit
 * switch in members; each setter stores its value and calls rebuild(), which replaces the whole
 * page with one drawn from those members. Nothing reaches the store until save() puts the three
 * members into one patch and passes it to StoreSaveFlow. The summary shows the row it was given
 * and has no controls that write.
 */
#include "features/settings/view/payments/payment_settings_screen.h"

#include "core/state/provider_container.h"
#include "features/settings/state/store/store_labels.h"
#include "features/settings/state/store/store_settings_logic.h"
#include "features/settings/view/store/store_form_parts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/state_views.h"
#include "ui/focus_return.h"
#include "ui/settings/info_row.h"
#include "ui/settings/settings_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

// The up case leaves the switch and shares the return below it, so a value outside the three
// enumerators would also read as rounding up.
QString paymentModeLabel(const AppLocalizations& l, CashRoundingMode mode)
{
    switch (mode) {
    case CashRoundingMode::down:
        return l.moneyRoundingDown();
    case CashRoundingMode::nearest:
        return l.paymentSettingsRoundingNearest();
    case CashRoundingMode::up:
        break;
    }
    return l.paymentSettingsRoundingUp();
}

QWidget* paymentReadOnly(const StoreRow& row, QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    // The children builder copies the row, because the reference it came from need not outlive
    // this call, and it looks its texts up again from the widget it builds into.
    auto* page = new ui::SettingsPage(
        { .title = l.paymentSettingsTitle(),
            .subtitle = l.paymentSettingsSubtitle(),
            .children =
                [row](QWidget& owner, const ui::KPageLayout&) {
                    const AppLocalizations texts = ui::catalogueOf(&owner);
                    std::vector<QWidget*> out;
                    auto* banner = new ui::AppBanner(
                        { .tone = ui::StatusTone::info, .message = texts.settingsStoreOwnerOnly() }, &owner);
                    banner->setObjectName(QStringLiteral("payments-owner-only"));
                    out.push_back(banner);
                    auto* rows = new QWidget(&owner);
                    auto* column = new QVBoxLayout(rows);
                    column->setContentsMargins(0, 0, 0, 0);
                    auto* credit = new ui::InfoRow({ .label = texts.settingsStoreCredit(),
                                                       .value = row.creditSalesEnabled ? texts.settingsStoreCreditOn()
                                                                                       : texts.settingsStoreCreditOff(),
                                                       .muted = !row.creditSalesEnabled },
                        rows);
                    // The switch in PaymentForm::sections() carries the same object name, so a
                    // lookup by this name finds an InfoRow here and a SettingSwitchRow in the
                    // form.
                    credit->setObjectName(QStringLiteral("payments-credit"));
                    column->addWidget(credit);
                    QString rounding = roundingLabel(
                        texts, row.cashRoundingStep, row.primaryCurrencyCode, ui::moneyLocaleTag(&owner));
                    // The mode is added only for a step above 1: step 0 shows the step label
                    // alone, while step 500 with mode up shows the step label, the dot and the
                    // rounding-up label.
                    if (row.cashRoundingStep > 1)
                        rounding += QStringLiteral(" · ")
                            + paymentModeLabel(texts, cashRoundingModeOf(row.cashRoundingMode));
                    auto* step
                        = new ui::InfoRow({ .label = texts.settingsStoreSectionRounding(), .value = rounding }, rows);
                    step->setObjectName(QStringLiteral("payments-rounding"));
                    column->addWidget(step);
                    out.push_back(new ui::SectionCard({}, rows, &owner));
                    return out;
                } },
        &parent);
    page->setObjectName(QStringLiteral("payments-read-only"));
    return page;
}

} // namespace

// Takes the starting choices from the row, then installs the layout before rebuild(), which adds
// its page through layout() and needs one to be there.
PaymentForm::PaymentForm(state::ProviderContainer& container, const StoreRow& row, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_initial(row)
    , m_current(row)
    , m_step(row.cashRoundingStep)
    , m_mode(cashRoundingModeOf(row.cashRoundingMode))
    , m_credit(row.creditSalesEnabled)
{
    setObjectName(QStringLiteral("payments-form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Does not compare with the old step, so picking the current pill also builds a new page. m_mode
// is left alone: going to step 0 and back to a larger step brings the earlier mode back.
void PaymentForm::setStep(int64_t step)
{
    m_step = step;
    rebuild();
}

void PaymentForm::setMode(CashRoundingMode mode)
{
    m_mode = mode;
    rebuild();
}

void PaymentForm::setCredit(bool on)
{
    m_credit = on;
    rebuild();
}

void PaymentForm::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // A switch turned or a pill picked builds the page anew: the keys stay on that control.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    // The setters get here from a control on the page being replaced, so the old page goes to
    // retireWidget and is not deleted here. The keys object has to be made before this, while
    // m_page still names the old page, and hands on only once the new page is in the layout.
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    // The button receives m_saving because a rebuild during a save makes a new button, one that
    // missed the setBusy(true) call in save().
    m_page = new ui::SettingsPage(
        { .title = l.paymentSettingsTitle(),
            .subtitle = l.paymentSettingsSubtitle(),
            .bottomButton = settingsSaveButton(
                QStringLiteral("payments-save"), [this] { save(); }, m_saving),
            .children = [this](QWidget& owner, const ui::KPageLayout&) { return sections(owner); },
            .storageKey = QStringLiteral("payment-settings") },
        this);
    layout()->addWidget(m_page);
    keys.handOn(*m_page);
}

std::vector<QWidget*> PaymentForm::sections(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    std::vector<QWidget*> out;
    auto* credit = new ui::SettingSwitchRow(
        l.settingsStoreCredit(), l.paymentSettingsCreditHint(), m_credit, [this](bool on) { setCredit(on); }, &parent);
    credit->setObjectName(QStringLiteral("payments-credit"));
    out.push_back(new ui::SectionCard(
        { .title = l.paymentSettingsTitle(), .subtitle = l.paymentSettingsAlways() }, credit, &parent));
    out.push_back(roundingCard(parent));
    return out;
}

QWidget* PaymentForm::roundingCard(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString currency = m_initial.primaryCurrencyCode;
    column->addWidget(fieldLabel(l.paymentSettingsRoundingStep(), box));
    std::vector<PillChoice> steps;
    // Value 0 gets the text for no rounding instead of an amount. The mark comes from comparing
    // with m_step, so it moves when a click stores another value and rebuilds the card.
    for (const int64_t value : roundingStepOptions(currency, m_step)) {
        steps.push_back({ QStringLiteral("payments-step-%1").arg(value),
            value > 0 ? ui::defaultMoneyFormat(this, value, currency) : l.paymentSettingsRoundingNone(),
            value == m_step, [this, value] { setStep(value); } });
    }
    column->addWidget(pillWrap(steps, box));
    // For steps 0 and 1 the card ends with the step pills. m_mode keeps its value while its pills
    // are hidden, and save() still puts it into the patch.
    if (m_step > 1) {
        column->addWidget(fieldLabel(l.moneyRoundingMode(), box));
        std::vector<PillChoice> modes;
        for (const CashRoundingMode mode :
            { CashRoundingMode::up, CashRoundingMode::down, CashRoundingMode::nearest }) {
            modes.push_back({ QStringLiteral("payments-mode-") + cashRoundingModeName(mode), paymentModeLabel(l, mode),
                mode == m_mode, [this, mode] { setMode(mode); } });
        }
        column->addWidget(pillWrap(modes, box));
        column->addWidget(mutedHint(l.moneyRoundingModeHint(), box));
        // Worked out again on each rebuild, so the example follows the step and mode just picked,
        // before anything is saved.
        const auto [before, after] = roundingExampleAmounts(m_step, m_mode);
        QLabel* example = exampleBox(
            l.moneyRoundingExample(isolatedMoney(this, before, currency), isolatedMoney(this, after, currency)), box);
        example->setObjectName(QStringLiteral("payments-example"));
        column->addWidget(example);
    }
    auto* card = new ui::SectionCard(
        { .title = l.settingsStoreSectionRounding(), .subtitle = l.moneyRoundingHint() }, box, &parent);
    card->setObjectName(QStringLiteral("payments-rounding-card"));
    return card;
}

void PaymentForm::save()
{
    if (m_saving)
        return;
    StoresCompanion patch;
    patch.creditSalesEnabled = m_credit;
    // A negative step is stored as 0: -5 becomes 0, while 500 stays 500.
    patch.cashRoundingStep = std::max<int64_t>(0, m_step);
    patch.cashRoundingMode = cashRoundingModeName(m_mode);
    const StoreSaveFlow saver(settingsPorts(m_container));
    const bool cloud = saver.cloud();
    // Set before the flow starts, so a second save() arriving while saver.save() runs returns at
    // the top. The button is switched directly, which leaves the page and the keyboard focus in
    // place.
    m_saving = true;
    if (m_page && m_page->bottomButton())
        m_page->bottomButton()->setBusy(true);
    // The form may be destroyed while the save runs, so the notices and the members below are
    // reached only after checking this pointer.
    QPointer<PaymentForm> self(this);
    try {
        const bool changed = saver.save(patch, currentStoreOr(m_container, m_initial));
        if (self)
            showSavedNotice(this, cloud, changed);
    } catch (const std::exception& error) {
        qWarning("payment settings: %s", error.what());
        if (self)
            ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
    }
    if (!self)
        return;
    // Reached after success and after a caught error alike. The choices stay in the members, so a
    // failed save can be tried again; m_page is read anew because a rebuild may have replaced the
    // page in the meantime.
    m_saving = false;
    if (m_page && m_page->bottomButton())
        m_page->bottomButton()->setBusy(false);
}

// The form builder keeps a reference to the container, which therefore has to outlive the frame.
StoreSettingsFrame* makePaymentSettingsScreen(state::ProviderContainer& container, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* frame = new StoreSettingsFrame(container,
        { .title = l.paymentSettingsTitle(),
            .subtitle = l.paymentSettingsSubtitle(),
            .form = [&container](const StoreRow& row, QWidget& owner) -> QWidget* {
                return new PaymentForm(container, row, &owner);
            },
            .readOnly = paymentReadOnly },
        parent);
    frame->setObjectName(QStringLiteral("payment-settings-screen"));
    return frame;
}

} // namespace tarlex::store_settings
