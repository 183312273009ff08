/*
 * Holds the store settings while they are typed, draws them as a page of cards and writes those
 * that differ in one patch. The input lives in members, not in the widgets, so the page or a
 * single card can be thrown away and built again from them. Two rows are kept: m_s, which changes
 * are measured against and which moves only with this form's own save, and m_latest, which
 * storeChanged() replaces and the tax tile shows. A save runs validate(), changes() and the save
 * flow, then merges the patch into m_s.
 */
#include "features/settings/view/store/store_form.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/store_context.h"
#include "core/catalog/pharmacy.h"
#include "core/format/phone.h"
#include "core/money/checked_math.h"
#include "core/profiles/business_profile.h"
#include "core/sale/cart.h"
#include "core/state/provider_container.h"
#include "data/providers/settings_providers.h"
#include "data/sync/store_fields.h"
#include "features/settings/state/store/store_labels.h"
#include "features/settings/state/store/store_settings_logic.h"
#include "features/settings/view/store/pharmacy_fields_card.h"
#include "features/settings/view/store/receipt_texts_editor.h"
#include "features/settings/view/store/store_extra_cards.h"
#include "features/settings/view/store/store_form_parts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/text_field.h"
#include "ui/focus_return.h"
#include "ui/forms/unsaved_input.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_group.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <exception>
#include <memory>

namespace tarlex::store_settings {

namespace {

constexpr char32_t kTaxIcon = 0xE1BC; // calculator

// Lets only ASCII letters and digits through, at most eight, letters as capitals.
class PrefixFilter final : public QValidator {
public:
    using QValidator::QValidator;
    // Cleans the text in place and accepts whatever is left, so a paste with spaces or dashes is
    // trimmed down instead of refused. The cursor moves back by the number of characters dropped
    // before it: "a-b1" with the cursor at 3 becomes "AB1" with the cursor at 2.
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        int cursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            // The limit of 128 is needed because isLetterOrNumber() also accepts Arabic letters
            // and digits.
            const bool ascii = c.unicode() < 128 && c.isLetterOrNumber();
            if (ascii && kept.size() < 8) {
                kept.append(c.toUpper());
                if (i < pos)
                    ++cursor;
            }
        }
        input = kept;
        pos = std::min(cursor, static_cast<int>(kept.size()));
        return Acceptable;
    }
};

// The box itself and its layout stay, since fillRounding() and fillService() add the new controls
// to that same layout.
void clearChildren(QWidget* box)
{
    ui::retireChildren(*box, ui::Retire::detached);
}

// Returns the box and hands its layout back through the reference, so callers can fill the one and
// place the other.
QWidget* columnBox(QWidget* parent, QVBoxLayout*& layout, int spacing = 12)
{
    auto* box = new QWidget(parent);
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

} // namespace

// Copies the row into the members the cards are built from. Both rows start out equal and part
// ways later, when the store changes elsewhere or this form saves.
StoreForm::StoreForm(
    state::ProviderContainer& container, app_state::Router* router, const StoreRow& row, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_s(row)
    , m_latest(row)
{
    setObjectName(QStringLiteral("store-form"));
    m_name = row.name;
    // The phone is shown in a formatted form that may differ from the stored one. The shown text
    // is remembered so that changes() can tell a phone the user left alone.
    m_shownPhone = row.phone ? formatPhone(*row.phone) : QString();
    m_phone = m_shownPhone;
    m_address = row.address.value_or(QString());
    m_prefix = row.invoicePrefix;
    m_header = row.receiptHeaderI18n;
    m_footer = row.receiptFooterI18n;
    m_rounding = row.cashRoundingStep;
    m_roundingMode = cashRoundingModeOf(row.cashRoundingMode);
    m_credit = row.creditSalesEnabled;
    m_service = row.serviceFeeEnabled;
    m_serviceRate = formatTaxPercent(row.serviceFeeBp);
    // Any stored mode other than "fixed" is treated as percent, so one of the two pills is
    // selected in either case.
    m_serviceMode = row.serviceFeeMode == u"fixed" ? QStringLiteral("fixed") : QStringLiteral("percent");
    // Needed before the next statement, which formats the fixed amount with these digits. A stored
    // amount of zero becomes an empty field, not a "0".
    m_minorUnits = currencyDigits(row.primaryCurrencyCode);
    m_serviceAmount
        = row.serviceFeeFixedMinor > 0 ? formatMoneyInput(row.serviceFeeFixedMinor, m_minorUnits) : QString();
    m_reservations = row.reservationsEnabled;
    m_shifts = row.shiftsEnabled;
    // Has to be known before buildPage(), because sections() decides by it whether the table and
    // service cards exist.
    m_tables = hasTables();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildPage();

    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refreshPrefixHint(); }, this);
    // The device facts may arrive or change after the page is built; the invoice example under the
    // prefix is then written again, and the rest of the page stays.
    m_subscriber->watch(deviceFactsProvider);
    // What a save would write, against the row the form works from: after a save it holds
    // nothing until something else is typed.
    ui::declareUnsavedInput(*this, ui::unsaved_input::storeSettings,
        [this] { return !changedStoreFields(m_s, m_s.copyWith(changes())).isEmpty(); });
}

