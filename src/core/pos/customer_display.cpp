/*
 * Builds the message the till sends to the customer display, writes it as JSON and reads it back.
 * The two ends treat bad data differently: buildDisplayState shortens texts and drops an
 * unsuitable logo path, while DisplayState::tryParse rejects the whole message at the first known
 * field that is malformed or out of bounds. Both pass the logo path through safeLogoFile. The enum
 * names serve both directions, because reading compares the text with the same names that writing
 * uses.
 */
#include "core/pos/customer_display.h"

#include <QDir>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {

using json = nlohmann::ordered_json;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// An absent text is written as null, so its key stays in the message; DisplayState::tryParse takes
// null and a missing key alike for logoFile and secondary.
json optionalText(const std::optional<QString>& text)
{
    return text ? json(utf8(*text)) : json(nullptr);
}

// A string of at most 200 code units.
std::optional<QString> boundedText(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(it->get_ref<const std::string&>());
    // Counted after decoding, in UTF-16 code units, the unit shortDisplayText cuts by; a shortened
    // text of exactly 200 units still passes.
    if (text.size() > kDisplayTextMax)
        return std::nullopt;
    return text;
}

std::optional<int64_t> integer(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    // The unsigned test comes first because is_number_integer is also true for unsigned numbers.
    // Without the range check, a number above the int64_t maximum would turn negative in the cast.
    if (it->is_number_unsigned()) {
        const auto value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(value);
    }
    if (it->is_number_integer())
        return it->get<int64_t>();
    // Floating-point numbers end here, so 5.0 is refused although its value is whole.
    return std::nullopt;
}

// Finds the enumerator whose written name equals the text, by trying each value of the given
// array. A new enumerator must also be added to its array below, or it can be written but not read
// back.
template <typename E, size_t N> std::optional<E> fromKey(const json& value, const E (&values)[N], QString (*name)(E))
{
    if (!value.is_string())
        return std::nullopt;
    const QString key = QString::fromStdString(value.get_ref<const std::string&>());
    for (E candidate : values) {
        if (name(candidate) == key)
            return candidate;
    }
    return std::nullopt;
}

constexpr DisplayMode kModes[] = { DisplayMode::off, DisplayMode::prices, DisplayMode::logo };
constexpr DisplayPhase kPhases[]
    = { DisplayPhase::idle, DisplayPhase::selling, DisplayPhase::paying, DisplayPhase::thanks };
constexpr DisplayRowKind kKinds[]
    = { DisplayRowKind::subtotal, DisplayRowKind::discount, DisplayRowKind::service, DisplayRowKind::tax };

// Path comparison form: forward slashes, "." and doubled separators removed.
QString comparablePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(p);
}

bool isInside(const QString& path, const QString& dir)
{
    // An empty directory contains nothing, so when buildDisplayState is called with its default
    // appSupportDir no logo is sent.
    if (dir.isEmpty())
        return false;
    const QString base = comparablePath(dir);
    const QString file = comparablePath(path);
    // A drive letter in the directory marks a Windows path, which is compared without regard to
    // case; other paths must match exactly.
    const bool drive = base.size() >= 2 && base[1] == QLatin1Char(':');
    const Qt::CaseSensitivity cs = drive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The closing slash keeps out a sibling directory with the same beginning: for the base
    // /data/app, the file /data/app2/x.png does not start with /data/app/. The size test below
    // refuses the directory itself.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return file.size() > prefix.size() && file.startsWith(prefix, cs);
}

} // namespace

QString displayModeName(DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::off:
        return QStringLiteral("off");
    case DisplayMode::prices:
        return QStringLiteral("prices");
    case DisplayMode::logo:
        return QStringLiteral("logo");
    }
    // Reached only for a value outside the enumerators, which a cast can produce; the name then
    // falls back to a readable one.
    return QStringLiteral("off");
}

QString displayPhaseName(DisplayPhase phase)
{
    switch (phase) {
    case DisplayPhase::idle:
        return QStringLiteral("idle");
    case DisplayPhase::selling:
        return QStringLiteral("selling");
    case DisplayPhase::paying:
        return QStringLiteral("paying");
    case DisplayPhase::thanks:
        return QStringLiteral("thanks");
    }
    return QStringLiteral("idle");
}

QString displayRowKindName(DisplayRowKind kind)
{
    switch (kind) {
    case DisplayRowKind::subtotal:
        return QStringLiteral("subtotal");
    case DisplayRowKind::discount:
        return QStringLiteral("discount");
    case DisplayRowKind::service:
        return QStringLiteral("service");
    case DisplayRowKind::tax:
        return QStringLiteral("tax");
    }
    return QStringLiteral("subtotal");
}

std::optional<DisplayMode> displayModeFromKey(const json& value)
{
    return fromKey(value, kModes, &displayModeName);
}

