/*
 * Collects the kitchen settings in m_edit and draws them as a page that is thrown away and built
 * again when something changes. A control's handler changes m_edit and calls queueRebuild(); a
 * turn later rebuild() retires the old page and makes a new one, which calls back into sections()
 * for its cards. save() has m_edit work out a plan against the current store row and hands it to
 * KitchenSaveFlow. What must outlast a page (search text, hits, the running save) is therefore
 * kept in the form and not in the controls.
 */
#include "features/settings/view/kitchen/kitchen_form.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/i18n_field.h"
#include "core/ids.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/sync/store_fields.h"
#include "features/settings/flow/kitchen/kitchen_save_flow.h"
#include "features/settings/view/settings_icons.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/unsaved_input.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

QLabel* kitchenMuted(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

// The button's text is a glyph of the icon font, which tells a screen reader nothing, so the tip
// is its accessible name as well.
QToolButton* kitchenIconButton(const ui::TarlexIcon& icon, const QString& tip, bool enabled, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(ui::iconText(icon.codePoint));
    button->setFont(ui::iconFont(18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    button->setMinimumSize(40, 40);
    return button;
}

// Hands back two things: the card to put on the page, and through `body` the column inside it,
// which already holds the hint. Callers take body->parentWidget() as the parent for what they add.
// The key names the card, so rebuild() can find it again by that name.
QWidget* kitchenSection(
    const QString& title, const QString& hint, const QString& key, QVBoxLayout*& body, QWidget& parent)
{
    auto* box = new QWidget(&parent);
    body = new QVBoxLayout(box);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    body->addWidget(kitchenMuted(hint, box));
    auto* card = new ui::SectionCard({ .title = title }, box, &parent);
    card->setObjectName(key);
    return card;
}

} // namespace

KitchenForm::KitchenForm(state::ProviderContainer& container, app_state::Router* router, const StoreRow& row,
    std::vector<CategoryRow> categories, std::vector<ProductRow> exceptions, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_row(row)
    , m_edit(row)
{
    setObjectName(QStringLiteral("kitchen-form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The lists go in before the first rebuild(), as the page's sections are made from m_edit and
    // not from the constructor's arguments.
    m_edit.setInputs(std::move(categories), std::move(exceptions));
    rebuild();
    // What a save would write; stations that break the station rules (a name emptied) hold
    // input as well, unless the form opened with them so.
    const bool openedValid = m_edit.savePlan(m_row).has_value();
    // The plan is worked out anew at each question, since both the edits and the store row can
    // change while the form is open. With a name emptied there is no plan: a form that opened
    // valid then answers true, one that opened invalid answers false.
    ui::declareUnsavedInput(*this, ui::unsaved_input::kitchenSettings, [this, openedValid] {
        const StoreRow current = currentStoreOr(m_container, m_row);
        const std::optional<KitchenSavePlan> plan = m_edit.savePlan(current);
        if (!plan)
            return openedValid;
        // Assignments count as input by themselves; the store part counts if writing it over the
        // current row would change at least one field.
        return !plan->assignments.empty() || !changedStoreFields(current, current.copyWith(plan->store)).isEmpty();
    });
}

void KitchenForm::setInputs(
    const StoreRow& row, std::vector<CategoryRow> categories, std::vector<ProductRow> exceptions)
{
    m_row = row;
    m_edit.setInputs(std::move(categories), std::move(exceptions));
    queueRebuild();
}

// Requests come from handlers of controls that the rebuild retires, so the work waits until the
// handler has returned to the event loop. Further requests before that are joined: a switch turned
// and new rows arriving in the same turn give one new page, not two. With the form as the timer's
// context, nothing runs once the form is destroyed.
void KitchenForm::queueRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a request made while the page is being built queues
        // another one and is not lost.
        m_rebuildQueued = false;
        rebuild();
    });
}

void KitchenForm::setOn(bool on)
{
    // The fresh id and the title go along with each call, turning off included; what becomes of
    // them is up to m_edit.
    m_edit.setOn(on, newId(*m_container.read(appClockProvider)), ui::catalogueOf(this).startGuideKitchenTitle());
    queueRebuild();
}

void KitchenForm::addStation()
{
    // The number in the suggested name is the count plus one: with two stations present the new
    // one is named with 3. Stations are told apart by their id, so the name is free to be changed.
    const int count = static_cast<int>(m_edit.stations().size()) + 1;
    m_edit.addStation(newId(*m_container.read(appClockProvider)),
        ui::catalogueOf(this).kitchenNewStationName(QString::number(count)));
    queueRebuild();
}

// Removes a station after the member has confirmed it. The message names the station that
// fallbackFor() gives beside the one to be removed; without a fallback there is no dialog and
// nothing happens.
void KitchenForm::deleteStation(const QString& stationId)
{
    const std::optional<EditedStation> fallback = m_edit.fallbackFor(stationId);
    if (!fallback)
        return;
    QString name;
    for (const EditedStation& station : m_edit.stations()) {
        if (station.id == stationId)
            name = collapseJsWhitespace(station.name);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    // The answer can come after the form has gone, hence the guarded pointer. The station is
    // remembered by id, copied into the callback, because its position may have changed by then.
    QPointer<KitchenForm> self(this);
    ui::showConfirmDialog(this,
        { .title = l.kitchenDeleteStation(),
            .confirmLabel = l.kitchenDeleteStation(),
            .message = l.kitchenDeleteStationConfirm(collapseJsWhitespace(fallback->name), name),
            .destructive = true,
            .challenge = true },
        [self, stationId](bool confirmed) {
            if (!confirmed || !self)
                return;
            self->m_edit.remove(stationId);
            self->queueRebuild();
        });
}

// Three states come out of this: no search (m_hits unset, nothing listed), a search without result
// (an empty list, shown as a message) and a list of hits. Text of blanks alone trims to nothing
// and counts as no search.
void KitchenForm::search(const QString& text)
{
    // Kept as typed, untrimmed, because the rebuilt search field starts with this text.
    m_searchText = text;
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        m_hits.reset();
        queueRebuild();
        return;
    }
    std::vector<ProductRow> hits = KitchenSaveFlow(settingsPorts(m_container)).search(query);
    m_hits = std::move(hits);
    queueRebuild();
}

void KitchenForm::pickProduct(const ProductRow& product)
{
    // Must come before the reset: a caller may pass a row that lives in m_hits, and the reference
    // would then point to nothing.
    m_edit.addProduct(product);
    m_hits.reset();
    m_searchText.clear();
    queueRebuild();
}

// Checks the names, makes the plan, writes it and reports the outcome with a notice. Returning
// early on an empty name or a missing plan leaves m_saving untouched, so the member can correct
// the input and press Save again.
void KitchenForm::save()
{
    if (m_saving)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    for (const EditedStation& station : m_edit.stations()) {
        // A name of blanks alone counts as empty. With the kitchen off the stations are not on the
        // page, so there would be no field to show the message at.
        if (m_edit.on() && collapseJsWhitespace(station.name).isEmpty()) {
            // The name field shows the message once the page is built again.
            queueRebuild();
            return;
        }
    }
    // Planned against the current store row and not the one the form was opened with, as the row
    // can have changed since.
    const std::optional<KitchenSavePlan> plan = m_edit.savePlan(currentStoreOr(m_container, m_row));
    if (!plan) {
        ui::showNotice(this, l.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    const KitchenSaveFlow flow(settingsPorts(m_container));
    const bool cloud = flow.cloud();
    // Set before the button is made busy and before the write, so a second call to save() returns
    // at once and a page built meanwhile gets its button in the busy state.
    m_saving = true;
    if (m_page && m_page->bottomButton())
        m_page->bottomButton()->setBusy(true);
    // The form has to be taken as something that can be destroyed during flow.save(); after the
    // call no member may be used before `self` has been checked.
    QPointer<KitchenForm> self(this);
    try {
        const bool changed = flow.save(*plan, currentStoreOr(m_container, m_row));
        if (self) {
            // Reached only if the write did not throw. After a failure the choices stay, and Save
            // can be pressed again with the same input.
            m_edit.clearChoices();
            showSavedNotice(this, cloud, changed);
        }
    } catch (const std::exception& error) {
        qWarning("kitchen settings: %s", error.what());
        if (self)
            ui::showNotice(this, l.commonErrorGeneric(), ui::NoticeKind::error);
    }
    if (!self)
        return;
    // Cleared before the rebuild is queued, as rebuild() reads it for the new save button. The
    // button is fetched through m_page again because the page may have been replaced during the
    // write.
    m_saving = false;
    if (m_page && m_page->bottomButton())
        m_page->bottomButton()->setBusy(false);
    queueRebuild();
}

void KitchenForm::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // The control that had the keys goes with the old page: a switch turned with Space or a
    // station added with Return would leave them to the sidebar. The new page repeats the old
    // one's names, so they go to the same control there (a field by the named control that
    // holds it, as every text field's input bears one name).
    QString keysOwner;
    // Two names are noted: the focused control's own and that of its nearest named holder. For the
    // name field of a station with id s1 these are "field-input" and "kitchen-name-s1"; for the
    // focused add button both are "kitchen-add-station".
    QString keysName;
    if (QWidget* had = QApplication::focusWidget(); had != nullptr && m_page != nullptr && m_page->isAncestorOf(had)) {
        keysName = had->objectName();
        // Stops below the page itself. If nothing on the way up has a usable name, keysOwner stays
        // empty and the focus is not moved later.
        for (QWidget* up = had; up != nullptr && up != m_page; up = up->parentWidget()) {
            if (!up->objectName().isEmpty() && up->objectName() != QStringLiteral("field-input")) {
                keysOwner = up->objectName();
                break;
            }
        }
    }
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    // The page gets m_saving for its button, so one built during a save does not offer Save as if
    // idle. Its content comes from the callback, which reads m_edit when it runs and not here.
    m_page = new ui::SettingsPage(
        { .title = l.kitchenTitle(),
            .subtitle = l.kitchenSubtitle(),
            .bottomButton = settingsSaveButton(
                QStringLiteral("kitchen-save"), [this] { save(); }, m_saving),
            .children = [this](QWidget& parent, const ui::KPageLayout&) { return sections(parent); },
            .storageKey = QStringLiteral("kitchen-settings") },
        this);
    layout()->addWidget(m_page);
    if (!keysOwner.isEmpty()) {
        // The page builds its sections when it is first laid out, a turn later.
        QTimer::singleShot(0, m_page, [page = m_page, keysOwner, keysName] {
            // A control that is not on the new page, such as the add button once the limit is
            // reached, is not found, and the focus is then left alone.
            auto* owner = page->findChild<QWidget*>(keysOwner);
            // If the holder was the focused control itself it gets the focus directly; otherwise
            // the control is looked up by name inside it.
            QWidget* again
                = owner == nullptr || owner->objectName() == keysName ? owner : owner->findChild<QWidget*>(keysName);
            // A button can come back disabled: pressing "kitchen-prod-back-" clears the product's
            // choice, and without a choice that button cannot be used.
            if (again != nullptr && again->isEnabled())
                again->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Makes the cards in the order they stand on the page. The order types are there whether the
// kitchen is on or off; the stations and the device hint need it on, and the assignments also need
// at least one station to choose from.
std::vector<QWidget*> KitchenForm::sections(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    std::vector<QWidget*> out;
    auto* on = new ui::SettingSwitchRow(
        l.kitchenSwitch(), l.kitchenSwitchHint(), m_edit.on(), [this](bool value) { setOn(value); }, &parent);
    on->setObjectName(QStringLiteral("kitchen-switch"));
    out.push_back(new ui::SectionCard({}, on, &parent));
    if (m_edit.on()) {
        out.push_back(stationsSection(parent));
        if (!m_edit.stations().empty())
            out.push_back(assignSection(parent));
    }
    QVBoxLayout* orders = nullptr;
    QWidget* ordersCard = kitchenSection(
        l.kitchenOrdersTitle(), l.kitchenOrdersHint(), QStringLiteral("kitchen-orders"), orders, parent);
    auto* pickup = new ui::SettingSwitchRow(
        l.kitchenPickup(), l.kitchenPickupHint(), m_edit.pickup(),
        [this](bool value) {
            m_edit.setPickup(value);
            queueRebuild();
        },
        &parent);
    pickup->setObjectName(QStringLiteral("pickup-switch"));
    orders->addWidget(pickup);
    auto* delivery = new ui::SettingSwitchRow(
        l.kitchenDelivery(), l.kitchenDeliveryHint(), m_edit.delivery(),
        [this](bool value) {
            m_edit.setDelivery(value);
            queueRebuild();
        },
        &parent);
    delivery->setObjectName(QStringLiteral("delivery-switch"));
    orders->addWidget(delivery);
    out.push_back(ordersCard);
    if (m_edit.on()) {
        auto* hint = new QWidget(&parent);
        auto* row = new QHBoxLayout(hint);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(kitchenMuted(l.kitchenDeviceHint(), hint), 1);
        auto* link = new ui::AppButton({ .label = l.kitchenDeviceLink(),
                                           .onPressed =
                                               [this] {
                                                   // The router may be null or already gone; the press
                                                   // then does nothing.
                                                   if (m_router)
                                                       m_router->push(app_state::Routes::settingsPrinter());
                                               },
                                           .variant = ui::AppButtonVariant::tertiary,
                                           .icon = icons::station.codePoint },
            hint);
        link->setObjectName(QStringLiteral("kitchen-device-link"));
        row->addWidget(link);
        out.push_back(new ui::SectionCard({ .icon = ui::icons::info.codePoint }, hint, &parent));
    }
    return out;
}

// Makes the card for the station at `index` in the edited list. Handlers refer to the station by
// id, except for the two moves: they use the index, which holds because a move is followed by a
// new page with new indexes.
QWidget* KitchenForm::stationCard(int index, QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const EditedStation station = m_edit.stations()[static_cast<size_t>(index)];
    const int count = static_cast<int>(m_edit.stations().size());
    auto* card = new QWidget(&parent);
    card->setObjectName(QStringLiteral("kitchen-station-") + station.id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    const QString id = station.id;
    // Typing changes m_edit but asks for no rebuild, which would replace the field under the
    // member's hands. Once editing is finished the page is built again, and with it the error text
    // and the names shown elsewhere.
    auto* name = new ui::KTextField({ .label = l.kitchenStationName(),
                                        .initialValue = station.name,
                                        .onChanged = [this, id](const QString& text) { m_edit.rename(id, text); },
                                        .maxLength = kMaxStationNameLength },
        card);
    name->setObjectName(QStringLiteral("kitchen-name-") + id);
    // Set while the card is built, from the name in m_edit. This is why save() needs no more than
    // a rebuild to point out an empty name.
    if (collapseJsWhitespace(station.name).isEmpty())
        name->setErrorText(l.commonValidationRequired());
    if (name->lineEdit())
        connect(name->lineEdit(), &QLineEdit::editingFinished, this, [this] { queueRebuild(); });
    top->addWidget(name, 1);
    // The buttons stop at the ends of the list: of three stations, index 0 cannot go up and index
    // 2 cannot go down. Deleting needs more than one station, so the last one cannot be removed
    // here.
    QToolButton* up = kitchenIconButton(icons::arrowUp, l.kitchenMoveUp(), index > 0, card);
    connect(up, &QToolButton::clicked, this, [this, index] {
        m_edit.move(index, -1);
        queueRebuild();
    });
    QToolButton* down = kitchenIconButton(icons::arrowDown, l.kitchenMoveDown(), index < count - 1, card);
    connect(down, &QToolButton::clicked, this, [this, index] {
        m_edit.move(index, +1);
        queueRebuild();
    });
    QToolButton* remove = kitchenIconButton(icons::trash, l.kitchenDeleteStation(), count > 1, card);
    remove->setObjectName(QStringLiteral("kitchen-delete-") + id);
    connect(remove, &QToolButton::clicked, this, [this, id] { deleteStation(id); });
    top->addWidget(up, 0, Qt::AlignBottom);
    top->addWidget(down, 0, Qt::AlignBottom);
    top->addWidget(remove, 0, Qt::AlignBottom);
    column->addLayout(top);
    // Being the default goes with the first position and is not a flag of the station: moving
    // another one to the top moves the badge to it.
    if (index == 0) {
        auto* badge = new ui::StatusBadge(ui::StatusTone::info, l.kitchenStationDefault(), std::nullopt, card);
        badge->setObjectName(QStringLiteral("kitchen-default-badge"));
        column->addWidget(badge, 0, Qt::AlignLeading);
    }
    auto* autoPrint = new ui::SettingSwitchRow(
        l.kitchenStationAuto(), l.kitchenStationAutoHint(), station.autoPrint,
        [this, id](bool value) {
            m_edit.setAutoPrint(id, value);
            queueRebuild();
        },
        card);
    autoPrint->setObjectName(QStringLiteral("kitchen-auto-") + id);
    column->addWidget(autoPrint);
    // Says in one line what the station prints. Categories named Grill and Pizza plus 3 products
    // give two parts, the first made from "Grill, Pizza", joined by a middle dot; a count of 0
    // leaves the product part out. Right-to-left layouts join the names with the Arabic comma.
    const auto [names, products] = m_edit.prints(index, l.localeName());
    QStringList parts;
    if (!names.isEmpty())
        parts << l.kitchenPrintsCategories(
            names.join(layoutDirection() == Qt::RightToLeft ? QStringLiteral("، ") : QStringLiteral(", ")));
    if (products > 0)
        parts << l.kitchenPrintsProducts(products);
    QLabel* summary
        = kitchenMuted(parts.isEmpty() ? l.kitchenPrintsNothing() : parts.join(QStringLiteral(" · ")), card);
    summary->setObjectName(QStringLiteral("kitchen-summary-") + id);
    column->addWidget(summary);
    return new ui::SectionCard({}, card, &parent);
}

QWidget* KitchenForm::stationsSection(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    QVBoxLayout* body = nullptr;
    QWidget* section = kitchenSection(
        l.kitchenStationsTitle(), l.kitchenStationsHint(), QStringLiteral("kitchen-stations"), body, parent);
    // The cards need the widget that holds the `body` layout as their parent, not the page's own
    // parent widget passed in.
    QWidget* host = body->parentWidget();
    for (int i = 0; i < static_cast<int>(m_edit.stations().size()); ++i)
        body->addWidget(stationCard(i, *host));
    // At kMaxPrintStations the button gives way to a line naming the limit, so this page offers no
    // way past it.
    if (static_cast<int>(m_edit.stations().size()) < kMaxPrintStations) {
        auto* add = new ui::AppButton({ .label = l.kitchenAddStation(),
                                          .onPressed = [this] { addStation(); },
                                          .variant = ui::AppButtonVariant::secondary,
                                          .icon = icons::plus.codePoint },
            host);
        add->setObjectName(QStringLiteral("kitchen-add-station"));
        body->addWidget(add, 0, Qt::AlignLeading);
    } else {
        QLabel* limit = kitchenMuted(l.kitchenStationLimit(QString::number(kMaxPrintStations)), host);
        limit->setObjectName(QStringLiteral("kitchen-station-limit"));
        body->addWidget(limit);
    }
    return section;
}

// Lists the categories with a station picker each, then the products that differ from their
// category, then the search that adds such a product. The last two are shown even if there are no
// categories.
QWidget* KitchenForm::assignSection(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    QVBoxLayout* body = nullptr;
    QWidget* section
        = kitchenSection(l.kitchenAssignTitle(), l.kitchenAssignHint(), QStringLiteral("kitchen-assign"), body, parent);
    QWidget* host = body->parentWidget();
    // Read once for all the pickers; a change to the stations brings a new page and with it new
    // values.
    const std::vector<PrintStation> values = m_edit.values();
    if (m_edit.categories().empty())
        body->addWidget(kitchenMuted(l.kitchenNoCategories(), host));
    for (const CategoryRow& category : m_edit.categories()) {
        auto* row = new QWidget(host);
        row->setObjectName(QStringLiteral("kitchen-cat-") + category.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* dot = new QLabel(row);
        dot->setFixedSize(12, 12);
        // A radius of 6 on a square of 12 makes the dot round.
        dot->setStyleSheet(
            QStringLiteral("background:%1;border-radius:6px;").arg(categoryDotColor(category.colorCode).name()));
        line->addWidget(dot);
        QLabel* name = ui::plainTextLabel(pickI18n(category.nameI18n, l.localeName()), theme.text().bodyMedium, row);
        name->setWordWrap(true);
        line->addWidget(name, 1);
        // The handler needs its own copy of the id: `category` refers into m_edit's list, which
        // setInputs() can replace while this page still stands.
        const QString id = category.id;
        auto* picker = new StationPickerButton(
            StationPickKind::category, values, m_edit.categoryChoice(category),
            [this, id](const StationChoice& choice) {
                m_edit.setCategoryChoice(id, choice);
                queueRebuild();
            },
            row);
        picker->setObjectName(QStringLiteral("kitchen-cat-picker-") + id);
        line->addWidget(picker);
        body->addWidget(row);
    }
    body->addWidget(ui::plainTextLabel(l.kitchenExceptionsTitle(), theme.text().titleSmall, host));
    body->addWidget(kitchenMuted(l.kitchenExceptionsHint(), host));
    for (const ProductRow& product : m_edit.products()) {
        auto* row = new QWidget(host);
        row->setObjectName(QStringLiteral("kitchen-prod-") + product.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(
            ui::plainTextLabel(pickI18n(product.nameI18n, l.localeName()), theme.text().bodyMedium, row), 1);
        const QString id = product.id;
        const StationChoice choice = m_edit.productChoice(product);
        auto* picker = new StationPickerButton(
            StationPickKind::product, values, choice,
            [this, id](const StationChoice& next) {
                m_edit.setProductChoice(id, next);
                queueRebuild();
            },
            row);
        picker->setObjectName(QStringLiteral("kitchen-prod-picker-") + id);
        line->addWidget(picker);
        // Enabled only if the product has a choice of its own; pressing it sets the choice to
        // nullopt.
        QToolButton* back = kitchenIconButton(icons::history, l.kitchenRemoveException(), choice.has_value(), row);
        back->setObjectName(QStringLiteral("kitchen-prod-back-") + id);
        connect(back, &QToolButton::clicked, this, [this, id] {
            m_edit.setProductChoice(id, std::nullopt);
            queueRebuild();
        });
        line->addWidget(back);
        body->addWidget(row);
    }
    // Searches when the text is submitted, not while typing, since search() ends in a rebuild that
    // replaces this field. Clearing it goes through search() with no text, which also takes the
    // hits away.
    auto* field = new ui::SearchField({ .initialText = m_searchText,
                                          .hint = l.kitchenSearchProduct(),
                                          .onSubmitted = [this](const QString& text) { search(text); },
                                          .onCleared = [this] { search(QString()); } },
        host);
    field->setObjectName(QStringLiteral("kitchen-search"));
    body->addWidget(field);
    if (m_hits) {
        if (m_hits->empty())
            body->addWidget(kitchenMuted(l.kitchenSearchNoHit(), host));
        for (const ProductRow& hit : *m_hits) {
            auto* button = new QPushButton(
                ui::iconText(icons::plus.codePoint) + QLatin1Char(' ') + pickI18n(hit.nameI18n, l.localeName()), host);
            button->setObjectName(QStringLiteral("kitchen-hit-") + hit.id);
            // Glyph and product name share one text, so the font has to supply both.
            button->setFont(ui::withIconGlyphs(ui::themeOf(host).defaultFont()));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            // Copied for the handler, because pickProduct() resets m_hits while it is still using
            // the row.
            const ProductRow picked = hit;
            connect(button, &QPushButton::clicked, this, [this, picked] { pickProduct(picked); });
            body->addWidget(button);
        }
    }
    return section;
}

} // namespace tarlex::store_settings