// Typed text survives a rebuild because sections() fills the new fields from the members, not from
// the stored row.
void StoreForm::buildPage()
{
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    // The button gets the current m_saving, so a page built again while a save runs does not offer
    // an idle button.
    m_page = new ui::SettingsPage(
        { .title = l.settingsStoreTitle(),
            .subtitle = l.settingsStoreSubtitle(),
            .bottomButton = settingsSaveButton(
                QStringLiteral("store-save"), [this] { save(); }, m_saving),
            .children = [this](QWidget& owner, const ui::KPageLayout&) { return sections(owner); },
            .storageKey = QStringLiteral("store-settings") },
        this);
    layout()->addWidget(m_page);
}

// A profile that is not there counts as a shop without tables.
bool StoreForm::hasTables() const
{
    const BusinessProfile* profile = m_container.read(app_state::storeProfileProvider);
    return profile && profile->modules.tables;
}

// Takes in a newer row without touching m_s or the typed values, so nothing the user entered is
// lost and unsaved input is still measured against the same base.
void StoreForm::storeChanged(const StoreRow& row)
{
    m_latest = row;
    // A new shop type may bring or take the tables and the service charge.
    if (hasTables() != m_tables) {
        m_tables = hasTables();
        // The rebuild waits until the calls now running have returned, since it retires the page
        // with all its cards. With the form as context the timer is dropped if the form is
        // destroyed first. The tile needs no update here: the new page makes it from m_latest.
        QTimer::singleShot(0, this, [this] { buildPage(); });
        return;
    }
    if (!m_taxTile)
        return;
    // Read while the old tile is still in place, because a detached tile could no longer name its
    // parent. The holder contains nothing but the tile, so adding the new one puts it back in the
    // same spot.
    QWidget* holder = m_taxTile->parentWidget();
    // The tile shows the tax of the newest row; rebuilt in place.
    const AppLocalizations l = ui::catalogueOf(this);
    auto* tile = new ui::SettingsTile({ .icon = kTaxIcon,
                                          .title = l.settingsStoreSectionTax(),
                                          .subtitle = taxSummary(l, row.taxEnabled, row.defaultTaxBp, row.taxInclusive),
                                          .onTap =
                                              [this] {
                                                  if (m_router)
                                                      m_router->push(app_state::Routes::settingsTax());
                                              } },
        holder);
    tile->setObjectName(QStringLiteral("store-tax-link"));
    ui::retireWidget(m_taxTile, ui::Retire::detached);
    holder->layout()->addWidget(tile);
    m_taxTile = tile;
}

