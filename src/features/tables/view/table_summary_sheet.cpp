/*
 * Shows what is going on at one table and follows it live. Any change in the watched providers
 * runs rebuild, which notes where the keyboard focus is, builds the whole content anew and puts
 * the focus back. The content is an error, a loading view, or a facts line with an optional
 * reservation notice and then either the free part or the bill part. Because the widgets are
 * replaced each time, buttons are found again by object name, and the printing state lives in the
 * body and not in its button. showTableSummary puts the body into a sheet and supplies the step on
 * to the till.
 */
#include "features/tables/view/table_summary_sheet.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/money/format.h"
#include "core/restaurant/table_time.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/tables/reservations/view/reservation_form.h"
#include "features/tables/state/table_labels.h"
#include "features/tables/state/table_providers.h"
#include "l10n/labels.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tarlex::tables_screens {

namespace {

// One constant serves both the watch in the constructor and the read in rebuildContent; with two
// different keys a changed permission would not rebuild the buttons it governs.
const QString kCheckout = QStringLiteral("pos.checkout");

// Wraps the text in the Unicode marks for a left-to-right isolate, so that an invoice number or a
// quantity keeps its own order inside a right-to-left line.
QString isolatedLtr(const QString& text)
{
    return QStringLiteral("\u2066") + text + QStringLiteral("\u2069");
}

// A tinted box with an icon and a text: the reservation warning and the web-settling notice.
QWidget* summaryNotice(QWidget& parent, char32_t icon, const QString& text, const QString& key)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(key);
    // A plain QWidget does not paint its palette's window colour unless this is on, and the tint
    // would not show.
    box->setAutoFillBackground(true);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, theme.palette().tint(theme.palette().warning, 0.14));
    box->setPalette(colours);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    QLabel* mark
        = ui::plainTextLabel(ui::iconText(icon), theme.text().bodyMedium.withColor(theme.palette().warning), box);
    // Set after the label is made, since the style passed in brings a text font that has no place
    // for the icon's glyph.
    mark->setFont(ui::iconFont(18));
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodyMedium, box);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

QLabel* moneyLabel(QWidget& parent, int64_t minor, const QString& currency, const ui::TarlexTextStyle& style)
{
    QLabel* label
        = ui::plainTextLabel(formatMoney(minor, currency, ui::catalogueOf(&parent).localeName()), style, &parent);
    return label;
}

} // namespace

TableSummaryBody::TableSummaryBody(state::ProviderContainer& container, RestaurantTableRow table, QString areaName,
    std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_table(std::move(table))
    , m_areaName(std::move(areaName))
    , m_onContinue(std::move(onContinue))
{
    setObjectName(QStringLiteral("table-summary-") + m_table.id);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // The watches cover the providers the content is built from except the clock, which is only
    // read. The minutes in the facts line are therefore those of the last rebuild. A new provider
    // read in rebuildContent or billPart needs its watch here.
    m_subscriber->watch(tableBillProvider(m_table.id));
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(reservationsOnProvider);
    m_subscriber->watch(nextReservationProvider(m_table.id));
    m_subscriber->watch(app_state::canProvider(kCheckout));
    m_subscriber->watch(app_state::sessionProvider);
    // The body is not visible yet, so this first build moves no focus; showEvent does that once
    // the sheet appears.
    rebuild();
}

// Tells whether the focus is on a control of the content, on the sheet around the body, or
// elsewhere. The control's name is written only in the first case; otherwise the caller's string
// stays as it was.
TableSummaryBody::Keys TableSummaryBody::keysNow(QString* control) const
{
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !isVisible())
        return Keys::elsewhere;
    if (m_content && m_content->isAncestorOf(focused)) {
        *control = focused->objectName();
        return Keys::onControl;
    }
    // The sheet holds the keys itself while its content has nothing to take them (the loading
    // view), as it does on opening.
    return focused->isAncestorOf(this) && focused != window() ? Keys::onSheet : Keys::elsewhere;
}

