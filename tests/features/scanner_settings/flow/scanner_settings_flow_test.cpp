/*
 * Saves scanner settings through the flow and reads them back from the key-value store, once with
 * working ports and once with a save that throws. Both halves share one store, so the second also
 * shows that the first result survived.
 */
#include "features/scanner_settings/flow/scanner_settings_flow.h"
#include "features/settings/settings_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarlex::scanner_settings::scanner_settings_flow_test {
namespace {

using store_settings::settings_window::SettingsStore;

// Reads and parses the raw stored text instead of asking the flow, so a save is checked
// independently. With nothing stored it returns default settings.
scanner::ScannerSettings storedSettings(SettingsStore& s)
{
    const std::optional<QString> text
        = s.container->read(kvRepositoryProvider)->read(QString::fromLatin1(scanner::kScannerSettingsKey));
    if (!text)
        return {};
    return scanner::ScannerSettings::fromJson(nlohmann::ordered_json::parse(text->toStdString()));
}

// A change of the options is stored whole; one the store refuses answers false and leaves
// the stored settings as they were.
TEST(ScannerSettingsFlow, AChangeIsStoredWholeAndARefusedOneKeepsTheStoredSettings)
{
    SettingsStore s("OWNER");
    const scanner::ScannerSettings next = scanner::ScannerSettings().copyWith(
        { .suffix = scanner::ScanSuffix::none, .endPauseMs = 300, .feedback = false });
    EXPECT_TRUE(ScannerSettingsFlow(scannerSettingsPorts(*s.container)).save(next));
    EXPECT_EQ(storedSettings(s), next);

    // A copy of the real ports with one function replaced: the exception must come back from save
    // as false, not escape.
    ScannerSettingsPorts refusing = scannerSettingsPorts(*s.container);
    refusing.saveSettings = [](const scanner::ScannerSettings&) { throw std::runtime_error("disk full"); };
    EXPECT_FALSE(ScannerSettingsFlow(refusing).save(scanner::ScannerSettings()));
    EXPECT_EQ(storedSettings(s), next);
}

} // namespace
} // namespace tarlex::scanner_settings::scanner_settings_flow_test