// Makes the cards from top to bottom, in the order of the returned list, and renews the pointers
// to the controls that other methods update later. It runs again for each page built, so it must
// take its values from the members.
std::vector<QWidget*> StoreForm::sections(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    std::vector<QWidget*> out;
    for (QWidget* card : storeFormTopCards(m_container, parent))
        out.push_back(card);
    if (pharmacyFieldsOffered(m_s.businessTypeKey))
        out.push_back(new PharmacyFieldsCard(m_container, &parent));
    out.push_back(shopCard(parent));
    out.push_back(receiptCard(parent));

    // The tax is only summarised here; the tax screen edits it.
    QVBoxLayout* taxColumn = nullptr;
    QWidget* taxHolder = columnBox(&parent, taxColumn, 0);
    m_taxTile = nullptr;
    auto* tax = new ui::SettingsTile(
        { .icon = kTaxIcon,
            .title = l.settingsStoreSectionTax(),
            .subtitle = taxSummary(l, m_latest.taxEnabled, m_latest.defaultTaxBp, m_latest.taxInclusive),
            .onTap =
                [this] {
                    if (m_router)
                        m_router->push(app_state::Routes::settingsTax());
                } },
        taxHolder);
    tax->setObjectName(QStringLiteral("store-tax-link"));
    taxColumn->addWidget(tax);
    m_taxTile = tax;
    out.push_back(new ui::SectionCard({ .padding = QMargins(0, 4, 0, 4) }, taxHolder, &parent));

    out.push_back(switchCard(
        QStringLiteral("store-credit-card"), l.settingsStoreSectionCredit(), l.settingsStoreCreditSubtitle(),
        QStringLiteral("store-credit-sales"), l.settingsStoreCredit(), l.settingsStoreCreditHint(), m_credit,
        [this](bool on) { m_credit = on; }, parent));

    auto* rounding = new QWidget(&parent);
    auto* roundingLayout = new QVBoxLayout(rounding);
    roundingLayout->setContentsMargins(0, 0, 0, 0);
    roundingLayout->setSpacing(12);
    // Set before refillRounding(), which fills the box this member points to.
    m_roundingBody = rounding;
    refillRounding();
    auto* roundingCard = new ui::SectionCard(
        { .title = l.settingsStoreSectionRounding(), .subtitle = l.moneyRoundingHint() }, rounding, &parent);
    roundingCard->setObjectName(QStringLiteral("store-rounding-card"));
    out.push_back(roundingCard);

    // Cleared first, so that for a shop without tables refillService() finds no box and returns
    // instead of filling one from an earlier page.
    m_serviceBody = nullptr;
    // The same flag decides in validate() whether the service charge is checked and in changes()
    // whether the table values are taken over. The three places have to agree, or a value the user
    // cannot see could block a save.
    if (m_tables) {
        out.push_back(switchCard(
            QStringLiteral("store-tables-card"), l.tablesSettingsSection(), QString(),
            QStringLiteral("store-reservations"), l.tablesReservationsSwitch(), l.tablesReservationsSwitchHint(),
            m_reservations, [this](bool on) { m_reservations = on; }, parent));
        auto* service = new QWidget(&parent);
        auto* serviceLayout = new QVBoxLayout(service);
        serviceLayout->setContentsMargins(0, 0, 0, 0);
        serviceLayout->setSpacing(12);
        m_serviceBody = service;
        refillService();
        auto* serviceCard = new ui::SectionCard(
            { .title = l.moneyServiceSection(), .subtitle = l.moneyServiceOnlyHint() }, service, &parent);
        serviceCard->setObjectName(QStringLiteral("store-service-card"));
        out.push_back(serviceCard);
    }

    out.push_back(switchCard(
        QStringLiteral("store-shifts-card"), l.settingsStoreSectionShifts(), QString(), QStringLiteral("store-shifts"),
        l.settingsStoreShifts(), l.shiftsSettingHint(), m_shifts, [this](bool on) { m_shifts = on; }, parent));
    return out;
}