// Finds the button that leads to the till. The names must match those set in freePart and
// billPart, and since only one of the two parts is built, at most one is there. The result is null
// while loading, after an error, and for a user who may not check out.
QWidget* TableSummaryBody::wayOn() const
{
    if (!m_content)
        return nullptr;
    for (const char* name : { "table-order-at-till", "open-in-till" })
        if (auto* button = m_content->findChild<QWidget*>(QString::fromLatin1(name)))
            return button;
    return nullptr;
}

void TableSummaryBody::showEvent(QShowEvent* event)
{
    // The base class runs first. A spontaneous show comes from the window system, for example when
    // a minimised window returns, and must not pull the focus away from where the user left it.
    QWidget::showEvent(event);
    // Shown with its bill already read: the keys go on to the till from the start (the sheet
    // keeps a focus its content took while it was shown).
    if (QWidget* button = wayOn(); button && !event->spontaneous())
        button->setFocus(Qt::OtherFocusReason);
}

void TableSummaryBody::rebuild()
{
    // The table follows the bill live: a change must not drop the keys off the sheet. A control
    // that had them gets them back in the new content; the sheet's own keys go on to the till
    // once the bill is there.
    QString control;
    // Has to be read before rebuildContent, because the old content takes its focused control away
    // with it.
    const Keys keys = keysNow(&control);
    rebuildContent();
    if (keys == Keys::elsewhere)
        return;
    // The same control is tried first, then the way to the till. Focus on the print button returns
    // to the new print button; focus on table-order-at-till finds no such name once the table has
    // a bill and goes to open-in-till. If neither exists, the focus is not touched.
    QWidget* target = nullptr;
    if (keys == Keys::onControl && !control.isEmpty())
        target = m_content->findChild<QWidget*>(control);
    if (target == nullptr)
        target = wayOn();
    if (target != nullptr)
        target->setFocus(Qt::OtherFocusReason);
}

// Replaces the content as a whole. The new container is in place before the early returns for
// error and loading, so m_content is set whichever way the method ends, and rebuild relies on
// that.
void TableSummaryBody::rebuildContent()
{
    if (m_content) {
        // The old content leaves the layout before m_content is overwritten, otherwise both would
        // stand in the column and nothing would point to the old one.
        ui::retireFromLayout(*m_column, m_content);
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_column->addWidget(m_content);

    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const auto bill = m_container.read(tableBillProvider(m_table.id));
    const auto store = m_container.read(app_state::currentStoreProvider);
    // Stays empty while the store is not loaded or when there is none; the time helpers take that
    // as an optional zone.
    const std::optional<QString> zone
        = store.hasValue() && store.value() ? std::optional<QString>(store.value()->timezone) : std::nullopt;
    const QDateTime now = m_container.read(appClockProvider)->now();
    const bool reservationsOn = m_container.read(reservationsOnProvider);
    const bool mayCheckOut = m_container.read(app_state::canProvider(kCheckout));

    // Checked ahead of the value, so an error is shown whether or not a bill is held as well.
    if (bill.hasError()) {
        column->addWidget(new ui::ErrorView(l.commonErrorGeneric(), {}, {}, m_content));
        return;
    }
    // Two levels are told apart here: no value means the bill has not been read yet, while a value
    // that is itself empty means the table has no open bill.
    if (!bill.hasValue()) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300), m_content);
        loading->setFixedHeight(160);
        column->addWidget(loading);
        return;
    }
    // The free part has no print button. Without this reset, the next bill opened at the table
    // could start with its button busy and print() refusing to run.
    if (!bill.value())
        m_printing = false;

    // The facts line.
    QString facts;
    if (!bill.value()) {
        facts = l.tablesFreeSeats(m_areaName, m_table.seats);
    } else {
        const OpenTableBill& summary = bill.value()->summary;
        const QDateTime& opened = summary.openedAt;
        // There are three forms: minutes with the opening time for a recent bill, the time alone
        // for an older one of the same day, and day with time otherwise. The day is compared in
        // the store's zone, since the device may be in another one.
        if (table_time::openSinceKind(opened, now, zone) == table_time::OpenSinceKind::minutes) {
            facts = l.tablesSummaryOpen(
                m_areaName, table_time::minutesSince(opened, now), m_table.seats, formatTime(opened, zone));
        } else {
            const bool sameDay = storeDayKey(opened, zone) == storeDayKey(now, zone);
            facts = l.tablesSummaryOpenSince(m_areaName, m_table.seats,
                sameDay ? formatTime(opened, zone) : formatDayTime(opened, l.localeName(), zone));
        }
        if (summary.cashierName && !summary.cashierName->isEmpty())
            facts += QStringLiteral(" · ") + *summary.cashierName;
    }
    QLabel* factsLabel
        = ui::plainTextLabel(facts, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), m_content);
    factsLabel->setObjectName(QStringLiteral("table-facts"));
    factsLabel->setWordWrap(true);
    column->addWidget(factsLabel);

    if (reservationsOn) {
        const auto next = m_container.read(nextReservationProvider(m_table.id));
        // A next reservation that is still loading or has failed only leaves out the notice; the
        // bill below it does not wait for it.
        if (next.hasValue() && next.value()) {
            const ReservationRow& r = *next.value();
            // The day is added only when the reservation is not for today, the same rule as for
            // the opening time above.
            const bool sameDay = storeDayKey(r.startsAt, zone) == storeDayKey(now, zone);
            const QString time
                = sameDay ? formatTime(r.startsAt, zone) : formatDayTime(r.startsAt, l.localeName(), zone);
            column->addWidget(summaryNotice(*m_content, table_icons::calendar,
                l.tablesReservedWarning(r.guestName, time), QStringLiteral("table-reserved")));
        }
    }
    // Exactly one of the two parts is built, and billPart may only be called when a bill is there.
    column->addWidget(bill.value() ? billPart(*m_content, mayCheckOut, reservationsOn)
                                   : freePart(*m_content, mayCheckOut, reservationsOn));
}

