/*
 * Turns the scanner settings into JSON and back, and hands them out through providers.
 * scannerSettingsProvider watches the stored object and parses each version of it;
 * ActiveScannerSettings listens to that stream and keeps the last value that came without an
 * error. Saving writes only to the store, so a change reaches the settings in force by way of the
 * watch, not by a direct call. Parsing reports no errors: a field that can't be used falls back to
 * its default.
 */
#include "platform/scanner/scanner_settings.h"

#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace tarlex::scanner {

namespace {

struct SpeedRow {
    ScanSpeed speed;
    const char* key;
    std::chrono::microseconds maxGap;
};

// speedRow falls back to index 1, so the normal row has to stay in the middle.
constexpr std::array<SpeedRow, 3> kSpeeds { {
    { ScanSpeed::fast, "fast", std::chrono::milliseconds(20) },
    { ScanSpeed::normal, "normal", std::chrono::milliseconds(30) },
    { ScanSpeed::slow, "slow", std::chrono::milliseconds(70) },
} };

constexpr std::array<std::pair<ScanSuffix, const char*>, 3> kSuffixes { {
    { ScanSuffix::enter, "enter" },
    { ScanSuffix::tab, "tab" },
    { ScanSuffix::none, "none" },
} };

// A value that is in no row, such as one cast from a number, is treated as normal instead of
// reading past the table.
const SpeedRow& speedRow(ScanSpeed speed)
{
    const auto row
        = std::find_if(kSpeeds.begin(), kSpeeds.end(), [speed](const SpeedRow& r) { return r.speed == speed; });
    return row == kSpeeds.end() ? kSpeeds[1] : *row;
}

std::optional<QString> textField(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Both bounds are included: 50 and 2000 are kept, while 49, 2001, 100.0 and the text "100" each
// give 100.
int endPauseField(const nlohmann::ordered_json& object)
{
    const auto found = object.find("endPauseMs");
    if (found == object.end())
        return ScannerSettings::kDefaultEndPauseMs;
    // 100.0 is a float to the parser and counts as no integer; a value beyond the range of a
    // signed 64-bit integer is out of range anyway.
    if (found->is_number_unsigned()) {
        // Compared at full width before the cast: 4294967396 would narrow to 100 as an int, but
        // fails the upper bound here.
        const auto value = found->get<uint64_t>();
        if (value >= static_cast<uint64_t>(ScannerSettings::kMinEndPauseMs)
            && value <= static_cast<uint64_t>(ScannerSettings::kMaxEndPauseMs))
            return static_cast<int>(value);
        return ScannerSettings::kDefaultEndPauseMs;
    }
    // The JSON library counts unsigned numbers as integers too, so the unsigned case has to come
    // first. Negative numbers from parsed text get here, and so does an object straight from
    // toJson, which holds a signed int.
    if (found->is_number_integer()) {
        const auto value = found->get<int64_t>();
        if (value >= ScannerSettings::kMinEndPauseMs && value <= ScannerSettings::kMaxEndPauseMs)
            return static_cast<int>(value);
    }
    return ScannerSettings::kDefaultEndPauseMs;
}

std::shared_ptr<KvJson> scannerSettingsField(KvRepository& kv)
{
    return std::make_shared<KvJson>(kv, QString::fromLatin1(kScannerSettingsKey));
}

} // namespace

QString scanSuffixKey(ScanSuffix suffix)
{
    for (const auto& [value, key] : kSuffixes) {
        if (value == suffix)
            return QString::fromLatin1(key);
    }
    return QStringLiteral("enter");
}

ScanSuffix parseScanSuffix(const std::optional<QString>& key)
{
    if (key) {
        for (const auto& [value, name] : kSuffixes) {
            // The comparison is case-sensitive: "tab" matches, "Tab" falls through to enter.
            if (*key == QLatin1String(name))
                return value;
        }
    }
    return ScanSuffix::enter;
}

QString scanSpeedKey(ScanSpeed speed)
{
    return QString::fromLatin1(speedRow(speed).key);
}

ScanSpeed parseScanSpeed(const std::optional<QString>& key)
{
    if (key) {
        for (const SpeedRow& row : kSpeeds) {
            if (*key == QLatin1String(row.key))
                return row.speed;
        }
    }
    return ScanSpeed::normal;
}

std::chrono::microseconds scanSpeedMaxGap(ScanSpeed speed)
{
    return speedRow(speed).maxGap;
}

ScannerSettings ScannerSettings::copyWith(const Changes& changes) const
{
    ScannerSettings next = *this;
    if (changes.suffix)
        next.suffix = *changes.suffix;
    if (changes.speed)
        next.speed = *changes.speed;
    if (changes.endPauseMs)
        next.endPauseMs = *changes.endPauseMs;
    // Tests whether a value was given, not what it is, so a feedback of false is applied as well.
    if (changes.feedback)
        next.feedback = *changes.feedback;
    return next;
}

std::chrono::milliseconds ScannerSettings::endPause() const
{
    // With slow the floor is 70 + 30 = 100 ms, so a stored 50 becomes 100; with fast it is 20 + 30
    // = 50 ms and a stored 50 stays. Without the floor, a gap that is allowed inside a burst could
    // end the code early.
    const auto shortest
        = std::chrono::duration_cast<std::chrono::milliseconds>(maxGap()) + std::chrono::milliseconds(30);
    return std::max(std::chrono::milliseconds(endPauseMs), shortest);
}

nlohmann::ordered_json ScannerSettings::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["suffix"] = scanSuffixKey(suffix).toStdString();
    json["speed"] = scanSpeedKey(speed).toStdString();
    json["endPauseMs"] = endPauseMs;
    json["feedback"] = feedback;
    return json;
}