QWidget* StoreForm::shopCard(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    QVBoxLayout* column = nullptr;
    QWidget* box = columnBox(&parent, column);
    // Each edit goes straight into m_name, and typing removes the error that validate() may have
    // put on the field. The pointer is checked because the callback is made before the field is
    // stored in the member.
    auto* name = new ui::KTextField({ .label = l.settingsStoreName(),
                                        .initialValue = m_name,
                                        .onChanged =
                                            [this](const QString& text) {
                                                m_name = text;
                                                if (m_nameField)
                                                    m_nameField->setErrorText({});
                                            },
                                        .textInputAction = ui::TextInputAction::next,
                                        .maxLength = 120 },
        box);
    name->setObjectName(QStringLiteral("store-name"));
    m_nameField = name;
    column->addWidget(name);
    auto* phone = new ui::KTextField({ .label = l.settingsStorePhone(),
                                         .initialValue = m_phone,
                                         .helperText = l.settingsStoreContactHint(),
                                         .onChanged = [this](const QString& text) { m_phone = text; },
                                         .keyboardType = ui::KeyboardType::phone,
                                         .optional = true,
                                         .ltr = true,
                                         .maxLength = 40 },
        box);
    phone->setObjectName(QStringLiteral("store-phone"));
    column->addWidget(phone);
    auto* address = new ui::KTextField({ .label = l.settingsStoreAddress(),
                                           .initialValue = m_address,
                                           .onChanged = [this](const QString& text) { m_address = text; },
                                           .optional = true,
                                           .maxLines = 2,
                                           .maxLength = 300 },
        box);
    address->setObjectName(QStringLiteral("store-address"));
    if (QPlainTextEdit* edit = address->textEdit()) {
        // A text box of several lines is cut by hand. Setting the shorter text fires textChanged
        // again; that run finds 300 characters and stops.
        connect(edit, &QPlainTextEdit::textChanged, address, [edit] {
            if (edit->toPlainText().size() > 300) {
                edit->setPlainText(edit->toPlainText().left(300));
                edit->moveCursor(QTextCursor::End);
            }
        });
    }
    column->addWidget(address);
    return new ui::SectionCard({ .title = l.settingsStoreSectionShop() }, box, &parent);
}

QWidget* StoreForm::receiptCard(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    QVBoxLayout* column = nullptr;
    QWidget* box = columnBox(&parent, column, 16);
    // The editor works on its own copies and hands both maps back after each edit, so m_header and
    // m_footer are complete at any moment, including the languages not shown.
    auto* editor = new ReceiptTextsEditor(
        m_header, m_footer, m_s.displayLocale,
        [this](const LocalizedText& header, const LocalizedText& footer) {
            m_header = header;
            m_footer = footer;
        },
        box);
    column->addWidget(editor);
    auto* prefix = new ui::KTextField({ .label = l.settingsStorePrefix(),
                                          .initialValue = m_prefix,
                                          .onChanged =
                                              [this](const QString& text) {
                                                  m_prefix = text;
                                                  if (m_prefixField)
                                                      m_prefixField->setErrorText({});
                                                  refreshPrefixHint();
                                              },
                                          .inputFilter = new PrefixFilter(box),
                                          .ltr = true,
                                          .maxLength = 8 },
        box);
    prefix->setObjectName(QStringLiteral("store-prefix"));
    m_prefixField = prefix;
    column->addWidget(prefix);
    QLabel* hint = mutedHint(QString(), box);
    hint->setObjectName(QStringLiteral("store-prefix-hint"));
    column->addWidget(hint);
    // Only possible once the hint is in the box: it is looked up by its object name among the
    // children of the prefix field's parent.
    refreshPrefixHint();
    return new ui::SectionCard({ .title = l.settingsStoreSectionReceipt() }, box, &parent);
}

// Builds a card with a single switch. The callback passed in stores the value in the form, which
// is all that happens until the save.
QWidget* StoreForm::switchCard(const QString& key, const QString& title, const QString& subtitle,
    const QString& lineKey, const QString& lineTitle, const QString& lineHint, bool value,
    std::function<void(bool)> onChanged, QWidget& parent)
{
    // The line only asks for the new value; the form keeps it and the line shows it.
    auto shown = std::make_shared<QPointer<ui::SettingSwitchRow>>();
    // The callback is made before the row it must update exists, so it shares a pointer that is
    // filled right afterwards. The QPointer inside turns null when the row is destroyed, and a
    // late call then only stores the value.
    auto* row = new ui::SettingSwitchRow(
        lineTitle, lineHint, value,
        [onChanged, shown](bool next) {
            onChanged(next);
            if (*shown)
                (*shown)->setValue(next);
        },
        &parent);
    *shown = row;
    row->setObjectName(lineKey);
    auto* card = new ui::SectionCard({ .title = title, .subtitle = subtitle }, row, &parent);
    card->setObjectName(key);
    return card;
}

