#include "features/customers/view/customer_list_view.h"

#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "features/customers/view/give_sheet.h"
#include "ui/catalogue.h"
#include "ui/controls/avatar.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/responsive_list.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/customers/aging_views.h"
#include "ui/customers/customer_chrome.h"
#include "ui/customers/status_views.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

QLabel* listMuted(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    return ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
}

QWidget* listRowFrame(int minHeight, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setMinimumHeight(minHeight);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(0);
    return frame;
}

QWidget* listChevron(QWidget* parent)
{
    auto* chevron = new QLabel(ui::iconText(ui::forwardChevron(parent)), parent);
    chevron->setFont(ui::iconFont(20));
    chevron->setFixedWidth(20);
    QPalette colours = chevron->palette();
    colours.setColor(QPalette::WindowText, ui::themeOf(parent).palette().mutedForeground);
    chevron->setPalette(colours);
    return chevron;
}

bool hasLetter(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

} // namespace

QString toString(CustomerFilter filter)
{
    return QStringLiteral("CustomerFilter.") + filterName(filter);
}

QString filterName(CustomerFilter filter)
{
    switch (filter) {
    case CustomerFilter::debt:
        return QStringLiteral("debt");
    case CustomerFilter::absent:
        return QStringLiteral("absent");
    case CustomerFilter::all:
        break;
    }
    return QStringLiteral("all");
}

QWidget* customerNameBlock(const CustomerRow& customer, int avatarSize, bool titleStyle, QWidget* trailingUnderName,
    QWidget* parent, bool withPhone)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new ui::KAvatar(customer.name, avatarSize, false, std::nullopt, box), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    // The whole name when there is room for it, cut with an ellipsis when there is not.
    auto* name = new ui::OneLineText(
        customer.name, titleStyle ? theme.text().titleSmall : theme.text().bodyMedium.withWeight(600), box);
    name->setObjectName(QStringLiteral("customer-name"));
    lines->addWidget(name);
    if (withPhone && customer.phone && !customer.phone->isEmpty()) {
        auto* phone = new ui::LtrText(formatPhone(*customer.phone),
            { .style = theme.text().bodySmall.withColor(theme.palette().mutedForeground) }, box);
        phone->setObjectName(QStringLiteral("customer-phone"));
        lines->addWidget(phone, 0, Qt::AlignLeading);
    }
    if (trailingUnderName) {
        trailingUnderName->setParent(box);
        lines->addWidget(trailingUnderName, 0, Qt::AlignLeading);
    }
    row->addLayout(lines, 1);
    return box;
}

