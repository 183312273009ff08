/*
 * Builds a small form for a network address and passes the checked result to the callback given at
 * construction. The Next button and the port field's submit action both lead to submit(), which
 * marks faulty fields or calls the callback. The two fields share one box layout, whose direction
 * resizeEvent() changes with the form factor.
 */
#include "features/printer_settings/add_printer/view/network_printer_fields.h"

#include "features/printer_settings/add_printer/state/manual_address.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/forms/unsaved_input.h"
#include "ui/responsive.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace tarlex::printer_settings {

namespace {

// Width of the port field when it stands beside the host, which takes the rest of the line.
constexpr int kManualPortWidth = 128;

} // namespace

NetworkPrinterFields::NetworkPrinterFields(
    const QString& initialHost, int initialPort, std::function<void(const QString&, int)> onSubmit, QWidget* parent)
    : QWidget(parent)
    , m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("printer-manual-fields"));
    const AppLocalizations l = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stacked only to begin with; resizeEvent() sets the direction that fits the window.
    m_fields = new QBoxLayout(QBoxLayout::TopToBottom);
    m_fields->setSpacing(12);

    m_host = new ui::KTextField({ .label = l.printingHostLabel(),
                                    .initialValue = initialHost,
                                    .hint = QStringLiteral("192.168.1.50"),
                                    .helperText = l.printingHostHint(),
                                    .textInputAction = ui::TextInputAction::next,
                                    .keyboardType = ui::KeyboardType::url,
                                    .ltr = true,
                                    .autofocus = true },
        this);
    m_host->setObjectName(QStringLiteral("printer-host"));
    // Limits typing to at most five digits, not to a port range: 70000 can still be entered, and
    // submit() decides whether it is accepted.
    auto* portFilter = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this);
    m_port = new ui::KTextField({ .label = l.printingPortLabel(),
                                    .initialValue = QString::number(initialPort),
                                    .hint = QStringLiteral("9100"),
                                    .onSubmitted = [this](const QString&) { submit(); },
                                    .textInputAction = ui::TextInputAction::done,
                                    .keyboardType = ui::KeyboardType::number,
                                    .inputFilter = portFilter,
                                    .ltr = true,
                                    .maxLength = 5 },
        this);
    m_port->setObjectName(QStringLiteral("printer-port"));
    // The starting texts are read back from the fields, so the comparison is with what they really
    // hold. Typing something and then restoring it counts as unchanged.
    ui::declareUnsavedInput(*this, ui::unsaved_input::printer, [this, host = m_host->text(), port = m_port->text()] {
        return m_host->text() != host || m_port->text() != port;
    });
    m_fields->addWidget(m_host, 1, Qt::AlignTop);
    m_fields->addWidget(m_port, 0, Qt::AlignTop);
    column->addLayout(m_fields);
    column->addSpacing(16);
    auto* next
        = new ui::AppButton({ .label = l.commonNext(), .onPressed = [this] { submit(); }, .expand = true }, this);
    next->setObjectName(QStringLiteral("printer-manual-next"));
    column->addWidget(next);
    QPointer<ui::KTextField> host(m_host);
    // Waits for the event loop, so that the form can be placed and shown first. A field that is
    // hidden by then does not take the focus, and the QPointer covers one that is already gone.
    QTimer::singleShot(0, this, [host] {
        if (host && host->isVisible()) {
            host->input()->setFocus();
        }
    });
}

void NetworkPrinterFields::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A compact screen stacks the fields; a wider one keeps them on one line.
    const bool compact = ui::windowFormFactor(this) == ui::FormFactor::compact;
    // A horizontal box mirrors itself for right-to-left texts.
    m_fields->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (compact) {
        // setFixedWidth() sets both the minimum and the maximum, so both are released here;
        // otherwise the stacked port field would stay 128 wide after the window shrinks.
        m_port->setMinimumWidth(0);
        m_port->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_port->setFixedWidth(kManualPortWidth);
    }
}

void NetworkPrinterFields::submit()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ManualAddressCheck check = checkManualAddress(m_host->text(), m_port->text());
    // Both errors are written on each submit, so a corrected field loses its old message and two
    // faulty fields are marked together.
    m_host->setErrorText(check.hostInvalid ? l.printingHostInvalid() : QString());
    m_port->setErrorText(check.portInvalid ? l.printingPortInvalid() : QString());
    if (!check.address || !m_onSubmit) {
        return;
    }
    // Passes on the address from the check, not the raw field texts.
    m_onSubmit(check.address->host, check.address->port);
}

} // namespace tarlex::printer_settings
