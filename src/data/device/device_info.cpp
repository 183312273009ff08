#include "data/device/device_info.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>
#include <future>

#ifndef TARLEX_APP_VERSION
#define TARLEX_APP_VERSION ""
#endif
#ifndef TARLEX_APP_BUILD
#define TARLEX_APP_BUILD ""
#endif

namespace tarlex {

namespace {

QString defaultName(DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::macos:
        return QStringLiteral("Mac");
    case DevicePlatform::android:
        return QStringLiteral("Android");
    case DevicePlatform::ios:
        return QStringLiteral("iPhone/iPad");
    case DevicePlatform::windows:
        return QStringLiteral("Windows PC");
    case DevicePlatform::linux:
        return QStringLiteral("Linux PC");
    case DevicePlatform::web:
        return QStringLiteral("Browser");
    }
    return QStringLiteral("Linux PC");
}

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

QString devicePlatformName(DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::android:
        return QStringLiteral("android");
    case DevicePlatform::windows:
        return QStringLiteral("windows");
    case DevicePlatform::macos:
        return QStringLiteral("macos");
    case DevicePlatform::ios:
        return QStringLiteral("ios");
    case DevicePlatform::linux:
        return QStringLiteral("linux");
    case DevicePlatform::web:
        return QStringLiteral("web");
    }
    return QStringLiteral("linux");
}

DevicePlatform currentDevicePlatform()
{
#if defined(Q_OS_ANDROID)
    return DevicePlatform::android;
#elif defined(Q_OS_WIN)
    return DevicePlatform::windows;
#elif defined(Q_OS_IOS)
    return DevicePlatform::ios;
#elif defined(Q_OS_MACOS)
    return DevicePlatform::macos;
#elif defined(Q_OS_WASM)
    return DevicePlatform::web;
#else
    return DevicePlatform::linux;
#endif
}

QString clampText(const QString& text, int max)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= max)
        return trimmed;
    qsizetype keep = max;
    if (max > 0 && QChar::isHighSurrogate(trimmed.at(max - 1).unicode()))
        keep = max - 1;
    QString cut = trimmed.left(keep);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut;
}

QString androidDeviceName(const QString& manufacturer, const QString& model)
{
    const QString maker = manufacturer.trimmed();
    const QString type = model.trimmed();
    const QString capitalised = maker.isEmpty() ? maker : maker.left(1).toUpper() + maker.mid(1);
    if (type.isEmpty())
        return maker.isEmpty() ? QStringLiteral("Android") : capitalised;
    if (maker.isEmpty() || type.toLower().startsWith(maker.toLower()))
        return type;
    return capitalised + QLatin1Char(' ') + type;
}

QString DeviceInfo::appVersionWithBuild() const
{
    return appBuild.isEmpty() ? appVersion : appVersion + QLatin1Char('+') + appBuild;
}

nlohmann::ordered_json DeviceInfo::toRegisterJson(const std::optional<QString>& displayName) const
{
    const std::optional<QString> given = nonBlank(displayName);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["fingerprint"] = fingerprint.toStdString();
    object["hwid"] = hwid.hwid.toStdString();
    object["hwidSource"] = hwidSourceName(hwid.source).toStdString();
    object["platform"] = devicePlatformName(platform).toStdString();
    object["name"] = clampText(given ? *given : name, 60).toStdString();
    object["appVersion"] = clampText(appVersionWithBuild(), 40).toStdString();
    object["osVersion"] = clampText(osVersion, 80).toStdString();
    object["capabilities"] = nlohmann::ordered_json::array({ "deleteCode" });
    if (const std::optional<QString> value = nonBlank(model))
        object["model"] = clampText(*value, 80).toStdString();
    if (const std::optional<QString> value = nonBlank(manufacturer))
        object["manufacturer"] = clampText(*value, 60).toStdString();
    return object;
}

