#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The state the till sends to the customer display (message version 1), its builder and
// the strict reader the display uses. Everything is bounded: texts at most 200 UTF-16 code
// units, at most 100 lines and 8 rows.

enum class DisplayMode { off, prices, logo };
enum class DisplayPhase { idle, selling, paying, thanks };
enum class DisplayRowKind { subtotal, discount, service, tax };

QString displayModeName(DisplayMode mode);
QString displayPhaseName(DisplayPhase phase);
QString displayRowKindName(DisplayRowKind kind);
std::optional<DisplayMode> displayModeFromKey(const nlohmann::ordered_json& value);
std::optional<DisplayPhase> displayPhaseFromKey(const nlohmann::ordered_json& value);
std::optional<DisplayRowKind> displayRowKindFromKey(const nlohmann::ordered_json& value);

inline constexpr qsizetype kDisplayTextMax = 200;
inline constexpr size_t kDisplayMaxLines = 100;
inline constexpr size_t kDisplayMaxRows = 8;
inline constexpr qsizetype kDisplayPathMax = 1000;

struct DisplayStore {
    QString name;
    std::optional<QString> logoFile; // absolute path inside the application-support directory

    nlohmann::ordered_json toJson() const;
    bool operator==(const DisplayStore&) const = default;
};

struct DisplayLine {
    QString id;
    QString name;
    QString qtyText;
    int64_t unitPriceMinor = 0;
    int64_t totalMinor = 0;

    nlohmann::ordered_json toJson() const;
    static std::optional<DisplayLine> tryParse(const nlohmann::ordered_json& value);
    bool operator==(const DisplayLine&) const = default;
};

struct DisplayRow {
    DisplayRowKind kind = DisplayRowKind::subtotal;
    QString label;
    int64_t amountMinor = 0;
    QString sign; // "", "+" or "-"

    nlohmann::ordered_json toJson() const;
    static std::optional<DisplayRow> tryParse(const nlohmann::ordered_json& value);
    bool operator==(const DisplayRow&) const = default;
};

struct DisplayState {
    DisplayMode mode = DisplayMode::off;
    DisplayPhase phase = DisplayPhase::idle;
    QString locale;
    QString currency;
    DisplayStore store;
    std::vector<DisplayLine> lines;
    int64_t more = 0;
    std::vector<DisplayRow> rows;
    int64_t totalMinor = 0;
    std::optional<QString> secondary;

    nlohmann::ordered_json toJson() const;
    // The JSON text of one message. Always succeeds: text that is not valid UTF-8 is
    // replaced, never a reason to throw.
    std::string toJsonText() const;

    // The whole state or nothing. appSupportDir is the only directory a logo may lie in.
    static std::optional<DisplayState> tryParse(const nlohmann::ordered_json& value, const QString& appSupportDir);
    bool operator==(const DisplayState&) const = default;
};

// A text of at most 200 code units unchanged; a longer one cut to 199 code units (198 when
// the 199th would be the first half of a surrogate pair) followed by "…".
QString shortDisplayText(const QString& text);

// The path when it is safe to open: non-empty, at most 1000 code units, without "..",
// absolute ("/" or a drive letter, ":" and a slash or backslash), and inside
// appSupportDir. Anything else gives nothing.
std::optional<QString> safeLogoFile(const std::optional<QString>& path, const QString& appSupportDir);

struct DisplayStateContent {
    std::vector<DisplayLine> lines {};
    std::optional<QString> logoFile {};
    std::vector<DisplayRow> rows {};
    std::optional<QString> secondary {};
    int64_t totalMinor = 0;
};

// A bounded state from the till's cart. Never fails: texts are cut, an unsafe logo path
// and the oldest lines beyond 100 are dropped.
DisplayState buildDisplayState(const QString& currency, const QString& locale, DisplayMode mode, DisplayPhase phase,
    const QString& storeName, const DisplayStateContent& content = {}, const QString& appSupportDir = {});

} // namespace tarlex
