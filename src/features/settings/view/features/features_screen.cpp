/*
 * Builds a card of switch lines for a store's features and writes each flip to the store settings
 * at once. FeaturesCard watches the session, the stored features and the debt book; when one of
 * them changes, it drops the whole card and builds another from the current values. A line never
 * changes its own value: a click asks for the opposite one, save() writes a patch holding just
 * that field, and the rebuild afterwards shows what is stored. The running-write flag lives in
 * FeaturesCard rather than in the lines, so it outlasts a rebuild that happens during a write.
 */
#include "features/settings/view/features/features_screen.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/format/number.h"
#include "core/state/provider_container.h"
#include "data/customers/debt_book.h"
#include "data/providers/customer_providers.h"
#include "features/settings/state/store/store_settings_logic.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/money_text.h"
#include "ui/controls/note_box.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/switch.h"
#include "ui/focus_by_name.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

// Private-use code points: they give these pictures only in the icon font that FeatureSwitch sets
// on its icon label.
constexpr char32_t kCustomersIcon = 0xE1A4; // users
constexpr char32_t kExpensesIcon = 0xE204; // wallet
constexpr char32_t kPayrollIcon = 0xE5B8; // hand-coins
constexpr char32_t kCustomAmountIcon = 0xE1BC; // calculator

// "1,500 IQD + 20 USD": what the debtors owe, per currency in the book's order.
QString debtAmounts(const DebtBook& book, const QString& localeTag)
{
    // Currencies are listed side by side, never converted or added together. One total gives a
    // single amount without a plus sign, and a book without totals gives an empty string.
    QStringList parts;
    // Each amount reads left to right inside the right-to-left sentences.
    for (const auto& [code, minor] : book.totals)
        parts << QChar(0x2066) + formatCurrencyMinor(minor, code, localeTag, currencyDigits(code)) + QChar(0x2069);
    return parts.join(QStringLiteral(" + "));
}

} // namespace

// m_value is set here once and stays fixed for the life of the line; another value on screen means
// another FeatureSwitch, made by FeaturesCard::rebuild().
FeatureSwitch::FeatureSwitch(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_value(options.value)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // The line and its switch need different object names: for the key "feature-payroll" the line
    // is "feature-payroll-line" and the switch is "feature-payroll". Focus is found again by name
    // after a rebuild, so the names must stay the same from one build to the next.
    setObjectName(options.key + QStringLiteral("-line"));
    setMinimumHeight(56);
    // The button paints nothing itself, so this text is not drawn; it becomes the accessible name,
    // which reads title and hint as one phrase. Without a hint no trailing comma is left.
    setText(options.hint.isEmpty() ? options.title : options.title + QStringLiteral(", ") + options.hint);
    setAccessibleName(text());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    if (options.icon) {
        QLabel* icon = ui::plainTextLabel(
            ui::iconText(*options.icon), theme.text().bodyLarge.withColor(theme.palette().mutedForeground), this);
        icon->setFont(ui::iconFont(20));
        // Clicks on the icon must pass through to the button underneath, or this part of the line
        // would not react.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QWidget(this);
    // Set on the holder, the attribute also covers the title and hint labels inside it.
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* title = ui::plainTextLabel(options.title, theme.text().bodyLarge.withWeight(QFont::Medium), texts);
    title->setWordWrap(true);
    column->addWidget(title);
    if (!options.hint.isEmpty()) {
        QLabel* hint = ui::plainTextLabel(
            options.hint, theme.text().bodySmall.withColor(theme.palette().mutedForeground), texts);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    row->addWidget(texts, 1);
    m_switch = new ui::KSwitch(this);
    m_switch->setObjectName(options.key);
    // Setting the state in code does not emit clicked, the signal connected below, so showing the
    // stored value does not start a save.
    m_switch->setChecked(m_value);
    // The line is the one stop for the keys, with the ring around it: its switch hands the focus
    // to it, and Tab goes on to the next feature instead of stopping twice on this one.
    m_switch->setFocusProxy(this);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(8));
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    // The options end with this constructor, so the callback is moved out, and each of the two
    // connections keeps its own copy.
    std::function<void(bool)> onChanged = std::move(options.onChanged);
    connect(this, &QAbstractButton::clicked, this, [this, onChanged] {
        if (onChanged)
            onChanged(!m_value);
    });
    // A click on the switch does not reach the line, so it needs its own connection. Both ask for
    // the opposite of m_value and not for the switch's own state, which the click may already have
    // changed: with m_value true, either way asks for false.
    connect(m_switch, &QAbstractButton::clicked, this, [this, onChanged] {
        if (onChanged)
            onChanged(!m_value);
    });
}

QSize FeatureSwitch::sizeHint() const
{
    // The height comes from the layout, so a wrapped hint can make the line taller, while 200 by
    // 56 remains the least size it asks for.
    return layout()->sizeHint().expandedTo({ 200, 56 });
}

FeaturesCard::FeaturesCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // These are the three providers rebuild() reads. If it comes to read another one, that must be
    // watched here too, or the card would go on showing old values.
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    m_subscriber->watch(debtBookProvider);
    rebuild();
}

