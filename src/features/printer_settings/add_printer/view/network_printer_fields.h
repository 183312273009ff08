#pragma once

// The address step of the add printer flow: a host field, a port field and "Next". Both fields
// are checked when the user submits; only a valid, trimmed host and a port number leave it.

#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace tarlex::ui {
class KTextField;
}

namespace tarlex::printer_settings {

class NetworkPrinterFields final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkPrinterFields)

public:
    NetworkPrinterFields(const QString& initialHost, int initialPort,
        std::function<void(const QString& host, int port)> onSubmit, QWidget* parent = nullptr);

    ui::KTextField* hostField() const { return m_host; }
    ui::KTextField* portField() const { return m_port; }
    void submit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void(const QString&, int)> m_onSubmit;
    ui::KTextField* m_host = nullptr;
    ui::KTextField* m_port = nullptr;
    QBoxLayout* m_fields = nullptr;
};

} // namespace tarlex::printer_settings
