/*
 * Looks up the open shift synchronously, then reports through the two callbacks before it returns.
 * The lookup goes by terminal where the setup names one, otherwise by the signed-in user. Failures
 * end in the same path as a missing shift, so the caller has one negative answer to handle.
 */
#include "features/pos/view/screen/pos_shift_check.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/shift_repository_provider.h"
#include "data/repositories/shift_repository.h"
#include "features/pos/state/pos_setup_providers.h"
#include "ui/catalogue.h"

#include <QLoggingCategory>

namespace tarlex::pos {

namespace {

Q_LOGGING_CATEGORY(lcTillShiftCheck, "tarlex.pos.shift")

} // namespace

void ensureOpenShiftAtTill(QWidget* context, state::ProviderContainer& container,
    std::function<void(const QString&, ui::NoticeKind)> notify, std::function<void(bool)> done)
{
    // Stays false unless a lookup says otherwise; with nobody signed in, no lookup is made, even
    // on a device with a terminal.
    bool open = false;
    try {
        const std::optional<app_state::SessionUser> user = container.read(app_state::currentUserProvider);
        const auto setup = container.read(posSetupProvider);
        std::optional<QString> terminalId;
        if (setup.hasValue() && setup.value())
            terminalId = setup.value()->terminalId;
        if (user) {
            const std::shared_ptr<ShiftRepository> shifts = container.read(shiftRepositoryProvider);
            // The user's id counts only without a terminal: on a terminal, a shift that is open
            // there is enough, whoever is signed in.
            open = terminalId ? shifts->currentOpenShift(terminalId).has_value()
                              : shifts->currentOpenShift(std::nullopt, user->userId).has_value();
        }
    } catch (const std::exception& error) {
        qCWarning(lcTillShiftCheck) << "open shift not read:" << error.what();
        open = false;
    }
    // The notice goes out before `done`, and either callback may be empty.
    if (!open && notify)
        notify(ui::catalogueOf(context).shiftsNoneOpen(), ui::NoticeKind::warning);
    if (done)
        done(open);
}

} // namespace tarlex::pos
