#pragma once

// A restaurant store with a booked cash sale, the print service over it, a loopback network
// printer and a system print backend whose answers the test sets.

#include "data/repositories/currency_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/store_repository.h"
#include "data/repositories/table_bill_fixture.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/printer_registry.h"
#include "services/print_service/tarlex_print_service.h"
#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/loopback_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace tarlex::testing {

// A port on loopback that nothing listens on.
inline quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// System printing whose answers are set per call kind; each call is recorded.
class ScriptedBackend final : public printing::PrintBackend {
public:
    struct Answer {
        bool delivered = true;
        std::exception_ptr error;
        QString file {}; // what the dialog wrote into, when it did
    };
    struct Call {
        QString kind; // "dialog", "direct", "share"
        QString title;
        QString target; // printer url or file name
        printing::PdfPageFormat format;
        QByteArray pdf;
    };

    void listPrinters(printing::PrintersDone done, QObject*) override { done({}); }
    void pickPrinter(QWidget*, printing::PickDone done) override { done(std::nullopt); }
    void layoutPdf(const QByteArray& pdf, const printing::PdfPageFormat& format, const QString& title,
        printing::DialogDone done, QObject* context) override
    {
        calls.push_back({ QStringLiteral("dialog"), title, QString(), format, pdf });
        QTimer::singleShot(0, context, [done, answer = dialog] { done(answer.delivered, answer.error, answer.file); });
    }
    void directPrintPdf(const QByteArray& pdf, const printing::PdfPageFormat& format, const QString& title,
        const printing::SystemPrinter& printer, printing::PdfDone done, QObject* context) override
    {
        answer({ QStringLiteral("direct"), title, printer.url + QLatin1Char('|') + printer.name, format, pdf }, direct,
            std::move(done), context);
    }
    void sharePdf(const QByteArray& pdf, const QString& fileName, printing::PdfDone done, QObject* context) override
    {
        answer({ QStringLiteral("share"), QString(), fileName, {}, pdf }, share, std::move(done), context);
    }

    Answer dialog;
    Answer direct;
    Answer share;
    std::vector<Call> calls;

private:
    void answer(Call call, Answer answer, printing::PdfDone done, QObject* context)
    {
        calls.push_back(std::move(call));
        QTimer::singleShot(0, context, [done, answer] { done(answer.delivered, answer.error); });
    }
};

// Printers under "scripted:<name>" whose writes fail or succeed in the order the test gives;
// every write is kept.
class ScriptedPrinters final : public printing::PrinterRestorer {
public:
    class Transport final : public printing::PrinterTransport {
    public:
        Transport(QString id, ScriptedPrinters& owner)
            : m_id(std::move(id))
            , m_owner(owner)
        {
        }
        QString id() const override { return m_id; }
        QString label() const override { return m_id; }
        printing::PrinterConnection connection() const override { return printing::PrinterConnection::network; }
        void write(const QByteArray& bytes, printing::PrintDone done, QObject* context) const override
        {
            m_owner.writes.emplace_back(m_id, bytes);
            std::exception_ptr error;
            if (!m_owner.failures.empty()) {
                error = m_owner.failures.front();
                m_owner.failures.erase(m_owner.failures.begin());
            }
            printing::reportLater(context, std::move(done), error);
        }

    private:
        QString m_id;
        ScriptedPrinters& m_owner;
    };

    void discover(printing::DiscoverDone done, QObject*) override { done({}, nullptr); }
    printing::TransportPtr restore(const QString& id, const QString&) const override
    {
        if (!id.startsWith(QLatin1String("scripted:")))
            return nullptr;
        return std::make_shared<Transport>(id, const_cast<ScriptedPrinters&>(*this));
    }

    // The errors of the next writes, in order; a null entry lets that write through.
    std::vector<std::exception_ptr> failures;
    std::vector<std::pair<QString, QByteArray>> writes;
};

