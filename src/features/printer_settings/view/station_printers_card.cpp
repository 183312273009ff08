/*
 * Builds a card body from copies of the stations and settings taken at construction, and replaces
 * that body as a whole whenever it has to look different. Each button keeps just a station id, and
 * the handler behind it looks the station up again before acting. Picks go out through the assign
 * callback, while added printers and test tickets go through a PrinterSettingsFlow made for that
 * one call. The stored settings are not updated here, so a new target shows once a card is
 * constructed with new settings. The id of the station being tested is the one piece of drawn
 * state that changes, and a rebuild follows each change.
 */
#include "features/printer_settings/view/station_printers_card.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/printer_settings/add_printer/view/add_printer_opener.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/printer_settings/flow/printer_settings_flow.h"
#include "features/printer_settings/state/printer_store.h"
#include "features/printer_settings/state/station_targets.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/section_card.h"
#include "ui/fonts.h"
#include "ui/printing/printer_icons.h"
#include "ui/responsive.h"
#include "ui/settings/choice_list.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

namespace station_card_detail {

// The colour and the reading direction are taken from the parent at the time of the call, so the
// parent must already sit in the widget tree whose theme it should follow.
QLabel* noteLabel(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    label->setAlignment(ui::startAlignment(parent->layoutDirection()) | Qt::AlignTop);
    return label;
}

// A plain frame draws no line of its own: the one pixel of height is filled with the Window
// colour, which is painted because autoFillBackground is on.
QWidget* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ui::paletteOf(parent).border);
    line->setPalette(palette);
    return line;
}

} // namespace station_card_detail

