/*
 * Validates the store's list of print stations, picks the station for a cart line, and works out
 * what each station still has to receive. The sending functions share no stored state: the caller
 * passes in the counts already sent, kitchenSendPlan() subtracts them from the cart, and
 * markSent() returns new counts with a plan included. pruneSent() then thins out the counts by the
 * line ids it is given. Quantities are whole thousandths, so one piece is 1000.
 */
#include "core/kitchen/print_stations.h"

#include "core/js_string.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {

QString stationError(int position, const QString& rest)
{
    return QStringLiteral("Station ") + QString::number(position) + rest;
}

const PrintStation* findStation(const std::vector<PrintStation>& stations, const QString& id)
{
    for (const PrintStation& station : stations) {
        if (station.id == id)
            return &station;
    }
    return nullptr;
}

int64_t sentOf(const KitchenSentCounts& sent, const QString& lineId)
{
    // A line without an entry counts as nothing sent, which is why pruneSent() may drop zero
    // entries.
    for (const auto& [id, count] : sent) {
        if (id == lineId)
            return count;
    }
    return 0;
}

} // namespace

QString collapseJsWhitespace(const QString& text)
{
    return jsTrim(collapseJsWhiteSpace(text));
}

qsizetype codePointCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high and a low surrogate together are stepped over as one character; a lone surrogate
        // still counts as one. A letter followed by an emoji outside the basic plane is three code
        // units and gives 2.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

nlohmann::ordered_json PrintStation::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["autoPrint"] = autoPrint;
    return json;
}

QString toString(const PrintStation& station)
{
    return QStringLiteral("PrintStation(") + station.id + QStringLiteral(", ") + station.name
        + QStringLiteral(", auto: ") + (station.autoPrint ? QStringLiteral("true") : QStringLiteral("false"))
        + QLatin1Char(')');
}

PrintStationsResult cleanPrintStations(const nlohmann::ordered_json& value)
{
    // Each failure returns an empty list, so stations accepted before the faulty entry are dropped
    // with it.
    auto fail = [](QString error) { return PrintStationsResult { {}, std::move(error) }; };
    if (value.is_null())
        return {};
    if (!value.is_array())
        return fail(QStringLiteral("Liste erwartet"));
    if (value.size() > static_cast<size_t>(kMaxPrintStations))
        return fail(QStringLiteral("Höchstens 8 Stationen"));

    // Whole-text match: "$" alone would also accept a final line feed.
    static const QRegularExpression idPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z_-]{1,64}")));
    std::vector<PrintStation> stations;
    int position = 0;
    for (const auto& entry : value) {
        // Raised before the checks, so messages number the stations from 1.
        ++position;
        if (!entry.is_object())
            return fail(stationError(position, QStringLiteral(": Objekt erwartet")));
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_string())
            return fail(stationError(position, QStringLiteral(": ungültige Kennung")));
        const QString idText = QString::fromStdString(id->get<std::string>());
        // "none" fits the pattern but is refused, because stationForLine() reads it as "do not
        // print" and a station of that name could not be chosen.
        if (!idPattern.match(idText).hasMatch() || idText == QLatin1String("none"))
            return fail(stationError(position, QStringLiteral(": ungültige Kennung")));
        if (findStation(stations, idText))
            return fail(stationError(position, QStringLiteral(": Kennung doppelt")));
        const auto name = entry.find("name");
        if (name == entry.end() || !name->is_string())
            return fail(stationError(position, QStringLiteral(": Name erwartet")));
        // The name is cleaned before it is measured, so surplus blanks do not count towards the 40
        // characters and a name of blanks alone is refused as empty.
        const QString cleaned = collapseJsWhitespace(QString::fromStdString(name->get<std::string>()));
        if (cleaned.isEmpty())
            return fail(stationError(position, QStringLiteral(": Name erforderlich")));
        if (codePointCount(cleaned) > kMaxStationNameLength)
            return fail(stationError(position,
                QStringLiteral(": höchstens ") + QString::number(kMaxStationNameLength) + QStringLiteral(" Zeichen")));
        // A missing autoPrint means true, while one that is present must be a boolean: an explicit
        // null is an error.
        const auto autoPrint = entry.find("autoPrint");
        if (autoPrint != entry.end() && !autoPrint->is_boolean())
            return fail(stationError(position, QStringLiteral(": autoPrint true oder false")));
        stations.push_back(PrintStation { idText, cleaned, autoPrint == entry.end() || autoPrint->get<bool>() });
    }
    return PrintStationsResult { std::move(stations), std::nullopt };
}

