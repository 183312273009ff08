/*
 * Builds the report page for one snapshot as a single column of widgets. The range selector and
 * the optional net profit go in at once; everything below them is queued as a list of closures.
 * That list runs either completely before the function returns or one closure per turn of the
 * event loop, and because each closure appends to the column, its order is the order on the page.
 * Queued closures can outlive the options they were made from, so they hold the snapshot by shared
 * pointer and copies of the settings they need. A snapshot without orders ends early, with one
 * card in place of the list.
 */
#include "features/reports/view/report_body.h"

#include "features/reports/face/net_profit_section.h"
#include "features/reports/face/report_kpis.h"
#include "features/reports/face/revenue_cards.h"
#include "features/reports/view/range_selector.h"
#include "features/reports/view/report_cards.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/note_box.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::reports {

namespace {

constexpr char32_t kNothingSoldIcon = 0xE3D3; // receipt
constexpr char32_t kTillIcon = 0xE15C; // shopping-cart

// The hour card, and beside it (wide) or under it the payment card.
QWidget* pair(QWidget& parent, bool wide, QWidget* hours, QWidget* payments)
{
    // Without payments the hour card goes back as it came, with no box around it, so
    // "report-hour-pair" exists only when there are two cards to hold.
    if (!payments)
        return hours;
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("report-hour-pair"));
    // The cast gives both branches one type; a QHBoxLayout pointer and a QVBoxLayout pointer have
    // no common type of their own for the conditional.
    QBoxLayout* layout = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    hours->setParent(box);
    payments->setParent(box);
    // Equal stretch factors share the space evenly, so side by side neither card grows at the
    // other's expense because of its content.
    layout->addWidget(hours, 1);
    layout->addWidget(payments, 1);
    return box;
}

// Runs the parts from `from` on, one a turn of the loop, while `body` is there: a body
// retired before its last parts goes with them.
void runPartsInTurns(QWidget* body, std::shared_ptr<std::vector<std::function<void()>>> parts, size_t from)
{
    // Ends the chain, and covers an empty list. The pending timer's closure holds the shared list,
    // so the list is freed once the last turn has run.
    if (from >= parts->size())
        return;
    // With `body` as the context object, Qt drops the pending call when the body is destroyed. The
    // parts hold `body` as a plain pointer, so this is what keeps them from running on a deleted
    // widget.
    QTimer::singleShot(0, body, [body, parts, from] {
        (*parts)[from]();
        // The next timer is set only after this part has finished, so two parts never share a turn
        // and they keep their order: part 0, then 1, then 2.
        runPartsInTurns(body, parts, from + 1);
    });
}

} // namespace

