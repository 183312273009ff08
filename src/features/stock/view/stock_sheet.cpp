/*
 * Opens the stock sheet and joins its body to its submit button, which two separate callbacks of
 * the adaptive sheet build. Both callbacks share a holder for one StockSheetSubmit: the body's
 * builder fills it, the action's builder reads it. After that the body sets action and label on
 * the helper, and the button follows through labelChanged().
 */
#include "features/stock/view/stock_sheet.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/generated/catalog_tables.g.h"
#include "features/stock/view/stock_sheet_body.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/sheet_submit.h"

#include <QPointer>

#include <memory>

namespace tarlex::stock {

StockSheetSubmit::StockSheetSubmit(QObject* parent)
    : QObject(parent)
    , m_submit(new ui::SheetSubmit(this))
{
}

void StockSheetSubmit::setLabel(const QString& label)
{
    // The body sets the label at each refresh, so an equal text stops here without a signal.
    if (label == m_label)
        return;
    m_label = label;
    Q_EMIT labelChanged(m_label);
}

ui::AppButton* StockSheetSubmit::actionButton(QWidget& parent)
{
    ui::AppButton* button = m_submit->button(parent, std::nullopt, m_label);
    button->setObjectName(QStringLiteral("stock-submit"));
    // The button is the context object, so the connection ends with it.
    connect(this, &StockSheetSubmit::labelChanged, button, [button](const QString& label) { button->setLabel(label); });
    return button;
}

void showStockSheet(QWidget* context, std::optional<StockOp> op, const ProductRow& product, int64_t currentMilli,
    std::function<void()> closed)
{
    // Without the right to change products there is nothing to book.
    state::ProviderContainer* container = context ? ui::containerScopeOf(context) : nullptr;
    // The order of the tests matters: the container is read after both pointers are known to be
    // set. A refusal still runs the callback, so the caller hears back either way.
    if (!context || !container || !container->read(app_state::canProvider(QStringLiteral("product.write")))) {
        if (closed)
            closed();
        return;
    }
    // Shared because both callbacks outlive this function; the inner pointer turns null once the
    // helper is destroyed.
    auto helper = std::make_shared<QPointer<StockSheetSubmit>>();
    ui::AdaptiveSheetOptions options;
    // While something is typed a tap outside must ask first: the body's close request decides,
    // and Escape reaches it there.
    options.isDismissible = false;
    options.builder = ui::withProviders(context,
        [helper, op, product, currentMilli](
            state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            // The helper comes before the body, whose constructor already sets the action and the
            // first label on it.
            auto* submit = new StockSheetSubmit(&parent);
            *helper = submit;
            return new StockSheetBody(container, *submit, product, currentMilli, op, sheet, &parent);
        });
    options.actions.push_back([helper](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        StockSheetSubmit* submit = helper->data();
        if (!submit)
            return new QWidget(&parent);
        return submit->actionButton(parent);
    });
    ui::showAdaptiveSheet(context, std::move(options), [closed = std::move(closed)](std::optional<QVariant>) {
        if (closed)
            closed();
    });
}

} // namespace tarlex::stock