// Serves the first fill from sections() as well as each later change; with no box yet it does
// nothing. The focus must be noted before the old controls go and handed on after the new ones are
// there.
void StoreForm::refillRounding()
{
    if (!m_roundingBody)
        return;
    // A pill picked or a switch turned with Space makes the card's controls again: the keys stay
    // on that control, where Qt would hand them on to the next card.
    const ui::KeysAcrossRebuild keys(*m_roundingBody, m_roundingBody);
    clearChildren(m_roundingBody);
    fillRounding();
    keys.handOn(*m_roundingBody);
}

void StoreForm::fillRounding()
{
    const AppLocalizations l = ui::catalogueOf(this);
    QLayout* column = m_roundingBody->layout();
    const QString currency = m_s.primaryCurrencyCode;
    std::vector<PillChoice> steps;
    // Each pill carries its own step, and step 0 is labelled as no rounding instead of as an
    // amount of zero.
    for (const int64_t step : roundingStepOptions(currency, m_rounding)) {
        steps.push_back({ QStringLiteral("rounding-step-%1").arg(step),
            step == 0 ? l.moneyRoundingNone() : ui::defaultMoneyFormat(this, step, currency), step == m_rounding,
            [this, step] { setRounding(step); } });
    }
    column->addWidget(pillWrap(steps, m_roundingBody));
    // Amounts are whole minor units, so a step of 0 or 1 leaves nothing to round. The direction
    // and the example are then left out, while m_roundingMode keeps its value for the next larger
    // step.
    if (m_rounding <= 1)
        return;
    column->addWidget(fieldLabel(l.moneyRoundingMode(), m_roundingBody));
    std::vector<PillChoice> modes;
    for (const auto& [mode, label] : { std::pair { CashRoundingMode::up, l.moneyRoundingUp() },
             std::pair { CashRoundingMode::down, l.moneyRoundingDown() },
             std::pair { CashRoundingMode::nearest, l.moneyRoundingNearest() } }) {
        // The pair list belongs to the loop and is gone by the time a pill is tapped, so the
        // callback holds a copy of the mode.
        const CashRoundingMode each = mode;
        modes.push_back({ QStringLiteral("rounding-mode-") + cashRoundingModeName(each), label, each == m_roundingMode,
            [this, each] { setRoundingMode(each); } });
    }
    column->addWidget(pillWrap(modes, m_roundingBody));
    column->addWidget(mutedHint(l.moneyRoundingModeHint(), m_roundingBody));
    const auto [before, after] = roundingExampleAmounts(m_rounding, m_roundingMode);
    QLabel* example = exampleBox(
        l.moneyRoundingExample(isolatedMoney(this, before, currency), isolatedMoney(this, after, currency)),
        m_roundingBody);
    example->setObjectName(QStringLiteral("rounding-example"));
    column->addWidget(example);
}

void StoreForm::refillService()
{
    if (!m_serviceBody)
        return;
    // A pill picked or a switch turned with Space makes the card's controls again: the keys stay
    // on that control, where Qt would hand them on to the next card.
    const ui::KeysAcrossRebuild keys(*m_serviceBody, m_serviceBody);
    clearChildren(m_serviceBody);
    fillService();
    keys.handOn(*m_serviceBody);
}