QWidget* buildReportBody(QWidget& parent, const ReportBodyOptions& options)
{
    // The snapshot must not be null: it is dereferenced here without a check.
    const ReportSnapshot& s = *options.snapshot;
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* body = new QWidget(&parent);
    body->setObjectName(QStringLiteral("report-body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);

    // The selector shows the range the snapshot was made for, while the net profit below is given
    // the request. A choice made in the selector goes straight to `onRange`; nothing in this body
    // changes by itself.
    column->addWidget(
        new RangeSelector({ .range = s.range, .onChanged = options.onRange, .compact = options.compact }, body));
    if (options.container)
        column->addWidget(new NetProfitSection(*options.container, options.request, body));

    // An empty range keeps the selector and the net profit above the card, so another range can
    // still be chosen. Returning here also means no tiles, charts or export button, whatever the
    // options ask for.
    if (s.orderCount == 0) {
        // Label and action depend on the same callback: without `onOpenTill` the label is empty
        // and so is the action.
        auto* empty = new ui::EmptyState({ .icon = kNothingSoldIcon,
                                             .title = t.reportsNothingSold(),
                                             .message = t.reportsNothingSoldHint(),
                                             .actionLabel = options.onOpenTill ? t.reportsOpenTill() : QString(),
                                             .actionIcon = kTillIcon,
                                             .onAction = options.onOpenTill },
            body);
        empty->setObjectName(QStringLiteral("report-empty"));
        auto* card = new ui::SectionCard({}, empty, body);
        card->setObjectName(QStringLiteral("report-empty-card"));
        column->addWidget(card);
        return body;
    }

    // The day chart, the hour and payment cards, the best sellers, then the coupons and the
    // export: a part each, after the figures of the range (the tiles and their notes). Added to
    // a body on screen (a staged part), each shows at once, not at the layout's next turn.
    const auto add = [body, column](QWidget* part) {
        column->addWidget(part);
        if (body->isVisible())
            part->show();
    };
    // A second owner of the snapshot for the closures. The reference `s` above leans on the
    // caller's options and must not be captured by a part that may run after this function has
    // returned.
    const std::shared_ptr<const ReportSnapshot> shared = options.snapshot;
    auto parts = std::make_shared<std::vector<std::function<void()>>>();
    // The tiles come a turn after the range and the net profit: building and measuring all of
    // them in the turn the figures arrive in took longer than a frame.
    parts->push_back([body, add, shared, figures = options.figures ? options.figures : reportFigures()] {
        const ReportSnapshot& s = *shared;
        const AppLocalizations t = ui::catalogueOf(body);
        auto* grid = new ui::KpiGrid(reportKpis(*body, s, {}, *figures), body);
        grid->setObjectName(QStringLiteral("report-kpis"));
        add(grid);
        for (const ui::KpiTile& tile : ownTiles(*body, s, *figures)) {
            auto* view = new ui::KpiTileView(tile, body);
            view->setObjectName(tile.key);
            add(view);
        }
        // No note is a null pointer here, so the result is tested before it goes into the column.
        if (ui::NoteBox* note = profitNote(*body, s))
            add(note);
        if (s.otherCurrencyOrders > 0) {
            auto* note
                = new ui::NoteBox({ .text = t.reportsOtherCurrency(int(s.otherCurrencyOrders)), .quiet = true }, body);
            note->setObjectName(QStringLiteral("report-other-currency"));
            add(note);
        }
    });
    // A range of a single day gets no day chart; the hour card then follows the figures directly.
    if (!options.snapshot->range.isSingleDay()) {
        parts->push_back([body, add, shared] {
            const ReportSnapshot& s = *shared;
            auto* days = new ui::DayRevenueCard(
                { .days = s.byDay, .currencyCode = s.currencyCode, .locale = ui::moneyLocaleTag(body) }, body);
            days->setObjectName(QStringLiteral("report-days"));
            add(days);
        });
    }
    parts->push_back([body, add, shared, wide = options.wide] {
        const ReportSnapshot& s = *shared;
        auto* hours = new ui::HourRevenueCard(
            { .hours = s.byHour, .currencyCode = s.currencyCode, .locale = ui::moneyLocaleTag(body) }, body);
        hours->setObjectName(QStringLiteral("report-hours"));
        PaymentSplitCard* payments = nullptr;
        // The card is made only when there are payments; otherwise the null pointer tells `pair`
        // to leave the hours alone.
        if (!s.payments.empty())
            payments = new PaymentSplitCard({ .payments = s.payments, .currencyCode = s.currencyCode }, body);
        add(pair(*body, wide, hours, payments));
    });
    parts->push_back([body, add, shared, onSeeAll = options.onSeeAll, compact = options.compact] {
        const ReportSnapshot& s = *shared;
        const std::vector<TopRow> top = s.top();
        // The total counts all products, not only the rows shown. With 14 products and 10 top rows
        // the callback is passed on; with 10 and 10 an empty function goes instead, and the card
        // leaves its button out.
        add(new TopProductsCard({ .rows = top,
                                    .currencyCode = s.currencyCode,
                                    .locale = ui::moneyLocaleTag(body),
                                    .totalCount = int(s.products.size()),
                                    .onSeeAll = s.products.size() > top.size() ? onSeeAll : std::function<void()> {},
                                    .compact = compact },
            body));
    });
    // The export comes last on the page, after the coupons if there are some. The callback
    // receives the body so that the button can be made inside it.
    parts->push_back([body, add, shared, makeExport = options.exportButton] {
        const ReportSnapshot& s = *shared;
        if (!s.coupons.empty())
            add(new CouponUsageCard({ .rows = s.coupons, .currencyCode = s.currencyCode }, body));
        if (makeExport)
            add(makeExport(*body));
    });
    // Staged, the function returns before the first part has run, so callers can't look for the
    // tiles or cards yet. Otherwise all parts stand in the column on return.
    if (options.staged) {
        runPartsInTurns(body, std::move(parts), 0);
    } else {
        for (const std::function<void()>& part : *parts)
            part();
    }
    return body;
}

} // namespace tarlex::reports
