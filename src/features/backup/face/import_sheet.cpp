/*
 * Takes a backup that has already been read from the choice of options through a preview and the
 * import itself to the outcome. The phase goes from preview to running and then to done or failed,
 * with no way back, so one sheet starts at most one import. A changed option asks the job for a
 * new plan, while the import is given the content and the options, not the plan on show. Changes
 * of state end in rebuild(), which makes the whole body anew from the members, so keep no pointer
 * to a widget inside it across a change.
 */
#include "features/backup/face/import_sheet.h"

#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/backup/tarlex_format.h"
#include "features/backup/face/backup_flows.h"
#include "features/backup/flow/import_job.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace tarlex::backup {

namespace {

// The most conflicts listed one by one in the preview. With 8 conflicts, 5 get a note of their own
// and one more line speaks of the other 3.
constexpr int kShownConflicts = 5;

// Wraps long text, so a translation longer than the sheet is wide grows downwards. The object name
// is set only when one is given.
QLabel* importLine(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent, const QString& name = {})
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A small icon in the tone's colour beside small text.
QWidget* importNote(QWidget& parent, ui::StatusTone tone, const QString& text, const QString& name)
{
    // Icon and text take the same foreground colour from the tone, so a caller picks a tone and
    // never a colour.
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const QColor colour = ui::statusColors(theme.palette(), tone).foreground;
    auto* row = new QWidget(&parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    auto* icon = new QLabel(ui::iconText(ui::statusToneIcon(tone)), row);
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(ui::iconFont(16));
    // A QLabel draws its text in the WindowText role, and the icon is a character of the icon
    // font, so this role colours it.
    QPalette iconPalette = icon->palette();
    iconPalette.setColor(QPalette::WindowText, colour);
    icon->setPalette(iconPalette);
    // Keeps the icon beside the first line when the text wraps over several.
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    // The stretch of 1 gives the text all the width the icon leaves. The label is named after the
    // row with "-text" added, so both can be found by name.
    layout->addWidget(
        importLine(text, theme.text().bodySmall.withColor(colour), row, name + QStringLiteral("-text")), 1);
    return row;
}

// The rounded, tinted box of the preview.
class ImportPreviewBox final : public QWidget {
public:
    explicit ImportPreviewBox(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    // The colour is read from the theme at each paint and not stored, so a repaint after a change
    // of theme uses the new one.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::themeOf(this).palette().muted);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

// The order of the members in the header matters here: m_hasCustomers reads m_content and
// m_options reads m_hasCustomers, and members are initialised in the order of declaration. The
// parameter `content` is empty after the move, hence m_content in the later initialisers. A file
// without customer rows starts with importCustomers off.
ImportSheetBody::ImportSheetBody(state::ProviderContainer& container, std::shared_ptr<const TarlexContent> content,
    std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_close(std::move(close))
    , m_job(importPorts(container))
    , m_hasCustomers(!TarlexContent::rows(m_content->customers, "customers").empty())
    , m_options {
        .updateExisting = true, .takeStock = false, .importCustomers = m_hasCustomers, .openingBalances = false
    }
{
    setObjectName(QStringLiteral("import-sheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The body is built before a plan exists, so it first shows the loading view; preview() then
    // asks for the plan that replaces it.
    rebuild();
    preview();
}

ImportSheetBody::~ImportSheetBody()
{
    *m_alive = false;
}

// Takes the complete set of options, not a difference, so callers start from m_options and change
// one field with copyWith.
void ImportSheetBody::set(const PlanOptions& options)
{
    // Once the import has started, the options it was given must stay the ones the sheet holds, so
    // later changes are dropped.
    if (m_phase != Phase::preview)
        return;
    m_options = options;
    // Rebuilt at once, before the new plan is there, so that switches which depend on others
    // follow immediately. The counts still come from the previous plan until the next one arrives.
    rebuild();
    preview();
}

// Asks the job for a plan and returns at once; the plan arrives in a callback, which stores it and
// rebuilds the body.
void ImportSheetBody::preview()
{
    if (!m_job.ready())
        return;
    // Each request takes the next number, and only the newest one counts. If the opening preview
    // had ticket 1 and two quick switches take 2 and 3, the timer of ticket 2 finds m_previews at
    // 3 and returns without asking the job.
    const int ticket = ++m_previews;
    std::weak_ptr<bool> alive = m_alive;
    // Computed on the next turn: a quick run of switches asks only once for the last of them.
    QTimer::singleShot(0, this, [this, ticket, alive] {
        if (alive.expired() || ticket != m_previews)
            return;
        // The ticket is checked a second time when the plan comes, because an option may have
        // changed while the job was working. The QPointer covers a sheet closed in the meantime.
        QPointer<ImportSheetBody> self(this);
        m_job.preview(m_content, m_options, [self, ticket](std::optional<ImportPlan> plan) {
            // Without a plan (it failed) the shown plan, or the spinner, stays.
            if (!self || ticket != self->m_previews || !plan)
                return;
            self->m_plan = std::move(*plan);
            self->rebuild();
        });
    });
}

// Starts the import with the present options and follows it through two callbacks, one for
// progress and one for the end.
void ImportSheetBody::run()
{
    // The phase check also makes a second call harmless: the first one has already left the
    // preview phase.
    if (!m_job.ready() || m_phase != Phase::preview)
        return;
    m_phase = Phase::running;
    // Zero totals mean that the amount of work is not known yet; rebuild() turns them into a bar
    // without a measure until the first progress call.
    m_done = 0;
    m_total = 0;
    rebuild();
    QPointer<ImportSheetBody> self(this);
    m_job.apply(
        m_content, m_options,
        [self](int64_t done, int64_t total) {
            if (!self)
                return;
            // Each progress call rebuilds the body, so the bar and its text always come from the
            // same pair of numbers.
            self->m_done = done;
            self->m_total = total;
            self->rebuild();
        },
        [self](bool imported, std::optional<CatalogImportResult> result) {
            if (!self)
                return;
            // The result is kept only on success. outcome() reads it without a check in the done
            // phase, so the job must hand over a result whenever it reports `imported`.
            if (imported)
                self->m_result = std::move(result);
            self->m_phase = imported ? Phase::done : Phase::failed;
            self->rebuild();
        });
}

// Replaces the body with one made from the phase, options, plan, progress and result. m_column and
// its one slot stay; everything below m_body is new.
void ImportSheetBody::rebuild()
{
    // The call may come from a switch or button inside the old body whose handler is still
    // running, so the old body is handed to retireWidget and not deleted here.
    if (m_body) {
        ui::retireWidget(m_body);
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("import-body"));
    m_column->addWidget(m_body);
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const TarlexManifest& manifest = m_content->manifest;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The store name is isolated because its script may run against the direction of the sentence
    // around it, which would otherwise reorder the words beside it.
    column->addWidget(importLine(
        l.backupImportFrom(formatDayTime(QVariant::fromValue(manifest.createdAt), l.localeName(), std::nullopt),
            isolateText(manifest.storeName)),
        theme.text().bodyMedium.withWeight(QFont::DemiBold), m_body, QStringLiteral("import-from")));
    // Whether the file comes from this store is known only from the plan, so the line is missing
    // until the first one arrives.
    if (m_plan)
        column->addWidget(importLine(m_plan->sameStore ? l.backupImportSameStore() : l.backupImportOtherStore(),
            theme.text().bodySmall.withColor(p.mutedForeground), m_body, QStringLiteral("import-origin")));
    if (m_phase == Phase::preview) {
        auto addSwitch = [this, column](const QString& title, const QString& hint, bool value,
                             std::function<void(bool)> onChanged, const char* name) {
            auto* row = new ui::SettingSwitchRow(title, hint, value, std::move(onChanged), m_body);
            row->setObjectName(QString::fromLatin1(name));
            column->addWidget(row);
        };
        // Each switch fills only its own place in copyWith and passes nullopt for the places
        // before it. The order is updateExisting, takeStock, importCustomers, openingBalances, so
        // a wrong number of nullopts would change another option.
        addSwitch(
            l.backupImportUpdateExisting(), QString(), m_options.updateExisting,
            [this](bool on) { set(m_options.copyWith(on)); }, "import-update-existing");
        addSwitch(
            l.backupImportTakeStock(), l.backupImportTakeStockHint(), m_options.takeStock,
            [this](bool on) { set(m_options.copyWith(std::nullopt, on)); }, "import-take-stock");
        // Without customer rows in the file both switches are left out, and importCustomers keeps
        // the false it got in the constructor.
        if (m_hasCustomers) {
            addSwitch(
                l.backupImportCustomersOption(), QString(), m_options.importCustomers,
                [this](bool on) { set(m_options.copyWith(std::nullopt, std::nullopt, on)); }, "import-customers");
            // Opening balances belong to imported customers, so the switch gets an empty handler
            // while those are off. Its value is kept and shows again as it was.
            addSwitch(l.backupImportOpening(), l.backupImportOpeningHint(), m_options.openingBalances,
                m_options.importCustomers ? std::function<void(bool)>(
                    [this](bool on) { set(m_options.copyWith(std::nullopt, std::nullopt, std::nullopt, on)); })
                                          : std::function<void(bool)>(),
                "import-opening");
        }
        column->addWidget(previewBox(*m_body));
    }
    if (m_phase == Phase::running) {
        auto* bar = new QProgressBar(m_body);
        bar->setObjectName(QStringLiteral("import-progress"));
        bar->setTextVisible(false);
        // A range from 0 to 0 makes QProgressBar show a busy indicator, which is what a total of 0
        // gives. With 3 of 12 done the range is 0 to 12 and the value 3. Larger numbers are cut to
        // INT_MAX because the bar takes int.
        bar->setRange(0, m_total > 0 ? int(std::min<int64_t>(m_total, INT_MAX)) : 0);
        bar->setValue(int(std::min<int64_t>(m_done, INT_MAX)));
        column->addWidget(bar);
        column->addWidget(importLine(l.backupImportRunning(int(m_done), int(m_total)), theme.text().bodyMedium, m_body,
            QStringLiteral("import-running")));
    }
    if (m_phase == Phase::done || m_phase == Phase::failed)
        column->addWidget(outcome(*m_body));
    column->addSpacing(8);
    column->addWidget(buttons(*m_body));
    // A child made after its parent is on screen starts hidden, so the new body has to be shown
    // explicitly.
    m_body->show();
    updateGeometry();
}

QWidget* ImportSheetBody::previewBox(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new ImportPreviewBox(&parent);
    box->setObjectName(QStringLiteral("import-preview"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    // m_plan is never cleared, so the loading view appears only before the first plan; later
    // changes keep the old counts on show until they are replaced.
    if (!m_plan) {
        column->addWidget(new ui::LoadingView(QString(), std::chrono::milliseconds(0), box));
        return box;
    }
    const PlanCounts& c = m_plan->counts;
    column->addWidget(importLine(l.backupImportPreview(), theme.text().bodyMedium.withWeight(QFont::DemiBold), box));
    column->addWidget(
        importLine(l.backupImportProducts(int(c.productsNew), int(c.productsSkipped), int(c.productsUpdated)),
            theme.text().bodyMedium, box, QStringLiteral("import-products")));
    column->addWidget(importLine(l.backupImportCategories(int(c.categoriesNew), int(c.categoriesMatched)),
        theme.text().bodyMedium, box, QStringLiteral("import-categories")));
    if (m_options.importCustomers && m_hasCustomers)
        column->addWidget(importLine(l.backupImportCustomers(int(c.customersNew), int(c.customersMatched)),
            theme.text().bodyMedium, box, QStringLiteral("import-customers-count")));
    // Warns of overwriting only when all three hold: the file is from this store, updating is on
    // and at least one product would be updated.
    if (m_plan->sameStore && m_options.updateExisting && c.productsUpdated > 0)
        column->addWidget(importNote(*box, ui::StatusTone::warn, l.backupImportOverwrite(int(c.productsUpdated)),
            QStringLiteral("import-overwrite")));
    if (m_options.updateExisting && m_plan->matchedByCode > 0)
        column->addWidget(importNote(*box, ui::StatusTone::warn,
            l.backupImportMatchedByCode(int(m_plan->matchedByCode)), QStringLiteral("import-matched-by-code")));
    // Counts the rows the plan skips for one given reason; rows skipped for another reason are not
    // included.
    const auto skippedFor = [](const auto& rows, const char* reason) {
        return int(std::count_if(rows.begin(), rows.end(),
            [reason](const auto& row) { return row.action == u"skip" && row.reason == QLatin1String(reason); }));
    };
    if (const int noPrice = int(m_plan->productsWithoutPrice); noPrice > 0)
        column->addWidget(
            importNote(*box, ui::StatusTone::warn, l.backupImportNoPrice(noPrice), QStringLiteral("import-no-price")));
    if (const int noName = skippedFor(m_plan->customers, "noName"); noName > 0 && m_options.importCustomers)
        column->addWidget(
            importNote(*box, ui::StatusTone::warn, l.backupImportNoName(noName), QStringLiteral("import-no-name")));
    // One note for each currency, with the currency in the object name so that the names differ.
    for (const auto& [currency, count] : m_plan->skippedCurrencies)
        column->addWidget(
            importNote(*box, ui::StatusTone::warn, l.backupImportCurrencySkipped(QString::number(count), currency),
                QStringLiteral("import-currency-") + currency));
    const QString language = l.localeName();
    // The plan holds a list of conflicts and a separate count, so the loop is bounded by the
    // length of the list as well as by the limit.
    for (size_t i = 0; i < m_plan->conflicts.size() && i < size_t(kShownConflicts); ++i) {
        const PlanConflict& conflict = m_plan->conflicts[i];
        column->addWidget(importNote(*box, ui::StatusTone::warn,
            l.backupImportConflict(conflict.barcode, isolateText(pickI18n(conflict.withNames, language))),
            QStringLiteral("import-conflict-%1").arg(i)));
    }
    // Uses the full count, not the length of the list: 8 gives 8 - 5 = 3 more. The count is cut to
    // INT_MAX before the subtraction so that it fits an int.
    if (m_plan->conflictCount > kShownConflicts)
        column->addWidget(importNote(*box, ui::StatusTone::warn,
            l.backupImportMoreConflicts(int(std::min<int64_t>(m_plan->conflictCount, INT_MAX)) - kShownConflicts),
            QStringLiteral("import-more-conflicts")));
    // The same number decides in buttons() whether Start has a handler, so this note explains why
    // it cannot be pressed.
    if (c.writable() == 0)
        column->addWidget(
            importNote(*box, ui::StatusTone::info, l.backupImportNothing(), QStringLiteral("import-nothing")));
    return box;
}

// Called in the done and failed phases only. A failure returns early, before m_result is read,
// since it is empty then.
QWidget* ImportSheetBody::outcome(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (m_phase == Phase::failed) {
        column->addWidget(
            importNote(*box, ui::StatusTone::danger, l.backupImportFailed(), QStringLiteral("import-failed")));
        return box;
    }
    const CatalogImportResult& r = *m_result;
    column->addWidget(importNote(
        *box, ui::StatusTone::ok, l.backupImportDone(int(r.customers), int(r.created)), QStringLiteral("import-done")));
    column->addWidget(importLine(l.backupImportDoneDetail(int(r.skipped), int(r.updated)),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), box, QStringLiteral("import-done-detail")));
    if (r.unitsCreated > 0 || r.unitsMatched > 0)
        column->addWidget(importLine(l.unitSettingsImportUnits(int(r.unitsCreated), int(r.unitsMatched)),
            theme.text().bodySmall.withColor(theme.palette().mutedForeground), box,
            QStringLiteral("import-done-units")));
    if (r.unitsSkipped > 0)
        column->addWidget(importNote(*box, ui::StatusTone::warn, l.unitSettingsImportSkipped(int(r.unitsSkipped)),
            QStringLiteral("import-units-skipped")));
    if (r.imagesFailed > 0)
        column->addWidget(importNote(*box, ui::StatusTone::warn, l.backupImportImagesFailed(int(r.imagesFailed)),
            QStringLiteral("import-images-failed")));
    return box;
}

// Chooses the buttons by phase: Close alone at the end, otherwise Cancel and Start. They are
// stacked on a compact window, and elsewhere pushed to the end of the row by the stretch.
QWidget* ImportSheetBody::buttons(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    auto* row = new QWidget(&parent);
    const bool compact = ui::windowFormFactor(this) == ui::FormFactor::compact;
    auto* layout = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!compact)
        layout->addStretch(1);
    auto closeSheet = [this] {
        // Closing may delete this sheet and m_close with it, so a local copy is called that
        // outlives the call.
        auto close = m_close;
        if (close)
            close();
    };
    if (m_phase == Phase::done || m_phase == Phase::failed) {
        auto* done = new ui::AppButton({ .label = l.commonClose() }, row);
        done->setObjectName(QStringLiteral("import-close"));
        done->setOnPressed(closeSheet);
        layout->addWidget(done);
        return row;
    }
    const bool running = m_phase == Phase::running;
    auto* cancel = new ui::AppButton({ .label = l.commonCancel(), .variant = ui::AppButtonVariant::secondary }, row);
    cancel->setObjectName(QStringLiteral("import-cancel"));
    // While the import runs Cancel has no handler, so the sheet cannot be left by it halfway
    // through.
    cancel->setOnPressed(running ? std::function<void()>() : std::function<void()>(closeSheet));
    auto* start = new ui::AppButton({ .label = l.backupImportStart(), .icon = ui::icons::inbox.codePoint }, row);
    start->setObjectName(QStringLiteral("import-start"));
    start->setBusy(running);
    // Needs a plan with at least one row to write, so Start does nothing before the first preview
    // has arrived.
    const bool can = !running && m_plan && m_plan->counts.writable() >= 1;
    start->setOnPressed(can ? std::function<void()>([this] { run(); }) : std::function<void()>());
    layout->addWidget(cancel);
    layout->addWidget(start);
    return row;
}

void showImportSheet(
    QWidget* context, state::ProviderContainer& container, std::shared_ptr<const TarlexContent> content)
{
    // The container is captured by reference and must still exist when the builder runs, whereas
    // the content is shared and kept alive by the sheet. The close callback holds the sheet by a
    // QPointer, so a late call does nothing.
    ui::showAdaptiveSheet(context,
        { .builder = [&container, content](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
             QPointer<ui::AdaptiveSheet> owner(&sheet);
             return new ImportSheetBody(
                 container, content,
                 [owner] {
                     if (owner)
                         owner->close(std::nullopt);
                 },
                 &parent);
         },
            .isDismissible = false,
            .title = ui::catalogueOf(context).backupImportTitle() },
        [](std::optional<QVariant>) {});
}

} // namespace tarlex::backup
