/*
 * Shows a store's settings as cards of label and value rows that cannot be edited. rebuild() makes
 * a new settings page whose children callback runs readOnlySections, and that function turns the
 * stored row, the banner text and this device's facts into widgets. The small helpers share one
 * pattern: a card is opened with an empty column, and rows are then added to that column. The
 * device facts are the one provider watched here, so a change in them rebuilds the whole page,
 * while the store row stays the one given to the constructor.
 */
#include "features/settings/view/store/store_read_only.h"

#include "core/format/phone.h"
#include "core/money/currency.h"
#include "core/profiles/business_profiles.h"
#include "core/state/provider_container.h"
#include "data/providers/settings_providers.h"
#include "features/settings/state/store/store_labels.h"
#include "features/settings/state/store/store_settings_logic.h"
#include "features/settings/view/store/receipt_texts_editor.h"
#include "features/settings/view/store/store_form_parts.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/info_row.h"
#include "ui/settings/settings_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::store_settings {

namespace {

// Returns the card and hands its body and column back through the two reference parameters, so the
// caller can go on adding rows after the card has been made.
QWidget* readOnlyCard(const QString& title, QVBoxLayout*& column, QWidget& parent, QWidget*& body)
{
    body = new QWidget(&parent);
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    return new ui::SectionCard({ .title = title }, body, &parent);
}

ui::InfoRow* addRow(QVBoxLayout* column, QWidget* body, ui::InfoRowOptions options, const QString& key = {})
{
    auto* row = new ui::InfoRow(std::move(options), body);
    // `key` becomes the row's object name; an empty key leaves the row unnamed.
    if (!key.isEmpty())
        row->setObjectName(key);
    column->addWidget(row);
    return row;
}

// A small label in the label style at weight 600 with a gap above it, heading a group of rows.
void addSubhead(QVBoxLayout* column, QWidget* body, const QString& text)
{
    column->addSpacing(8);
    column->addWidget(fieldLabel(text, body));
}

// One row per language in the map's order, or a single row with `fallback` when the cleaned
// map holds nothing.
void addTexts(QVBoxLayout* column, QWidget* body, const QString& title, const LocalizedText& texts,
    const ui::InfoRowOptions& fallback, const QString& key)
{
    // The choice is made on the cleaned map, not on the stored one: a map whose entries are all
    // dropped by the cleaning still gets the fallback row, instead of a heading with nothing under
    // it.
    const LocalizedText cleaned = cleanI18n(texts);
    if (cleaned.empty()) {
        addRow(column, body, fallback, key);
        return;
    }
    addSubhead(column, body, title);
    // The language code is added to the group's key to keep the names apart: "store-header" with
    // the code "en" gives "store-header-en".
    for (const auto& [code, text] : cleaned)
        addRow(column, body, { .label = receiptLanguageName(code), .value = text }, key + QLatin1Char('-') + code);
}

// The catalogue texts are named after credit sales, but the same pair also serves the reservations
// and shifts rows, so a change of wording shows in all three.
QString onOff(const AppLocalizations& l, bool on)
{
    return on ? l.settingsStoreCreditOn() : l.settingsStoreCreditOff();
}

QString modeLabel(const AppLocalizations& l, const QString& stored)
{
    // The stored text is first turned into the enum, and the switch has no default, so a compiler
    // that warns about unhandled enumerators can point here when a mode is added. `up` leaves the
    // switch for the return at the end, which gives every path a value.
    switch (cashRoundingModeOf(stored)) {
    case CashRoundingMode::down:
        return l.moneyRoundingDown();
    case CashRoundingMode::nearest:
        return l.moneyRoundingNearest();
    case CashRoundingMode::up:
        break;
    }
    return l.moneyRoundingUp();
}

// Returns the widgets in page order: banner, shop, receipt, money. `column` and `body` are pointed
// at a new card by each readOnlyCard call, so a row has to be added after its own card is opened
// and before the next one is.
std::vector<QWidget*> readOnlySections(
    state::ProviderContainer& container, const StoreRow& row, const QString& banner, QWidget& page)
{
    const AppLocalizations l = ui::catalogueOf(&page);
    std::vector<QWidget*> out;
    auto* info = new ui::AppBanner({ .tone = ui::StatusTone::info, .message = banner }, &page);
    info->setObjectName(QStringLiteral("store-owner-only"));
    out.push_back(info);

    QVBoxLayout* column = nullptr;
    QWidget* body = nullptr;
    out.push_back(readOnlyCard(l.settingsStoreSectionShop(), column, page, body));
    addRow(column, body, { .label = l.settingsStoreName(), .value = row.name }, QStringLiteral("store-name"));
    addRow(column, body, { .label = l.storeTypeTitle(), .value = businessTypeLabel(l, row.businessTypeKey) },
        QStringLiteral("store-type"));
    // A missing number and one made only of spaces both count as not set. The flag steers value,
    // direction and colour together: left-to-right applies to a real number only, because the "not
    // set" text belongs to the interface language and follows its direction.
    const bool hasPhone = row.phone && !row.phone->trimmed().isEmpty();
    addRow(column, body,
        { .label = l.settingsStorePhone(),
            .value = hasPhone ? formatPhone(*row.phone) : l.settingsNotSet(),
            .ltr = hasPhone,
            .muted = !hasPhone },
        QStringLiteral("store-phone"));
    // Trimming serves the test only; an address that passes is shown as stored, outer spaces
    // included.
    const bool hasAddress = row.address && !row.address->trimmed().isEmpty();
    addRow(column, body,
        { .label = l.settingsStoreAddress(),
            .value = hasAddress ? *row.address : l.settingsNotSet(),
            .muted = !hasAddress },
        QStringLiteral("store-address"));

    out.push_back(readOnlyCard(l.settingsStoreSectionReceipt(), column, page, body));
    // Without header texts the row shows the store's name as a normal value. The footer below has
    // no such substitute, so it shows the muted "not set" text.
    addTexts(column, body, l.settingsStoreHeader(), row.receiptHeaderI18n,
        { .label = l.settingsStoreHeader(), .value = row.name }, QStringLiteral("store-header"));
    addTexts(column, body, l.settingsStoreFooter(), row.receiptFooterI18n,
        { .label = l.settingsStoreFooter(), .value = l.settingsNotSet(), .muted = true },
        QStringLiteral("store-footer"));
    const state::AsyncValue<DeviceFacts> facts = container.read(deviceFactsProvider);
    // As long as the facts have no value, default ones feed the example, so the row is present
    // from the start. The watch set in the constructor rebuilds the page once the real facts
    // arrive.
    const DeviceFacts known = facts.hasValue() ? facts.value() : DeviceFacts {};
    addRow(column, body,
        { .label = l.settingsStorePrefix(),
            .value = invoiceExample(row.invoicePrefix, known.deviceCode, known.invoiceSeq),
            .code = true },
        QStringLiteral("store-prefix"));

    // The profile of the business type decides whether tables exist for this store, and this one
    // flag governs both the reservations row and the service fee row.
    const bool tables = profileFor(row.businessTypeKey).modules.tables;
    out.push_back(readOnlyCard(l.settingsStoreSectionMoney(), column, page, body));
    addRow(column, body,
        { .label = l.settingsStoreSectionTax(),
            .value = taxSummary(l, row.taxEnabled, row.defaultTaxBp, row.taxInclusive) },
        QStringLiteral("store-tax"));
    // The tax number is listed only while tax is charged, so a stored number stays hidden when tax
    // is off. A blank number gets no row at all, unlike a blank phone or address.
    if (row.taxEnabled && row.vatNumber && !row.vatNumber->trimmed().isEmpty())
        addRow(column, body, { .label = l.settingsStoreVat(), .value = *row.vatNumber, .ltr = true },
            QStringLiteral("store-vat"));
    addRow(column, body,
        { .label = l.settingsStoreCredit(),
            .value = onOff(l, row.creditSalesEnabled),
            .muted = !row.creditSalesEnabled },
        QStringLiteral("store-credit-sales"));
    if (tables)
        addRow(column, body,
            { .label = l.tablesReservationsSwitch(),
                .value = onOff(l, row.reservationsEnabled),
                .muted = !row.reservationsEnabled },
            QStringLiteral("store-reservations"));
    addRow(column, body,
        { .label = l.settingsStoreShifts(), .value = onOff(l, row.shiftsEnabled), .muted = !row.shiftsEnabled },
        QStringLiteral("store-shifts"));
    QString rounding = roundingLabel(l, row.cashRoundingStep, row.primaryCurrencyCode, ui::moneyLocaleTag(&page));
    // The direction matters only for a step above 1, since rounding a whole amount to a multiple
    // of 1 changes nothing. With a step of 5 the row reads the step's label, a dot and the
    // direction; with 1 it is the label alone.
    if (row.cashRoundingStep > 1)
        rounding += QStringLiteral(" · ") + modeLabel(l, row.cashRoundingMode);
    addRow(column, body, { .label = l.settingsStoreSectionRounding(), .value = rounding },
        QStringLiteral("store-rounding"));
    if (tables) {
        // The "off" text stands unless the fee is enabled. Only the exact mode "fixed" shows an
        // amount of money; every other stored mode is read as a percentage.
        QString service = l.moneyServiceOff();
        if (row.serviceFeeEnabled)
            service = row.serviceFeeMode == u"fixed"
                ? ui::defaultMoneyFormat(&page, row.serviceFeeFixedMinor, row.primaryCurrencyCode)
                : formatTaxPercent(row.serviceFeeBp) + QStringLiteral(" %");
        addRow(column, body, { .label = l.moneyServiceFee(), .value = service, .muted = !row.serviceFeeEnabled },
            QStringLiteral("store-service"));
    }
    return out;
}

} // namespace

StoreReadOnly::StoreReadOnly(state::ProviderContainer& container, StoreRow row, QString banner, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_row(std::move(row))
    , m_banner(std::move(banner))
{
    setObjectName(QStringLiteral("store-read-only"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, because rebuild() ends by adding the page to layout().
    rebuild();
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(deviceFactsProvider);
}

void StoreReadOnly::rebuild()
{
    // Null on the first call, when there is no page to retire yet.
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    m_page = new ui::SettingsPage(
        { .title = l.settingsStoreTitle(),
            .subtitle = l.settingsStoreSubtitle(),
            .children = [this](QWidget& owner,
                            const ui::KPageLayout&) { return readOnlySections(m_container, m_row, m_banner, owner); } },
        this);
    layout()->addWidget(m_page);
}

} // namespace tarlex::store_settings
