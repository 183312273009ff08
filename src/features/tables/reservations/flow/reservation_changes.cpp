/*
 * Writes a booking or its new status through the repository and asks for a sync only once the
 * write has gone through. Both methods return an empty optional on success and the refusal
 * otherwise, the reverse of the bool results in PlanChanges.
 */
#include "features/tables/reservations/flow/reservation_changes.h"

#include "data/repositories/reservation_repository.h"
#include "l10n/gen/app_localizations.h"

#include <QLoggingCategory>

namespace tarlex::tables_screens {

Q_LOGGING_CATEGORY(lcReservationChanges, "tarlex.tables.reservation")

ReservationChanges::ReservationChanges(TablesPorts ports)
    : m_ports(std::move(ports))
{
}

std::optional<QString> ReservationChanges::save(const ReservationDraft& draft, const AppLocalizations& l)
{
    // The port for the member may be unset; the booking is then saved with no user id.
    const std::optional<QString> userId = m_ports.userId ? m_ports.userId() : std::nullopt;
    try {
        m_ports.reservations()->save(draft, userId);
    } catch (const ReservationOverlapException&) {
        return l.tablesReservationOverlap();
    } catch (const ReservationsOffException&) {
        return l.tablesReservationsOff();
    } catch (const std::exception& e) {
        // The details go to the log; the form gets the generic text.
        qCWarning(lcReservationChanges) << "reservation not saved:" << e.what();
        return l.commonErrorGeneric();
    }
    if (m_ports.nudgeSync)
        m_ports.nudgeSync();
    return std::nullopt;
}

std::optional<PlanNotice> ReservationChanges::setStatus(
    const QString& reservationId, const QString& statusKey, const AppLocalizations& l)
{
    try {
        m_ports.reservations()->setStatus(reservationId, statusKey);
    } catch (const ReservationsOffException&) {
        // Caught ahead of the general reservation exception, so that this case keeps its own text
        // and stays a warning.
        return PlanNotice { l.tablesReservationsOff(), ui::NoticeKind::warning };
    } catch (const ReservationException&) {
        return PlanNotice { l.commonErrorGeneric(), ui::NoticeKind::error };
    }
    if (m_ports.nudgeSync)
        m_ports.nudgeSync();
    return std::nullopt;
}

} // namespace tarlex::tables_screens