// Without the permission to check out the till button is left out and not disabled, and the same
// goes for the reservation button when reservations are off. With both gone, only the hint
// remains.
QWidget* TableSummaryBody::freePart(QWidget& parent, bool mayCheckOut, bool reservationsOn)
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* part = new QWidget(&parent);
    part->setObjectName(QStringLiteral("table-free"));
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ui::EmptyState(
        { .icon = table_icons::tables, .title = l.tablesFreeTitle(), .message = l.tablesFreeHint(), .compact = true },
        part));
    if (mayCheckOut) {
        auto* till = new ui::AppButton({ .label = l.tablesOrderAtTill(),
                                           .onPressed =
                                               [this] {
                                                   if (m_onContinue)
                                                       m_onContinue();
                                               },
                                           .icon = table_icons::till,
                                           .expand = true },
            part);
        // wayOn looks for this name to place the focus, so renaming the button means changing it
        // there too.
        till->setObjectName(QStringLiteral("table-order-at-till"));
        column->addWidget(till);
    }
    if (reservationsOn) {
        auto* reserve = new ui::AppButton({ .label = l.tablesNewReservation(),
                                              .onPressed = [this] { newReservation(); },
                                              .variant = ui::AppButtonVariant::secondary,
                                              .icon = table_icons::calendarPlus,
                                              .expand = true },
            part);
        reserve->setObjectName(QStringLiteral("table-new-reservation"));
        column->addWidget(reserve);
    }
    return part;
}

