/*
 * Shows a customer's status as a chip and lets a permitted member change it. A change in the
 * watched statuses leads to rebuild(), which replaces the chip; pressing the chip runs pick(),
 * whose picker answers chosen(), which writes, reports and rebuilds. m_statusId is the header's
 * own copy, moved on only after a successful write.
 */
#include "features/customers/view/customer_status_header.h"

#include "data/providers/customer_providers.h"
#include "features/customers/face/customer_chrome.h"
#include "features/customers/face/status_views.h"
#include "features/customers/flow/customer_writes.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/provider_subscriber.h"

#include <QHBoxLayout>

namespace tarlex::customers {

CustomerStatusHeader::CustomerStatusHeader(QString customerId, std::optional<QString> statusId, bool mayChange,
    state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_customerId(std::move(customerId))
    , m_statusId(std::move(statusId))
    , m_mayChange(mayChange)
    , m_subscriber(new ui::ProviderSubscriber(
          container, [this] { rebuild(); }, this))
{
    // The layout has to stand before the first rebuild(), which adds the chip to layout().
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_subscriber->watch(customerStatusesProvider);
    rebuild();
}

void CustomerStatusHeader::rebuild()
{
    if (m_chip) {
        ui::retireWidget(m_chip);
        m_chip = nullptr;
    }
    const auto statuses = m_subscriber->container().read(customerStatusesProvider);
    if (!statuses.hasValue())
        return;
    const std::map<QString, CustomerStatusRow> byId = statusesById(statuses.value());
    const auto found = m_statusId ? byId.find(*m_statusId) : byId.end();
    // Without a known status, a member who may not change it sees nothing; one who may gets a grey
    // chip to press.
    if (found == byId.end() && !m_mayChange)
        return;
    const QString name = found != byId.end() ? found->second.name : ui::catalogueOf(this).customersStatusNone();
    const QString color = found != byId.end() ? found->second.colorKey : QStringLiteral("grey");
    auto* chip = new ui::CustomerStatusChip(
        name, color, m_mayChange ? std::function<void()>([this] { pick(); }) : nullptr, this);
    chip->setObjectName(QStringLiteral("detail-status"));
    static_cast<QHBoxLayout*>(layout())->addWidget(chip, 0, Qt::AlignLeading);
    static_cast<QHBoxLayout*>(layout())->addStretch(1);
    m_chip = chip;
}

void CustomerStatusHeader::pick()
{
    const auto statuses = m_subscriber->container().read(customerStatusesProvider);
    std::vector<CustomerStatusRow> live;
    if (statuses.hasValue()) {
        for (const CustomerStatusRow& status : statuses.value()) {
            // Archived statuses are not offered as a new choice.
            if (!status.archivedAt)
                live.push_back(status);
        }
    }
    // The picker answers later, when the header may be gone. No choice changes nothing; an empty
    // one clears the status.
    QPointer<CustomerStatusHeader> self(this);
    ui::showCustomerStatusPicker(this, m_statusId, live, [self](std::optional<QString> choice) {
        if (self && choice)
            self->chosen(*choice);
    });
}

void CustomerStatusHeader::chosen(const QString& choice)
{
    const std::optional<QString> next = choice.isEmpty() ? std::nullopt : std::optional<QString>(choice);
    if (next == m_statusId)
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    try {
        CustomerWrites(customerPortsOf(m_subscriber->container())).setStatus(m_customerId, next);
    } catch (...) {
        // m_statusId is untouched on this path, so the chip still shows the earlier status.
        ui::showCustomerMessage(this, ui::statusErrorText(t, std::current_exception()), ui::NoticeKind::error);
        return;
    }
    m_statusId = next;
    if (!next) {
        ui::showCustomerMessage(this, t.customersStatusCleared(), ui::NoticeKind::success);
    } else {
        // If the name cannot be looked up, the message shows the id.
        const auto statuses = m_subscriber->container().read(customerStatusesProvider);
        const std::map<QString, CustomerStatusRow> byId
            = statusesById(statuses.hasValue() ? std::optional(statuses.value()) : std::nullopt);
        const auto found = byId.find(*next);
        ui::showCustomerMessage(
            this, t.customersStatusSet(found != byId.end() ? found->second.name : *next), ui::NoticeKind::success);
    }
    // The subscriber watches the list of statuses, not this customer's own, so the new chip has to
    // be asked for here.
    rebuild();
}

} // namespace tarlex::customers
