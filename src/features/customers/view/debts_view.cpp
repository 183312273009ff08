/*
 * Shows what the store's debtors owe: a card with the total per currency, and a view with an aging
 * summary, a searchable list of rows and a pager. Both widgets watch the debt book and the
 * customers environment and run rebuild() on a change; the view also does so when display() hands
 * it a query, page and width mode. Its rebuild() filters the book, cuts out one page and compares
 * it with what it last showed, then updates the standing widgets or makes new ones. A press on a
 * row reaches activate(), which looks the row up in the model and calls the stored actions.
 */
#include "features/customers/view/debts_view.h"

#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "features/customers/face/aging_views.h"
#include "features/customers/view/customer_list_view.h"
#include "features/customers/view/customer_rows.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/lists/pager.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

// A rounded card surface with padding.
class DebtsCard final : public QWidget {
public:
    DebtsCard(int padding, QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(0);
    }
    // The cast holds because the constructor installs a QVBoxLayout; a different layout there
    // would have to change this too.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ui::TarlexPalette& palette = ui::paletteOf(this);
        painter.setPen(palette.border);
        painter.setBrush(palette.card);
        // Half a pixel in on each side puts the one-pixel border on pixel centres: a card 100 wide
        // is outlined from 0.5 to 99.5, so no part of the line is cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

DebtTotalCard::DebtTotalCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("debt-total-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(debtBookProvider);
    // The environment is watched as well as the book because its primary currency decides which
    // zero the card shows when nothing is owed.
    m_subscriber->watch(customersEnvProvider);
    // The first content comes from this direct call; later ones come through the subscriber.
    rebuild();
}

void DebtTotalCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    painter.setPen(palette.border);
    painter.setBrush(palette.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Replaces the whole content each time. The widgets are thrown away, so m_shown is what carries
// the previous amounts over to the next build for the fade.
void DebtTotalCard::rebuild()
{
    if (m_content) {
        ui::retireWidget(m_content);
    }
    state::ProviderContainer& container = m_subscriber->container();
    const auto book = container.read(debtBookProvider);
    const auto env = container.read(customersEnvProvider);
    // Without a book the totals are empty and the count is 0, so the card is laid out the same way
    // before the first read as it is for a store with no debts.
    const OrderedBalances totals = book.hasValue() && book.value() ? book.value()->totals : OrderedBalances {};
    const int count = book.hasValue() && book.value() ? static_cast<int>(book.value()->rows.size()) : 0;
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QColor muted = theme.palette().mutedForeground;
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        ui::plainTextLabel(t.customersDebtsTotalLabel(), theme.text().bodySmall.withColor(muted), m_content));
    auto* amounts = new QWidget(m_content);
    amounts->setObjectName(QStringLiteral("debt-total-amounts"));
    auto* amountColumn = new QVBoxLayout(amounts);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(2);
    // Nothing owed reads as 0 in the store's own money, not in a currency it may not use.
    const QString primary = env.hasValue() && env.value() ? env.value()->primaryCode() : QStringLiteral("IQD");
    const OrderedBalances shown = totals.empty() ? OrderedBalances { { primary, 0 } } : totals;
    // Judges the whole set of lines, not one line: a lone zero is muted, while 0 in one currency
    // beside 500 in another gives both lines the negative tone.
    const auto toneOf = [](const OrderedBalances& lines) {
        return lines.size() == 1 && lines.front().second == 0 ? ui::MoneyTone::muted : ui::MoneyTone::negative;
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ui::MoneyTextOptions options { .minor = shown[i].second,
            .currency = shown[i].first,
            .size = i == 0 ? ui::MoneySize::total : ui::MoneySize::title,
            .tone = toneOf(shown) };
        // Any change of the codes or amounts fades each line from what stood in its place.
        if (m_shown && *m_shown != shown && i < m_shown->size())
            options.fadeFrom = ui::MoneyFadeFrom { (*m_shown)[i].second, (*m_shown)[i].first, toneOf(*m_shown) };
        auto* money = new ui::MoneyText(std::move(options), amounts);
        money->setObjectName(QStringLiteral("debt-total-") + shown[i].first);
        amountColumn->addWidget(money, 0, Qt::AlignLeading);
    }
    // Until the book is read there is nothing to fade from; while it is read again the
    // amounts shown last stay what the next ones fade from.
    if (book.hasValue())
        m_shown = shown;
    column->addWidget(amounts);
    QLabel* at = ui::plainTextLabel(t.customersDebtsAtCount(count), theme.text().bodySmall.withColor(muted), m_content);
    at->setObjectName(QStringLiteral("debt-total-count"));
    column->addWidget(at);
    layout()->addWidget(m_content);
    // A child made after its parent is on screen stays hidden until it is shown.
    m_content->show();
}

// Keeps the book's order and returns pointers into rows, so the caller must hold the book for as
// long as it uses them. A blank query keeps every row. Names are compared without regard to case;
// the phone is searched as stored, so a query typed with other spacing than the stored number does
// not match it.
std::vector<const DebtorRow*> matchingDebtors(const std::vector<DebtorRow>& rows, const QString& query)
{
    const QString wanted = query.trimmed().toLower();
    std::vector<const DebtorRow*> kept;
    kept.reserve(wanted.isEmpty() ? rows.size() : 0);
    for (const DebtorRow& row : rows) {
        if (wanted.isEmpty() || row.customer.name.toLower().contains(wanted)
            || row.customer.phone.value_or(QString()).contains(wanted))
            kept.push_back(&row);
    }
    return kept;
}

DebtsView::DebtsView(state::ProviderContainer& container, DebtsActions actions, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("debts-view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(customersEnvProvider);
    m_subscriber->watch(debtBookProvider);
}

// Takes the page as asked, even beyond the end; rebuild() clamps it without changing m_page, so a
// list that shrinks and grows again returns to the page asked for.
void DebtsView::display(const QString& query, int page, bool compact)
{
    m_query = query;
    m_page = page;
    m_compact = compact;
    rebuild();
}

void DebtsView::rebuild()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const auto env = m_container.read(customersEnvProvider);
    const auto book = m_container.read(debtBookProvider);
    // An error from the environment is reported before one from the book, and either one keeps the
    // list from being shown even if a value is there too.
    const state::ProviderError* error = env.hasError() ? env.error() : book.hasError() ? book.error() : nullptr;
    const bool listed
        = !error && env.hasValue() && env.value() && book.hasValue() && book.value() && !book.value()->rows.empty();

    // A sale changes the book, but mostly rows beyond the page shown: only what changed on
    // screen is built again, and the list of debtors stands while its rows change.
    std::vector<const DebtorRow*> kept;
    // These two hold what the summary and the rows would show now. Comparing them with
    // m_shownSummary and m_shownRows decides how much is rebuilt, so anything new drawn on screen
    // must be part of them or its changes will not appear.
    std::optional<ShownSummary> shownSummary;
    std::optional<ShownRows> shownRows;
    if (listed) {
        const DebtBook& debts = *book.value();
        const QString primary = env.value()->primaryCode();
        kept = matchingDebtors(debts.rows, m_query);
        shownSummary = ShownSummary { primary, debts.overLimitCount(), debts.aging, {} };
        // Only the currency codes are kept, not the totals: the summary uses them just to decide
        // whether its hint mentions the primary currency.
        for (const auto& [code, amount] : debts.totals)
            shownSummary->codes.push_back(code);
        ShownRows rows { primary, m_query.trimmed(), m_compact, 1, 1, {} };
        // Rounds up: if a page held 20 debtors, 41 matches would give (41 + 19) / 20 = 3 pages. No
        // matches still count as one page, which keeps the clamp's range valid.
        rows.pages = std::max(1, static_cast<int>((kept.size() + kDebtorsPerPage - 1) / kDebtorsPerPage));
        rows.page = std::clamp(m_page, 1, rows.pages);
        const size_t from = size_t(rows.page - 1) * kDebtorsPerPage;
        // The last page may be short, and with no matches both bounds are 0 and the loop does not
        // run.
        const size_t to = std::min(kept.size(), from + kDebtorsPerPage);
        for (size_t i = from; i < to; ++i)
            rows.rows.push_back(*kept[i]);
        shownRows = std::move(rows);
        // The standing content can be kept when the rows are equal, or when a row list exists,
        // some debtors match and the width mode is the same. Otherwise the structure differs: no
        // matches replaces the heading and list with a message naming the query, and the compact
        // form has no table header.
        const bool standing = m_content && m_summary && m_shownRows
            && (shownRows == m_shownRows
                || (m_rowsView && !kept.empty() && m_shownRows->compact == shownRows->compact));
        if (standing) {
            if (shownSummary != m_shownSummary) {
                QWidget* next = summary(debts, primary);
                ui::replaceBody(*m_content->layout(), m_summary, next);
                m_shownSummary = std::move(shownSummary);
            }
            if (shownRows != m_shownRows) {
                // The model and pager are updated from shownRows first; it is moved into
                // m_shownRows last, since it is empty of use after that.
                m_rowsModel->setRows(debtorItems(*shownRows));
                m_shownPage = shownRows->page;
                keepPager(m_pager, *m_content->layout(), shownRows->page, shownRows->pages,
                    QStringLiteral("debts-pager"), m_actions.page);
                m_shownRows = std::move(shownRows);
            }
            return;
        }
    }

    if (m_content) {
        ui::retireWidget(m_content);
        m_content = nullptr;
        m_heading = nullptr;
    }
    // All of these belonged to the retired content. Left set, they would let the next run take the
    // standing path and update widgets that are gone.
    m_summary = nullptr;
    m_rowsModel = nullptr;
    m_rowsView = nullptr;
    m_pager = nullptr;
    m_shownSummary.reset();
    m_shownRows.reset();
    // The order matters: an error comes before loading, and loading before empty, because the book
    // may be read only once it is known to hold a value.
    if (error) {
        m_content = new ui::ErrorView(
            {}, QString::fromUtf8(error->what()), [this] { m_container.invalidate(debtBookProvider); }, this);
        m_content->setObjectName(QStringLiteral("debts-error"));
    } else if (!env.hasValue() || !env.value() || !book.hasValue() || !book.value()) {
        m_content = new ui::LoadingView(t.commonLoading(), std::chrono::milliseconds(300), this);
        m_content->setObjectName(QStringLiteral("debts-loading"));
    } else if (book.value()->rows.empty()) {
        // This is for a book with no debtors at all; a query that matches none of them is handled
        // further down and keeps the summary in view.
        m_content = new ui::EmptyState({ .icon = ui::icons::circleCheck.codePoint,
                                           .title = t.customersDebtsEmptyTitle(),
                                           .message = t.customersDebtsEmptyHint(),
                                           .actionLabel = t.customersDebtsShowAll(),
                                           .actionIcon = kCustomersIcon,
                                           .onAction = m_actions.showAll },
            this);
        m_content->setObjectName(QStringLiteral("debts-empty"));
    } else {
        const DebtBook& debts = *book.value();
        const QString primary = env.value()->primaryCode();
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_summary = summary(debts, primary);
        // summary() makes the card a child of the view, so it is moved into the box to be retired
        // together with it.
        m_summary->setParent(box);
        column->addWidget(m_summary);
        column->addSpacing(24);
        if (kept.empty()) {
            auto* empty
                = new ui::EmptyState({ .icon = kNoMatchIcon, .title = t.customersNoMatch(m_query.trimmed()) }, box);
            empty->setObjectName(QStringLiteral("debts-no-match"));
            column->addWidget(empty);
        } else {
            const ui::TarlexTheme& theme = ui::themeOf(this);
            QLabel* heading = ui::plainTextLabel(t.customersDebtsOpenAccounts(), theme.text().titleMedium, box);
            heading->setObjectName(QStringLiteral("debt-accounts"));
            m_heading = heading;
            column->addWidget(heading);
            column->addSpacing(12);
            m_shownPage = shownRows->page;
            // The three aging headings follow the order of the three sums that debtorItems() puts
            // in each item's ages.
            if (!m_compact) {
                QWidget* header = ui::tableRowFrame(44, box);
                auto* line = static_cast<QHBoxLayout*>(header->layout());
                line->addWidget(ui::tableCellBox(4, false, ui::tableHeaderText(t.commonCustomer(), header), header), 4);
                line->addWidget(
                    ui::tableCellBox(2, true, ui::tableHeaderText(t.customersAgingShort30(), header), header), 2);
                line->addWidget(
                    ui::tableCellBox(2, true, ui::tableHeaderText(t.customersAgingShort90(), header), header), 2);
                line->addWidget(
                    ui::tableCellBox(2, true, ui::tableHeaderText(t.customersAgingShortOlder(), header), header), 2);
                line->addWidget(ui::tableCellBox(3, true, ui::tableHeaderText(t.commonTotal(), header), header), 3);
                line->addWidget(ui::tableCellBox(2, false, ui::tableHeaderText(t.commonStatus(), header), header), 2);
                line->addSpacing(48);
                auto* segment = new ui::CardSegment(ui::SegmentPosition::first, {}, header, box);
                segment->setObjectName(QStringLiteral("debts-table-header"));
                column->addWidget(segment);
            }
            // After release() the member is a plain pointer tied to this content, which is why it
            // is cleared when the content is retired.
            m_rowsModel = customerRowsModel(box).release();
            m_rowsModel->setRows(debtorItems(*shownRows));
            m_rowsView = customerRowsList(
                *m_rowsModel, [this](int row, CustomerRowPart part) { activate(row, part); }, box);
            m_rowsView->setObjectName(QStringLiteral("debtor-rows"));
            m_rowsView->setAccessibleName(t.customersDebtsOpenAccounts());
            column->addWidget(m_rowsView);
            keepPager(
                m_pager, *column, shownRows->page, shownRows->pages, QStringLiteral("debts-pager"), m_actions.page);
        }
        m_content = box;
        m_shownSummary = std::move(shownSummary);
        m_shownRows = std::move(shownRows);
    }
    layout()->addWidget(m_content);
    m_content->show();
}

// Turns the page's rows into ready texts, so the model needs no formatting of its own. Balances
// are formatted in their own currencies, the ages and the zero balance in the primary one.
std::vector<CustomerRowItem> DebtsView::debtorItems(const ShownRows& rows) const
{
    const AppLocalizations t = ui::catalogueOf(this);
    std::vector<CustomerRowItem> items;
    items.reserve(rows.rows.size());
    for (const DebtorRow& row : rows.rows) {
        const CustomerRow& customer = row.customer;
        CustomerRowItem item;
        item.kind = CustomerRowItem::Kind::debtor;
        item.compact = rows.compact;
        // Tested before the item is added: with three rows, the third is built while items holds
        // two, and 2 + 1 == 3 marks it as last.
        item.last = items.size() + 1 == rows.rows.size();
        item.id = customer.id;
        item.name = customer.name;
        if (customer.phone && !customer.phone->isEmpty()) {
            // The formatted phone is for display; the stored one is kept beside it because a
            // reminder is sent with that.
            item.phone = formatPhone(*customer.phone);
            item.storedPhone = *customer.phone;
        }
        item.balances = row.balances;
        for (const auto& [code, amount] : row.balances)
            item.balanceTexts << ui::defaultMoneyFormat(this, amount, code);
        item.zeroBalance = ui::defaultMoneyFormat(this, 0, rows.primary);
        // A debtor without a credit record counts as open, not as over the limit.
        const CustomerStanding standing
            = row.credit && row.credit->over ? CustomerStanding::overLimit : CustomerStanding::open;
        item.standingTone = ui::standingTone(standing);
        item.standing = ui::standingText(this, standing);
        // Four age groups become three columns: 100 current, 50 and 20 in the middle two and 10
        // oldest give 100, 70 and 10.
        item.ages = { row.aging.current, row.aging.days30 + row.aging.days60, row.aging.days90 };
        for (const int64_t amount : item.ages)
            item.ageTexts << ui::defaultMoneyFormat(this, amount, rows.primary);
        item.aging = row.aging;
        // The text doubles as a flag: it stays empty without a WhatsApp number or a remind action,
        // and activate() then ignores a press on that part.
        if (whatsappNumber(customer.phone) && m_actions.remind)
            item.remind = t.customersRemind(customer.name);
        items.push_back(std::move(item));
    }
    return items;
}

// The row is looked up at the time of the press, so it follows the items set last; a row the model
// does not have does nothing.
void DebtsView::activate(int row, CustomerRowPart part)
{
    const CustomerRowItem* item = m_rowsModel ? m_rowsModel->itemAt(row) : nullptr;
    if (!item)
        return;
    if (part == CustomerRowPart::remind) {
        if (m_actions.remind && !item->remind.isEmpty())
            m_actions.remind(item->name, item->storedPhone, item->balances);
        // Returns even when no reminder was possible, so a press on the remind part does not open
        // the customer instead.
        return;
    }
    if (m_actions.open)
        m_actions.open(item->id);
}

// Builds a new card on each call and leaves placing it to the caller. What it draws from the book
// is the over-limit count, the aging and the currency codes, the same values ShownSummary
// compares.
QWidget* DebtsView::summary(const DebtBook& book, const QString& primary)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* card = new DebtsCard(20, this);
    card->setObjectName(QStringLiteral("debts-summary"));
    if (book.overLimitCount() > 0) {
        auto* badge = new ui::StatusBadge(ui::StatusTone::danger,
            t.customersDebtsOverLimitCount(static_cast<int>(book.overLimitCount())), std::nullopt, card);
        badge->setObjectName(QStringLiteral("debts-over-limit"));
        card->column()->addWidget(badge, 0, Qt::AlignLeading);
        card->column()->addSpacing(16);
    }
    card->column()->addWidget(ui::plainTextLabel(t.customersAgingTitle(), theme.text().titleSmall, card));
    card->column()->addSpacing(12);
    card->column()->addWidget(new ui::AgingSummary(book.aging, primary, card));
    card->column()->addSpacing(12);
    QString hint = t.customersAgingHint();
    // The aging is given in the primary currency alone, so one total in another currency is enough
    // to say so. With IQD as primary, totals in IQD and USD add the sentence at USD; the break
    // keeps a third currency from adding it again.
    for (const auto& [currency, amount] : book.totals) {
        if (currency != primary) {
            hint += QLatin1Char(' ') + t.customersAgingIn(primary);
            break;
        }
    }
    QLabel* hintLabel
        = ui::plainTextLabel(hint, theme.text().bodySmall.withColor(theme.palette().mutedForeground), card);
    hintLabel->setObjectName(QStringLiteral("debts-aging-hint"));
    hintLabel->setWordWrap(true);
    card->column()->addWidget(hintLabel);
    return card;
}

} // namespace tarlex::customers
