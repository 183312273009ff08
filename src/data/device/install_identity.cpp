#include "data/device/install_identity.h"

#include "core/json_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>

#include <filesystem>

#include <unistd.h>

namespace tarlex {

namespace {

const QString kFileName = QStringLiteral("install.json");

// The one in-memory identity of this process.
std::optional<InstallIdentity>& memoryIdentity()
{
    static std::optional<InstallIdentity> identity;
    return identity;
}

InstallIdentity inMemory(const std::function<InstallIdentity()>& make)
{
    std::optional<InstallIdentity>& kept = memoryIdentity();
    if (!kept) {
        kept = make();
        kept->persisted = false;
    }
    return *kept;
}

QString isoUtc(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), error);
    return !error;
}

// Writes the file beside itself first, flushed to the disk, then moves it into place.
bool writeIdentity(const QString& directory, const InstallIdentity& identity)
{
    if (!QDir().mkpath(directory))
        return false;
    const QString path = QDir(directory).filePath(kFileName);
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::string text = identity.toJson().dump();
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.flush()
        || ::fsync(file.handle()) != 0) {
        file.close();
        return false;
    }
    file.close();
    return renameOver(temporary, path);
}

} // namespace

std::optional<InstallIdentity> InstallIdentity::tryParse(const QString& text)
{
    static const QRegularExpression uuidPattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    const std::optional<nlohmann::ordered_json> value = readJsonText(text);
    if (!value || !value->is_object())
        return std::nullopt;
    const auto id = value->find("installId");
    if (id == value->end() || !id->is_string())
        return std::nullopt;
    const QString installId = QString::fromStdString(id->get<std::string>());
    if (!uuidPattern.match(installId).hasMatch())
        return std::nullopt;
    InstallIdentity identity { .installId = installId.toLower(), .createdAt = std::nullopt, .persisted = true };
    const auto created = value->find("createdAt");
    if (created != value->end() && created->is_string()) {
        const QDateTime time
            = QDateTime::fromString(QString::fromStdString(created->get<std::string>()), Qt::ISODateWithMs);
        if (time.isValid())
            identity.createdAt = time.toUTC();
    }
    return identity;
}

nlohmann::ordered_json InstallIdentity::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["v"] = 1;
    object["installId"] = installId.toStdString();
    object["createdAt"] = createdAt ? nlohmann::ordered_json(isoUtc(*createdAt).toStdString()) : nullptr;
    return object;
}

InstallIdentityStore::InstallIdentityStore()
    : InstallIdentityStore(Sources {
        .directory = []() -> std::optional<QString> {
            const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            if (dir.isEmpty())
                return std::nullopt;
            return dir;
        },
        .newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); },
        .now = [] { return QDateTime::currentDateTimeUtc(); },
    })
{
}

InstallIdentityStore::InstallIdentityStore(Sources sources)
    : m_sources(std::move(sources))
{
}

InstallIdentity InstallIdentityStore::loadOrCreate() const
{
    const auto fresh = [this] {
        return InstallIdentity {
            .installId = m_sources.newId(), .createdAt = m_sources.now().toUTC(), .persisted = true
        };
    };
    const std::optional<QString> directory = m_sources.directory ? m_sources.directory() : std::nullopt;
    if (!directory || directory->isEmpty())
        return inMemory(fresh);
    const QString path = QDir(*directory).filePath(kFileName);
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return inMemory(fresh);
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return inMemory(fresh);
        file.close();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        if (utf8.hasError())
            return inMemory(fresh);
        if (std::optional<InstallIdentity> identity = InstallIdentity::tryParse(text))
            return *identity;
        if (!renameOver(path, path + QStringLiteral(".broken")))
            return inMemory(fresh);
    }
    const InstallIdentity made = fresh();
    if (!writeIdentity(*directory, made))
        return inMemory([&made] { return made; });
    return made;
}

} // namespace tarlex