class PrintServiceTest : public TableBillTest {
protected:
    void SetUp() override
    {
        TableBillTest::SetUp();
        insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
        db().execute(QStringLiteral("UPDATE currencies SET minor_units = 0, rounding_step_minor = 250"));
        orders = std::make_shared<OrderRepository>(app(), &clock, &session);
        loader = std::make_shared<PrintDataLoader>(std::shared_ptr<AppDatabase>(m_app.get(), [](AppDatabase*) {}),
            std::make_shared<StoreRepository>(app(), &clock, &session),
            std::make_shared<CurrencyRepository>(app(), &clock, &session), orders,
            std::make_shared<CustomerRepository>(app(), &clock, &session),
            std::shared_ptr<TableBillRepository>(repo.get(), [](TableBillRepository*) {}));
        backend = std::make_shared<ScriptedBackend>();
        scripted = std::make_shared<ScriptedPrinters>();
        registry = std::make_shared<printing::PrinterRegistry>(printing::PrinterPlatform::linux,
            std::vector<printing::PrinterSource> { { printing::PrinterSourceKind::androidUsb, scripted },
                { printing::PrinterSourceKind::network, std::make_shared<printing::NetworkPrinterDiscovery>() },
                { printing::PrinterSourceKind::system,
                    std::make_shared<printing::SystemPrintDiscovery>(backend, false, true) } });
        TarlexPrintService::Parts parts;
        parts.loadSettings = [this] { return settings; };
        parts.loader = loader;
        parts.loadLogo = [](const QString&) { return std::nullopt; };
        parts.backend = backend;
        parts.registry = registry;
        parts.now = [] { return at(); };
        service = std::make_unique<TarlexPrintService>(std::move(parts));
    }

    // A cash (or other) sale of two dishes, booked by the owner; answers its order id.
    QString bookSale(const QString& id = QStringLiteral("o1"), const QString& method = QStringLiteral("cash"))
    {
        SaleDraft d;
        d.id = id;
        d.cashierId = QStringLiteral("m1");
        d.currencyCode = QStringLiteral("IQD");
        d.lines = { line("s-l1", QStringLiteral("p1"), 2000, 1500), line("s-l2", QStringLiteral("p2"), 1000, 4250) };
        d.lines[0].id = id + QStringLiteral("-l1");
        d.lines[1].id = id + QStringLiteral("-l2");
        d.payments = { SalePaymentDraft { .methodKey = method,
            .currencyCode = QStringLiteral("IQD"),
            .amountMinor = 7250,
            .tenderedMinor = 10000,
            .changeMinor = 2750,
            .changeCurrencyCode = QStringLiteral("IQD"),
            .rateMicros = std::nullopt } };
        d.subtotalMinor = 7250;
        d.totalMinor = 7250;
        d.paymentStatusKey = QStringLiteral("paid");
        d.channelKey = QStringLiteral("pos-desktop");
        return orders->createSale(d).orderId;
    }

    static printing::SavedPrinter rasterPrinter(const QString& id)
    {
        printing::SavedPrinter p;
        p.id = id;
        p.kind = printing::PrinterKind::escPos;
        p.type = printing::PrinterType::receipt;
        p.label = QStringLiteral("Bar");
        p.connection = printing::PrinterConnection::network;
        p.printLogo = false;
        return p;
    }
    static printing::SavedPrinter pdfPrinter(const QString& id, printing::PrinterKind kind)
    {
        printing::SavedPrinter p;
        p.id = id;
        p.kind = kind;
        p.type = printing::PrinterType::a4;
        p.label = QStringLiteral("Office");
        p.connection = kind == printing::PrinterKind::ipp ? printing::PrinterConnection::network
                                                          : printing::PrinterConnection::system;
        return p;
    }
    void useReceiptPrinter(const printing::SavedPrinter& printer)
    {
        settings = printing::PrinterSettings {}.upsert(printer, true);
    }

    template <class Result> static std::optional<Result> await(std::optional<Result>& slot)
    {
        EXPECT_TRUE(test::processEventsUntil([&] { return slot.has_value(); }, 15000));
        return slot;
    }
    std::optional<PrintResult> receipt(const QString& orderId, bool reprint = false)
    {
        std::optional<PrintResult> result;
        service->printReceipt(orderId, reprint, [&](PrintResult r) { result = r; });
        EXPECT_FALSE(result) << "reported inside the call";
        return await(result);
    }
    std::optional<AfterSaleResult> afterSale(const QString& orderId)
    {
        std::optional<AfterSaleResult> result;
        service->afterSale(orderId, [&](AfterSaleResult r) { result = r; });
        EXPECT_FALSE(result) << "reported inside the call";
        return await(result);
    }

    printing::PrinterSettings settings;
    std::shared_ptr<OrderRepository> orders;
    std::shared_ptr<PrintDataLoader> loader;
    std::shared_ptr<ScriptedBackend> backend;
    std::shared_ptr<ScriptedPrinters> scripted;
    std::shared_ptr<printing::PrinterRegistry> registry;
    std::unique_ptr<TarlexPrintService> service;
};

} // namespace tarlex::testing
