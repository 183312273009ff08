#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tarlex {

// Whitespace as the cloud service collapses it (the ECMAScript set): dropped at both ends,
// every inner run becomes one U+0020. Other characters are copied code unit by code unit.
QString collapseJsWhitespace(const QString& text);

// Number of characters of a text, a surrogate pair counting as one.
qsizetype codePointCount(const QString& text);

// A kitchen print station of the store.
struct PrintStation {
    QString id; // 1..64 of [0-9A-Za-z_-], never "none"
    QString name; // 1..40 characters after whitespace collapsing
    bool autoPrint = true; // tickets print by themselves when the till sends to the kitchen

    nlohmann::ordered_json toJson() const;
    bool operator==(const PrintStation&) const = default;
};

// "PrintStation(id, name, auto: true)".
QString toString(const PrintStation& station);

// Either usable stations and no error, or an error and no stations.
struct PrintStationsResult {
    std::vector<PrintStation> stations;
    std::optional<QString> error;
};

inline constexpr int kMaxPrintStations = 8;
inline constexpr int kMaxStationNameLength = 40;

// Checks a stored or entered station list (JSON null counts as absent: no stations, no
// error) and reports the first problem in the system's words.
PrintStationsResult cleanPrintStations(const nlohmann::ordered_json& value);

// The stations of cleanPrintStations; anything invalid gives no stations, never a partial list.
std::vector<PrintStation> parsePrintStations(const nlohmann::ordered_json& value);

nlohmann::ordered_json printStationsToJson(const std::vector<PrintStation>& stations);

// The station a cart line prints at, or none.
std::optional<QString> stationForLine(const std::optional<QString>& categoryStation, bool customLine,
    bool kitchenPrintEnabled, const std::optional<QString>& lineStation, const std::vector<PrintStation>& stations);

struct KitchenPlanLine {
    QString lineId;
    int64_t quantityMilli = 0;
    std::optional<QString> stationId;
};

struct KitchenTicketLine {
    QString lineId;
    int64_t sendMilli = 0;
    int64_t totalMilli = 0;

    bool operator==(const KitchenTicketLine&) const = default;
};

struct KitchenTicketPlan {
    QString stationId;
    std::vector<KitchenTicketLine> lines; // never empty

    bool operator==(const KitchenTicketPlan&) const = default;
};

// Cart line id -> thousandths the kitchen already received, in insertion order.
using KitchenSentCounts = std::vector<std::pair<QString, int64_t>>;

std::vector<KitchenTicketPlan> kitchenSendPlan(const std::vector<KitchenPlanLine>& lines, bool onlyAutoPrint,
    const KitchenSentCounts& sent, const std::vector<PrintStation>& stations);

int64_t unsentLineCount(const std::vector<KitchenPlanLine>& lines, const KitchenSentCounts& sent,
    const std::vector<PrintStation>& stations);

KitchenSentCounts markSent(const KitchenSentCounts& sent, const KitchenTicketPlan& plan);

KitchenSentCounts pruneSent(const KitchenSentCounts& sent, const std::set<QString>& lineIds);

} // namespace tarlex
