/*
 * Puts a confirmation dialog in front of stopping or deleting an offer and turns a failed action
 * into a notice. Both entry points only fill in the dialog's texts and go through askThen, which
 * calls guarded after a yes.
 */
#include "features/offers/face/offer_confirm.h"

#include "features/offers/state/offer_refusal.h"
#include "l10n/catalog_texts.h"
#include "ui/catalogue.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"

#include <QPointer>
#include <QWidget>

namespace tarlex::offers {

namespace {

// Shown: still alive and not put aside by a rebuild.
bool stillShown(const QPointer<QWidget>& context)
{
    return context && context->isVisible();
}

void askThen(
    QWidget& context, ui::ConfirmDialogOptions options, std::function<void()> action, std::function<void()> done)
{
    // The answer arrives later, when the widget may be gone, so the callback holds a QPointer that
    // turns null instead of the reference.
    QPointer<QWidget> guard(&context);
    ui::showConfirmDialog(
        &context, std::move(options), [guard, action = std::move(action), done = std::move(done)](bool confirmed) {
            if (confirmed && stillShown(guard))
                guarded(guard.data(), action);
            // Also runs when the action failed or the context is no longer shown, so it tells the
            // caller that the question is over, not that the action succeeded.
            if (done)
                done();
        });
}

} // namespace

void stopOfferWithConfirm(QWidget& context, std::function<void()> stop, std::function<void()> done)
{
    const AppLocalizations t = ui::catalogueOf(&context);
    ui::ConfirmDialogOptions options;
    options.title = t.promotionsStopTitle();
    options.message = t.promotionsStopText();
    options.confirmLabel = t.promotionsStopNow();
    options.cancelLabel = t.promotionsKeep();
    askThen(context, std::move(options), std::move(stop), std::move(done));
}

void deleteOfferWithConfirm(QWidget& context, std::function<void()> remove, std::function<void()> done)
{
    const AppLocalizations t = ui::catalogueOf(&context);
    ui::ConfirmDialogOptions options;
    options.title = t.promotionsDeleteTitle();
    options.message = t.promotionsDeleteText();
    options.confirmLabel = t.commonDelete();
    options.cancelLabel = t.promotionsKeep();
    options.destructive = true;
    options.challenge = true;
    askThen(context, std::move(options), std::move(remove), std::move(done));
}

bool guarded(QWidget* context, const std::function<void()>& action)
{
    // A second guard is needed here because the action itself may destroy or hide the context
    // before the notice is due.
    QPointer<QWidget> guard(context);
    std::optional<QString> code;
    try {
        action();
        return true;
    } catch (...) {
        // The current exception can only be fetched inside the handler, so the code is taken here
        // and the notice waits until after it.
        code = offers::offerRefusalCode(std::current_exception());
    }
    if (stillShown(guard))
        ui::showNotice(guard.data(), offerErrorText(ui::catalogueOf(guard.data()), code), ui::NoticeKind::error);
    return false;
}

} // namespace tarlex::offers