QWidget* TableSummaryBody::billPart(QWidget& parent, bool mayCheckOut, bool reservationsOn)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    // Both the provider's value and the bill inside it are taken without a check, which rests on
    // rebuildContent having tested them just before. The bill is copied so that the reference to
    // its summary stays valid to the end of the method.
    const TableBill bill = *m_container.read(tableBillProvider(m_table.id)).value();
    const OpenTableBill& summary = bill.summary;
    const QString locale = l.localeName();

    auto* part = new QWidget(&parent);
    part->setObjectName(QStringLiteral("table-open-bill"));
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* card = new QWidget(part);
    card->setObjectName(QStringLiteral("table-total"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(6);
    cardColumn->addWidget(
        ui::plainTextLabel(l.tablesOpenBill(), theme.text().labelLarge.withColor(palette.mutedForeground), card));
    QLabel* total
        = moneyLabel(*card, summary.totalMinor, summary.currencyCode, theme.text().headlineMedium.withWeight(700));
    total->setObjectName(QStringLiteral("table-total-amount"));
    cardColumn->addWidget(total);
    cardColumn->addWidget(ui::plainTextLabel(
        l.tablesItemsCount(summary.itemCount) + QStringLiteral(" · ") + isolatedLtr(summary.invoiceNumber),
        theme.text().bodySmall.withColor(palette.mutedForeground), card));
    // A bill without tax gets no row at all, and not one that shows zero.
    if (bill.taxMinor > 0) {
        auto* taxRow = new QHBoxLayout();
        taxRow->addWidget(ui::plainTextLabel(tablesTaxText(l), theme.text().bodyMedium, card));
        taxRow->addStretch(1);
        taxRow->addWidget(moneyLabel(*card, bill.taxMinor, summary.currencyCode, theme.text().bodyMedium));
        cardColumn->addLayout(taxRow);
    }
    const std::optional<QString> mode = m_container.read(app_state::sessionProvider).appMode;
    // The notice appears when the bill has no round ids and the app mode is neither offline nor
    // demo. A mode that is not set differs from both and so shows the notice too.
    if (bill.roundIds().empty() && mode != QStringLiteral("offline") && mode != QStringLiteral("demo"))
        cardColumn->addWidget(summaryNotice(
            *card, ui::icons::info.codePoint, l.tablesSettleOnWeb(), QStringLiteral("table-settle-on-web")));
    if (mayCheckOut) {
        auto* open = new ui::AppButton({ .label = l.tablesOpenInTill(),
                                           .onPressed =
                                               [this] {
                                                   if (m_onContinue)
                                                       m_onContinue();
                                               },
                                           .icon = table_icons::till,
                                           .expand = true },
            card);
        open->setObjectName(QStringLiteral("open-in-till"));
        cardColumn->addWidget(open);
        QLabel* hint = ui::plainTextLabel(
            l.tablesOrdersAtTillHint(), theme.text().bodySmall.withColor(palette.mutedForeground), card);
        hint->setAlignment(Qt::AlignCenter);
        cardColumn->addWidget(hint);
    }
    // The busy state comes from m_printing, so a button rebuilt while the bill is printing is busy
    // from the start.
    auto* print = new ui::AppButton({ .label = l.tablesPrintBill(),
                                        .onPressed = [this] { this->print(); },
                                        .variant = ui::AppButtonVariant::secondary,
                                        .icon = table_icons::printer,
                                        .busy = m_printing,
                                        .expand = true },
        card);
    // print() finds the button by this name, both when it starts and when the result arrives.
    print->setObjectName(QStringLiteral("table-print-bill"));
    cardColumn->addWidget(print);
    if (reservationsOn) {
        auto* reserve = new ui::AppButton({ .label = l.tablesNewReservation(),
                                              .onPressed = [this] { newReservation(); },
                                              .variant = ui::AppButtonVariant::secondary,
                                              .icon = table_icons::calendarPlus,
                                              .expand = true },
            card);
        // The same name as in the free part, so focus on this button survives the table changing
        // between free and occupied.
        reserve->setObjectName(QStringLiteral("table-new-reservation"));
        cardColumn->addWidget(reserve);
    }
    column->addWidget(card);

    column->addWidget(ui::plainTextLabel(l.tablesOrdered(), theme.text().titleSmall.withWeight(600), part));
    auto* items = new QWidget(part);
    items->setObjectName(QStringLiteral("bill-items"));
    auto* itemColumn = new QVBoxLayout(items);
    itemColumn->setContentsMargins(0, 0, 0, 0);
    itemColumn->setSpacing(4);
    // The rounds are run together into one list in their own order, with nothing to mark where one
    // ends.
    for (const BillRound& round : bill.rounds) {
        for (const OrderItemRow& item : round.items) {
            auto* row = new QWidget(items);
            row->setObjectName(QStringLiteral("bill-item-") + item.id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            line->setSpacing(4);
            // Quantities are stored in thousandths, so 1500 is shown as 1.5×. The isolate holds
            // the number and the sign together.
            const QString quantity = isolatedLtr(
                formatDecimal(static_cast<double>(item.quantityMilli) / 1000.0, locale) + QStringLiteral("×"));
            QLabel* qty
                = ui::plainTextLabel(quantity + QStringLiteral(" "), theme.text().bodyMedium.withWeight(600), row);
            line->addWidget(qty);
            QString name = pickI18n(item.productNameI18n, locale);
            // The pack is named in front of the product only from two pieces upwards; a pack of 1
            // reads like a single item. A missing name key is passed on as an empty string.
            if (item.packQty >= 2)
                name = packWithQtyLabel(l, item.packQty, item.packNameKey.value_or(QString()), item.packLabel)
                    + QStringLiteral(" ") + name;
            QLabel* nameLabel = ui::plainTextLabel(name, theme.text().bodyMedium, row);
            nameLabel->setWordWrap(true);
            line->addWidget(nameLabel, 1);
            // The items are shown in the currency of the bill's summary, as are the tax and the
            // totals.
            line->addWidget(moneyLabel(*row, item.subtotalMinor, summary.currencyCode, theme.text().bodyMedium));
            itemColumn->addWidget(row);
        }
    }
    column->addWidget(items);
    auto* rule = new QWidget(part);
    rule->setFixedHeight(1);
    // The rule is an empty widget one pixel high, visible only through its filled background.
    rule->setAutoFillBackground(true);
    QPalette ruleColours = rule->palette();
    ruleColours.setColor(QPalette::Window, palette.border);
    rule->setPalette(ruleColours);
    column->addWidget(rule);
    auto* totalRow = new QHBoxLayout();
    totalRow->addWidget(ui::plainTextLabel(l.tablesTotal(), theme.text().titleSmall.withWeight(700), part));
    totalRow->addStretch(1);
    // The same amount as at the top, repeated so that the list of items ends in its total.
    totalRow->addWidget(
        moneyLabel(*part, summary.totalMinor, summary.currencyCode, theme.text().titleSmall.withWeight(700)));
    column->addLayout(totalRow);
    return part;
}

void TableSummaryBody::print()
{
    // The flag, and not the button, decides whether a print is running, because the button can be
    // replaced in the meantime.
    if (m_printing)
        return;
    m_printing = true;
    if (auto* button = findChild<ui::AppButton*>(QStringLiteral("table-print-bill")))
        button->setBusy(true);
    // The result can arrive after the sheet has been closed. The guarded pointer is null by then,
    // and the callback returns before touching the body.
    QPointer<TableSummaryBody> alive(this);
    const std::shared_ptr<PrintService> service = m_container.read(printServiceProvider);
    // The whole bill, every open order of the table; a bill shown to the guests opens no drawer.
    service->printTableBill(m_table.id, [alive](PrintResult result) {
        if (!alive)
            return;
        // The flag is cleared before the button is looked up, so a later rebuild gets it right
        // even if no button is there now, as when the table has become free. The button found may
        // be a different one from the one that was pressed.
        alive->m_printing = false;
        if (auto* button = alive->findChild<ui::AppButton*>(QStringLiteral("table-print-bill")))
            button->setBusy(false);
        showPrintOutcome(alive, result);
    });
}

void TableSummaryBody::newReservation()
{
    showReservationSheet(this, ReservationFormInput { m_table.id, std::nullopt, std::nullopt });
}

ui::AdaptiveSheet* showTableSummary(
    QWidget* context, app_state::Router* router, const QString& areaName, const RestaurantTableRow& table)
{
    const AppLocalizations l = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = l.tablesTableName(table.name);
    options.maxWidth = 520;
    // The builder and the button's callback run after this function has returned, so they hold the
    // router through a guarded pointer and the table and area name as copies.
    QPointer<app_state::Router> routerRef(router);
    options.builder = ui::scopedBuilder(context,
        [table, areaName, routerRef](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) {
            QPointer<ui::AdaptiveSheet> alive(&sheet);
            const QString id = table.id;
            return new TableSummaryBody(
                container, table, areaName,
                [alive, routerRef, id] {
                    // The sheet closes before the route changes, so it does not stay open over the
                    // till. Each pointer is checked by itself: with the router gone, the sheet
                    // still closes.
                    if (alive)
                        alive->close();
                    if (routerRef)
                        routerRef->go(app_state::Routes::posForTable(id));
                },
                &parent);
        });
    return ui::showAdaptiveSheet(context, std::move(options));
}

} // namespace tarlex::tables_screens
