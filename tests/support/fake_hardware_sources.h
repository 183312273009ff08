#pragma once

#include "data/device/hwid_reader.h"

#include <QStringList>

#include <map>
#include <vector>

namespace tarlex::test {

// The operating system as a test sets it up: file contents by path, command outputs by
// program and first argument, environment variables and the platform's device information.
class FakeHardwareSources final : public HardwareSources {
public:
    std::optional<QString> readTextFile(const QString& path) override
    {
        const auto found = files.find(path);
        return found == files.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    std::optional<QString> runCommand(
        const QString& program, const QStringList& arguments, std::chrono::milliseconds) override
    {
        commands.push_back(program + QLatin1Char(' ') + arguments.value(0));
        const auto found = outputs.find(program + QLatin1Char(' ') + arguments.value(0));
        return found == outputs.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    std::optional<QString> environment(const QString& name) override
    {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    std::optional<QString> androidId() override { return android; }
    std::optional<QString> iosVendorId() override { return vendor; }
    std::optional<QString> macosSystemGuid() override { return systemGuid; }

    std::map<QString, QString> files;
    // Keyed by the program's path, a blank and its first argument.
    std::map<QString, QString> outputs;
    std::map<QString, QString> variables;
    std::optional<QString> android;
    std::optional<QString> vendor;
    std::optional<QString> systemGuid;
    std::vector<QString> commands;
};

} // namespace tarlex::test