CustomerListView::CustomerListView(state::ProviderContainer& container, CustomerViewActions actions, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("customer-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(customersEnvProvider);
    m_subscriber->watch(customerStatusesProvider);
}

void CustomerListView::setCanCreate(bool canCreate)
{
    if (canCreate == m_canCreate)
        return;
    m_canCreate = canCreate;
    rebuild();
}

void CustomerListView::display(const QString& query, const std::optional<QString>& statusId, int page, bool compact)
{
    m_typed = query;
    m_query = CustomerListQuery { statusId, query.trimmed(), page };
    m_compact = compact;
    rebuild();
}

void CustomerListView::follow()
{
    m_pageWatch.follow(m_query, customerPageProvider(m_query));
}

void CustomerListView::rebuild()
{
    follow();
    const auto page = m_container.read(customerPageProvider(m_query));
    if (page.hasValue())
        m_lastPage = page.value();
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    const auto env = m_container.read(customersEnvProvider);
    const state::ProviderError* error = env.hasError() ? env.error() : page.hasError() ? page.error() : nullptr;
    if (error) {
        const CustomerListQuery query = m_query;
        auto* view = new ui::ErrorView({}, QString::fromUtf8(error->what()), [this, query] {
            m_container.invalidate(customersEnvProvider);
            m_container.invalidate(customerPageProvider(query));
        });
        view->setObjectName(QStringLiteral("customer-list-error"));
        m_content = view;
    } else if (!env.hasValue() || !env.value() || !m_lastPage) {
        auto* loading = new ui::LoadingView(ui::catalogueOf(this).commonLoading());
        loading->setObjectName(QStringLiteral("customer-list-loading"));
        m_content = loading;
    } else if (m_lastPage->items.empty()) {
        m_content = emptyState();
    } else {
        m_content = rows(*m_lastPage);
    }
    m_content->setParent(this);
    layout()->addWidget(m_content);
    m_content->show();
}

QWidget* CustomerListView::emptyState()
{
    const AppLocalizations t = ui::catalogueOf(this);
    ui::EmptyState::Options options;
    const QString query = m_query.search;
    if (!query.isEmpty()) {
        options.icon = kNoMatchIcon;
        options.title = t.customersNoMatch(query);
        if (m_canCreate && m_actions.create) {
            options.actionLabel = t.customersCreateNamed(query);
            options.actionIcon = kCustomerAddIcon;
            options.onAction = [create = m_actions.create, query] {
                create(hasLetter(query) ? std::optional(query) : std::nullopt);
            };
        }
    } else {
        options.icon = kCustomersIcon;
        options.title = t.customersEmptyTitle();
        options.message = t.customersEmptyHint();
        if (m_canCreate && m_actions.create) {
            options.actionLabel = t.customersAdd();
            options.actionIcon = kCustomerAddIcon;
            options.onAction = [create = m_actions.create] { create(std::nullopt); };
        }
    }
    auto* empty = new ui::EmptyState(std::move(options), this);
    empty->setObjectName(QStringLiteral("customer-list-empty"));
    return empty;
}

QWidget* CustomerListView::rows(const CustomerPage& page)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const CustomersEnv& env = *m_container.read(customersEnvProvider).value();
    const auto statuses = m_container.read(customerStatusesProvider);
    const std::map<QString, CustomerStatusRow> byId
        = statusesById(statuses.hasValue() ? std::optional(statuses.value()) : std::nullopt);
    const QString primary = env.primaryCode();

    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_compact ? 8 : 0);

    auto statusDot = [&](const CustomerRow& customer, QWidget* parent) -> QWidget* {
        const auto found = customer.statusId ? byId.find(*customer.statusId) : byId.end();
        if (found == byId.end())
            return nullptr;
        auto* dot = new ui::CustomerStatusDot(found->second.name, found->second.colorKey, parent);
        dot->setObjectName(QStringLiteral("status-dot-") + customer.id);
        return dot;
    };

    const int count = static_cast<int>(page.items.size());
    if (!m_compact) {
        QWidget* header = listRowFrame(44, box);
        auto* line = static_cast<QHBoxLayout*>(header->layout());
        line->addWidget(ui::tableCellBox(4, false, ui::tableHeaderText(t.commonName(), header), header), 4);
        line->addWidget(ui::tableCellBox(3, false, ui::tableHeaderText(t.commonPhone(), header), header), 3);
        line->addWidget(ui::tableCellBox(3, true, ui::tableHeaderText(t.commonBalance(), header), header), 3);
        line->addWidget(ui::tableCellBox(2, true, ui::tableHeaderText(t.customersLimit(), header), header), 2);
        line->addWidget(ui::tableCellBox(2, false, ui::tableHeaderText(t.commonStatus(), header), header), 2);
        line->addSpacing(20);
        auto* segment = new ui::CardSegment(ui::SegmentPosition::first, {}, header, box);
        segment->setObjectName(QStringLiteral("customer-table-header"));
        column->addWidget(segment);
    }
    for (int i = 0; i < count; ++i) {
        const CustomerWithBalance& item = page.items[size_t(i)];
        const CustomerRow& customer = item.customer;
        const OrderedBalances balances = nonZeroBalances(item.balances, primary, env.currencies);
        const CustomerStanding standing
            = standingOf(item.balances, creditOf(customer, item.balances, primary, env.rate));
        const QString id = customer.id;
        auto open = [openAction = m_actions.open, id] {
            if (openAction)
                openAction(id);
        };
        QWidget* body = nullptr;
        if (m_compact) {
            auto* card = new QWidget(box);
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(16, 16, 16, 16);
            row->setSpacing(8);
            row->addWidget(customerNameBlock(customer, 40, true, statusDot(customer, card), card), 1);
            auto* end = new QVBoxLayout();
            end->setSpacing(4);
            if (!balances.empty())
                end->addWidget(ui::balanceChips(balances, primary, true, card), 0, Qt::AlignTrailing);
            end->addWidget(ui::standingBadge(standing, card), 0, Qt::AlignTrailing);
            row->addLayout(end);
            body = new ui::CardSegment(ui::SegmentPosition::only, open, card, box);
        } else {
            QWidget* frame = listRowFrame(56, box);
            auto* line = static_cast<QHBoxLayout*>(frame->layout());
            // The phone has a column of its own here.
            line->addWidget(
                ui::tableCellBox(
                    4, false, customerNameBlock(customer, 32, false, statusDot(customer, frame), frame, false), frame),
                4);
            QWidget* phone = customer.phone && !customer.phone->isEmpty()
                ? static_cast<QWidget*>(new ui::LtrText(formatPhone(*customer.phone),
                    { .style = theme.text().bodySmall.withColor(theme.palette().mutedForeground) }, frame))
                : listMuted(QStringLiteral("—"), frame);
            line->addWidget(ui::tableCellBox(3, false, phone, frame), 3);
            line->addWidget(ui::tableCellBox(3, true, ui::balanceChips(balances, primary, false, frame), frame), 3);
            QWidget* limit = nullptr;
            if (customer.creditLimitMinor >= 1) {
                limit = new ui::MoneyText({ .minor = customer.creditLimitMinor,
                                              .currency = customer.creditLimitCurrency.value_or(primary),
                                              .size = ui::MoneySize::small,
                                              .tone = ui::MoneyTone::muted },
                    frame);
            } else {
                limit = listMuted(QStringLiteral("—"), frame);
            }
            line->addWidget(ui::tableCellBox(2, true, limit, frame), 2);
            line->addWidget(ui::tableCellBox(2, false, ui::standingBadge(standing, frame), frame), 2);
            line->addWidget(listChevron(frame));
            body = new ui::CardSegment(
                i == count - 1 ? ui::SegmentPosition::last : ui::SegmentPosition::middle, open, frame, box);
        }
        auto* listItem = new ui::KeyboardListItem(i, QVariant(id), open, body, box);
        listItem->setObjectName(QStringLiteral("customer-") + id);
        column->addWidget(listItem);
    }
    if (page.total >= 1 && page.pages() > 1) {
        column->addSpacing(16);
        auto* pager = new ui::Pager(
            static_cast<int>(page.page), static_cast<int>(page.pages()),
            [pageAction = m_actions.page](int next) {
                if (pageAction)
                    pageAction(next);
            },
            box);
        pager->setObjectName(QStringLiteral("customer-pager"));
        column->addWidget(pager);
    }
    return box;
}