StationPrintersCard::StationPrintersCard(state::ProviderContainer& container, std::vector<PrintStation> stations,
    printing::PrinterSettings settings, AssignStation assign, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_stations(std::move(stations))
    , m_settings(std::move(settings))
    , m_assign(std::move(assign))
{
    setObjectName(QStringLiteral("printer-stations"));
    // The layout must be in place before build(), which adds the card through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

// The result points into m_stations, which is not changed after construction, so it stays valid
// across a rebuild. An unknown id gives null, and callers must check for it.
const PrintStation* StationPrintersCard::station(const QString& id) const
{
    for (const PrintStation& station : m_stations) {
        if (station.id == id) {
            return &station;
        }
    }
    return nullptr;
}

// Draws from m_stations, m_settings and m_testing as they are now; whoever changes m_testing has
// to call this afterwards. On the first call m_body is null and there is nothing to retire.
void StationPrintersCard::build()
{
    if (m_body) {
        // Out of the tree at once, deleted later: the click that asked for it may still run in it.
        ui::retireWidget(m_body, ui::Retire::detached);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const std::vector<StationRow> rows = stationRows(m_stations, m_settings);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rules go between blocks, not around them: three rows get two rules.
        if (i > 0) {
            column->addWidget(station_card_detail::rule(content));
        }
        column->addWidget(stationBlock(rows[i], *content));
    }
    column->addWidget(station_card_detail::noteLabel(l.kitchenPrintersNetwork(), content));
    auto* card = new ui::SectionCard(
        { .title = l.kitchenPrintersTitle(), .subtitle = l.kitchenPrintersHint() }, content, this);
    // Remembered so that the next build can retire this card; otherwise the cards would pile up in
    // the layout.
    m_body = card;
    layout()->addWidget(card);
}

QWidget* StationPrintersCard::stationBlock(const StationRow& row, QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* block = new QWidget(&parent);
    block->setObjectName(QStringLiteral("printer-station-") + row.station.id);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Created without a parent; column takes it over in addLayout below. The widgets put in it
    // belong to block from the start.
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel* name
        = ui::plainTextLabel(row.station.name, theme.text().titleSmall.withColor(theme.palette().foreground), block);
    line->addWidget(name, 1);
    // Copied because the row lives in a local vector of build(), while the click handlers below
    // run long after that vector is gone.
    const QString id = row.station.id;
    // Stays an empty function when there is no assign callback; the button is still added, since
    // its label tells the station's current target.
    std::function<void()> onPick;
    if (m_assign) {
        onPick = [this, id] { pick(id); };
    }
    auto* button = new ui::AppButton(
        { .label = stationTargetLabel(l, row.target),
            .onPressed = onPick,
            .variant = ui::AppButtonVariant::secondary,
            .icon = row.target.off ? printing::icons::off.codePoint : printing::icons::printer.codePoint },
        block);
    button->setObjectName(QStringLiteral("printer-station-pick-") + id);
    line->addWidget(button);
    if (m_assign) {
        auto* add = new QToolButton(block);
        add->setObjectName(QStringLiteral("printer-station-add-") + id);
        add->setText(ui::iconText(printing::icons::plus.codePoint));
        add->setFont(ui::iconFont(20));
        add->setFixedSize(40, 40);
        add->setToolTip(l.printingAdd());
        add->setAccessibleName(add->toolTip());
        connect(add, &QToolButton::clicked, this, [this, id] { addPrinter(id); });
        line->addWidget(add);
    }
    // A station that is switched off has nowhere to print, so it gets no test button.
    if (!row.target.off) {
        auto* test = new QToolButton(block);
        test->setObjectName(QStringLiteral("printer-station-test-") + id);
        // The busy icon marks just the station under test, but the test buttons of all stations
        // are disabled meanwhile. With m_testing at "bar", the block of "bar" shows busy and the
        // one of "grill" keeps its printer icon, yet neither can be clicked.
        const bool running = m_testing == id;
        test->setText(ui::iconText(running ? printing::icons::busy.codePoint : printing::icons::printer.codePoint));
        test->setFont(ui::iconFont(20));
        test->setFixedSize(40, 40);
        test->setToolTip(l.kitchenPrinterTest());
        test->setAccessibleName(test->toolTip());
        test->setEnabled(!m_testing.has_value());
        // Written with this-> because the local variable test hides the method of the same name.
        connect(test, &QToolButton::clicked, this, [this, id] { this->test(id); });
        line->addWidget(test);
    }
    column->addLayout(line);
    if (row.noPrinterNote) {
        QLabel* note = station_card_detail::noteLabel(l.kitchenPrinterNone(), block);
        note->setObjectName(QStringLiteral("printer-station-note-") + id);
        column->addWidget(note);
    }
    return block;
}

void StationPrintersCard::pick(const QString& stationId)
{
    const PrintStation* found = station(stationId);
    // Checked again although the button has no handler without m_assign, because this method is
    // public and can be called directly.
    if (found == nullptr || !m_assign) {
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    // Stands as the marked choice if no row carries the station's id.
    QString current = QStringLiteral("receipt");
    for (const StationRow& row : stationRows(m_stations, m_settings)) {
        if (row.station.id == stationId) {
            current = row.choice;
        }
    }
    // The sheet answers later, when the card may already be destroyed; the guarded pointer is null
    // by then and the answer is dropped. An empty answer changes nothing either.
    QPointer<StationPrintersCard> self(this);
    ui::showChoiceSheet<QString>(this, { found->name, l.kitchenPrintersHint(), stationChoices(l, m_settings), current },
        [self, stationId](std::optional<QString> chosen) {
            if (chosen && self && self->m_assign) {
                self->m_assign(stationId, *chosen);
            }
        });
}

void StationPrintersCard::addPrinter(const QString& stationId)
{
    const PrintStation* found = station(stationId);
    if (found == nullptr || !m_assign) {
        return;
    }
    const std::optional<int64_t> width = storeReceiptWidthMm(m_container);
    PrinterPickHooks hooks;
    hooks.saveLabel = ui::catalogueOf(this).printingSaveForStation(found->name);
    // The save hook holds the container and not the card, so it still works if the card goes away
    // while the sheet is open. The container must outlive the hook.
    state::ProviderContainer* container = &m_container;
    hooks.onSave = [container, stationId](const printing::SavedPrinter& printer, PickSaveDone done) {
        // Stays null when the save succeeds. A failure is caught here and handed to done, so no
        // exception leaves the hook.
        std::exception_ptr error;
        try {
            PrinterSettingsFlow(printerSettingsPorts(*container)).addStationPrinter(printer, stationId);
        } catch (...) {
            error = std::current_exception();
        }
        // The zero timer calls done from the event loop, after this hook has returned. The copied
        // exception_ptr keeps the exception alive until then.
        QTimer::singleShot(0, [done, error] { done(error); });
    };
    // The page shows the station's new printer from the stored settings; the sheet's answer
    // adds nothing to that.
    m_container.read(hookedPrinterOpenerProvider)(this, width, std::move(hooks), {});
}

void StationPrintersCard::test(const QString& stationId)
{
    const PrintStation* found = station(stationId);
    // One test at a time for the whole card: a call for another station is ignored too while
    // m_testing is set.
    if (found == nullptr || m_testing) {
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    // Empty while the store has no value or when there is no current store; the job then gets an
    // empty timezone.
    const std::optional<StoreRow> store = [this]() -> std::optional<StoreRow> {
        const auto value = m_container.read(app_state::currentStoreProvider);
        return value.hasValue() && value.valueOrNull() != nullptr ? *value.valueOrNull() : std::nullopt;
    }();
    const QDateTime now = m_container.read(appClockProvider)->now();
    const StationPrintJob job = stationTestJob(*found, l.kitchenTicketTest(found->name), l.kitchenTicketTestLine(),
        l.localeName(), now, store ? store->timezone : QString());
    // Set before build(), so that the new body is drawn with the busy icon and disabled test
    // buttons before printing starts.
    m_testing = stationId;
    build();
    QPointer<StationPrintersCard> self(this);
    // The first station in the list serves as the default one. The list cannot be empty here, as
    // found points into it.
    const std::optional<QString> defaultStation
        = m_stations.empty() ? std::nullopt : std::optional<QString>(m_stations.front().id);
    PrinterSettingsFlow(printerSettingsPorts(m_container))
        .printStationTest(job, defaultStation, [self, stationId](std::optional<PrintResult> result) {
            if (!self) {
                return;
            }
            // Cleared before build(), or the new test buttons would be drawn disabled. An empty
            // result ends the test without a notice.
            self->m_testing.reset();
            self->build();
            if (result) {
                // A retry goes through test() again and passes its check because m_testing has
                // been cleared by now.
                showPrintOutcome(self, *result, { .onRetry = [self, stationId] {
                    if (self) {
                        self->test(stationId);
                    }
                } });
            }
        });
}

} // namespace tarlex::printer_settings