void StoreForm::fillService()
{
    // The controls these pointed to were retired by refillService(). At most one of the two input
    // fields is made again below, so the other pointer has to stay null for validate().
    m_serviceRateField = nullptr;
    m_serviceAmountField = nullptr;
    m_serviceExample = nullptr;
    const AppLocalizations l = ui::catalogueOf(this);
    QLayout* column = m_serviceBody->layout();
    auto* fee = new ui::SettingSwitchRow(
        l.moneyServiceFee(), l.moneyServiceFeeHint(), m_service, [this](bool on) { setService(on); }, m_serviceBody);
    fee->setObjectName(QStringLiteral("store-service"));
    column->addWidget(fee);
    // Switched off, the card shows the switch alone. The kind, rate and amount stay in the members
    // and return when it is switched on again.
    if (!m_service)
        return;
    column->addWidget(fieldLabel(l.moneyServiceKind(), m_serviceBody));
    std::vector<PillChoice> kinds;
    for (const auto& [mode, label] : { std::pair { QStringLiteral("percent"), l.moneyServiceKindPercent() },
             std::pair { QStringLiteral("fixed"), l.moneyServiceKindFixed() } }) {
        const QString each = mode;
        kinds.push_back({ QStringLiteral("service-mode-") + each, label, each == m_serviceMode,
            [this, each] { setServiceMode(each); } });
    }
    column->addWidget(pillWrap(kinds, m_serviceBody));
    if (m_serviceMode == u"fixed") {
        // The keyboard offers a decimal point only when the currency has minor digits; otherwise
        // whole numbers are enough.
        auto* amount = new ui::KTextField(
            { .label = l.moneyServiceAmount(),
                .initialValue = m_serviceAmount,
                .helperText = l.moneyServiceAmountHint(),
                .onChanged =
                    [this](const QString& text) {
                        m_serviceAmount = text;
                        if (m_serviceAmountField)
                            m_serviceAmountField->setErrorText({});
                        refreshServiceExample();
                    },
                .keyboardType = m_minorUnits > 0 ? ui::KeyboardType::decimal : ui::KeyboardType::number,
                .ltr = true,
                .suffix
                = ui::plainTextLabel(m_s.primaryCurrencyCode, ui::themeOf(this).text().bodyLarge, m_serviceBody) },
            m_serviceBody);
        amount->setObjectName(QStringLiteral("store-service-amount"));
        m_serviceAmountField = amount;
        column->addWidget(amount);
    } else {
        auto* rate = new ui::KTextField(
            { .label = l.moneyServiceRate(),
                .initialValue = m_serviceRate,
                .onChanged =
                    [this](const QString& text) {
                        m_serviceRate = text;
                        if (m_serviceRateField)
                            m_serviceRateField->setErrorText({});
                        refreshServiceExample();
                    },
                .keyboardType = ui::KeyboardType::decimal,
                .ltr = true,
                .suffix = ui::plainTextLabel(QStringLiteral("%"), ui::themeOf(this).text().bodyLarge, m_serviceBody) },
            m_serviceBody);
        rate->setObjectName(QStringLiteral("store-service-rate"));
        m_serviceRateField = rate;
        column->addWidget(rate);
    }
    QLabel* example = exampleBox(QString(), m_serviceBody);
    example->setObjectName(QStringLiteral("service-example"));
    // Stored before refreshServiceExample() is called, which writes the text and hides the box
    // when there is nothing valid to show.
    m_serviceExample = example;
    column->addWidget(example);
    refreshServiceExample();
}

// Shows what an invoice number would look like with the prefix typed so far. It may be called when
// no field exists yet, as the device facts can change at any time, and then does nothing.
void StoreForm::refreshPrefixHint()
{
    if (!m_prefixField)
        return;
    auto* hint = m_prefixField->parentWidget()->findChild<QLabel*>(
        QStringLiteral("store-prefix-hint"), Qt::FindDirectChildrenOnly);
    if (!hint)
        return;
    const state::AsyncValue<DeviceFacts> facts = m_container.read(deviceFactsProvider);
    // Until the facts are loaded the example is built from default values, so the hint is not left
    // blank.
    const DeviceFacts known = facts.hasValue() ? facts.value() : DeviceFacts {};
    // A prefix that is not valid, as while it is being typed, is replaced by the stored one for
    // the example; changes() falls back in the same way.
    const QString prefix = normalizeInvoicePrefix(m_prefix).value_or(m_s.invoicePrefix);
    hint->setText(
        ui::catalogueOf(this).settingsStorePrefixHint(invoiceExample(prefix, known.deviceCode, known.invoiceSeq)));
}

