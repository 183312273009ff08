#include "platform/printing/printer_registry.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QObject>

namespace tarlex::printing {
namespace printer_registry_test {
namespace {

// A backend whose printer list is scripted; nothing else is used here.
class ListingBackend final : public PrintBackend {
public:
    void listPrinters(PrintersDone done, QObject*) override
    {
        if (throws) {
            throw std::runtime_error("no spooler");
        }
        done(printers);
    }
    void pickPrinter(QWidget*, PickDone done) override { done(std::nullopt); }
    void layoutPdf(const QByteArray&, const PdfPageFormat&, const QString&, PdfDone done, QObject*) override
    {
        done(false, nullptr);
    }
    void directPrintPdf(
        const QByteArray&, const PdfPageFormat&, const QString&, const SystemPrinter&, PdfDone done, QObject*) override
    {
        done(false, nullptr);
    }
    void sharePdf(const QByteArray&, const QString&, PdfDone done, QObject*) override { done(false, nullptr); }

    std::vector<SystemPrinter> printers;
    bool throws = false;
};

QStringList idsOf(const TransportList& transports)
{
    QStringList ids;
    for (const TransportPtr& t : transports) {
        ids.push_back(t->id() + QLatin1Char('|') + t->label());
    }
    return ids;
}

TEST(SystemPrintChoices, DialogThenPrintersThenShare)
{
    auto backend = std::make_shared<ListingBackend>();
    backend->printers = { { QStringLiteral("Office_A4"), QStringLiteral("Office A4") } };
    struct Case {
        const char* name;
        bool list;
        bool share;
        bool throws;
        QStringList expected;
    };
    const std::vector<Case> cases {
        { "desktop", true, false, false,
            { QStringLiteral("pdf:dialog|"), QStringLiteral("pdf:printer:Office_A4|Office A4") } },
        { "mobile", false, true, false, { QStringLiteral("pdf:dialog|"), QStringLiteral("pdf:share|") } },
        { "listing fails", true, false, true, { QStringLiteral("pdf:dialog|") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend->throws = c.throws;
        SystemPrintDiscovery discovery(backend, c.list, c.share);
        QObject context;
        std::optional<TransportList> found;
        discovery.discover([&](TransportList list, std::exception_ptr) { found = std::move(list); }, &context);
        ASSERT_TRUE(test::processEventsUntil([&] { return found.has_value(); }));
        EXPECT_EQ(idsOf(*found), c.expected);
    }
}

TEST(PrinterRegistryTest, ResolvesRememberedTransportsFirstThenBySource)
{
    const auto registry
        = PrinterRegistry::forPlatform(PrinterPlatform::linux, std::make_shared<PlatformPrintBackend>());
    std::vector<PrinterSourceKind> kinds;
    for (const PrinterSource& source : registry->sources()) {
        kinds.push_back(source.kind);
    }
    EXPECT_EQ(kinds,
        (std::vector<PrinterSourceKind> {
            PrinterSourceKind::cups, PrinterSourceKind::network, PrinterSourceKind::system }));
    EXPECT_EQ(registry->groups(),
        (std::vector<PrinterGroup> { PrinterGroup::usb, PrinterGroup::network, PrinterGroup::system }));
    ASSERT_TRUE(registry->network());

    struct Case {
        const char* id;
        QString expectedId;
    };
    const std::vector<Case> cases {
        { "cups:Kitchen", QStringLiteral("cups:Kitchen") },
        { "network:10.0.0.5:9100", QStringLiteral("network:10.0.0.5:9100") },
        { "pdf:ipp:office:631", QStringLiteral("pdf:ipp:office:631") },
        { "pdf:dialog", QStringLiteral("pdf:dialog") },
        { "network:10.0.0.5:0", QString() },
        { "ble:AA", QString() },
        { "", QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TransportPtr transport = registry->resolve(QString::fromUtf8(c.id), QStringLiteral("L"), std::nullopt);
        EXPECT_EQ(transport ? transport->id() : QString(), c.expectedId);
    }

    const TransportPtr found = PdfPrinterChoice::systemPrinter(QStringLiteral("q"), QStringLiteral("As found"));
    registry->remember({ found });
    EXPECT_EQ(
        registry->resolve(QStringLiteral("pdf:printer:q"), QStringLiteral("Other"), PrinterConnection::usb), found);
    EXPECT_NE(registry->resolve(QStringLiteral("cups:Kitchen"), {}, std::nullopt),
        registry->resolve(QStringLiteral("cups:Kitchen"), {}, std::nullopt))
        << "restored transports are not cached";

    const auto web = PrinterRegistry::forPlatform(PrinterPlatform::web, std::make_shared<PlatformPrintBackend>());
    EXPECT_EQ(web->groups(), (std::vector<PrinterGroup> { PrinterGroup::system }));
    EXPECT_FALSE(web->network());
}

} // namespace
} // namespace printer_registry_test
} // namespace tarlex::printing