std::optional<DisplayPhase> displayPhaseFromKey(const json& value)
{
    return fromKey(value, kPhases, &displayPhaseName);
}

std::optional<DisplayRowKind> displayRowKindFromKey(const json& value)
{
    return fromKey(value, kKinds, &displayRowKindName);
}

QString shortDisplayText(const QString& text)
{
    if (text.size() <= kDisplayTextMax)
        return text;
    // One unit is reserved for the ellipsis, so a text of 250 units becomes 199 plus 1. The units
    // compared next lie on either side of the cut; if they form a pair, both are dropped.
    qsizetype keep = kDisplayTextMax - 1;
    if (text[keep - 1].isHighSurrogate() && text[keep].isLowSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

std::optional<QString> safeLogoFile(const std::optional<QString>& path, const QString& appSupportDir)
{
    // Two dots are refused anywhere, even in a file name such as logo..png. This must look at the
    // raw path, because the cleaning in isInside would fold such steps away.
    if (!path || path->isEmpty() || path->size() > kDisplayPathMax || path->contains(QStringLiteral("..")))
        return std::nullopt;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (!path->startsWith(QLatin1Char('/')) && !drive.match(*path).hasMatch())
        return std::nullopt;
    if (!isInside(*path, appSupportDir))
        return std::nullopt;
    // The path goes back as it was given, not in the cleaned form used for the comparison.
    return path;
}

// There is no separate reader for this object: DisplayState::tryParse reads it in place, as the
// logo check needs appSupportDir.
json DisplayStore::toJson() const
{
    json out = json::object();
    out["name"] = utf8(name);
    out["logoFile"] = optionalText(logoFile);
    return out;
}

json DisplayLine::toJson() const
{
    json out = json::object();
    out["id"] = utf8(id);
    out["name"] = utf8(name);
    out["qtyText"] = utf8(qtyText);
    out["unitPriceMinor"] = unitPriceMinor;
    out["totalMinor"] = totalMinor;
    return out;
}

std::optional<DisplayLine> DisplayLine::tryParse(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto id = boundedText(value, "id");
    auto name = boundedText(value, "name");
    auto qty = boundedText(value, "qtyText");
    auto price = integer(value, "unitPriceMinor");
    auto total = integer(value, "totalMinor");
    // Each of the five fields is required, and unknown keys are ignored. The amounts have no range
    // of their own, so zero and negative values pass.
    if (!id || !name || !qty || !price || !total)
        return std::nullopt;
    return DisplayLine { *id, *name, *qty, *price, *total };
}

json DisplayRow::toJson() const
{
    json out = json::object();
    out["kind"] = utf8(displayRowKindName(kind));
    out["label"] = utf8(label);
    out["amountMinor"] = amountMinor;
    out["sign"] = utf8(sign);
    return out;
}

std::optional<DisplayRow> DisplayRow::tryParse(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto kindIt = value.find("kind");
    const auto kind = kindIt == value.end() ? std::nullopt : displayRowKindFromKey(*kindIt);
    auto label = boundedText(value, "label");
    auto amount = integer(value, "amountMinor");
    const auto signIt = value.find("sign");
    if (!kind || !label || !amount || signIt == value.end() || !signIt->is_string())
        return std::nullopt;
    const std::string& sign = signIt->get_ref<const std::string&>();
    // The three accepted spellings already bound the length, so the sign does not go through
    // boundedText.
    if (sign != "" && sign != "+" && sign != "-")
        return std::nullopt;
    return DisplayRow { *kind, *label, *amount, QString::fromStdString(sign) };
}

json DisplayState::toJson() const
{
    // ordered_json keeps insertion order, so the sequence of these assignments is the order of the
    // keys in the message.
    json out = json::object();
    out["v"] = 1;
    out["mode"] = utf8(displayModeName(mode));
    out["phase"] = utf8(displayPhaseName(phase));
    out["locale"] = utf8(locale);
    out["currency"] = utf8(currency);
    out["store"] = store.toJson();
    json lineList = json::array();
    for (const DisplayLine& line : lines)
        lineList.push_back(line.toJson());
    out["lines"] = std::move(lineList);
    out["more"] = more;
    json rowList = json::array();
    for (const DisplayRow& row : rows)
        rowList.push_back(row.toJson());
    out["rows"] = std::move(rowList);
    out["totalMinor"] = totalMinor;
    out["secondary"] = optionalText(secondary);
    return out;
}

std::string DisplayState::toJsonText() const
{
    return toJson().dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<DisplayState> DisplayState::tryParse(const json& value, const QString& appSupportDir)
{
    if (!value.is_object())
        return std::nullopt;
    const auto v = value.find("v");
    // Any JSON number is read as a double here, so a version written as 1 or as 1.0 is accepted,
    // but the text "1" is not.
    if (v == value.end() || !v->is_number() || v->get<double>() != 1.0)
        return std::nullopt;
    const auto modeIt = value.find("mode");
    const auto phaseIt = value.find("phase");
    const auto mode = modeIt == value.end() ? std::nullopt : displayModeFromKey(*modeIt);
    const auto phase = phaseIt == value.end() ? std::nullopt : displayPhaseFromKey(*phaseIt);
    const auto locale = boundedText(value, "locale");
    const auto currency = boundedText(value, "currency");
    const auto more = integer(value, "more");
    const auto total = integer(value, "totalMinor");
    // The value of more is a count of left-out lines and must not be negative; the total may be.
    if (!mode || !phase || !locale || !currency || !more || *more < 0 || !total)
        return std::nullopt;

    const auto storeIt = value.find("store");
    if (storeIt == value.end() || !storeIt->is_object())
        return std::nullopt;
    const auto storeName = boundedText(*storeIt, "name");
    if (!storeName)
        return std::nullopt;
    // Missing and null both mean that there is no logo. A path that safeLogoFile refuses fails the
    // whole state here, whereas buildDisplayState just sends the state without it.
    std::optional<QString> logo;
    const auto logoIt = storeIt->find("logoFile");
    if (logoIt != storeIt->end() && !logoIt->is_null()) {
        if (!logoIt->is_string())
            return std::nullopt;
        logo = safeLogoFile(QString::fromStdString(logoIt->get_ref<const std::string&>()), appSupportDir);
        if (!logo)
            return std::nullopt;
    }

    const auto linesIt = value.find("lines");
    const auto rowsIt = value.find("rows");
    // The array sizes are checked before any entry is converted, so an oversized list is refused
    // without building its lines.
    if (linesIt == value.end() || !linesIt->is_array() || linesIt->size() > kDisplayMaxLines)
        return std::nullopt;
    if (rowsIt == value.end() || !rowsIt->is_array() || rowsIt->size() > kDisplayMaxRows)
        return std::nullopt;

    std::optional<QString> secondary;
    const auto secondaryIt = value.find("secondary");
    if (secondaryIt != value.end() && !secondaryIt->is_null()) {
        // boundedText gives nothing for a missing key as well as for a bad value. The test above
        // sorts out absence first; otherwise a valid message without this text would be rejected.
        secondary = boundedText(value, "secondary");
        if (!secondary)
            return std::nullopt;
    }

    DisplayState state;
    state.mode = *mode;
    state.phase = *phase;
    state.locale = *locale;
    state.currency = *currency;
    state.store = DisplayStore { *storeName, logo };
    state.more = *more;
    state.totalMinor = *total;
    state.secondary = secondary;
    // An entry can still fail at this point. The partly filled state is then discarded, so the
    // caller gets no shortened list.
    for (const json& entry : *linesIt) {
        auto line = DisplayLine::tryParse(entry);
        if (!line)
            return std::nullopt;
        state.lines.push_back(std::move(*line));
    }
    for (const json& entry : *rowsIt) {
        auto row = DisplayRow::tryParse(entry);
        if (!row)
            return std::nullopt;
        state.rows.push_back(std::move(*row));
    }
    return state;
}

DisplayState buildDisplayState(const QString& currency, const QString& locale, DisplayMode mode, DisplayPhase phase,
    const QString& storeName, const DisplayStateContent& content, const QString& appSupportDir)
{
    DisplayState state;
    state.mode = mode;
    // The phase starts as idle and takes the caller's value only past the check below. In the
    // modes off and logo the message therefore carries no lines, rows or total, whatever content
    // was passed.
    state.phase = DisplayPhase::idle;
    state.locale = locale;
    state.currency = currency;
    state.store = DisplayStore { shortDisplayText(storeName), safeLogoFile(content.logoFile, appSupportDir) };
    if (mode != DisplayMode::prices || phase == DisplayPhase::idle)
        return state;

    state.phase = phase;
    // Lines are dropped from the front. With 130 lines, skip is 30: indexes 30 to 129 are sent in
    // their order, and more tells the display that 30 are not shown.
    const size_t skip = content.lines.size() > kDisplayMaxLines ? content.lines.size() - kDisplayMaxLines : 0;
    state.more = static_cast<int64_t>(skip);
    for (size_t i = skip; i < content.lines.size(); ++i) {
        const DisplayLine& line = content.lines[i];
        state.lines.push_back(DisplayLine { shortDisplayText(line.id), shortDisplayText(line.name),
            shortDisplayText(line.qtyText), line.unitPriceMinor, line.totalMinor });
    }
    for (const DisplayRow& row : content.rows)
        state.rows.push_back(DisplayRow { row.kind, shortDisplayText(row.label), row.amountMinor, row.sign });
    if (content.secondary)
        state.secondary = shortDisplayText(*content.secondary);
    state.totalMinor = content.totalMinor;
    return state;
}

} // namespace tarlex