void FeaturesCard::rebuild()
{
    // A switch flipped with the keys makes the lines come again: the keys stay on that line.
    const QString keys = m_card ? ui::keysNameIn(*m_card) : QString();
    // The focused name has to be taken before this, while the old card is still in place. Clearing
    // the pointer matters because the permission check below can return without making a new card,
    // and the next rebuild must not retire the same one twice.
    if (m_card) {
        ui::retireWidget(m_card, ui::Retire::detached);
        m_card = nullptr;
    }
    // Checked on every rebuild, so a change of session can make the card vanish or come back while
    // the screen is open.
    if (!m_container.read(app_state::sessionProvider).can(QStringLiteral("store.settings.write")))
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const StoreFeatures features = m_container.read(app_state::storeFeaturesProvider);
    const state::AsyncValue<std::optional<DebtBook>> book = m_container.read(debtBookProvider);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callback keeps the storeColumn pointer until the switch is clicked, long after this
    // call, so callers must pass string literals and not a temporary buffer.
    auto line = [&](const char* key, std::optional<char32_t> icon, const QString& title, const QString& hint,
                    bool value, const char* storeColumn) {
        auto* feature
            = new FeatureSwitch({ .key = QString::fromLatin1(key),
                                    .icon = icon,
                                    .title = title,
                                    .hint = hint,
                                    .value = value,
                                    .onChanged = [this, storeColumn](bool next) { save(storeColumn, next); } },
                body);
        column->addWidget(feature);
        return feature;
    };
    line("feature-customers", kCustomersIcon, l.settingsFeatureCustomers(), l.settingsFeatureCustomersHint(),
        features.customersEnabled, "customers");
    // The note appears only while customers are switched off and somebody still owes. A book that
    // has no value yet, or holds no book or no rows, gives no note; the book is watched, so the
    // note can come with a later rebuild.
    if (!features.customersEnabled && book.hasValue() && book.value() && !book.value()->rows.empty()) {
        const DebtBook& debts = *book.value();
        auto* note = new ui::NoteBox({ .text = l.settingsFeatureDebtsKept(debtAmounts(debts, ui::moneyLocaleTag(this)),
                                           static_cast<int64_t>(debts.rows.size())),
                                         .tone = ui::StatusTone::warn },
            body);
        note->setObjectName(QStringLiteral("features-debt-note"));
        column->addSpacing(6);
        column->addWidget(note);
        column->addSpacing(6);
    }
    line("feature-expenses", kExpensesIcon, l.startGuideExpensesSwitch(), l.settingsFeatureExpensesHint(),
        features.expensesEnabled, "expenses");
    // Switching expenses off hides the cashier line but leaves its stored value alone, since the
    // patch carries only the expenses field. Switched on again, the line shows that value.
    if (features.expensesEnabled) {
        // Indented on the leading side: it belongs to the expenses above.
        auto* indent = new QWidget(body);
        auto* row = new QHBoxLayout(indent);
        row->setContentsMargins(0, 0, 0, 0);
        row->addSpacing(24);
        auto* cashier = new FeatureSwitch({ .key = QStringLiteral("feature-cashier-expenses"),
                                              .title = l.settingsFeatureCashierExpenses(),
                                              .value = features.cashierExpensesAllowed,
                                              .onChanged = [this](bool next) { save("cashierExpenses", next); } },
            indent);
        row->addWidget(cashier, 1);
        column->addWidget(indent);
    }
    line("feature-payroll", kPayrollIcon, l.payrollTitle(), l.settingsFeaturePayrollHint(), features.payrollEnabled,
        "payroll");
    line("feature-custom-amount", kCustomAmountIcon, l.posCustomAmount(), l.settingsFeatureCustomAmountHint(),
        features.customAmountEnabled, "customAmount");
    auto* card = new ui::SectionCard({}, body, this);
    card->setObjectName(QStringLiteral("features-card"));
    m_card = card;
    m_layout->addWidget(card);
    // Comes last, because the lines must exist and sit in the layout before one of them can be
    // found by name and focused.
    ui::keysBackByName(*card, keys);
}

void FeaturesCard::save(const char* column, bool value)
{
    // A flip while a write runs is dropped; its switch shows the stored value again.
    if (m_saving)
        return;
    StoresCompanion patch;
    const QByteArray name(column);
    // The names must match the literals passed in rebuild(). Whatever is not one of the first four
    // is written as the custom amount, so a further switch needs its own branch before the last
    // else.
    if (name == "customers")
        patch.customersEnabled = value;
    else if (name == "expenses")
        patch.expensesEnabled = value;
    else if (name == "cashierExpenses")
        patch.cashierExpensesAllowed = value;
    else if (name == "payroll")
        patch.payrollEnabled = value;
    else
        patch.customAmountEnabled = value;
    const StoreSaveFlow saver(settingsPorts(m_container));
    const bool cloud = saver.cloud();
    m_saving = true;
    // The card may be destroyed while save() runs. From here on, members and this may be used only
    // after checking the pointer.
    QPointer<FeaturesCard> self(this);
    try {
        const bool changed = saver.save(patch);
        if (self)
            showSavedNotice(this, cloud, changed);
    } catch (const std::exception& error) {
        qWarning("store features: %s", error.what());
        if (self)
            ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
    }
    // Reached after success and failure alike, so a failed write also clears the flag and the next
    // flip is accepted.
    if (!self)
        return;
    m_saving = false;
    // The switches show the stored values, also after a refused write.
    rebuild();
}

FeaturesScreen::FeaturesScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("features-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppLocalizations l = ui::catalogueOf(parent);
    // The builder captures the container by reference and the card holds on to it as well, so the
    // container must outlive this screen.
    layout->addWidget(new ui::SettingsPage(
        { .title = l.settingsFeaturesTitle(),
            .subtitle = l.settingsFeaturesHint(),
            .children
            = [&container](QWidget& owner,
                  const ui::KPageLayout&) { return std::vector<QWidget*> { new FeaturesCard(container, &owner) }; } },
        this));
}

} // namespace tarlex::store_settings
