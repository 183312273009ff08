/*
 * Shows a page of absent customers as cards, or an error, loading or empty state in their place.
 * display stores the query and calls rebuild, which runs again when the customers environment or
 * the followed page changes and picks what to show. One content widget stands at a time:
 * dropContent retires it, while showRows keeps standing cards and gives their model new rows. Taps
 * come back through activate, which turns a row number into its item and calls the owner's action.
 */
#include "features/customers/view/absent_view.h"

#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "features/customers/view/customer_list_view.h"
#include "features/customers/view/customer_rows.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/lists/pager.h"
#include "ui/provider_subscriber.h"

#include <QVBoxLayout>

namespace tarlex::customers {

// Prepares the card's texts ahead of painting. An empty call or whatsApp text means that the card
// has no such button, and activate relies on this when a tap arrives.
CustomerRowItem absentRowItem(
    const AbsentItem& item, const CustomersEnv& env, bool canCall, bool canMessage, const QWidget& context)
{
    const AppLocalizations t = ui::catalogueOf(&context);
    const CustomerRow& customer = item.customer.customer;
    CustomerRowItem row;
    row.kind = CustomerRowItem::Kind::absent;
    row.compact = true;
    row.id = customer.id;
    row.name = customer.name;
    const Absence& absence = item.absent.absence;
    row.visit
        = absence.neverBought ? t.customersNeverBought() : t.customersLastVisitAgo(static_cast<int>(absence.days));
    if (customer.phone && !customer.phone->isEmpty()) {
        row.phone = formatPhone(*customer.phone);
        // The number is kept as stored beside its formatted form, because the call and WhatsApp
        // actions are handed the stored one.
        row.storedPhone = *customer.phone;
        if (canCall)
            row.call = t.customersCallName(customer.name);
        // Tested apart from calling, since a phone can be present and still yield no WhatsApp
        // number.
        if (canMessage && whatsappNumber(customer.phone))
            row.whatsApp = t.customersWhatsAppName(customer.name);
    }
    row.balances = nonZeroBalances(item.customer.balances, env.primaryCode(), env.currencies);
    // One text is added per balance in the same order, so both lists match index for index.
    for (const auto& [code, amount] : row.balances)
        row.balanceTexts << ui::defaultMoneyFormat(&context, amount, code);
    return row;
}

QWidget* absentDaysChips(int64_t days, std::function<void(int64_t)> onChange, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("absent-days"));
    box->setAccessibleName(t.customersAbsentAria());
    auto* wrap = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    for (const int64_t period : kAbsentPeriods) {
        // Each pill holds its own copy of onChange, which thus outlives this call. With days at 60
        // the middle pill is selected; a value such as 45 would select none.
        auto* pill = new ui::KChoicePill({ .selected = period == days,
                                             .onTap = [onChange, period] { onChange(period); },
                                             .label = t.customersAbsentDays(static_cast<int>(period)),
                                             .exclusive = true },
            box);
        pill->setObjectName(QStringLiteral("absent-days-") + QString::number(period));
        wrap->addWidget(pill);
    }
    return box;
}

