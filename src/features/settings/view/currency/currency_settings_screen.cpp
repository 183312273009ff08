#include "features/settings/view/currency/currency_settings_screen.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/providers/settings_providers.h"
#include "features/settings/flow/currency/currency_flow.h"
#include "features/settings/view/currency/add_currency_sheet.h"
#include "features/settings/view/currency/currency_list_card.h"
#include "features/settings/view/currency/rate_card.h"
#include "features/settings/view/currency/rate_sheet.h"
#include "features/settings/view/settings_icons.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/focus_return.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"

#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

const QString kCurrencyWriteRight = QStringLiteral("store.settings.write");

} // namespace

CurrencySettingsScreen::CurrencySettingsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("currency-settings-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(allStoreCurrenciesProvider);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    rebuild();
}

std::vector<StoreCurrencyInfo> CurrencySettingsScreen::currencies() const
{
    const state::AsyncValue<std::vector<StoreCurrencyInfo>> all = m_container.read(allStoreCurrenciesProvider);
    return all.hasValue() ? all.value() : std::vector<StoreCurrencyInfo> {};
}

QString CurrencySettingsScreen::primaryCode() const
{
    const std::vector<StoreCurrencyInfo> list = currencies();
    const StoreCurrencyInfo* primary = primaryCurrencyOf(list);
    return primary ? primary->storeCurrency.currencyCode : QString();
}

void CurrencySettingsScreen::queueRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

void CurrencySettingsScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const state::AsyncValue<std::vector<StoreCurrencyInfo>> all = m_container.read(allStoreCurrenciesProvider);
    // A currency switched with Space builds the page anew, its switch waiting while the change
    // is written: the keys stay on that currency's switch.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    const bool listed = all.hasValue() && !all.value().empty();
    if (!listed) {
        QWidget* state = nullptr;
        if (all.hasError() && !all.hasValue())
            state = new ui::ErrorView(
                l.commonErrorGeneric(), {}, [this] { m_container.invalidate(allStoreCurrenciesProvider); });
        else if (all.hasValue())
            state = new ui::EmptyState({ .icon = icons::coins.codePoint, .title = l.settingsRateMissing() });
        else
            state = new ui::LoadingView(l.commonLoading());
        m_page = new ui::SettingsPage(
            { .title = l.settingsCurrenciesTitle(),
                .subtitle = l.settingsCurrenciesSubtitle(),
                .children =
                    [state](QWidget& parent, const ui::KPageLayout&) {
                        return std::vector<QWidget*> { new ui::SettingsPageState(state, &parent) };
                    } },
            this);
        layout()->addWidget(m_page);
        keys.handOn(*m_page);
        return;
    }

    const std::vector<StoreCurrencyInfo> list = all.value();
    const bool mayWrite = m_container.read(app_state::sessionProvider).can(kCurrencyWriteRight);
    const bool cloud = settingsPorts(m_container).cloudMode();
    const state::AsyncValue<std::optional<StoreRow>> store = m_container.read(app_state::currentStoreProvider);
    const std::optional<QString> zone
        = store.hasValue() && store.value() ? std::optional<QString>(store.value()->timezone) : std::nullopt;
    const QString primary = primaryCode();
    const bool othersExist = list.size() > 1;

    m_page = new ui::SettingsPage(
        { .title = l.settingsCurrenciesTitle(),
            .subtitle = l.settingsCurrenciesSubtitle(),
            .children =
                [this, list, mayWrite, cloud, zone, primary, othersExist](
                    QWidget& parent, const ui::KPageLayout& layout) {
                    const AppLocalizations texts = ui::catalogueOf(&parent);
                    std::vector<QWidget*> sections;
                    const std::vector<const StoreCurrencyInfo*> secondaries = secondaryOnOf(list);
                    if (secondaries.empty()) {
                        ui::EmptyState::Options empty { .icon = icons::coins.codePoint,
                            .title = texts.settingsSingleCurrency(primary),
                            .compact = true };
                        if (mayWrite && !othersExist) {
                            empty.actionLabel = texts.settingsCurrenciesAdd();
                            empty.actionIcon = icons::plus.codePoint;
                            empty.onAction = [this] { add(); };
                        }
                        auto* state = new ui::EmptyState(std::move(empty));
                        state->setObjectName(QStringLiteral("currencies-single"));
                        sections.push_back(new ui::SectionCard({}, state, &parent));
                    }
                    bool first = true;
                    for (const StoreCurrencyInfo* info : secondaries) {
                        const QString code = info->storeCurrency.currencyCode;
                        sections.push_back(new RateCard(
                            m_container, primary, code, zone, [this, code] { newRate(code); }, first, layout.compact(),
                            &parent));
                        sections.push_back(new RateHistoryCard(m_container, primary, code, zone, &parent));
                        first = false;
                    }
                    CurrencyListCardOptions card;
                    card.currencies = list;
                    card.mayWrite = mayWrite;
                    card.cloud = cloud;
                    card.compact = layout.compact();
                    if (mayWrite && othersExist)
                        card.onAdd = [this] { add(); };
                    if (mayWrite)
                        card.onSwitch = [this](const QString& code, bool on) {
                            if (on)
                                switchOn(code);
                            else
                                switchOff(code);
                        };
                    card.usageNotes = m_usageNotes;
                    card.busyCodes = m_busy;
                    sections.push_back(makeCurrencyListCard(std::move(card), &parent));
                    return sections;
                },
            .storageKey = QStringLiteral("currency-settings") },
        this);
    layout()->addWidget(m_page);
    keys.handOn(*m_page);
}