QString DeviceInfo::toString() const
{
    return QStringLiteral("DeviceInfo(") + devicePlatformName(platform) + QStringLiteral(", ") + name
        + QStringLiteral(", ") + osVersion + QStringLiteral(", ") + appVersionWithBuild() + QStringLiteral(", hwid ")
        + hwid.hwid + QLatin1Char(')');
}

DeviceInfoService::Readers DeviceInfoService::defaultReaders()
{
    return {
        .describeDevice = [] { return DeviceDescription {}; },
        .readAppVersion =
            [] {
                QString version = QCoreApplication::applicationVersion();
                if (version.isEmpty())
                    version = QStringLiteral(TARLEX_APP_VERSION);
                return AppVersion { .version = version, .build = QStringLiteral(TARLEX_APP_BUILD) };
            },
        .readDeviceModel = [] { return DeviceModel {}; },
    };
}

DeviceInfoService::DeviceInfoService(
    DevicePlatform platform, InstallIdentityStore store, HwidReader hwid, Readers readers)
    : m_platform(platform)
    , m_store(std::move(store))
    , m_hwid(std::move(hwid))
    , m_readers(std::move(readers))
{
}

DeviceInfo DeviceInfoService::load() const
{
    const InstallIdentity identity = m_store.loadOrCreate();
    // The hardware read may wait on the platform's tools; the other reads run meanwhile.
    std::future<HwidInfo> hwid
        = std::async(std::launch::async, [this, id = identity.installId] { return m_hwid.read(id); });

    DeviceDescription description;
    try {
        if (m_readers.describeDevice)
            description = m_readers.describeDevice();
    } catch (const std::exception&) {
        description = {};
    }
    AppVersion version;
    try {
        if (m_readers.readAppVersion)
            version = m_readers.readAppVersion();
    } catch (const std::exception&) {
        version = {};
    }
    DeviceModel model;
    try {
        if (m_readers.readDeviceModel)
            model = m_readers.readDeviceModel();
    } catch (const std::exception&) {
        model = {};
    }

    DeviceInfo info;
    info.installId = identity.installId;
    info.installPersisted = identity.persisted;
    info.hwid = hwid.get();
    info.fingerprint = deviceFingerprint(identity.installId, info.hwid.hwid);
    info.platform = m_platform;
    info.name = nonBlank(description.name).value_or(defaultName(m_platform));
    info.osVersion = nonBlank(description.osVersion).value_or(devicePlatformName(m_platform));
    info.appVersion = nonBlank(version.version).value_or(QStringLiteral("0.0.0"));
    info.appBuild = version.build.trimmed();
    info.model = nonBlank(model.model);
    info.manufacturer = nonBlank(model.manufacturer);
    return info;
}

const state::Provider<std::shared_ptr<const DeviceInfoService>> deviceInfoServiceProvider(
    [](state::Ref&) {
        const DevicePlatform platform = currentDevicePlatform();
        return std::make_shared<const DeviceInfoService>(platform, InstallIdentityStore(),
            HwidReader(platform, std::make_shared<SystemHardwareSources>()), DeviceInfoService::defaultReaders());
    },
    { .name = "deviceInfoServiceProvider" });

const state::FutureProvider<DeviceInfo> deviceInfoProvider(
    [](state::Ref& ref, state::Completer<DeviceInfo> done) {
        const std::shared_ptr<const DeviceInfoService> service = ref.watch(deviceInfoServiceProvider);
        struct Outcome {
            DeviceInfo info;
            std::exception_ptr error;
        };
        auto outcome = std::make_shared<Outcome>();
        QThread* worker = QThread::create([service, outcome] {
            try {
                outcome->info = service->load();
            } catch (...) {
                outcome->error = std::current_exception();
            }
        });
        // The thread object lives on the UI thread: its finished signal is delivered there.
        QObject::connect(worker, &QThread::finished, worker, [worker, outcome, done] {
            if (outcome->error)
                done.fail(outcome->error);
            else
                done.complete(outcome->info);
            worker->deleteLater();
        });
        worker->start();
    },
    { .name = "deviceInfoProvider" });

} // namespace tarlex
