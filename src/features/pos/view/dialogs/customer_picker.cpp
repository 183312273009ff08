/*
 * Lets the user find a customer or add a new one and reports the choice as a PosCustomerRef. A
 * stacked widget holds the search page and the create form. Each change of the query moves the
 * subscription to that query's provider and rebuilds the results from the container's present
 * value; the subscriber's callback rebuilds them when that value changes later. A chosen row and a
 * created customer both end in m_chosen, which the sheet functions turn into a stored result and a
 * closed sheet.
 */
#include "features/pos/view/dialogs/customer_picker.h"

#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "features/pos/flow/sheet_writes.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/lists/widget_row_list.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

namespace {

constexpr char32_t kCustomerAddIcon = 0xE1A2; // user-plus
constexpr char32_t kCustomerEmptyIcon = 0xE1A4; // users
constexpr int kCustomerListMaxHeight = 360;
constexpr int kCustomerLoadingHeight = 120;
constexpr int kCustomerRowGap = 2;

} // namespace

// The container is kept by reference and must outlive this body.
CustomerPickerBody::CustomerPickerBody(
    state::ProviderContainer& container, QString currency, std::function<void(PosCustomerRef)> chosen, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_currency(std::move(currency))
    , m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("pos-customer-picker"));
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    // The search view.
    auto* search = new QWidget(m_stack);
    auto* searchColumn = new QVBoxLayout(search);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(12);
    m_search = new ui::SearchField({ .hint = texts.posCustomerSearchHint(),
                                       .onChanged = [this](const QString& text) { setQuery(text); },
                                       .autofocus = true },
        search);
    m_search->setObjectName(QStringLiteral("pos-customer-search"));
    searchColumn->addWidget(m_search);
    m_results = new QWidget(search);
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(8);
    searchColumn->addWidget(m_results);
    // The arrows in the search field walk the rows under it and Return chooses the one they
    // are on, as in the customers' list; Escape still closes the sheet.
    m_stack->addWidget(new ui::KeyboardListScope(search, m_stack));

    // The create form.
    auto* form = new QWidget(m_stack);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    // Typing in the name takes away the error left by a failed create().
    m_name = new ui::KTextField({ .label = texts.commonName(),
                                    .onChanged = [this](const QString&) { setError(std::nullopt); },
                                    .textInputAction = ui::TextInputAction::next,
                                    .keyboardType = ui::KeyboardType::name },
        form);
    m_name->setObjectName(QStringLiteral("pos-customer-name"));
    formColumn->addWidget(m_name);
    m_phone = new ui::KTextField({ .label = texts.posCustomerPhone() + QLatin1Char(' ') + texts.commonOptional(),
                                     .hint = QStringLiteral("+964 770 123 4567"),
                                     .onSubmitted = [this](const QString&) { create(); },
                                     .textInputAction = ui::TextInputAction::done,
                                     .keyboardType = ui::KeyboardType::phone,
                                     .ltr = true },
        form);
    m_phone->setObjectName(QStringLiteral("pos-customer-phone"));
    formColumn->addWidget(m_phone);
    m_create = new ui::AppButton({ .label = texts.posCustomerCreate(),
                                     .onPressed = [this] { create(); },
                                     .size = ui::AppButtonSize::pos,
                                     .icon = kCustomerAddIcon,
                                     .expand = true },
        form);
    m_create->setObjectName(QStringLiteral("pos-customer-create"));
    formColumn->addWidget(m_create);
    auto* back = new ui::AppButton({ .label = texts.commonBack(),
                                       .onPressed = [this] { backToSearch(); },
                                       .variant = ui::AppButtonVariant::tertiary },
        form);
    back->setObjectName(QStringLiteral("pos-customer-back"));
    formColumn->addWidget(back);
    // The form is the second page, index 1, and the search is index 0. openCreate() and
    // backToSearch() switch by these numbers, so the order of the two addWidget calls must stay.
    m_stack->addWidget(form);

    // Must exist before the first setQuery(), which uses the subscriber without a test.
    m_subscriber = new ui::ProviderSubscriber(
        m_container, [this] { showResults(); }, this);
    // Begins with the empty query, so the results area is filled before anything is typed.
    setQuery(QString());
}

CustomerPickerBody::~CustomerPickerBody()
{
    // The subscriptions end before the widgets they refresh.
    delete m_subscriber;
    // showResults() returns early on a null subscriber, so a call that still comes during
    // destruction touches no widgets.
    m_subscriber = nullptr;
}

