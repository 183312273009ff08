#include "features/customers/view/absent_view.h"

#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "features/customers/view/customer_list_view.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/responsive_list.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/customers/aging_views.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::customers {

QWidget* absentCard(const AbsentItem& item, const CustomersEnv& env, std::function<void()> onOpen,
    std::function<void()> onCall, std::function<void()> onWhatsApp, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const CustomerRow& customer = item.customer.customer;
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    const Absence& absence = item.absent.absence;
    QLabel* visit = ui::plainTextLabel(
        absence.neverBought ? t.customersNeverBought() : t.customersLastVisitAgo(static_cast<int>(absence.days)),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), card);
    visit->setObjectName(QStringLiteral("absent-last-visit"));
    // Under the name: when the customer was last seen, then the phone to reach them on.
    auto* lines = new QWidget(card);
    auto* under = new QVBoxLayout(lines);
    under->setContentsMargins(0, 0, 0, 0);
    under->setSpacing(2);
    visit->setParent(lines);
    under->addWidget(visit, 0, Qt::AlignLeading);
    if (customer.phone && !customer.phone->isEmpty()) {
        auto* phone = new ui::LtrText(formatPhone(*customer.phone),
            { .style = theme.text().bodySmall.withColor(theme.palette().mutedForeground) }, lines);
        phone->setObjectName(QStringLiteral("customer-phone"));
        under->addWidget(phone, 0, Qt::AlignLeading);
    }
    top->addWidget(customerNameBlock(customer, 40, true, lines, card, false), 1);
    const OrderedBalances balances = nonZeroBalances(item.customer.balances, env.primaryCode(), env.currencies);
    if (!balances.empty())
        top->addWidget(ui::balanceChips(balances, env.primaryCode(), true, card), 0, Qt::AlignTop);
    column->addLayout(top);
    if (onCall || onWhatsApp) {
        auto* buttons = new QWidget(card);
        auto* wrap = new ui::WrapLayout(buttons, 8, 8, Qt::AlignLeading);
        if (onCall) {
            auto* call = new ui::AppButton({ .label = t.customersCall(),
                                               .onPressed = std::move(onCall),
                                               .variant = ui::AppButtonVariant::secondary,
                                               .icon = ui::icons::phone.codePoint },
                buttons);
            call->setObjectName(QStringLiteral("absent-call"));
            call->setAccessibleName(t.customersCallName(customer.name));
            call->setMinimumHeight(48);
            wrap->addWidget(call);
        }
        if (onWhatsApp) {
            auto* chat = new ui::AppButton({ .label = t.customersWhatsApp(),
                                               .onPressed = std::move(onWhatsApp),
                                               .variant = ui::AppButtonVariant::secondary,
                                               .icon = kWhatsAppIcon },
                buttons);
            chat->setObjectName(QStringLiteral("absent-whatsapp"));
            chat->setAccessibleName(t.customersWhatsAppName(customer.name));
            chat->setMinimumHeight(48);
            wrap->addWidget(chat);
        }
        column->addWidget(buttons);
    }
    auto* segment = new ui::CardSegment(ui::SegmentPosition::only, std::move(onOpen), card, parent);
    segment->setObjectName(QStringLiteral("absent-") + customer.id);
    return segment;
}

QWidget* absentDaysChips(int64_t days, std::function<void(int64_t)> onChange, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("absent-days"));
    box->setAccessibleName(t.customersAbsentAria());
    auto* wrap = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    for (const int64_t period : kAbsentPeriods) {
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

void AbsentView::rebuild()
{
    follow();
    const auto page = m_container.read(absentPageProvider(m_query));
    if (page.hasValue())
        m_lastPage = page.value();
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const auto env = m_container.read(customersEnvProvider);
    const state::ProviderError* error = env.hasError() ? env.error() : page.hasError() ? page.error() : nullptr;
    if (error) {
        const AbsentQuery query = m_query;
        m_content = new ui::ErrorView(
            {}, QString::fromUtf8(error->what()),
            [this, query] {
                m_container.invalidate(customersEnvProvider);
                m_container.invalidate(absentPageProvider(query));
            },
            this);
        m_content->setObjectName(QStringLiteral("absent-error"));
    } else if (!env.hasValue() || !env.value() || !m_lastPage) {
        m_content = new ui::LoadingView(t.commonLoading(), std::chrono::milliseconds(300), this);
        m_content->setObjectName(QStringLiteral("absent-loading"));
    } else if (m_lastPage->items.empty()) {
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
    } else {
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        int index = 0;
        for (const AbsentItem& item : m_lastPage->items) {
            const QString id = item.customer.customer.id;
            const std::optional<QString> phone = item.customer.customer.phone;
            auto open = [openAction = m_actions.open, id] {
                if (openAction)
                    openAction(id);
            };
            std::function<void()> call;
            std::function<void()> chat;
            if (phone && !phone->isEmpty() && m_actions.call)
                call = [callAction = m_actions.call, p = *phone] { callAction(p); };
            if (whatsappNumber(phone) && m_actions.whatsApp)
                chat = [chatAction = m_actions.whatsApp, p = *phone] { chatAction(p); };
            QWidget* card = absentCard(item, *env.value(), open, std::move(call), std::move(chat), box);
            column->addWidget(new ui::KeyboardListItem(index++, QVariant(id), open, card, box));
        }
        if (m_lastPage->total >= 1 && m_lastPage->pages() > 1) {
            column->addSpacing(8);
            auto* pager = new ui::Pager(
                static_cast<int>(m_lastPage->page), static_cast<int>(m_lastPage->pages()),
                [pageAction = m_actions.page](int next) {
                    if (pageAction)
                        pageAction(next);
                },
                box);
            pager->setObjectName(QStringLiteral("absent-pager"));
            column->addWidget(pager);
        }
        m_content = box;
    }
    layout()->addWidget(m_content);
    m_content->show();
}

} // namespace tarlex::customers
