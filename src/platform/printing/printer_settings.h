#pragma once

// Which printers this device knows, which prints receipts and kitchen tickets, and where each
// kitchen station's tickets go: one JSON document in the device's settings. Values are
// immutable; every change yields a new value.

#include "platform/printing/page_spec.h"
#include "platform/printing/printer_transport.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <vector>

namespace tarlex::printing {

// How a document reaches the printer.
enum class PrinterKind { escPos, dialog, systemPrinter, share, ipp };
enum class PrinterType { receipt, a4 };
enum class PrinterRole { receipt, kitchen };

QString printerKindWire(PrinterKind kind);
std::optional<PrinterKind> printerKindFromWire(const QString& text);
QString printerTypeWire(PrinterType type);
std::optional<PrinterType> printerTypeFromWire(const QString& text);
// "80", "58", "a4", "a5".
QString paperSizeWire(PaperSize paper);
std::optional<PaperSize> paperSizeFromWire(const QString& text);
QString printerRoleWire(PrinterRole role);
std::optional<PrinterRole> printerRoleFromWire(const QString& text);

struct SavedPrinter {
    QString id;
    PrinterKind kind = PrinterKind::dialog;
    PrinterType type = PrinterType::receipt;
    QString label;
    PrinterConnection connection = PrinterConnection::system;
    std::optional<QString> detail;
    std::optional<PaperSize> paper; // none: the store's receipt width decides
    int copies = 1; // 1 to 3
    bool autoPrint = false;
    bool openDrawer = false;
    bool cutAfterPrint = true;
    int feedLines = 4; // 2, 4 or 8
    bool printLogo = true;
    std::optional<QString> locale; // none: the store's language

    // The print dialog, used when nothing else is configured.
    static SavedPrinter builtInDefault();

    nlohmann::ordered_json toJson() const;
    static std::optional<SavedPrinter> tryFromJson(const nlohmann::ordered_json& json);

    struct Changes {
        std::optional<PaperSize> paper = std::nullopt;
        std::optional<int> copies = std::nullopt;
        std::optional<bool> autoPrint = std::nullopt;
        std::optional<bool> openDrawer = std::nullopt;
        std::optional<bool> cutAfterPrint = std::nullopt;
        std::optional<int> feedLines = std::nullopt;
        std::optional<bool> printLogo = std::nullopt;
        std::optional<QString> locale = std::nullopt;
        bool clearLocale = false;
    };
    // Id, kind, type, label, connection and detail stay; copies and feed are brought into range.
    SavedPrinter copyWith(const Changes& changes) const;

    PaperSize effectivePaper(int storeReceiptWidthMm) const;
    bool canOpenDrawer() const { return kind == PrinterKind::escPos && type == PrinterType::receipt; }

    static SavedPrinter fromTransport(const PrinterTransport& transport, PrinterType type);
    // The same network printer as an IPP sheet printer on port 631; none for a non-network id.
    std::optional<SavedPrinter> asA4Network() const;

    friend bool operator==(const SavedPrinter&, const SavedPrinter&) = default;
};

// Where one kitchen station prints on this device.
struct StationTarget {
    bool off = false;
    std::optional<SavedPrinter> printer;
    bool dedicated = false; // the station's own choice, not the receipt-printer fallback

    friend bool operator==(const StationTarget&, const StationTarget&) = default;
};

struct PrinterSettings {
    std::vector<SavedPrinter> printers; // in the order of adding, ids unique
    std::map<PrinterRole, QString> roles;
    std::map<QString, QString> stations; // station id -> "off", "receipt" or a printer id

    static PrinterSettings fromJson(const std::optional<nlohmann::ordered_json>& json);
    nlohmann::ordered_json toJson() const;

    std::optional<SavedPrinter> byId(const std::optional<QString>& id) const;
    // The receipt role's printer; without one, the first printer no station holds as its own.
    std::optional<SavedPrinter> receiptPrinter() const;
    std::optional<SavedPrinter> kitchenPrinter() const;
    SavedPrinter effectiveReceiptPrinter() const;
    StationTarget stationTarget(const QString& stationId, bool isDefaultStation) const;

    PrinterSettings upsert(const SavedPrinter& printer, bool asReceipt = false) const;
    // The printer saved (replacing one with the same id in place) as the station's own; the
    // roles stay as they are.
    PrinterSettings upsertForStation(const SavedPrinter& printer, const QString& stationId) const;
    PrinterSettings replace(const QString& oldId, const SavedPrinter& printer) const;
    PrinterSettings remove(const QString& id) const;
    PrinterSettings assign(PrinterRole role, const QString& id) const;
    PrinterSettings unassign() const;
    PrinterSettings assignStation(const QString& stationId, const QString& target) const;

    friend bool operator==(const PrinterSettings&, const PrinterSettings&) = default;
};

size_t qHash(const SavedPrinter& printer, size_t seed = 0);
size_t qHash(const PrinterSettings& settings, size_t seed = 0);

// A host name or IPv4 address a user may type for a network printer.
bool isValidPrinterHost(const QString& text);

} // namespace tarlex::printing
