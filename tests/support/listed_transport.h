#pragma once

// A printer transport as discovery lists it: an id, a connection, a label and an optional second
// line; a write succeeds on the next turn and sends nothing anywhere.

#include "platform/printing/printer_transport.h"

#include <QString>

#include <optional>
#include <utility>

namespace tarlex::testing {

class ListedTransport final : public printing::PrinterTransport {
public:
    ListedTransport(QString id, printing::PrinterConnection connection, QString label = {},
        std::optional<QString> detail = std::nullopt)
        : m_id(std::move(id))
        , m_connection(connection)
        , m_label(std::move(label))
        , m_detail(std::move(detail))
    {
    }
    QString id() const override { return m_id; }
    QString label() const override { return m_label; }
    printing::PrinterConnection connection() const override { return m_connection; }
    std::optional<QString> detail() const override { return m_detail; }
    void write(const QByteArray&, printing::PrintDone done, QObject* context) const override
    {
        printing::reportLater(context, std::move(done), nullptr);
    }

private:
    QString m_id;
    printing::PrinterConnection m_connection;
    QString m_label;
    std::optional<QString> m_detail;
};

} // namespace tarlex::testing