// The error is lost here, so an invalid list looks the same as an absent one; call
// cleanPrintStations() where the difference matters.
std::vector<PrintStation> parsePrintStations(const nlohmann::ordered_json& value)
{
    return cleanPrintStations(value).stations;
}

nlohmann::ordered_json printStationsToJson(const std::vector<PrintStation>& stations)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const PrintStation& station : stations)
        json.push_back(station.toJson());
    return json;
}

// The first rule that applies decides: printing off or no stations, custom line, the line's own
// choice, the category's choice, the first station. With stations "bar" and "grill", a line set to
// the unknown "old" in a category set to "grill" prints at "grill"; if the category is "old" too,
// it prints at "bar".
std::optional<QString> stationForLine(const std::optional<QString>& categoryStation, bool customLine,
    bool kitchenPrintEnabled, const std::optional<QString>& lineStation, const std::vector<PrintStation>& stations)
{
    if (!kitchenPrintEnabled || stations.empty())
        return std::nullopt;
    const QString& first = stations.front().id;
    if (customLine)
        return first;
    // An empty optional is unequal to any text, so a line without a choice of its own passes this
    // test and the next and is left to its category.
    if (lineStation == QStringLiteral("none"))
        return std::nullopt;
    if (lineStation && findStation(stations, *lineStation))
        return *lineStation;
    if (categoryStation == QStringLiteral("none"))
        return std::nullopt;
    if (!categoryStation)
        return first;
    // A category may still name a station that is not in the list; its lines go to the first
    // station rather than going unprinted.
    return findStation(stations, *categoryStation) ? *categoryStation : first;
}

// Plans follow the order of the stations, and lines within a plan the order of the cart. A line
// whose stationId is empty or matches no listed station ends up in no plan.
std::vector<KitchenTicketPlan> kitchenSendPlan(const std::vector<KitchenPlanLine>& lines, bool onlyAutoPrint,
    const KitchenSentCounts& sent, const std::vector<PrintStation>& stations)
{
    std::vector<KitchenTicketPlan> plans;
    for (const PrintStation& station : stations) {
        if (onlyAutoPrint && !station.autoPrint)
            continue;
        KitchenTicketPlan plan { station.id, {} };
        for (const KitchenPlanLine& line : lines) {
            if (line.stationId != station.id)
                continue;
            // With 3000 in the cart and 2000 sent, the ticket carries 1000 as the part to send and
            // 3000 as the total. If the cart falls to 1000 the difference is -1000, and nothing is
            // sent.
            const int64_t send = line.quantityMilli - sentOf(sent, line.lineId);
            if (send > 0)
                plan.lines.push_back(KitchenTicketLine { line.lineId, send, line.quantityMilli });
        }
        if (!plan.lines.empty())
            plans.push_back(std::move(plan));
    }
    return plans;
}

int64_t unsentLineCount(
    const std::vector<KitchenPlanLine>& lines, const KitchenSentCounts& sent, const std::vector<PrintStation>& stations)
{
    int64_t count = 0;
    // Passing false also takes in the stations that do not print by themselves. The result counts
    // lines, not quantities: a line with 3000 unsent adds 1.
    for (const KitchenTicketPlan& plan : kitchenSendPlan(lines, false, sent, stations))
        count += static_cast<int64_t>(plan.lines.size());
    return count;
}

KitchenSentCounts markSent(const KitchenSentCounts& sent, const KitchenTicketPlan& plan)
{
    KitchenSentCounts out = sent;
    for (const KitchenTicketLine& line : plan.lines) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == line.lineId; });
        // The cart total is stored, not the sent part added, so marking the same plan twice
        // changes nothing. The maximum keeps a count from falling: with 3000 recorded, a plan with
        // a total of 1000 leaves 3000.
        if (it == out.end())
            out.emplace_back(line.lineId, std::max<int64_t>(0, line.totalMilli));
        else
            it->second = std::max(it->second, line.totalMilli);
    }
    return out;
}

// Keeps the entries with a positive count whose line id is in the set, in their old order.
KitchenSentCounts pruneSent(const KitchenSentCounts& sent, const std::set<QString>& lineIds)
{
    KitchenSentCounts out;
    for (const auto& entry : sent) {
        if (entry.second > 0 && lineIds.count(entry.first))
            out.push_back(entry);
    }
    return out;
}

} // namespace tarlex