// Works out a sample sale with the charge as typed, not as stored, using the cart's own totals
// function. An input that cannot be read hides the example instead of leaving an old result on
// screen.
void StoreForm::refreshServiceExample()
{
    if (!m_serviceExample)
        return;
    CartSettings settings;
    bool shown = false;
    if (m_serviceMode == u"fixed") {
        const std::optional<int64_t> amount = parseMoneyInput(m_serviceAmount, m_minorUnits);
        // The same bounds as in validate(), so an amount that would be refused on saving gives no
        // example either.
        shown = amount && *amount >= 1 && *amount <= kMaxServiceFeeFixedMinor;
        if (shown)
            settings.serviceFeeFixedMinor = *amount;
    } else {
        const std::optional<int64_t> bp = parseServiceFeePercent(m_serviceRate);
        // A rate of zero would add nothing to the sample sale, so it shows no example.
        shown = bp && *bp > 0;
        if (shown)
            settings.serviceFeeBp = *bp;
    }
    m_serviceExample->setVisible(shown);
    if (!shown)
        return;
    CartLine line;
    // The sample price is 10,000 whole units of the currency: with two minor digits that is 10,000
    // × 100 = 1,000,000 minor units, with none it stays 10,000. At a rate of 10 percent the charge
    // on it comes to 1,000 whole units.
    line.unitPriceMinor = 10'000 * pow10Int64(m_minorUnits);
    line.quantity = 1;
    const CartTotals totals = computeTotals({ line }, settings);
    const QString currency = m_s.primaryCurrencyCode;
    m_serviceExample->setText(
        ui::catalogueOf(this).moneyServiceExample(isolatedMoney(this, line.unitPriceMinor, currency),
            isolatedMoney(this, totals.serviceFeeMinor, currency), isolatedMoney(this, totals.totalMinor, currency)));
}

// The card is filled again because the step decides whether the direction pills and the example
// are there at all.
void StoreForm::setRounding(int64_t step)
{
    m_rounding = step;
    refillRounding();
}

void StoreForm::setRoundingMode(CashRoundingMode mode)
{
    m_roundingMode = mode;
    refillRounding();
}

void StoreForm::setService(bool on)
{
    m_service = on;
    refillService();
}

// The percent and the fixed field replace each other, so the card is filled again. What was typed
// for the other kind stays in its member.
void StoreForm::setServiceMode(const QString& mode)
{
    m_serviceMode = mode;
    refillService();
}

// Goes through all checks without stopping at the first failure, so each wrong field shows its
// error at once. It changes no value; errors disappear when the user types again.
bool StoreForm::validate()
{
    const AppLocalizations l = ui::catalogueOf(this);
    bool valid = true;
    // Trimmed only for this check, so a name made of blanks is refused while m_name stays as
    // typed.
    if (m_name.trimmed().isEmpty()) {
        if (m_nameField)
            m_nameField->setErrorText(l.settingsStoreNameRequired());
        valid = false;
    }
    if (!normalizeInvoicePrefix(m_prefix)) {
        if (m_prefixField)
            m_prefixField->setErrorText(l.settingsStorePrefixInvalid());
        valid = false;
    }
    // A service charge that is switched off or has no card is not checked, and of the two kinds
    // only the selected one is. A rate left half typed therefore does not block a shop that
    // charges a fixed amount.
    if (m_tables && m_service) {
        if (m_serviceMode == u"fixed") {
            const std::optional<int64_t> amount = parseMoneyInput(m_serviceAmount, m_minorUnits);
            if (!amount || *amount < 1 || *amount > kMaxServiceFeeFixedMinor) {
                if (m_serviceAmountField)
                    m_serviceAmountField->setErrorText(l.moneyServiceAmountInvalid());
                valid = false;
            }
        } else if (!parseServiceFeePercent(m_serviceRate)) {
            if (m_serviceRateField)
                m_serviceRateField->setErrorText(l.moneyServiceInvalid());
            valid = false;
        }
    }
    return valid;
}