QWidget* customerFilterChips(CustomerFilter current, int64_t allCount, int64_t debtCount,
    std::optional<int64_t> absentCount, std::function<void(CustomerFilter)> onChange, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("customer-filters"));
    auto* wrap = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    auto add = [&](CustomerFilter filter, const QString& label) {
        auto* pill = new ui::KChoicePill({ .selected = filter == current,
                                             .onTap = [onChange, filter] { onChange(filter); },
                                             .label = label,
                                             .exclusive = true },
            box);
        pill->setObjectName(QStringLiteral("customer-filter-") + filterName(filter));
        wrap->addWidget(pill);
    };
    add(CustomerFilter::all, t.customersFilterAll(static_cast<int>(allCount)));
    add(CustomerFilter::debt, t.customersFilterDebt(static_cast<int>(debtCount)));
    if (absentCount)
        add(CustomerFilter::absent, t.customersFilterAbsent(static_cast<int>(*absentCount)));
    return box;
}

StatusFilterChips::StatusFilterChips(state::ProviderContainer& container, std::optional<QString> selected,
    std::function<void(std::optional<QString>)> onChange, QWidget* parent)
    : QWidget(parent)
    , m_selected(std::move(selected))
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("status-filters"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(customerStatusesProvider);
    m_subscriber->watch(customerStatusCountsProvider);
    rebuild();
}

void StatusFilterChips::rebuild()
{
    if (m_pills) {
        m_pills->hide();
        m_pills->deleteLater();
        m_pills = nullptr;
    }
    state::ProviderContainer& container = m_subscriber->container();
    const auto statuses = container.read(customerStatusesProvider);
    const auto counts = container.read(customerStatusCountsProvider);
    if (!statuses.hasValue() || !counts.hasValue()) {
        setVisible(false);
        return;
    }
    std::vector<std::pair<CustomerStatusRow, int64_t>> kept;
    for (const CustomerStatusRow& status : statuses.value()) {
        const auto found = counts.value().find(status.id);
        const int64_t count = found == counts.value().end() ? 0 : found->second;
        if (count >= 1 || m_selected == status.id)
            kept.emplace_back(status, count);
    }
    if (kept.empty()) {
        setVisible(false);
        return;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    m_pills = new QWidget(this);
    m_pills->setAccessibleName(t.customersStatusFilterLabel());
    auto* wrap = new ui::WrapLayout(m_pills, 8, 8, Qt::AlignLeading);
    auto* all = new ui::KChoicePill({ .selected = !m_selected,
                                        .onTap = [this] { m_onChange(std::nullopt); },
                                        .label = t.customersStatusFilterAll() },
        m_pills);
    all->setObjectName(QStringLiteral("status-filter-all"));
    wrap->addWidget(all);
    for (const auto& [status, count] : kept) {
        const QString id = status.id;
        const bool selected = m_selected == id;
        auto* pill = new ui::KChoicePill(
            { .selected = selected,
                .onTap = [this, id, selected] { m_onChange(selected ? std::nullopt : std::optional(id)); },
                .label = t.customersStatusFilterChip(count, status.name),
                .leadingDot = ui::statusTextColor(this, status.colorKey) },
            m_pills);
        pill->setObjectName(QStringLiteral("status-filter-") + id);
        wrap->addWidget(pill);
    }
    layout()->addWidget(m_pills);
    m_pills->show();
    setVisible(true);
}

} // namespace tarlex::customers