ScannerSettings ScannerSettings::fromJson(const std::optional<nlohmann::ordered_json>& json)
{
    ScannerSettings settings;
    if (!json || !json->is_object())
        return settings;
    settings.suffix = parseScanSuffix(textField(*json, "suffix"));
    settings.speed = parseScanSpeed(textField(*json, "speed"));
    settings.endPauseMs = endPauseField(*json);
    const auto feedback = json->find("feedback");
    settings.feedback = feedback != json->end() && feedback->is_boolean() ? feedback->get<bool>() : true;
    return settings;
}

QString ScannerSettings::toString() const
{
    return QStringLiteral("ScannerSettings(%1, %2, %3 ms, feedback: %4)")
        .arg(scanSuffixKey(suffix), scanSpeedKey(speed), QString::number(endPauseMs),
            feedback ? QStringLiteral("true") : QStringLiteral("false"));
}

const state::StreamProvider<ScannerSettings> scannerSettingsProvider(
    [](state::Ref& ref, state::StreamSink<ScannerSettings> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // The watch reads through the field, so the field lives as long as the watch.
        std::shared_ptr<KvJson> field = scannerSettingsField(*kv);
        keepWatch(ref,
            field->watch(streamListener<std::optional<nlohmann::ordered_json>>(sink,
                [](const std::optional<nlohmann::ordered_json>& json) { return ScannerSettings::fromJson(json); })),
            field, kv);
    },
    { .name = "scannerSettingsProvider" });

ScannerSettings ActiveScannerSettings::build(state::Ref& ref)
{
    // Each stored value replaces the settings in force; an unreadable store keeps what is in
    // force (the defaults at first).
    // A value that arrives while this builds is taken by the read below.
    m_building = true;
    // Listening starts before the read below, so no value can slip between the two.
    ref.listen(scannerSettingsProvider,
        [this](const state::AsyncValue<ScannerSettings>*, const state::AsyncValue<ScannerSettings>& next) {
            // Loading and error events are dropped here, which is what keeps the last good
            // settings in force.
            if (m_building || next.isLoading() || next.hasError() || !next.hasValue())
                return;
            setState(next.value());
        });
    m_building = false;
    const state::AsyncValue<ScannerSettings> now = ref.read(scannerSettingsProvider);
    if (now.hasValue() && !now.hasError())
        return now.value();
    return ScannerSettings {};
}

const state::NotifierProvider<ActiveScannerSettings> activeScannerSettingsProvider(
    state::ProviderOptions { .name = "activeScannerSettingsProvider" });

const state::Provider<bool> scannerSettingsLinkProvider(
    [](state::Ref& ref) {
        // The empty listener is the point: listening keeps the notifier following the store. The
        // returned true carries no information.
        ref.listen(activeScannerSettingsProvider, [](const ScannerSettings*, const ScannerSettings&) {});
        return true;
    },
    { .name = "scannerSettingsLinkProvider" });

ScannerSettings activeScannerSettings(state::ProviderContainer& container)
{
    return container.read(activeScannerSettingsProvider);
}

void saveScannerSettings(KvRepository& kv, const ScannerSettings& settings)
{
    // The settings in force are not touched here; they follow when the watch delivers the new
    // object.
    scannerSettingsField(kv)->set(settings.toJson());
}

const state::Provider<bool> addSoundOnProvider(
    [](state::Ref& ref) {
        // Stored settings win over those in force, so a call of set() on the notifier does not
        // change the sound once stored ones are loaded.
        const state::AsyncValue<ScannerSettings> stored = ref.watch(scannerSettingsProvider);
        if (stored.hasValue() && !stored.hasError())
            return stored.value().feedback;
        return ref.watch(activeScannerSettingsProvider).feedback;
    },
    { .name = "addSoundOnProvider" });

void setAddSound(state::ProviderContainer& container, bool on)
{
    // Starts from the stored settings, so that a suffix or speed put in force without storing is
    // not written along. With tab, slow and 200 ms stored, turning the sound off writes tab, slow,
    // 200 ms and false.
    const state::AsyncValue<ScannerSettings> stored = container.read(scannerSettingsProvider);
    const ScannerSettings base
        = stored.hasValue() && !stored.hasError() ? stored.value() : activeScannerSettings(container);
    const std::shared_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    saveScannerSettings(*kv, base.copyWith({ .feedback = on }));
}

} // namespace tarlex::scanner
