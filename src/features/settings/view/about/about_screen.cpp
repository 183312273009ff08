/*
 * Shows the product, version, update channel and licences on one settings page. The screen follows
 * the device info and update channel providers and replaces the whole page on each notification,
 * so the page's widgets hold no state that must survive a change. productCard reads both providers
 * as it builds, and the licence sheet is made on demand from a fixed table.
 */
#include "features/settings/view/about/about_screen.h"

#include "core/state/provider_container.h"
#include "data/device/device_info.h"
#include "data/providers/settings_providers.h"
#include "features/settings/view/about/progress_strip.h"
#include "features/settings/view/about/update_card.h"
#include "features/settings/view/hub/hub_icons.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/section_card.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/info_row.h"
#include "ui/settings/settings_group.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/brand_mark.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::settings_about {

namespace {

namespace icons = settings_hub::icons;

// The software the program is built from, with the licence each comes under.
struct Licence {
    // Both texts are later read with fromLatin1, so entries must stay within Latin-1.
    const char* software;
    const char* licence;
};
constexpr Licence kLicences[] = {
    { "Qt 6", "LGPL-3.0" },
    { "SQLite", "Public Domain" },
    { "nlohmann/json", "MIT" },
    { "libsodium", "ISC" },
    { "libargon2", "CC0-1.0 / Apache-2.0" },
    { "libzip", "BSD-3-Clause" },
    { "Lucide", "ISC" },
    { "IBM Plex", "OFL-1.1" },
    { "Noto Kufi Arabic", "OFL-1.1" },
};

// The key becomes the row's object name. The row is in no layout yet; the caller adds it.
ui::InfoRow* infoRow(const char* key, ui::InfoRowOptions options, QWidget& parent)
{
    auto* row = new ui::InfoRow(std::move(options), &parent);
    row->setObjectName(QString::fromLatin1(key));
    return row;
}

} // namespace

AboutScreen::AboutScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("about-screen"));
    ui::attachContainerScope(*this, container);
    // The layout must exist before the first rebuild(), which adds the page to it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(deviceInfoProvider);
    m_subscriber->watch(updateChannelProvider);
    // Builds the first page directly, without waiting for a provider to change; later pages come
    // from the subscriber's callback.
    rebuild();
}

AboutScreen::~AboutScreen() = default;

void AboutScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    if (m_page) {
        // The old page has to go before m_page is overwritten, or the layout would end up holding
        // two pages.
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = new ui::SettingsPage(
        { .title = l.settingsAboutTitle(),
            .subtitle = l.settingsAboutSubtitle(),
            .children =
                [this](QWidget& parent, const ui::KPageLayout&) {
                    const AppLocalizations texts = ui::catalogueOf(&parent);
                    auto* licences = new ui::SettingsTile({ .icon = icons::licences.codePoint,
                                                              .title = texts.settingsAboutLicenses(),
                                                              .onTap = [this] { showLicences(); } },
                        &parent);
                    licences->setObjectName(QStringLiteral("about-licences"));
                    auto* licenceCard = new ui::SectionCard({ .padding = QMargins() }, licences, &parent);
                    // The order of this list is the order on the page: product, update, licences.
                    return std::vector<QWidget*> { productCard(parent), new UpdateCard(m_container, &parent),
                        licenceCard };
                },
            .storageKey = QStringLiteral("about-screen") },
        this);
    layout()->addWidget(m_page);
}

