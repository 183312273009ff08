/*
 * Keeps a device's saved printers and decides which one serves receipts, the kitchen and each
 * station. Stored JSON is read leniently: a bad field falls back to a default, a bad printer is
 * dropped, and roles or stations that point to no listed printer are left out. Printers are tied
 * to roles and stations by id alone, so the list has to be known before the references can be
 * checked. The editing methods leave the object untouched and return a changed copy. Lookups fall
 * back step by step, from a station's own printer to the kitchen and receipt printers and finally
 * the built-in dialog.
 */
#include "platform/printing/printer_settings.h"

#include "core/js_string.h"
#include "platform/printing/network_printer.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <climits>

namespace tarlex::printing {

using Json = nlohmann::ordered_json;

namespace {

// The readers search these arrays, so a new enumerator has to be added here as well as to its wire
// function. A kind missing from kKinds would be written by toJson, but tryFromJson would then drop
// the whole printer.
constexpr std::array<PrinterKind, 5> kKinds { PrinterKind::escPos, PrinterKind::dialog, PrinterKind::systemPrinter,
    PrinterKind::share, PrinterKind::ipp };
constexpr std::array<PrinterType, 2> kTypes { PrinterType::receipt, PrinterType::a4 };
constexpr std::array<PaperSize, 4> kPapers { PaperSize::roll80, PaperSize::roll58, PaperSize::a4, PaperSize::a5 };
constexpr std::array<PrinterRole, 2> kRoles { PrinterRole::receipt, PrinterRole::kitchen };

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The text of a JSON string; none for any other value.
std::optional<QString> jsonText(const Json& json)
{
    if (!json.is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(json.get<std::string>());
}

// The value's trimmed text when it is text that is not empty once trimmed.
std::optional<QString> trimmedText(const Json& json)
{
    const std::optional<QString> text = jsonText(json);
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = jsTrim(*text);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// Gives a JSON null for a missing key or a non-object, so callers need no checks of their own. The
// null is static, which keeps the returned reference valid after the call; otherwise the reference
// points into the caller's document.
const Json& member(const Json& object, const char* key)
{
    static const Json missing;
    if (!object.is_object()) {
        return missing;
    }
    const auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

// Reads by comparing with what the wire function writes, so both directions share one set of
// strings. The match is exact: "A4" or " a4" gives none where "a4" is expected.
template <class E, size_t N>
std::optional<E> fromWire(const std::array<E, N>& members, QString (*wire)(E), const Json& json)
{
    const std::optional<QString> text = jsonText(json);
    if (!text) {
        return std::nullopt;
    }
    for (E value : members) {
        if (wire(value) == *text) {
            return value;
        }
    }
    return std::nullopt;
}

template <class E, size_t N>
std::optional<E> fromWireText(const std::array<E, N>& members, QString (*wire)(E), const QString& text)
{
    for (E value : members) {
        if (wire(value) == text) {
            return value;
        }
    }
    return std::nullopt;
}

// Keeps copies within 1 to 3: 0 becomes 1 and 7 becomes 3. Clamping happens in 64 bits, before the
// cast, so a huge stored number cannot wrap around.
int clampCopies(int64_t copies)
{
    return static_cast<int>(std::clamp<int64_t>(copies, 1, 3));
}

// A JSON integer (the parser keeps non-negative ones unsigned), saturated to int64; none for
// any other value.
std::optional<int64_t> jsonInteger(const Json& json)
{
    if (json.is_number_unsigned()) {
        const uint64_t value = json.get<uint64_t>();
        return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
    }
    if (json.is_number_integer()) {
        return json.get<int64_t>();
    }
    return std::nullopt;
}

// A value that is not a JSON integer counts as one copy, including 2.0 and "2"; an integer is
// clamped instead.
int copiesOf(const Json& json)
{
    const std::optional<int64_t> copies = jsonInteger(json);
    return copies ? clampCopies(*copies) : 1;
}

bool validFeed(int64_t feed)
{
    return feed == 2 || feed == 4 || feed == 8;
}

// An unsupported feed is not rounded to a neighbour: 3 and 7 both become 4, the default.
int feedOf(const Json& json)
{
    const std::optional<int64_t> feed = jsonInteger(json);
    return feed && validFeed(*feed) ? static_cast<int>(*feed) : 4;
}

// The port is shown only when it differs from the default, so the usual printer reads as a bare
// host.
QString networkDetail(const QString& host, int port)
{
    return port == NetworkPrinterTransport::kDefaultPort ? host : host + QLatin1Char(':') + QString::number(port);
}

// The one printer of a first-version document (flat keys, a print mode), or none when that
// document configured nothing.
std::optional<SavedPrinter> firstVersionPrinter(const Json& json)
{
    const QString mode = jsonText(member(json, "mode")).value_or(QString());
    const Json& portJson = member(json, "port");
    SavedPrinter printer;
    printer.copies = copiesOf(member(json, "copies"));
    printer.paper = fromWire(kPapers, &paperSizeWire, member(json, "paper"));
    // Only a literal JSON true switches this on; 1 or "true" compares unequal and leaves it off.
    printer.autoPrint = member(json, "autoPrint") == Json(true);
    const bool drawer = member(json, "openDrawer") == Json(true);
    printer.locale = trimmedText(member(json, "locale"));
    const std::optional<QString> host = trimmedText(member(json, "host"));
    const std::optional<QString> address = trimmedText(member(json, "printerUrl"));
    printer.type = PrinterType::receipt;
    printer.cutAfterPrint = true;
    printer.feedLines = 4;
    printer.printLogo = true;

    // Network mode without a usable host does not fail here. It falls through to the dialog case
    // at the end, which may still keep the other settings.
    if (mode == QLatin1String("network") && host) {
        const std::optional<int64_t> givenPort = jsonInteger(portJson);
        // A port outside 1 to 65535, such as 0 or 70000, is replaced by the default. The id is
        // built from the corrected port, so it matches the printer that will be used.
        const int port = givenPort && *givenPort >= 1 && *givenPort <= 65535 ? static_cast<int>(*givenPort)
                                                                             : NetworkPrinterTransport::kDefaultPort;
        printer.id = NetworkPrinterTransport::idFor(*host, port);
        printer.kind = PrinterKind::escPos;
        printer.label = *host;
        printer.connection = PrinterConnection::network;
        printer.detail = networkDetail(*host, port);
        printer.openDrawer = drawer;
        return printer;
    }
    // From here on the output goes through the system, and the stored drawer setting is dropped.
    printer.connection = PrinterConnection::system;
    printer.openDrawer = false;
    if (mode == QLatin1String("direct") && address) {
        printer.id = QStringLiteral("pdf:printer:") + *address;
        printer.kind = PrinterKind::systemPrinter;
        printer.label = trimmedText(member(json, "printerName")).value_or(*address);
        return printer;
    }
    if (mode == QLatin1String("share")) {
        printer.id = QStringLiteral("pdf:share");
        printer.kind = PrinterKind::share;
        return printer;
    }
    // Reached by unknown modes and by modes that lack their host or address. Paper, copies,
    // autoPrint and locale decide whether something was configured: copies 2 alone yields a dialog
    // printer, while copies 0, clamped to 1, counts as nothing.
    if (!printer.paper && printer.copies == 1 && !printer.autoPrint && !printer.locale) {
        return std::nullopt;
    }
    printer.id = QStringLiteral("pdf:dialog");
    printer.kind = PrinterKind::dialog;
    return printer;
}

bool namesPrinter(const std::vector<SavedPrinter>& printers, const QString& id)
{
    return std::any_of(printers.begin(), printers.end(), [&](const SavedPrinter& p) { return p.id == id; });
}

} // namespace

// These texts are stored in the settings, so changing one makes printers saved with the old text
// unreadable. The last kind leaves the switch so that the function ends in a return for any value.
QString printerKindWire(PrinterKind kind)
{
    switch (kind) {
    case PrinterKind::escPos:
        return QStringLiteral("escpos");
    case PrinterKind::dialog:
        return QStringLiteral("dialog");
    case PrinterKind::systemPrinter:
        return QStringLiteral("system");
    case PrinterKind::share:
        return QStringLiteral("share");
    case PrinterKind::ipp:
        break;
    }
    return QStringLiteral("ipp");
}

std::optional<PrinterKind> printerKindFromWire(const QString& text)
{
    return fromWireText(kKinds, &printerKindWire, text);
}

QString printerTypeWire(PrinterType type)
{
    return type == PrinterType::a4 ? QStringLiteral("a4") : QStringLiteral("receipt");
}

std::optional<PrinterType> printerTypeFromWire(const QString& text)
{
    return fromWireText(kTypes, &printerTypeWire, text);
}

QString paperSizeWire(PaperSize paper)
{
    switch (paper) {
    case PaperSize::roll80:
        return QStringLiteral("80");
    case PaperSize::roll58:
        return QStringLiteral("58");
    case PaperSize::a4:
        return QStringLiteral("a4");
    case PaperSize::a5:
        break;
    }
    return QStringLiteral("a5");
}

std::optional<PaperSize> paperSizeFromWire(const QString& text)
{
    return fromWireText(kPapers, &paperSizeWire, text);
}

QString printerRoleWire(PrinterRole role)
{
    return role == PrinterRole::kitchen ? QStringLiteral("kitchen") : QStringLiteral("receipt");
}

std::optional<PrinterRole> printerRoleFromWire(const QString& text)
{
    return fromWireText(kRoles, &printerRoleWire, text);
}

SavedPrinter SavedPrinter::builtInDefault()
{
    SavedPrinter printer;
    printer.id = QStringLiteral("pdf:dialog");
    printer.kind = PrinterKind::dialog;
    return printer;
}

// Absent optional values and an empty label are left out, and tryFromJson reads a missing key back
// as the same absence. Three keys differ from their fields: "cut", "feed" and "logo".
Json SavedPrinter::toJson() const
{
    Json json = Json::object();
    json["id"] = utf8(id);
    json["kind"] = utf8(printerKindWire(kind));
    json["type"] = utf8(printerTypeWire(type));
    if (!label.isEmpty()) {
        json["label"] = utf8(label);
    }
    json["connection"] = utf8(printerConnectionName(connection));
    if (detail) {
        json["detail"] = utf8(*detail);
    }
    if (paper) {
        json["paper"] = utf8(paperSizeWire(*paper));
    }
    json["copies"] = copies;
    json["autoPrint"] = autoPrint;
    json["openDrawer"] = openDrawer;
    json["cut"] = cutAfterPrint;
    json["feed"] = feedLines;
    json["logo"] = printLogo;
    if (locale) {
        json["locale"] = utf8(*locale);
    }
    return json;
}

// Only the id and a known kind are required. Anything else that is missing or malformed takes a
// default, so one damaged field does not cost the user the printer.
std::optional<SavedPrinter> SavedPrinter::tryFromJson(const Json& json)
{
    if (!json.is_object()) {
        return std::nullopt;
    }
    const std::optional<QString> id = trimmedText(member(json, "id"));
    const std::optional<PrinterKind> kind = fromWire(kKinds, &printerKindWire, member(json, "kind"));
    if (!id || !kind) {
        return std::nullopt;
    }
    SavedPrinter printer;
    printer.id = *id;
    printer.kind = *kind;
    // An IPP printer is A4 whatever type was stored, the same rule that fromTransport applies.
    printer.type = *kind == PrinterKind::ipp
        ? PrinterType::a4
        : fromWire(kTypes, &printerTypeWire, member(json, "type")).value_or(PrinterType::receipt);
    printer.label = trimmedText(member(json, "label")).value_or(QString());
    printer.connection = printerConnectionFromName(jsonText(member(json, "connection")).value_or(QString()))
                             .value_or(PrinterConnection::system);
    printer.detail = trimmedText(member(json, "detail"));
    printer.locale = trimmedText(member(json, "locale"));
    printer.paper = fromWire(kPapers, &paperSizeWire, member(json, "paper"));
    printer.copies = copiesOf(member(json, "copies"));
    printer.autoPrint = member(json, "autoPrint") == Json(true);
    printer.openDrawer = member(json, "openDrawer") == Json(true);
    // Cut and logo are on unless stored as false, so documents without these keys keep them on.
    // The two flags above work the other way round and need an explicit true.
    printer.cutAfterPrint = member(json, "cut") != Json(false);
    printer.printLogo = member(json, "logo") != Json(false);
    printer.feedLines = feedOf(member(json, "feed"));
    return printer;
}

SavedPrinter SavedPrinter::copyWith(const Changes& changes) const
{
    SavedPrinter next = *this;
    // An unset change means "keep", so paper can be replaced here but not returned to none.
    if (changes.paper) {
        next.paper = changes.paper;
    }
    if (changes.copies) {
        next.copies = clampCopies(*changes.copies);
    }
    if (changes.autoPrint) {
        next.autoPrint = *changes.autoPrint;
    }
    if (changes.openDrawer) {
        next.openDrawer = *changes.openDrawer;
    }
    if (changes.cutAfterPrint) {
        next.cutAfterPrint = *changes.cutAfterPrint;
    }
    if (changes.feedLines) {
        // An unsupported feed resets to 4 and does not keep the current value: changing 8 to 3
        // gives 4.
        next.feedLines = validFeed(*changes.feedLines) ? *changes.feedLines : 4;
    }
    if (changes.printLogo) {
        next.printLogo = *changes.printLogo;
    }
    // Locale has its own clear flag because an unset locale already means "keep". When both are
    // given, clearing wins.
    if (changes.clearLocale) {
        next.locale.reset();
    } else if (changes.locale) {
        next.locale = changes.locale;
    }
    return next;
}

// Settles the paper at print time, since the stored one may be absent or may not suit the printer.
// An A4 printer uses A5 only if that was chosen; a stored roll size becomes A4.
PaperSize SavedPrinter::effectivePaper(int storeReceiptWidthMm) const
{
    if (type == PrinterType::a4) {
        return paper == PaperSize::a5 ? PaperSize::a5 : PaperSize::a4;
    }
    // Only a width of exactly 58 selects the narrow roll; any other number, 0 included, gives 80.
    const PaperSize fallback = storeReceiptWidthMm == 58 ? PaperSize::roll58 : PaperSize::roll80;
    if (!paper) {
        return fallback;
    }
    // ESC/POS receipts do not use sheet sizes, so a stored A4 or A5 yields to the store's roll
    // width. Other receipt kinds, such as the dialog, keep the chosen sheet.
    if (kind == PrinterKind::escPos && (*paper == PaperSize::a4 || *paper == PaperSize::a5)) {
        return fallback;
    }
    return *paper;
}

SavedPrinter SavedPrinter::fromTransport(const PrinterTransport& transport, PrinterType type)
{
    SavedPrinter printer;
    // Stays in force for any transport that is not a PdfPrinterChoice, so a new transport class is
    // taken as ESC/POS unless it is handled below.
    printer.kind = PrinterKind::escPos;
    if (const auto* choice = dynamic_cast<const PdfPrinterChoice*>(&transport)) {
        switch (choice->output()) {
        case PdfOutput::dialog:
            printer.kind = PrinterKind::dialog;
            break;
        case PdfOutput::share:
            printer.kind = PrinterKind::share;
            break;
        case PdfOutput::systemPrinter:
            printer.kind = PrinterKind::systemPrinter;
            break;
        case PdfOutput::ipp:
            printer.kind = PrinterKind::ipp;
            break;
        }
    }
    const bool sheet = type == PrinterType::a4 || printer.kind == PrinterKind::ipp;
    printer.id = transport.id();
    printer.label = transport.label();
    printer.connection = transport.connection();
    printer.detail = transport.detail();
    printer.type = sheet ? PrinterType::a4 : PrinterType::receipt;
    // Receipt printers start without a paper, which lets effectivePaper follow the store's receipt
    // width until the user picks one.
    printer.paper = sheet ? std::optional<PaperSize>(PaperSize::a4) : std::nullopt;
    printer.copies = 1;
    // Automatic printing starts on only for receipts sent straight to a printer. The dialog and
    // share kinds start with it off, as do sheet printers.
    printer.autoPrint = !sheet && (printer.kind == PrinterKind::escPos || printer.kind == PrinterKind::systemPrinter);
    printer.openDrawer = false;
    printer.cutAfterPrint = true;
    printer.feedLines = 4;
    printer.printLogo = true;
    printer.locale.reset();
    return printer;
}

// Turns a raw network printer into an IPP one on the same host, and gives none when the id is not
// a network id. The old port is dropped for the default IPP port. Label, copies, logo and locale
// carry over, while the fields set below are reset for sheets.
std::optional<SavedPrinter> SavedPrinter::asA4Network() const
{
    const auto hostPort = NetworkPrinterTransport::parseId(id);
    if (!hostPort) {
        return std::nullopt;
    }
    SavedPrinter printer = *this;
    printer.id = PdfPrinterChoice::ippId(hostPort->first, PdfPrinterChoice::kDefaultIppPort);
    printer.kind = PrinterKind::ipp;
    printer.type = PrinterType::a4;
    printer.connection = PrinterConnection::network;
    printer.detail = hostPort->first;
    printer.paper = PaperSize::a4;
    printer.autoPrint = false;
    printer.openDrawer = false;
    printer.cutAfterPrint = true;
    printer.feedLines = 4;
    return printer;
}

PrinterSettings PrinterSettings::fromJson(const std::optional<Json>& json)
{
    PrinterSettings settings;
    if (!json || !json->is_object()) {
        return settings;
    }
    const Json& printers = member(*json, "printers");
    // The shape of "printers" tells the versions apart; the "v" number is not read. Without an
    // array the document is taken as first version, and its single printer also gets the receipt
    // role.
    if (!printers.is_array()) {
        if (std::optional<SavedPrinter> printer = firstVersionPrinter(*json)) {
            settings.roles[PrinterRole::receipt] = printer->id;
            settings.printers.push_back(std::move(*printer));
        }
        return settings;
    }
    for (const Json& element : printers) {
        std::optional<SavedPrinter> printer = SavedPrinter::tryFromJson(element);
        // When two entries share an id the first one stays, because roles and stations could not
        // tell them apart.
        if (printer && !namesPrinter(settings.printers, printer->id)) {
            settings.printers.push_back(std::move(*printer));
        }
    }
    const Json& roles = member(*json, "roles");
    if (roles.is_object()) {
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            const std::optional<PrinterRole> role = printerRoleFromWire(QString::fromStdString(it.key()));
            const std::optional<QString> id = trimmedText(it.value());
            // Needs the finished printer list from above. An unknown role or an id that is not in
            // the list is skipped, so no loaded role points nowhere.
            if (role && id && namesPrinter(settings.printers, *id)) {
                settings.roles[*role] = *id;
            }
        }
    }
    const Json& stations = member(*json, "stations");
    if (stations.is_object()) {
        for (auto it = stations.begin(); it != stations.end(); ++it) {
            const std::optional<QString> target = trimmedText(it.value());
            // Besides printer ids a station may hold two reserved words: "off" for no printing and
            // "receipt" for following the receipt printer. These are accepted without a list
            // entry.
            if (target
                && (*target == QLatin1String("off") || *target == QLatin1String("receipt")
                    || namesPrinter(settings.printers, *target))) {
                settings.stations[QString::fromStdString(it.key())] = *target;
            }
        }
    }
    return settings;
}

Json PrinterSettings::toJson() const
{
    Json json = Json::object();
    json["v"] = 2;
    Json list = Json::array();
    for (const SavedPrinter& printer : printers) {
        list.push_back(printer.toJson());
    }
    json["printers"] = std::move(list);
    Json roleJson = Json::object();
    for (const auto& [role, id] : roles) {
        roleJson[utf8(printerRoleWire(role))] = utf8(id);
    }
    json["roles"] = std::move(roleJson);
    // Stations appear only when there are some, whereas "roles" is written even when empty;
    // fromJson reads both forms alike.
    if (!stations.empty()) {
        Json stationJson = Json::object();
        for (const auto& [station, target] : stations) {
            stationJson[utf8(station)] = utf8(target);
        }
        json["stations"] = std::move(stationJson);
    }
    return json;
}

// Returns a copy, so changing the result does not alter the settings; pass it to upsert for that.
std::optional<SavedPrinter> PrinterSettings::byId(const std::optional<QString>& id) const
{
    if (!id) {
        return std::nullopt;
    }
    for (const SavedPrinter& printer : printers) {
        if (printer.id == *id) {
            return printer;
        }
    }
    return std::nullopt;
}

std::optional<SavedPrinter> PrinterSettings::receiptPrinter() const
{
    const auto role = roles.find(PrinterRole::receipt);
    if (role != roles.end()) {
        if (std::optional<SavedPrinter> printer = byId(role->second)) {
            return printer;
        }
    }
    // None named: the first printer that no kitchen station holds as its own. A printer added
    // for the grill as the device's first is the grill's; the receipts do not come out there.
    for (const SavedPrinter& printer : printers) {
        const bool station = std::any_of(
            stations.begin(), stations.end(), [&](const auto& entry) { return entry.second == printer.id; });
        if (!station) {
            return printer;
        }
    }
    // Also reached when stations hold all the printers: with only a grill printer assigned to the
    // grill there is no receipt printer, and effectiveReceiptPrinter gives the dialog.
    return std::nullopt;
}

std::optional<SavedPrinter> PrinterSettings::kitchenPrinter() const
{
    // None when the role is unset or its id is no longer in the list; there is no fallback to the
    // receipt printer here.
    const auto role = roles.find(PrinterRole::kitchen);
    return role == roles.end() ? std::nullopt : byId(role->second);
}

SavedPrinter PrinterSettings::effectiveReceiptPrinter() const
{
    return receiptPrinter().value_or(SavedPrinter::builtInDefault());
}

// Tries "off", the station's own printer, the kitchen printer for the default station, then the
// receipt printer. For example, the default station without an entry gets the kitchen printer as
// dedicated, while another station without one shares the receipt printer.
StationTarget PrinterSettings::stationTarget(const QString& stationId, bool isDefaultStation) const
{
    const auto stored = stations.find(stationId);
    const std::optional<QString> target
        = stored == stations.end() ? std::nullopt : std::optional<QString>(stored->second);
    if (target == QStringLiteral("off")) {
        return { .off = true, .printer = std::nullopt, .dedicated = false };
    }
    // An explicit "receipt" skips the kitchen printer too, even for the default station. A missing
    // entry passes this test, finds no printer by id and goes on to the kitchen check.
    if (target != QStringLiteral("receipt")) {
        if (std::optional<SavedPrinter> own = byId(target)) {
            return { .off = false, .printer = own, .dedicated = true };
        }
        if (isDefaultStation) {
            if (std::optional<SavedPrinter> kitchen = kitchenPrinter()) {
                return { .off = false, .printer = kitchen, .dedicated = true };
            }
        }
    }
    // The printer may still be none here, with off false, so callers must check it.
    return { .off = false, .printer = receiptPrinter(), .dedicated = false };
}

PrinterSettings PrinterSettings::upsert(const SavedPrinter& printer, bool asReceipt) const
{
    PrinterSettings next = *this;
    // Read from the unchanged object, since the copy will hold a printer by the time this is used.
    // It makes the very first printer the receipt printer without being asked.
    const bool hadNoPrinters = printers.empty();
    auto existing = std::find_if(
        next.printers.begin(), next.printers.end(), [&](const SavedPrinter& p) { return p.id == printer.id; });
    // Overwriting in place keeps the printer's position, which matters because receiptPrinter
    // falls back to the first suitable entry.
    if (existing != next.printers.end()) {
        *existing = printer;
    } else {
        next.printers.push_back(printer);
    }
    if (asReceipt || hadNoPrinters) {
        next.roles[PrinterRole::receipt] = printer.id;
    }
    return next;
}

// Unlike upsert, this leaves the receipt role alone even for the first printer, so a printer added
// for one station does not start taking receipts.
PrinterSettings PrinterSettings::upsertForStation(const SavedPrinter& printer, const QString& stationId) const
{
    PrinterSettings next = *this;
    auto existing = std::find_if(
        next.printers.begin(), next.printers.end(), [&](const SavedPrinter& p) { return p.id == printer.id; });
    if (existing != next.printers.end()) {
        *existing = printer;
    } else {
        next.printers.push_back(printer);
    }
    next.stations[stationId] = printer.id;
    return next;
}

// Swaps one printer for another that may have a different id, and moves its roles and stations
// along. An unknown oldId returns the settings unchanged.
PrinterSettings PrinterSettings::replace(const QString& oldId, const SavedPrinter& printer) const
{
    if (!namesPrinter(printers, oldId)) {
        return *this;
    }
    PrinterSettings next;
    for (const SavedPrinter& entry : printers) {
        if (entry.id == oldId) {
            // The new printer takes the old one's place, and another entry already using its id is
            // dropped to keep ids unique. Replacing A with a new B in A, B, C leaves B, C;
            // references to B stay valid.
            next.printers.push_back(printer);
        } else if (entry.id != printer.id) {
            next.printers.push_back(entry);
        }
    }
    for (const auto& [role, id] : roles) {
        next.roles[role] = id == oldId ? printer.id : id;
    }
    for (const auto& [station, target] : stations) {
        next.stations[station] = target == oldId ? printer.id : target;
    }
    return next;
}

// Roles and stations that name the printer go with it, so no reference is left dangling. A station
// that loses its entry follows the fallbacks of stationTarget again; it is not switched off.
PrinterSettings PrinterSettings::remove(const QString& id) const
{
    PrinterSettings next;
    for (const SavedPrinter& entry : printers) {
        if (entry.id != id) {
            next.printers.push_back(entry);
        }
    }
    for (const auto& [role, roleId] : roles) {
        if (roleId != id) {
            next.roles[role] = roleId;
        }
    }
    for (const auto& [station, target] : stations) {
        if (target != id) {
            next.stations[station] = target;
        }
    }
    return next;
}

PrinterSettings PrinterSettings::assign(PrinterRole role, const QString& id) const
{
    // An id that is not in the list changes nothing, which keeps roles pointing at saved printers.
    if (!namesPrinter(printers, id)) {
        return *this;
    }
    PrinterSettings next = *this;
    next.roles[role] = id;
    return next;
}

PrinterSettings PrinterSettings::unassign() const
{
    PrinterSettings next = *this;
    // Clears the kitchen role only; the receipt role can be moved with assign but is not cleared
    // here.
    next.roles.erase(PrinterRole::kitchen);
    return next;
}

PrinterSettings PrinterSettings::assignStation(const QString& stationId, const QString& target) const
{
    // The two reserved words need no saved printer; any other target has to be in the list or the
    // call has no effect.
    if (target != QLatin1String("off") && target != QLatin1String("receipt") && !namesPrinter(printers, target)) {
        return *this;
    }
    PrinterSettings next = *this;
    next.stations[stationId] = target;
    return next;
}

// Hashing has_value beside the value keeps an absent detail or locale distinct from an empty one,
// and -1 stands for no paper.
size_t qHash(const SavedPrinter& printer, size_t seed)
{
    return qHashMulti(seed, printer.id, static_cast<int>(printer.kind), static_cast<int>(printer.type), printer.label,
        static_cast<int>(printer.connection), printer.detail.value_or(QString()), printer.detail.has_value(),
        printer.paper ? static_cast<int>(*printer.paper) : -1, printer.copies, printer.autoPrint, printer.openDrawer,
        printer.cutAfterPrint, printer.feedLines, printer.printLogo, printer.locale.value_or(QString()),
        printer.locale.has_value());
}

size_t qHash(const PrinterSettings& settings, size_t seed)
{
    size_t hash = seed;
    for (const SavedPrinter& printer : settings.printers) {
        // Each hash seeds the next, so the order of the printers counts, as it does when the
        // receipt printer is chosen.
        hash = qHash(printer, hash);
    }
    for (const auto& [role, id] : settings.roles) {
        hash = qHashMulti(hash, static_cast<int>(role), id);
    }
    for (const auto& [station, target] : settings.stations) {
        hash = qHashMulti(hash, station, target);
    }
    return hash;
}

bool isValidPrinterHost(const QString& text)
{
    static const QRegularExpression quad(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3}))")));
    static const QRegularExpression digitsAndDots(QRegularExpression::anchoredPattern(QStringLiteral(R"([\d.]+)")));
    static const QRegularExpression hostName(QRegularExpression::anchoredPattern(QStringLiteral(
        R"((?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)")));
    const QString host = jsTrim(text);
    const QRegularExpressionMatch match = quad.match(host);
    if (match.hasMatch()) {
        for (int group = 1; group <= 4; ++group) {
            // A group holds at most three digits, so toInt cannot overflow and only the upper
            // bound needs a check.
            if (match.captured(group).toInt() > 255) {
                return false;
            }
        }
        return true;
    }
    // Refuses incomplete addresses such as 1.2.3, which the host name pattern would accept because
    // its labels may consist of digits alone.
    if (digitsAndDots.match(host).hasMatch()) {
        return false;
    }
    return hostName.match(host).hasMatch();
}

} // namespace tarlex::printing
