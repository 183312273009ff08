/*
 * Draws the controller's printer groups as headed sections of tiles and draws them anew when the
 * controller reports a change. The search results stay in the controller; the widget adds only
 * view state, such as whether the less likely Bluetooth LE devices are unfolded. A reported change
 * queues a rebuild for a later turn of the event loop, while the unfold button rebuilds at once.
 * The first search is not started here; the refresh button calls start() for later ones. The
 * destructor still uses the controller, so it has to outlive the list.
 */
#include "features/printer_settings/add_printer/view/discovery_list.h"

#include "features/printer_settings/add_printer/state/printer_discovery_controller.h"
#include "features/printer_settings/add_printer/view/entry_texts.h"
#include "features/printer_settings/add_printer/view/printer_entry_tile.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/android_printers.h"
#include "platform/printing/ble_printer_transport.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/focus_by_name.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

using namespace tarlex::printing;

DiscoveryList::DiscoveryList(PrinterDiscoveryController& controller, PrinterPlatform platform,
    std::function<void(TransportPtr)> onPick, std::function<void()> onManual, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_platform(platform)
    , m_onPick(std::move(onPick))
    , m_onManual(std::move(onManual))
{
    setObjectName(QStringLiteral("printer-discovery-list"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
    QPointer<DiscoveryList> self(this);
    // Changes that come in one turn are shown in one rebuild.
    m_listener = m_controller.addListener([self] {
        // When three changes come in one turn, the first sets the flag and queues the timer, the
        // other two return here, and the single rebuild reads the state left by all three.
        if (!self || self->m_rebuildQueued) {
            return;
        }
        self->m_rebuildQueued = true;
        QTimer::singleShot(0, self, [self] {
            if (self) {
                // Cleared before the rebuild, so that a change reported from then on queues a new
                // one instead of being lost.
                self->m_rebuildQueued = false;
                self->rebuild();
            }
        });
    });
}

DiscoveryList::~DiscoveryList()
{
    // The QPointer already makes a late call harmless, but without this the dead entry would stay
    // in the controller's listeners.
    m_controller.removeListener(m_listener);
}

void DiscoveryList::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Created while the old body still stands and applied to the new one at the end, so that
    // replacing the widgets need not cost the user the keyboard focus.
    const ui::FocusByName focus(*this);
    if (m_body) {
        ui::retireWidget(m_body);
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The gap goes between groups only: three groups get two gaps and none above the first.
    bool first = true;
    for (PrinterGroup group : m_controller.groups()) {
        if (!first) {
            column->addSpacing(24);
        }
        first = false;
        column->addWidget(buildGroup(group));
    }
    column->addSpacing(16);
    auto* refreshRow = new QHBoxLayout;
    auto* refresh = new ui::AppButton(
        { .label = l.printingPrinterRefresh(),
            .onPressed = m_controller.anySearching() ? std::function<void()> {}
                                                     : std::function<void()>([this] { m_controller.start(); }),
            .variant = ui::AppButtonVariant::tertiary,
            .icon = entry_texts::refreshIcon() },
        m_body);
    refresh->setObjectName(QStringLiteral("printer-refresh"));
    refreshRow->addWidget(refresh);
    refreshRow->addStretch(1);
    column->addLayout(refreshRow);
    layout()->addWidget(m_body);
    // Shown at once, not on the next turn, so that the list never stands empty in between.
    m_body->show();
    focus.restoreIn(*m_body);
}

// Lays out one section from top to bottom: heading, printers, a note when there is nothing to
// show, the folded Bluetooth LE devices, and last the extras of the network and Bluetooth groups.
QWidget* DiscoveryList::buildGroup(PrinterGroup group)
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* box = new QWidget(m_body);
    box->setObjectName(QStringLiteral("printer-group-") + entry_texts::groupLabel(l, group).toLower().remove(u' '));
    // The object name above is made from the translated label and changes with the language; this
    // number does not.
    box->setProperty("printerGroup", static_cast<int>(group));
    box->setAccessibleName(entry_texts::groupLabel(l, group));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const TransportList all = m_controller.entries(group);
    TransportList shown;
    TransportList others;
    // Only the Bluetooth LE group is split, as devices of many other kinds advertise there too. If
    // five are found and two pass as likely printers, two get tiles and the button below counts
    // three. In other groups everything is shown.
    for (const TransportPtr& t : all) {
        (group != PrinterGroup::ble || isLikelyBlePrinter(*t) ? shown : others).push_back(t);
    }
    const bool searching = m_controller.searching(group);
    column->addWidget(makeGroupHeading(entry_texts::groupIcon(group), entry_texts::groupLabel(l, group),
        entry_texts::groupHint(l, group, m_platform), searching, l.printingSearching(), box));
    addTiles(column, box, shown);
    // A failure is mentioned only when the group found nothing and has stopped searching; once
    // there are printers to pick, they stand without it.
    if (all.empty() && !searching) {
        const std::optional<PrinterFailureKind> failure = m_controller.failure(group);
        // A device without Bluetooth has nothing broken to report: one calm line says so (Windows
        // says what it would need). Red stays for a search that failed.
        const bool noRadio = failure == PrinterFailureKind::unsupported
            && (group == PrinterGroup::ble || group == PrinterGroup::bluetooth);
        // Both branches here use the calm style. An unsupported source in another group, or a
        // Bluetooth failure of another kind, goes to the red note below.
        if (noRadio) {
            column->addWidget(makeNote(group == PrinterGroup::ble && m_platform == PrinterPlatform::windows
                    ? entry_texts::groupFailureText(l, group, m_platform, failure)
                    : l.printingNoBluetooth(),
                false, box));
        } else {
            column->addWidget(failure
                    ? makeNote(entry_texts::groupFailureText(l, group, m_platform, failure), true, box)
                    : makeNote(entry_texts::groupEmpty(l, group), false, box));
        }
    }
    // Devices were found but none looks like a printer. This note and the ones above exclude each
    // other, since those need the group to be entirely empty.
    if (shown.empty() && !others.empty() && !searching) {
        column->addWidget(makeNote(l.printingBleNoLikely(), false, box));
    }
    if (!others.empty()) {
        auto* toggleRow = new QHBoxLayout;
        auto* toggle = new ui::AppButton(
            { .label = m_othersUnfolded ? l.printingBleLess() : l.printingBleMore(static_cast<int>(others.size())),
                .onPressed =
                    [this] {
                        // Kept in the widget rather than in the button, so the devices stay
                        // unfolded when new results replace the body.
                        m_othersUnfolded = !m_othersUnfolded;
                        rebuild();
                    },
                .variant = ui::AppButtonVariant::tertiary,
                .icon = m_othersUnfolded ? ui::icons::chevronUp.codePoint : ui::icons::chevronDown.codePoint },
            box);
        toggle->setObjectName(QStringLiteral("printer-ble-others"));
        toggleRow->addWidget(toggle);
        toggleRow->addStretch(1);
        column->addLayout(toggleRow);
        if (m_othersUnfolded) {
            addTiles(column, box, others);
        }
    }
    // Added whatever the search found, so that an address can be typed in during a search or after
    // a failed one.
    if (group == PrinterGroup::network) {
        auto* manual = new PrinterEntryTile(
            entry_texts::manualIcon(), l.printingManualIp(), l.printingManualIpHint(),
            [this] {
                if (m_onManual) {
                    m_onManual();
                }
            },
            box);
        manual->setObjectName(QStringLiteral("printer-manual-ip"));
        column->addWidget(manual);
    }
    if (group == PrinterGroup::bluetooth) {
        addAndroidButton(column, box);
    }
    return box;
}

// Each handler shares ownership of its transport, so the tile can still hand it out after the
// controller has replaced its own list.
void DiscoveryList::addTiles(QVBoxLayout* column, QWidget* parent, const TransportList& transports)
{
    const AppLocalizations l = ui::catalogueOf(this);
    for (const TransportPtr& transport : transports) {
        auto* tile = new PrinterEntryTile(
            entry_texts::transportIcon(*transport), entry_texts::transportTitle(l, *transport),
            entry_texts::entrySubtitle(l, *transport, m_platform),
            [this, transport] {
                if (m_onPick) {
                    m_onPick(transport);
                }
            },
            parent);
        tile->setObjectName(QStringLiteral("printer-entry-") + transport->id());
        column->addWidget(tile);
    }
}

void DiscoveryList::addAndroidButton(QVBoxLayout* column, QWidget* parent)
{
    const auto android = std::dynamic_pointer_cast<AndroidBluetoothSource>(
        m_controller.discoveryOf(PrinterSourceKind::androidBluetooth));
    // The cast gives null when there is no such source or it is of another type; the group then
    // simply has no button.
    if (!android) {
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    // Read once per rebuild, so that label, icon and action always fit together. A permission
    // changed meanwhile shows with the next rebuild.
    const bool blocked = android->issue() == AndroidBluetoothIssue::permissionBlocked;
    auto* row = new QHBoxLayout;
    auto* button = new ui::AppButton(
        { .label = blocked ? l.printingOpenAppSettings() : l.printingPairNew(),
            .onPressed =
                [android, blocked, this] {
                    // Pairing a printer would not help while the permission is blocked, so the
                    // button leads to the app's own settings first. The handler holds the source
                    // by shared pointer, which keeps it alive for the press.
                    if (blocked) {
                        android->openAppSettings(this);
                    } else {
                        android->openBluetoothSettings(this);
                    }
                },
            .variant = ui::AppButtonVariant::tertiary,
            .icon = blocked ? std::optional<char32_t>() : entry_texts::groupIcon(PrinterGroup::bluetooth) },
        parent);
    button->setObjectName(QStringLiteral("printer-android-bluetooth"));
    row->addWidget(button);
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace tarlex::printer_settings