// Gives the rows from top to bottom as they stand on screen. The list builds just the rows in or
// near view, so this can be fewer than the customers found.
std::vector<CustomerPickRow*> CustomerPickerBody::rows() const
{
    std::vector<CustomerPickRow*> found;
    for (CustomerPickRow* row : m_results->findChildren<CustomerPickRow*>()) {
        found.push_back(row);
    }
    // Each row stands in an item of its own, at the top of it.
    const auto top = [this](const CustomerPickRow* row) { return row->mapTo(m_results, QPoint(0, 0)).y(); };
    // findChildren() follows the order of the object tree, not the position on screen, hence the
    // sort by height within the results.
    std::sort(found.begin(), found.end(), [&top](CustomerPickRow* a, CustomerPickRow* b) { return top(a) < top(b); });
    return found;
}

// The old watch is dropped before the new one is added, so a late answer to an earlier query no
// longer refreshes the results. The query is used as typed, spaces included.
void CustomerPickerBody::setQuery(const QString& query)
{
    m_query = query;
    m_subscriber->clear();
    m_subscriber->watch(customerSearchProvider(m_query));
    showResults();
}

// Empties the results area and fills it anew with one of three things: the loading view while
// there is no value, the empty state with an add button, or the list of rows with an add button
// under it.
void CustomerPickerBody::showResults()
{
    if (!m_subscriber) {
        return;
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    // Nothing inside the results is running: the refresh is queued, and a query change
    // comes from the search field above them.
    ui::clearLayout(*m_resultsLayout, ui::Retire::immediately);
    // Kept as a named local because the list pointer below is taken from it.
    const state::AsyncValue<std::vector<CustomerWithBalance>> found = m_container.read(customerSearchProvider(m_query));
    const std::vector<CustomerWithBalance>* list = found.valueOrNull();
    if (!list) {
        auto* loading = new ui::LoadingView(texts.commonLoading(), std::chrono::milliseconds(300), m_results);
        loading->setFixedHeight(kCustomerLoadingHeight);
        m_resultsLayout->addWidget(loading);
        return;
    }
    if (list->empty()) {
        auto* empty = new ui::EmptyState({ .icon = kCustomerEmptyIcon,
                                             .title = texts.posCustomerNoResults(),
                                             .actionLabel = texts.customersAdd(),
                                             .actionIcon = kCustomerAddIcon,
                                             .onAction = [this] { openCreate(); },
                                             .compact = true },
            m_results);
        empty->setObjectName(QStringLiteral("pos-customer-empty"));
        m_resultsLayout->addWidget(empty);
        return;
    }
    // A store's customers are many: the rows in view are built, and those a few rows around.
    auto* rowsList = new ui::WidgetRowList(m_results);
    rowsList->setObjectName(QStringLiteral("pos-customer-list"));
    // The row functions run after this method has returned, when its locals are gone, so they
    // share ownership of the customers and of their order.
    auto byId = std::make_shared<QHash<QString, CustomerWithBalance>>();
    QList<QString> keys;
    for (const CustomerWithBalance& customer : *list) {
        byId->insert(customer.customer.id, customer);
        keys.push_back(customer.customer.id);
    }
    const QString currency = m_currency;
    // Every row is as tall as a row with a phone, measured once on a row of its own.
    const auto withPhone = std::find_if(list->begin(), list->end(),
        [](const CustomerWithBalance& c) { return c.customer.phone && !c.customer.phone->trimmed().isEmpty(); });
    // When no customer has a phone, the first one is measured instead. The gap is part of the
    // height: a row of 50 gives 52.
    auto* probe = new CustomerPickRow(withPhone == list->end() ? list->front() : *withPhone, currency, {}, m_results);
    const int rowHeight = probe->sizeHint().height() + kCustomerRowGap;
    // Deleted at once, not later, so that rows() cannot find the probe among the children of the
    // results.
    delete probe;
    auto keysInOrder = std::make_shared<QList<QString>>(keys);
    rowsList->setRowWidgets({
        .make = [this, byId, keysInOrder, currency](QWidget* parent, const QString& key) -> QWidget* {
            // A key without a customer gives no widget.
            const auto at = byId->constFind(key);
            if (at == byId->constEnd())
                return nullptr;
            // The reference is copied into the handler, so a choice does not depend on the list it
            // came from.
            const PosCustomerRef ref = customerRefOf(*at);
            const auto choose = [this, ref] {
                if (m_chosen) {
                    m_chosen(ref);
                }
            };
            auto* row = new CustomerPickRow(*at, currency, choose, parent);
            // The row is reached with the arrows from the search field, never with Tab: a
            // list's row that takes the focus loses Escape to the list, and the sheet stays.
            row->setFocusPolicy(Qt::NoFocus);
            // The row and its list item get the same handler, so a click and Return lead to the
            // same choice. The item's number is the key's place in the list, by which the arrows
            // step.
            return new ui::KeyboardListItem(int(keysInOrder->indexOf(key)), key, choose, row, parent);
        },
        .update = [](QWidget*, const QString&) {},
        .size = [rowHeight](const QString&) { return QSize(0, rowHeight); },
    });
    // The keys are set once for each list. A change in the data goes through showResults(), which
    // builds a new list, so the update function has nothing to do.
    rowsList->setKeys(keys, false);
    // As tall as its rows up to the limit: with rows of 52, five take 260, while ten would take
    // 520 and are held at 360.
    rowsList->setFixedHeight(std::min(kCustomerListMaxHeight, rowHeight * int(keys.size())));
    m_resultsLayout->addWidget(rowsList);
    auto* add = new ui::AppButton({ .label = texts.customersAdd(),
                                      .onPressed = [this] { openCreate(); },
                                      .variant = ui::AppButtonVariant::secondary,
                                      .icon = kCustomerAddIcon,
                                      .expand = true },
        m_results);
    add->setObjectName(QStringLiteral("pos-customer-add"));
    m_resultsLayout->addWidget(add);
}

// Carries the trimmed query over as the name, so a search that found nobody need not be typed
// again.
void CustomerPickerBody::openCreate()
{
    m_creating = true;
    m_name->setText(m_query.trimmed());
    // Clears what an earlier visit to the form may have left, such as the message for a missing
    // name.
    setError(std::nullopt);
    m_stack->setCurrentIndex(1);
    // The page is switched first, so the name field is visible when it takes the focus.
    m_name->input()->setFocus(Qt::OtherFocusReason);
}

// The query and its results are left as they were, and the text in the form stays until
// openCreate() next sets the name.
void CustomerPickerBody::backToSearch()
{
    m_creating = false;
    m_stack->setCurrentIndex(0);
    m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void CustomerPickerBody::setError(std::optional<QString> error)
{
    // An absent error becomes an empty string, which stands for no error.
    m_name->setErrorText(error.value_or(QString()));
}

// Saves the form as a new customer and reports it as chosen. The phone's done action and the
// create button both come here.
void CustomerPickerBody::create()
{
    // Stops a second press or Enter from adding the same customer twice while a save is under way.
    if (m_saving) {
        return;
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    if (m_name->text().trimmed().isEmpty()) {
        setError(texts.commonValidationRequired());
        return;
    }
    m_saving = true;
    m_create->setBusy(true);
    // Turns null if this body is destroyed during addCustomer(); after that no member may be
    // touched.
    QPointer<CustomerPickerBody> alive(this);
    // Both texts are passed as typed; the trimming above serves just the test for a missing name.
    const NewCustomer added = TillSheetWrites(posPorts(m_container)).addCustomer(m_name->text(), m_phone->text());
    if (!alive) {
        return;
    }
    // A failed save unlocks the form and keeps the typed text, so the user can try again.
    if (!added.customer) {
        m_saving = false;
        m_create->setBusy(false);
        setError(texts.commonErrorGeneric());
        return;
    }
    // m_saving and the busy state stay set after a success, so the form cannot save again while
    // the sheet closes. The callback comes last because it may lead to the end of this body.
    if (m_chosen) {
        m_chosen(*added.customer);
    }
}

// Opens the picker with a given container. The chosen customer travels in an optional shared by
// the body's callback and the close callback, both of which run after this function has returned.
void showCustomerPickerIn(QWidget* context, state::ProviderContainer& container, QString currency,
    std::function<void(std::optional<PosCustomerRef>)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    auto result = std::make_shared<std::optional<PosCustomerRef>>();
    ui::AdaptiveSheetOptions options;
    options.title = texts.posChooseCustomer();
    options.builder = ui::scopedBuilder(
        container, [currency, result](state::ProviderContainer& scope, QWidget&, ui::AdaptiveSheet& sheet) -> QWidget* {
            // Built under the sheet, which stands in the window, so that it reads the window's
            // catalogue and theme; the sheet moves it into its content afterwards.
            QPointer<ui::AdaptiveSheet> shown(&sheet);
            return new CustomerPickerBody(
                scope, currency,
                [shown, result](PosCustomerRef customer) {
                    // Stored before close(), whose callback reads it; with the sheet already gone,
                    // the choice is dropped.
                    if (shown) {
                        *result = std::move(customer);
                        shown->close(QVariant(true));
                    }
                },
                &sheet);
        });
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done, result](std::optional<QVariant> value) {
              if (done) {
                  // A close without a value means that nobody was chosen, and the caller gets
                  // none.
                  done(value ? *result : std::nullopt);
              }
          });
    // No sheet was opened, so the caller is answered here instead of being left waiting.
    if (!sheet && done) {
        done(std::nullopt);
    }
}

// Takes the container from the scope around the context. Without one there is nothing to search,
// and the caller gets none straight away.
void showCustomerPicker(QWidget* context, QString currency, std::function<void(std::optional<PosCustomerRef>)> done)
{
    if (state::ProviderContainer* container = ui::containerScopeOf(context)) {
        showCustomerPickerIn(context, *container, std::move(currency), std::move(done));
    } else if (done) {
        done(std::nullopt);
    }
}

} // namespace tarlex::pos