AbsentView::AbsentView(state::ProviderContainer& container, AbsentActions actions, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("absent-view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // Only the environment is watched here, as it does not depend on the query; the page does, and
    // is followed in follow.
    m_subscriber->watch(customersEnvProvider);
}

void AbsentView::display(const AbsentQuery& query)
{
    m_query = query;
    rebuild();
}

void AbsentView::follow()
{
    m_pageWatch.follow(m_query, absentPageProvider(m_query));
}

void AbsentView::dropContent()
{
    // The cards' model, list and pager belong to the content, so their pointers are cleared along
    // with it. A null m_rowsView is also what tells showRows to build the cards anew.
    if (m_content) {
        ui::retireWidget(m_content);
        m_content = nullptr;
    }
    m_rowsModel = nullptr;
    m_rowsView = nullptr;
    m_pager = nullptr;
}

void AbsentView::rebuild()
{
    // Comes before the read, so that the page watched and the page read belong to the same query.
    follow();
    const auto page = m_container.read(absentPageProvider(m_query));
    // A page without a value yet leaves the last one in place, so standing cards stay up while
    // another page or period loads.
    if (page.hasValue())
        m_lastPage = page.value();
    const AppLocalizations t = ui::catalogueOf(this);
    const auto env = m_container.read(customersEnvProvider);
    // The environment's error goes before the page's, and either one replaces the cards, even when
    // an earlier page is still held.
    const state::ProviderError* error = env.hasError() ? env.error() : page.hasError() ? page.error() : nullptr;
    if (!error && env.hasValue() && env.value() && m_lastPage && !m_lastPage->items.empty()) {
        showRows(*m_lastPage, *env.value());
        return;
    }
    dropContent();
    if (error) {
        // The retry keeps its own copy of the query, so it refreshes the page that failed even if
        // m_query has changed since.
        const AbsentQuery query = m_query;
        m_content = new ui::ErrorView(
            {}, QString::fromUtf8(error->what()),
            [this, query] {
                // Both sources are invalidated, since the error shown may come from either and the
                // other may have failed as well.
                m_container.invalidate(customersEnvProvider);
                m_container.invalidate(absentPageProvider(query));
            },
            this);
        m_content->setObjectName(QStringLiteral("absent-error"));
    } else if (!env.hasValue() || !env.value() || !m_lastPage) {
        m_content = new ui::LoadingView(t.commonLoading(), std::chrono::milliseconds(300), this);
        m_content->setObjectName(QStringLiteral("absent-loading"));
    } else {
        // A search of spaces alone counts as none: "  " trims to nothing and gets the general
        // text, while "abc " is reported as "abc".
        const QString search = m_query.search.value_or(QString()).trimmed();
        ui::EmptyState::Options options;
        if (!search.isEmpty()) {
            options.icon = kNoMatchIcon;
            options.title = t.customersNoMatch(search);
        } else {
            options.icon = kCustomersIcon;
            options.title = t.customersEmptyAbsentTitle();
            options.message = t.customersEmptyAbsentHint();
        }
        m_content = new ui::EmptyState(std::move(options), this);
        m_content->setObjectName(QStringLiteral("absent-empty"));
    }
    layout()->addWidget(m_content);
    m_content->show();
}

void AbsentView::showRows(const AbsentPage& page, const CustomersEnv& env)
{
    std::vector<CustomerRowItem> items;
    items.reserve(page.items.size());
    for (const AbsentItem& entry : page.items) {
        // An unset action converts to false, so a card offers no button that would lead nowhere.
        items.push_back(
            absentRowItem(entry, env, static_cast<bool>(m_actions.call), static_cast<bool>(m_actions.whatsApp), *this));
        // The size already counts the item just added, so with 3 entries the test holds only after
        // the third.
        items.back().last = items.size() == page.items.size();
    }
    // Another page or period repaints the cards standing.
    if (!m_rowsView) {
        // Takes away the error, loading or empty state that stood until now.
        dropContent();
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("absent-rows"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_rowsModel = customerRowsModel(box).release();
        m_rowsView = customerRowsList(
            *m_rowsModel, [this](int row, CustomerRowPart part) { activate(row, part); }, box);
        m_rowsView->setObjectName(QStringLiteral("absent-list"));
        m_rowsView->setAccessibleName(ui::catalogueOf(this).customersAbsentAria());
        column->addWidget(m_rowsView);
        m_content = box;
        layout()->addWidget(m_content);
        m_content->show();
    }
    m_rowsModel->setRows(std::move(items));

    // A total of 0 is passed on as one page.
    const int pages = page.total >= 1 ? static_cast<int>(page.pages()) : 1;
    const int shown = static_cast<int>(page.page);
    keepPager(m_pager, *m_content->layout(), shown, pages, QStringLiteral("absent-pager"), m_actions.page);
}

void AbsentView::activate(int row, CustomerRowPart part)
{
    const CustomerRowItem* item = m_rowsModel ? m_rowsModel->itemAt(row) : nullptr;
    if (!item)
        return;
    switch (part) {
    case CustomerRowPart::call:
        // An empty text means this card has no call button, so the tap ends here and does not open
        // the customer.
        if (m_actions.call && !item->call.isEmpty())
            m_actions.call(item->storedPhone);
        return;
    case CustomerRowPart::whatsApp:
        if (m_actions.whatsApp && !item->whatsApp.isEmpty())
            m_actions.whatsApp(item->storedPhone);
        return;
    // A reminder has no action of its own in this view, so it opens the customer just as a tap on
    // the row does.
    case CustomerRowPart::row:
    case CustomerRowPart::remind:
        break;
    }
    if (m_actions.open)
        m_actions.open(item->id);
}

} // namespace tarlex::customers
