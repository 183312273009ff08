#include "host/lock_cover.h"

#include "app_state/router/redirect.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/forms/unsaved_input.h"
#include "ui/lock/lock_overlays.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace tarlex::host {

namespace {

// The words for each input a page or sheet declares: what an end of the program did not keep,
// and what another member's sign-in dropped of the member before.
struct InputWords {
    const char* name;
    QString (AppLocalizations::*notKept)() const;
    QString (AppLocalizations::*dropped)() const;
};

const InputWords kInputWords[] = {
    { ui::unsaved_input::productForm, &AppLocalizations::lockInputNotKeptProductForm,
        &AppLocalizations::lockInputDroppedProductForm },
    { ui::unsaved_input::expense, &AppLocalizations::lockInputNotKeptExpense,
        &AppLocalizations::lockInputDroppedExpense },
    { ui::unsaved_input::customer, &AppLocalizations::lockInputNotKeptCustomer,
        &AppLocalizations::lockInputDroppedCustomer },
    { ui::unsaved_input::reservation, &AppLocalizations::lockInputNotKeptReservation,
        &AppLocalizations::lockInputDroppedReservation },
    { ui::unsaved_input::stock, &AppLocalizations::lockInputNotKeptStock, &AppLocalizations::lockInputDroppedStock },
    { ui::unsaved_input::payment, &AppLocalizations::lockInputNotKeptPayment,
        &AppLocalizations::lockInputDroppedPayment },
    { ui::unsaved_input::debtGiven, &AppLocalizations::lockInputNotKeptDebtGiven,
        &AppLocalizations::lockInputDroppedDebtGiven },
    { ui::unsaved_input::debtCorrection, &AppLocalizations::lockInputNotKeptDebtCorrection,
        &AppLocalizations::lockInputDroppedDebtCorrection },
    { ui::unsaved_input::employee, &AppLocalizations::lockInputNotKeptEmployee,
        &AppLocalizations::lockInputDroppedEmployee },
    { ui::unsaved_input::payrollEntry, &AppLocalizations::lockInputNotKeptPayrollEntry,
        &AppLocalizations::lockInputDroppedPayrollEntry },
    { ui::unsaved_input::staffMember, &AppLocalizations::lockInputNotKeptStaffMember,
        &AppLocalizations::lockInputDroppedStaffMember },
    { ui::unsaved_input::table, &AppLocalizations::lockInputNotKeptTable, &AppLocalizations::lockInputDroppedTable },
    { ui::unsaved_input::area, &AppLocalizations::lockInputNotKeptArea, &AppLocalizations::lockInputDroppedArea },
    { ui::unsaved_input::category, &AppLocalizations::lockInputNotKeptCategory,
        &AppLocalizations::lockInputDroppedCategory },
    { ui::unsaved_input::brand, &AppLocalizations::lockInputNotKeptBrand, &AppLocalizations::lockInputDroppedBrand },
    { ui::unsaved_input::storeSettings, &AppLocalizations::lockInputNotKeptStoreSettings,
        &AppLocalizations::lockInputDroppedStoreSettings },
    { ui::unsaved_input::taxSettings, &AppLocalizations::lockInputNotKeptTaxSettings,
        &AppLocalizations::lockInputDroppedTaxSettings },
    { ui::unsaved_input::kitchenSettings, &AppLocalizations::lockInputNotKeptKitchenSettings,
        &AppLocalizations::lockInputDroppedKitchenSettings },
    { ui::unsaved_input::exchangeRate, &AppLocalizations::lockInputNotKeptExchangeRate,
        &AppLocalizations::lockInputDroppedExchangeRate },
    { ui::unsaved_input::printer, &AppLocalizations::lockInputNotKeptPrinter,
        &AppLocalizations::lockInputDroppedPrinter },
    { ui::unsaved_input::discountRule, &AppLocalizations::lockInputNotKeptDiscountRule,
        &AppLocalizations::lockInputDroppedDiscountRule },
    { ui::unsaved_input::unit, &AppLocalizations::lockInputNotKeptUnit, &AppLocalizations::lockInputDroppedUnit },
    { ui::unsaved_input::accountEmail, &AppLocalizations::lockInputNotKeptAccountEmail,
        &AppLocalizations::lockInputDroppedAccountEmail },
    { ui::unsaved_input::accountPassword, &AppLocalizations::lockInputNotKeptAccountPassword,
        &AppLocalizations::lockInputDroppedAccountPassword },
    { ui::unsaved_input::partnerCode, &AppLocalizations::lockInputNotKeptPartnerCode,
        &AppLocalizations::lockInputDroppedPartnerCode },
    { ui::unsaved_input::pin, &AppLocalizations::lockInputNotKeptPin, &AppLocalizations::lockInputDroppedPin },
};

// The words of the one input named, none for several or for a name without words of its own
// (the open page's are said then).
const InputWords* wordsFor(const QStringList& names)
{
    if (names.size() != 1)
        return nullptr;
    for (const InputWords& words : kInputWords) {
        if (names.front() == QLatin1String(words.name))
            return &words;
    }
    return nullptr;
}

// What an end of the program did not keep, by the input it held.
QString notKeptText(const AppLocalizations& texts, const QStringList& names)
{
    const InputWords* words = wordsFor(names);
    return words ? (texts.*(words->notKept))() : texts.lockInputNotKeptPage();
}

// What another member's sign-in dropped of the member before.
QString droppedText(const AppLocalizations& texts, const std::vector<QString>& names)
{
    const InputWords* words = wordsFor(QStringList(names.begin(), names.end()));
    return words ? (texts.*(words->dropped))() : texts.lockInputDroppedPage();
}

} // namespace

