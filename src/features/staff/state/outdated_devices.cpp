/*
 * Turns the stored list of devices on an older version into typed entries and works out from it
 * whether a member can be switched to sign-in without PIN. The text reaches the decoder in two
 * ways: the provider decodes it when the watch reports a different text, and loadWithoutPinCheck
 * reads it once for an immediate answer. withoutPinCheckFor then weighs the devices against the
 * member rows, and the WithoutPinCheck methods put the outcome into localized text.
 */
#include "features/staff/state/outdated_devices.h"

#include "core/json_text.h"
#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "l10n/gen/app_localizations.h"

#include <QStringList>

#include <memory>

namespace tarlex::staff {

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // A value that is not a string becomes its JSON text: the number 3 gives "3", null gives
    // "null". The replace handler substitutes invalid UTF-8, where the default handler would
    // throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

std::vector<OutdatedDevice> decodeOutdatedDevices(const std::optional<QString>& text)
{
    std::vector<OutdatedDevice> devices;
    if (!text || text->isEmpty())
        return devices;
    const std::optional<Json> value = readJsonText(*text);
    if (!value || !value->is_array())
        return devices;
    for (const Json& element : *value) {
        // A damaged element costs only itself. The others are kept, since their number goes into
        // the block decision.
        if (!element.is_object())
            continue;
        OutdatedDevice device;
        if (const auto name = element.find("deviceName"); name != element.end() && name->is_string())
            device.deviceName = nonEmpty(textOf(*name).trimmed());
        QString version;
        if (const auto found = element.find("appVersion"); found != element.end())
            version = textOf(*found);
        // Takes what stands before the first "+": "2.4.1+87" gives "2.4.1", "+87" gives none. An
        // entry with neither name nor version is still added and counts as a device.
        device.appVersion = nonEmpty(version.section(QLatin1Char('+'), 0, 0).trimmed());
        devices.push_back(std::move(device));
    }
    return devices;
}

const state::StreamProvider<std::vector<OutdatedDevice>> outdatedDevicesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<OutdatedDevice>> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // The watch reports every change of the table; only a new text is decoded again.
        auto last = std::make_shared<std::optional<std::optional<QString>>>();
        keepWatch(ref,
            kv->watch(QString::fromLatin1(kDevicesNeedingUpdateKey),
                streamHandler<std::optional<QString>>(sink,
                    [sink, last](const std::optional<QString>& text) {
                        // The outer optional tells whether anything was reported yet, the inner
                        // one whether a text was stored. The first report therefore passes even
                        // when it is none, and watchers get an empty list instead of no value.
                        if (last->has_value() && **last == text)
                            return;
                        *last = text;
                        sink.add(decodeOutdatedDevices(text));
                    })),
            kv);
    },
    { .name = "outdatedDevicesProvider", .autoDispose = true });

WithoutPinCheck withoutPinCheckFor(
    const std::vector<OutdatedDevice>& devices, const std::vector<MemberRow>& members, const QString& userId)
{
    if (devices.empty())
        return {};
    const MemberRow* target = nullptr;
    int othersWithPin = 0;
    for (const MemberRow& member : members) {
        // The target is matched before the active test, so a deactivated target is found too and
        // is not counted among the others. With A (active, hash), B (active, no hash) and C
        // (deactivated, hash), target A leaves othersWithPin at 0.
        if (member.userId == userId)
            target = &member;
        else if (member.isActive && member.pinHash && !member.pinHash->isEmpty())
            ++othersWithPin;
    }
    // For an unknown id the devices are kept without a block, so warning() still has text and
    // blockText() has none.
    if (!target)
        return { .devices = devices };
    const bool hasPin = target->pinHash && !target->pinHash->isEmpty();
    return { .devices = devices,
        .block = withoutPinBlock(othersWithPin, int(devices.size()), hasPin, target->roleKey) };
}

WithoutPinCheck loadWithoutPinCheck(state::ProviderContainer& container, const QString& userId)
{
    // Reads the repository directly, so the answer does not depend on the provider having
    // delivered a value already.
    const std::vector<OutdatedDevice> devices = decodeOutdatedDevices(
        container.read(kvRepositoryProvider)->read(QString::fromLatin1(kDevicesNeedingUpdateKey)));
    if (devices.empty())
        return {};
    return withoutPinCheckFor(devices, container.read(storeRepositoryProvider)->members(true), userId);
}

QString WithoutPinCheck::deviceList(const AppLocalizations& texts, bool rightToLeft) const
{
    QStringList entries;
    for (const OutdatedDevice& device : devices) {
        // The name sits in a first-strong isolate and the version below in a left-to-right one, so
        // neither reorders the brackets and commas around it in mixed-direction text.
        QString entry = QChar(0x2068) + device.deviceName.value_or(texts.staffUnnamedDevice()) + QChar(0x2069);
        if (device.appVersion)
            entry += QStringLiteral(" (") + QChar(0x2066) + *device.appVersion + QChar(0x2069) + QLatin1Char(')');
        entries.append(entry);
    }
    return entries.join(rightToLeft ? QStringLiteral("\u060C ") : QStringLiteral(", "));
}

std::optional<QString> WithoutPinCheck::warning(const AppLocalizations& texts, bool rightToLeft) const
{
    if (devices.empty())
        return std::nullopt;
    return texts.staffWithoutPinOldAppWarn(deviceList(texts, rightToLeft));
}

std::optional<QString> WithoutPinCheck::blockText(const AppLocalizations& texts, bool rightToLeft) const
{
    if (!block)
        return std::nullopt;
    const QString list = deviceList(texts, rightToLeft);
    return *block == WithoutPinBlock::owner ? texts.staffUpdateAppsFirstOwner(list)
                                            : texts.staffUpdateAppsFirstNobody(list);
}

} // namespace tarlex::staff