// Changes only how the button looks; the lock against a second save is m_saving.
void StoreForm::setBusy(bool busy)
{
    if (m_page && m_page->bottomButton())
        m_page->bottomButton()->setBusy(busy);
}

// Builds the full set of values and keeps what differs from m_s. It also answers the question
// about unsaved input, at moments when nothing has been validated, so each value that must be
// parsed falls back to the stored one.
StoresCompanion StoreForm::changes() const
{
    StoreSettingsValues values;
    values.name = m_name;
    values.phone = m_phone;
    values.address = m_address;
    values.receiptHeader = m_header;
    values.receiptFooter = m_footer;
    // These values have no control on this form and are passed on from the row, since the
    // comparison below works on a full set.
    values.receiptWidthMm = static_cast<int>(m_s.receiptWidthMm);
    values.taxEnabled = m_s.taxEnabled;
    values.defaultTaxBp = m_s.defaultTaxBp;
    values.taxInclusive = m_s.taxInclusive;
    values.vatNumber = m_s.vatNumber.value_or(QString());
    // A prefix that cannot be used counts as unchanged here. In a save it does not get this far,
    // because validate() stops it first.
    values.invoicePrefix = normalizeInvoicePrefix(m_prefix).value_or(m_s.invoicePrefix);
    values.cashRoundingStep = m_rounding;
    values.cashRoundingMode = m_roundingMode;
    values.creditSalesEnabled = m_credit;
    values.shiftsEnabled = m_shifts;
    if (m_tables) {
        values.serviceFeeEnabled = m_service;
        values.serviceFeeMode = m_serviceMode;
        values.reservationsEnabled = m_reservations;
        // Rate and amount are both taken over, whichever kind is selected, so switching the kind
        // does not lose the other number. If the hidden one cannot be read, the stored number
        // stays.
        values.serviceFeeBp = parseServiceFeePercent(m_serviceRate).value_or(m_s.serviceFeeBp);
        values.serviceFeeFixedMinor = parseMoneyInput(m_serviceAmount, m_minorUnits).value_or(m_s.serviceFeeFixedMinor);
    }
    // From here on the patch holds only differences; resetting a member to its default takes that
    // column out again.
    StoresCompanion patch = onlyStoreFieldsChangedFrom(values.toCompanion(), m_s);
    // The receipt width and the tax are not shown here: whatever their stored form, this form
    // never writes them (the tax screen does).
    patch.receiptWidthMm = decltype(patch.receiptWidthMm)();
    patch.taxEnabled = decltype(patch.taxEnabled)();
    patch.defaultTaxBp = decltype(patch.defaultTaxBp)();
    patch.taxInclusive = decltype(patch.taxInclusive)();
    patch.vatNumber = decltype(patch.vatNumber)();
    // A phone left as it was shown is not rewritten in another form.
    if (m_phone == m_shownPhone)
        patch.phone = decltype(patch.phone)();
    return patch;
}

// Checks, writes and reports in one go. The running save is tested first, so a second tap neither
// validates nor writes.
void StoreForm::save()
{
    if (m_saving || !validate())
        return;
    // Fixed before the write, because the same patch is merged into m_s afterwards. Text typed in
    // the meantime is not part of it and goes on counting as unsaved.
    const StoresCompanion patch = changes();
    const StoreSaveFlow saver(settingsPorts(m_container));
    const bool cloud = saver.cloud();
    m_saving = true;
    setBusy(true);
    // The form may be destroyed while the save runs, so every path after it asks this pointer
    // before using a member.
    QPointer<StoreForm> self(this);
    try {
        const bool changed = saver.save(patch);
        if (!self)
            return;
        // Moves the base of comparison to what was just written. When the save throws, this line
        // is skipped: m_s stays as it was, the input still counts as unsaved and the next save
        // tries the same changes again.
        m_s = m_s.copyWith(patch);
        showSavedNotice(this, cloud, changed);
    } catch (const std::exception& error) {
        qWarning("store settings: %s", error.what());
        if (self)
            ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
    }
    if (!self)
        return;
    // Reached after success and failure alike, so the button can be used again in both cases.
    m_saving = false;
    setBusy(false);
}

} // namespace tarlex::store_settings
