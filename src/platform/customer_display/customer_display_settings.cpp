/*
 * Turns the customer display setting into JSON and back, and connects it to the key-value
 * repository. Saving goes through toJson(), and the provider maps what its watch delivers through
 * fromJson(), both under the same key. fromJson() starts from the defaults and replaces what it
 * can read, so listeners get usable settings from a missing or damaged value too.
 */
#include "platform/customer_display/customer_display_settings.h"

#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"
#include "l10n/l10n.h"

#include <memory>

namespace tarlex::platform {

namespace {

using Json = nlohmann::ordered_json;

// A screen id this long is no id any platform gives; it reads as the automatic choice.
constexpr qsizetype kDisplayIdLimit = 200;

} // namespace

CustomerDisplaySettings CustomerDisplaySettings::copyWith(
    std::optional<DisplayMode> newMode, std::optional<QString> newDisplay) const
{
    CustomerDisplaySettings next = *this;
    if (newMode)
        next.mode = *newMode;
    // A given but empty text is taken as it is; the length rule is applied by fromJson(), not
    // here.
    if (newDisplay)
        next.display = std::move(*newDisplay);
    return next;
}

Json CustomerDisplaySettings::toJson() const
{
    Json json = Json::object();
    json["v"] = 1;
    json["mode"] = displayModeName(mode).toStdString();
    json["display"] = display.toStdString();
    return json;
}

CustomerDisplaySettings CustomerDisplaySettings::fromJson(const std::optional<Json>& json)
{
    CustomerDisplaySettings settings;
    if (!json || !json->is_object())
        return settings;
    // A missing "mode" keeps the default, and one that is not recognised becomes off; neither
    // stops "display" from being read.
    if (const auto mode = json->find("mode"); mode != json->end())
        settings.mode = displayModeFromKey(*mode).value_or(DisplayMode::off);
    if (const auto display = json->find("display"); display != json->end() && display->is_string()) {
        const QString text = QString::fromStdString(display->get<std::string>());
        // The length is counted after conversion to UTF-16: 199 units are kept, 200 leave "auto".
        if (!text.isEmpty() && text.size() < kDisplayIdLimit)
            settings.display = text;
    }
    return settings;
}

const state::StreamProvider<CustomerDisplaySettings> customerDisplaySettingsProvider(
    [](state::Ref& ref, state::StreamSink<CustomerDisplaySettings> sink) {
        auto kv = ref.watch(kvRepositoryProvider);
        // The field decodes through the bounded JSON reader: a value that is no JSON object
        // arrives as none.
        auto field = std::make_shared<KvJson>(*kv, kCustomerDisplayKey);
        // The watch reads through the field, and the field through the repository.
        keepWatch(ref,
            field->watch(streamListener<std::optional<Json>>(
                sink, [](const std::optional<Json>& value) { return CustomerDisplaySettings::fromJson(value); })),
            field, kv);
    },
    { .name = "customerDisplaySettingsProvider" });

// Replaces the whole object, so both fields are written even if one changed. Start from the
// current settings, for example with copyWith(), to keep the other.
void saveCustomerDisplaySettings(KvRepository& kv, const CustomerDisplaySettings& settings)
{
    KvJson(kv, kCustomerDisplayKey).set(std::optional<Json>(settings.toJson()));
}

QString customerDisplayModeLabel(const AppLocalizations& texts, DisplayMode mode)
{
    // Without a default branch the compiler can warn when a mode is added; the return after the
    // switch covers a value outside the enumeration.
    switch (mode) {
    case DisplayMode::off:
        return texts.customerDisplayModeOff();
    case DisplayMode::prices:
        return texts.customerDisplayModePrices();
    case DisplayMode::logo:
        return texts.customerDisplayModeLogo();
    }
    return texts.customerDisplayModeOff();
}

} // namespace tarlex::platform
