#pragma once

// The keyboard-scanner settings of this device: which key ends a code, how fast the scanner
// types, how long a pause ends a code that has no end key, and whether adding to the cart
// beeps. They are kept as one JSON object in the device's key-value store and mirrored into
// the settings in force, which the wedge listener, the burst guards, the till's burst detector
// and the add feedback read at the moment they need them.

#include "core/state/async_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace tarlex {
class KvRepository;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::scanner {

// The key that closes a code.
enum class ScanSuffix { enter, tab, none };
// How fast the scanner types; each speed allows a longest gap between two keys of a burst.
enum class ScanSpeed { fast, normal, slow };

// The stored key of each value is its name.
QString scanSuffixKey(ScanSuffix suffix);
// Any other text (or none) gives `enter`.
ScanSuffix parseScanSuffix(const std::optional<QString>& key);
QString scanSpeedKey(ScanSpeed speed);
// Any other text (or none) gives `normal`.
ScanSpeed parseScanSpeed(const std::optional<QString>& key);
// The longest gap between two keys of one burst: fast 20 ms, normal 30 ms, slow 70 ms.
std::chrono::microseconds scanSpeedMaxGap(ScanSpeed speed);

// The key-value key of the stored settings.
inline constexpr const char* kScannerSettingsKey = "scannerSettings";

struct ScannerSettings {
    // A stored pause outside this range is read as the default.
    static constexpr int kMinEndPauseMs = 50;
    static constexpr int kMaxEndPauseMs = 2000;
    static constexpr int kDefaultEndPauseMs = 100;

    ScanSuffix suffix = ScanSuffix::enter;
    ScanSpeed speed = ScanSpeed::normal;
    // Only meaningful with suffix `none`.
    int endPauseMs = kDefaultEndPauseMs;
    // Beep (and buzz where a device can) when something is added to the cart.
    bool feedback = true;

    struct Changes {
        std::optional<ScanSuffix> suffix = std::nullopt;
        std::optional<ScanSpeed> speed = std::nullopt;
        std::optional<int> endPauseMs = std::nullopt;
        std::optional<bool> feedback = std::nullopt;
    };
    ScannerSettings copyWith(const Changes& changes) const;

    std::chrono::microseconds maxGap() const { return scanSpeedMaxGap(speed); }
    // The pause after the last key that ends a code without an end key: the stored pause,
    // but never shorter than the speed's gap (whole milliseconds) plus 30 ms.
    std::chrono::milliseconds endPause() const;

    // {"suffix", "speed", "endPauseMs", "feedback"} in this order.
    nlohmann::ordered_json toJson() const;
    // Field by field: a missing, mistyped or out-of-range field gives its default; no object
    // gives the default settings.
    static ScannerSettings fromJson(const std::optional<nlohmann::ordered_json>& json);
    // "ScannerSettings(enter, normal, 100 ms, feedback: true)".
    QString toString() const;

    friend bool operator==(const ScannerSettings&, const ScannerSettings&) = default;
};

// The stored settings, again after every change of the store; the defaults when nothing
// readable is stored.
extern const state::StreamProvider<ScannerSettings> scannerSettingsProvider;

// The settings in force: the defaults until the stored settings arrive, then every stored
// value as it arrives (also after every save); never reset afterwards. Listeners hear of it
// only when the settings change by value.
class ActiveScannerSettings final : public state::Notifier<ScannerSettings> {
public:
    ScannerSettings build(state::Ref& ref) override;
    // For screens and tests that set the settings in force without storing them.
    void set(ScannerSettings settings) { setState(settings); }

private:
    bool m_building = false;
};
extern const state::NotifierProvider<ActiveScannerSettings> activeScannerSettingsProvider;

// Keeps the settings in force following the stored settings for as long as it is listened
// to: the root of the program listens for its whole life, so stored settings reach the
// settings in force shortly after start and after every save.
extern const state::Provider<bool> scannerSettingsLinkProvider;

// The settings in force now (read at the moment they are needed, e.g. at every key).
ScannerSettings activeScannerSettings(state::ProviderContainer& container);

// Writes the whole object under "scannerSettings"; a failure of the store propagates and
// leaves the old value.
void saveScannerSettings(KvRepository& kv, const ScannerSettings& settings);

// Whether a sound plays when an item is added: `feedback` of the stored settings, or of the
// settings in force while the stored ones are not loaded.
extern const state::Provider<bool> addSoundOnProvider;

// Saves the settings (the loaded ones, else those in force) with `feedback` set to `on`;
// returns once the write is done. A failure of the store propagates.
void setAddSound(state::ProviderContainer& container, bool on);

} // namespace tarlex::scanner