void CurrencySettingsScreen::switchOff(const QString& code)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const CurrencyFlow flow(settingsPorts(m_container));
    CurrencyUsage usage;
    try {
        usage = flow.usage(code);
    } catch (const std::exception& error) {
        qWarning("currency settings: %s", error.what());
        ui::showNotice(this, l.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    if (usage.products > 0 || usage.creditLimits > 0 || usage.openBalances > 0) {
        m_usageNotes.insert(code, usage);
        queueRebuild();
        return;
    }
    if (m_usageNotes.remove(code))
        queueRebuild();
    QPointer<CurrencySettingsScreen> self(this);
    ui::showConfirmDialog(this,
        { .title = l.settingsCurrenciesOffTitle(code),
            .confirmLabel = l.settingsCurrenciesOffConfirm(),
            .message = l.settingsCurrenciesOffText(code),
            .destructive = true },
        [self, flow, code](bool confirmed) {
            if (!confirmed || !self)
                return;
            const AppLocalizations texts = ui::catalogueOf(self);
            self->m_busy.insert(code);
            self->queueRebuild();
            try {
                const CurrencySwitch done = flow.switchOff(code);
                if (done.inUse) {
                    if (self)
                        self->m_usageNotes.insert(code, *done.inUse);
                } else if (self) {
                    ui::showNotice(self,
                        done.cloud ? texts.settingsCurrenciesOffDoneCloud(code) : texts.settingsCurrenciesOffDone(code),
                        ui::NoticeKind::success);
                }
            } catch (const std::exception& error) {
                qWarning("currency settings: %s", error.what());
                if (self)
                    ui::showNotice(self, texts.commonErrorGeneric(), ui::NoticeKind::error);
            }
            if (self) {
                self->m_busy.remove(code);
                self->queueRebuild();
            }
        });
}

void CurrencySettingsScreen::switchOn(const QString& code)
{
    const AppLocalizations l = ui::catalogueOf(this);
    m_busy.insert(code);
    m_usageNotes.remove(code);
    queueRebuild();
    QPointer<CurrencySettingsScreen> self(this);
    bool needsRate = false;
    try {
        const CurrencySwitch done = CurrencyFlow(settingsPorts(m_container)).switchOn(code, primaryCode());
        needsRate = done.needsRate;
        if (self)
            ui::showNotice(this,
                needsRate ? l.settingsCurrenciesAdded(code)
                          : (done.cloud ? l.settingsCurrenciesOnDoneCloud(code) : l.settingsCurrenciesOnDone(code)),
                ui::NoticeKind::success);
    } catch (const std::exception& error) {
        qWarning("currency settings: %s", error.what());
        needsRate = false;
        if (self)
            ui::showNotice(this, l.commonErrorGeneric(), ui::NoticeKind::error);
    }
    if (!self)
        return;
    m_busy.remove(code);
    queueRebuild();
    if (needsRate)
        newRate(code);
}

void CurrencySettingsScreen::newRate(const QString& code)
{
    const QString primary = primaryCode();
    const bool cloud = settingsPorts(m_container).cloudMode();
    const state::AsyncValue<std::optional<ExchangeRateRow>> current
        = m_container.read(currentRateProvider(CurrencyPair { code, primary }));
    const std::optional<ExchangeRateRow> rate = current.hasValue() ? current.value() : std::nullopt;
    QPointer<CurrencySettingsScreen> self(this);
    showRateSheet(this, rate, primary, code, [self, cloud](bool saved) {
        if (!saved || !self)
            return;
        const AppLocalizations texts = ui::catalogueOf(self);
        ui::showNotice(
            self, cloud ? texts.settingsRateSavedCloud() : texts.settingsRateSaved(), ui::NoticeKind::success);
    });
}

void CurrencySettingsScreen::add()
{
    QStringList codes;
    for (const StoreCurrencyInfo& info : currencies())
        codes << info.storeCurrency.currencyCode;
    QPointer<CurrencySettingsScreen> self(this);
    showAddCurrencySheet(this, addableCurrencies(codes), [self](std::optional<QString> code) {
        if (code && self)
            self->switchOn(*code);
    });
}

} // namespace tarlex::store_settings