LockCover::LockCover(
    state::ProviderContainer& container, app_state::Router& router, app_state::RouterView& view, QWidget& window)
    : m_container(container)
    , m_router(router)
    , m_view(view)
    , m_window(&window)
{
}

void LockCover::sessionChanged(const app_state::AppSession* previous, const app_state::AppSession& next)
{
    const bool lockedNow = previous && previous->user && !next.user;
    const bool unlockedNow = next.user && !(previous && previous->user);
    if (lockedNow) {
        const bool keep = next.isConfigured() && app_state::isPageLocation(m_router.currentLocation().path())
            && !m_router.covered();
        if (keep && m_window) {
            lock::closeOverlaysForLock(*m_window, m_view.currentScreen());
            m_router.coverByRedirect();
            if (m_router.covered()) {
                m_coveredFor = previous->user->userId;
                note(m_view.unsavedInput());
                return;
            }
        }
        // Nothing opened by the member who left may stay open: sheets, dialogs and menus close
        // before the lock screen shows.
        if (m_window)
            lock::closeOverlaysForLock(*m_window);
    } else if (next.user && m_router.covered() && next.user->userId != m_coveredFor) {
        // Another member: nothing of the page of the one who left is handed to them, and what
        // that member had typed and not saved is gone, which they are told.
        const std::vector<QString> dropped = m_view.unsavedInput();
        m_router.dropCovered();
        if (!dropped.empty() && m_window)
            tell(droppedText(ui::catalogueOf(m_window), dropped));
    }
    m_router.refresh();
    if (!m_router.covered()) {
        m_coveredFor.reset();
        if (m_noted)
            note({});
    }
    if (unlockedNow)
        tellWhatTheLastEndLost();
}

void LockCover::programEnds()
{
    // An end while locked has noted what the cover held already; a note of an earlier end that
    // nobody has unlocked to read yet stays when this end leaves nothing unsaved.
    if (m_noted)
        return;
    const std::vector<QString> names = m_view.unsavedInput();
    if (!names.empty())
        note(names);
}

void LockCover::note(const std::vector<QString>& names)
{
    QStringList list;
    for (const QString& name : names)
        list.push_back(name);
    const bool noting = !list.isEmpty();
    if (!noting && !m_noted)
        return;
    try {
        m_container.read(kvRepositoryProvider)
            ->write(QString::fromLatin1(kInputUnderLockKey),
                noting ? std::optional<QString>(list.join(QLatin1Char(','))) : std::nullopt);
        m_noted = noting;
    } catch (const std::exception& error) {
        // The note only serves the notice after an end; the lock and the end go on.
        qWarning("unsaved input not noted: %s", error.what());
    }
}

void LockCover::tellWhatTheLastEndLost()
{
    if (std::exchange(m_toldLastEnd, true))
        return;
    std::optional<QString> stored;
    try {
        const std::shared_ptr<KvRepository> kv = m_container.read(kvRepositoryProvider);
        stored = kv->read(QString::fromLatin1(kInputUnderLockKey));
        if (!stored)
            return;
        kv->write(QString::fromLatin1(kInputUnderLockKey), std::nullopt);
    } catch (const std::exception& error) {
        qWarning("unsaved input of the last end not read: %s", error.what());
        return;
    }
    if (m_window)
        tell(notKeptText(ui::catalogueOf(m_window), stored->split(QLatin1Char(','), Qt::SkipEmptyParts)));
}

void LockCover::tell(const QString& text)
{
    // After the page the member lands on has shown, above it.
    QTimer::singleShot(0, m_window, [window = m_window, text] {
        if (window)
            ui::showNotice(window, text, ui::NoticeKind::warning);
    });
}

} // namespace tarlex::host