// Builds the card for three states of the device info. While it loads, a progress strip stands in
// for the version rows; once there is a value, the version, build and device rows appear; after an
// error without a value, only the channel row is left under the brand.
QWidget* AboutScreen::productCard(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(16);
    // Top alignment keeps the mark beside the product name when the tagline wraps to more lines.
    brand->addWidget(new shell::BrandMark(56, l.commonAppNameShort(), body), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* product = ui::plainTextLabel(l.settingsAboutProduct(), theme.text().titleLarge, body);
    product->setObjectName(QStringLiteral("about-product"));
    names->addWidget(product);
    QLabel* tagline = ui::plainTextLabel(
        l.commonAppTagline(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
    tagline->setWordWrap(true);
    names->addWidget(tagline);
    // Takes up spare height, so the two texts stay together at the top beside a taller mark.
    names->addStretch(1);
    brand->addLayout(names, 1);
    column->addLayout(brand);
    column->addSpacing(16);

    const state::AsyncValue<DeviceInfo> info = m_container.read(deviceInfoProvider);
    // Taken from `info`, which therefore has to stay in scope until the last row is built.
    const DeviceInfo* device = info.valueOrNull();
    // An error also ends the waiting; without that check, a failed read would show the strip for
    // good.
    if (!device && !info.hasError()) {
        auto* waiting = new QWidget(body);
        waiting->setObjectName(QStringLiteral("about-loading"));
        auto* waitingColumn = new QVBoxLayout(waiting);
        waitingColumn->setContentsMargins(0, 0, 0, 0);
        waitingColumn->addWidget(new ProgressStrip(std::nullopt, waiting));
        column->addWidget(waiting);
    }
    if (device) {
        column->addWidget(infoRow("about-version",
            { .label = l.settingsAboutVersionLabel(), .value = device->appVersion, .ltr = true }, *body));
        // An empty build text gets no row, rather than a label without a value.
        if (!device->appBuild.isEmpty())
            column->addWidget(infoRow("about-build",
                { .label = l.settingsAboutBuildLabel(), .value = device->appBuild, .ltr = true }, *body));
    }
    // A channel other than "beta" is shown as stable.
    const bool beta = m_container.read(updateChannelProvider) == QStringLiteral("beta");
    column->addWidget(infoRow("about-channel",
        { .label = l.settingsAboutChannel(), .value = beta ? l.settingsChannelBeta() : l.settingsChannelStable() },
        *body));
    // Kept apart from the block above so that the device row comes after the channel row, which
    // does not depend on the device info.
    if (device)
        column->addWidget(
            infoRow("about-device", { .label = l.commonDevice(), .value = device->osVersion, .ltr = true }, *body));

    auto* card = new ui::SectionCard({ .padding = QMargins(16, 16, 16, 16) }, body, &parent);
    card->setObjectName(QStringLiteral("about-product-card"));
    return card;
}

// Reads the device info at the moment of the tap. The sheet opens even when there is none yet; its
// head then shows the mark alone.
void AboutScreen::showLicences()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const state::AsyncValue<DeviceInfo> info = m_container.read(deviceInfoProvider);
    const QString version = info.valueOrNull() ? info.valueOrNull()->appVersionWithBuild() : QString();
    // The version is captured by value, so the builder does not depend on this function's locals.
    ui::showAdaptiveSheet(this,
        { .builder = [version](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
             auto* box = new QWidget(&parent);
             box->setObjectName(QStringLiteral("about-licence-list"));
             auto* column = new QVBoxLayout(box);
             column->setContentsMargins(0, 0, 0, 0);
             column->setSpacing(8);
             auto* head = new QHBoxLayout;
             head->setSpacing(12);
             head->addWidget(new shell::BrandMark(48, ui::catalogueOf(&parent).commonAppNameShort(), box));
             // Either the version or an empty stretch fills the rest of the line, which keeps the
             // mark at its leading edge.
             if (!version.isEmpty())
                 head->addWidget(new ui::LtrText(version, {}, box), 1);
             else
                 head->addStretch(1);
             column->addLayout(head);
             // Rows follow the table's order, so a new library needs only an entry in kLicences.
             for (const Licence& entry : kLicences) {
                 auto* row = new ui::InfoRow({ .label = QString::fromLatin1(entry.software),
                                                 .value = QString::fromLatin1(entry.licence),
                                                 .ltr = true,
                                                 .muted = true },
                     box);
                 column->addWidget(row);
             }
             return box;
         },
            .title = l.settingsAboutLicenses() });
}

} // namespace tarlex::settings_about
