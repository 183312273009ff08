/*
 * Runs the change of a store's business type: a card shows the current type and opens a sheet,
 * whose body first offers a grid of types and then a summary of what the picked one changes. The
 * body and the two buttons are built separately and share one BusinessTypeSheetController, which
 * emits changed() so that they redraw from its state. Confirming calls back into the body, which
 * runs BusinessTypeFlow and closes the sheet with an outcome; the card turns that into a notice. A
 * change refused at that moment keeps the sheet open with reloaded facts.
 */
#include "features/settings/view/store/business_type_sheet.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/profiles/business_profiles.h"
#include "core/state/provider_container.h"
#include "features/settings/face/business_type_grid.h"
#include "features/settings/flow/store/business_type_flow.h"
#include "features/settings/view/store/store_form_parts.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/note_box.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

// Both marks are private-use code points, so they show as these glyphs only in the icon font that
// effectLine() sets on the label.
constexpr char32_t kOnMark = 0xE06C; // check
constexpr char32_t kOffMark = 0xE077; // circle-alert

// One line of the summary. The key ends up in the line's object name, and off selects the muted
// colour and the alert mark for something the store loses.
struct TypeEffect {
    QString key;
    QString text;
    bool off = false;
};

// The suggested units of a type in the profile table, joined; none for a key it does not hold.
QString suggestedUnits(const QString& key)
{
    for (const BusinessProfile& profile : businessProfiles()) {
        if (profile.key == key) {
            QStringList units;
            for (const QString& unit : profile.units)
                units << unit;
            // The joined text serves only for comparing two types, and order counts: units a and b
            // give "a,b", while b and a give "b,a", which typeEffects() takes as a difference.
            return units.join(QLatin1Char(','));
        }
    }
    // A null QString equals an empty one, so an unknown type and a type without units compare as
    // having the same units.
    return {};
}

// Lists the differences between two types in a fixed order; a module that stays as it is adds no
// line, and an empty result makes buildSummary() say so. The electronics test holds when exactly
// one side is ELECTRONICS, so leaving that type adds the line just as entering it does.
std::vector<TypeEffect> typeEffects(const AppLocalizations& l, const QString& from, const QString& to)
{
    const TypeChange change = describeTypeChange(from, to);
    std::vector<TypeEffect> out;
    if (change.tables == ModuleChange::on)
        out.push_back({ QStringLiteral("tables-on"), l.storeTypeEffectTablesOn() });
    if (change.tables == ModuleChange::off)
        out.push_back({ QStringLiteral("tables-off"), l.storeTypeEffectTablesOff(), true });
    if (change.kitchen == ModuleChange::on)
        out.push_back({ QStringLiteral("kitchen-on"), l.storeTypeEffectKitchenOn() });
    if (change.kitchen == ModuleChange::off)
        out.push_back({ QStringLiteral("kitchen-off"), l.storeTypeEffectKitchenOff(), true });
    if (change.lots == ModuleChange::on)
        out.push_back({ QStringLiteral("lots-on"), l.storeTypeEffectLotsOn() });
    if (change.lots == ModuleChange::off)
        out.push_back({ QStringLiteral("lots-off"), l.storeTypeEffectLotsOff(), true });
    // Only electronics carry extra product details of their own (the warranty).
    if ((from == u"ELECTRONICS") != (to == u"ELECTRONICS"))
        out.push_back({ QStringLiteral("attributes"), l.storeTypeEffectAttributes() });
    if (suggestedUnits(from) != suggestedUnits(to))
        out.push_back({ QStringLiteral("units"), l.unitSettingsTypeChange() });
    if (change.posStart)
        out.push_back({ QStringLiteral("pos-start"), l.storeTypeEffectPosStart() });
    return out;
}

QWidget* effectLine(const TypeEffect& effect, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("type-effect-") + effect.key);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* mark = ui::plainTextLabel(ui::iconText(effect.off ? kOffMark : kOnMark),
        theme.text().bodyMedium.withColor(effect.off ? theme.palette().mutedForeground : theme.palette().primary),
        line);
    // Set after the label is made, because the text style given above is for ordinary text and the
    // mark needs the icon font.
    mark->setFont(ui::iconFont(16));
    // Keeps the mark beside the first line when the text wraps onto several.
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* text = ui::plainTextLabel(effect.text, theme.text().bodyMedium, line);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return line;
}

// The key becomes the whole object name here, whereas effectLine() puts a prefix before its key.
ui::NoteBox* alert(const QString& key, const QString& text, ui::StatusTone tone, QWidget* parent)
{
    auto* note = new ui::NoteBox({ .text = text, .tone = tone }, parent);
    note->setObjectName(key);
    return note;
}

} // namespace

// Both values are stored before the signal, since the body and the buttons read them while it is
// being delivered. Picking the same type again still emits, which apply() relies on to redraw the
// summary with new counts.
void BusinessTypeSheetController::pick(const std::optional<QString>& type, bool blocked)
{
    m_picked = type;
    m_blocked = blocked;
    Q_EMIT changed();
}

// Runs the installed callback once, with applying() true for as long as it takes. The first signal
// makes the buttons show the busy state and the last one releases them.
void BusinessTypeSheetController::confirm()
{
    if (!m_apply || m_applying)
        return;
    m_applying = true;
    Q_EMIT changed();
    QPointer<BusinessTypeSheetController> self(this);
    // The callback can close the sheet, which owns this controller. Calling a copy keeps the
    // function object alive even if m_apply is destroyed during the call, and the check after it
    // avoids touching members that are gone.
    const std::function<void()> apply = m_apply;
    apply();
    if (!self)
        return;
    m_applying = false;
    Q_EMIT changed();
}

BusinessTypeSheetBody::BusinessTypeSheetBody(state::ProviderContainer& container, StoreRow store,
    BusinessTypeSheetController& controller, Close close, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_store(std::move(store))
    , m_controller(controller)
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("store-type-sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The confirm button knows only the controller, so this callback is its way to the body's
    // apply().
    m_controller.setApply([this] { apply(); });
    connect(&m_controller, &BusinessTypeSheetController::changed, this, [this] { rebuild(); });
    // Has to come before rebuild(), which reads the facts and the categories switch set here.
    load();
    rebuild();
}

// Runs when the sheet opens and again after a refused change, so the counts shown are those of the
// latest read.
void BusinessTypeSheetBody::load()
{
    const BusinessTypeFlow flow(settingsPorts(m_container));
    m_facts = flow.facts();
    // A store without products gets the usual categories unless the owner says no.
    m_categories = !flow.storeHasProducts();
}

void BusinessTypeSheetBody::pick(const QString& type)
{
    // Without facts there is nothing to check the change against, so the click is ignored and the
    // grid stays.
    if (!m_facts)
        return;
    const TypeChangeCheck check = checkTypeChange(m_store.businessTypeKey, type, *m_facts);
    // Cleared first, because the controller's signal rebuilds the summary at once and would
    // otherwise draw the old error under the new type.
    m_error.clear();
    m_controller.pick(type, check.blocked);
}

// Redraws the body alone. The buttons depend on the picked type and on the blocked and applying
// states, none of which this switch changes.
void BusinessTypeSheetBody::setAddCategories(bool on)
{
    m_categories = on;
    rebuild();
}

// Reached through the controller's confirm(), which holds the applying state around this call. It
// ends in one of three ways: the sheet closes with an outcome, stays open with new counts, or
// stays open with an error.
void BusinessTypeSheetBody::apply()
{
    const std::optional<QString> picked = m_controller.picked();
    if (!picked)
        return;
    QPointer<BusinessTypeSheetBody> self(this);
    try {
        const BusinessTypeChange done = BusinessTypeFlow(settingsPorts(m_container))
                                            .change(*picked, m_categories, ui::catalogueOf(this).localeName());
        if (done == BusinessTypeChange::blocked) {
            // The facts changed since the sheet opened: show the new counts instead.
            if (!self)
                return;
            // The order matters: pick() checks against m_facts, so they must be read again first.
            // If the new check counts 2 open table bills, the summary comes back with the blocked
            // note naming 2, and the confirm button follows the new blocked state.
            load();
            pick(*picked);
            return;
        }
        // Blocked has already returned, so a result other than changedCloud is reported as
        // changed.
        if (self && m_close)
            m_close(done == BusinessTypeChange::changedCloud ? BusinessTypeOutcome::changedCloud
                                                             : BusinessTypeOutcome::changed);
    } catch (const std::exception& error) {
        qWarning("business type: %s", error.what());
        if (!self)
            return;
        // Kept in a member because each rebuild discards the notes. It thus survives the rebuild
        // set off by the controller's closing signal and stays until the next pick.
        m_error = ui::catalogueOf(this).commonErrorGeneric();
        rebuild();
    }
}

// Which view is shown follows from the controller alone: a picked type gives the summary, none
// gives the grid. Going back therefore needs no page state here, only a cleared pick and the
// signal.
void BusinessTypeSheetBody::rebuild()
{
    if (m_content) {
        ui::retireWidget(m_content, ui::Retire::detached);
    }
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (const std::optional<QString> picked = m_controller.picked())
        buildSummary(column, *picked);
    else
        buildChoice(column);
    m_content = content;
    layout()->addWidget(content);
}

void BusinessTypeSheetBody::buildChoice(QVBoxLayout* column)
{
    // The column was installed on the new content widget, so this is that widget and not the sheet
    // body; the children are discarded together with it.
    QWidget* parent = column->parentWidget();
    const AppLocalizations l = ui::catalogueOf(this);
    column->addWidget(mutedHint(l.storeTypePick(), parent));
    // A pick is delivered while the grid is still handling the click, and the signal it causes
    // replaces the grid with the summary.
    auto* grid = new ui::BusinessTypeGrid(
        { .onPick = [this](const QString& key) { pick(key); }, .current = m_store.businessTypeKey }, parent);
    grid->setObjectName(QStringLiteral("store-type-grid"));
    column->addWidget(grid);
}

// Builds the summary from top to bottom: old and new type, effects, what is kept, blocking notes,
// warnings, the categories switch and the last error.
void BusinessTypeSheetBody::buildSummary(QVBoxLayout* column, const QString& picked)
{
    QWidget* parent = column->parentWidget();
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QString toName = businessTypeLabel(l, picked);
    QLabel* fromTo = ui::plainTextLabel(
        l.storeTypeFromTo(businessTypeLabel(l, m_store.businessTypeKey), toName), theme.text().titleMedium, parent);
    fromTo->setObjectName(QStringLiteral("store-type-from-to"));
    fromTo->setWordWrap(true);
    column->addWidget(fromTo);
    column->addWidget(fieldLabel(l.storeTypeChangesTitle(), parent));
    const std::vector<TypeEffect> effects = typeEffects(l, m_store.businessTypeKey, picked);
    if (effects.empty()) {
        QLabel* none = mutedHint(l.storeTypeEffectNone(), parent);
        none->setObjectName(QStringLiteral("type-effect-none"));
        column->addWidget(none);
    }
    for (const TypeEffect& effect : effects)
        column->addWidget(effectLine(effect, parent));
    column->addWidget(mutedHint(l.storeTypeKept(), parent));

    // Checked again here because the controller keeps only the blocked flag, while the notes need
    // the counts. The empty check covers missing facts, which must not be dereferenced; it leaves
    // out the notes that need a count.
    const TypeChangeCheck check
        = m_facts ? checkTypeChange(m_store.businessTypeKey, picked, *m_facts) : TypeChangeCheck {};
    if (check.openTableBills > 0)
        column->addWidget(alert(QStringLiteral("store-type-blocked"), l.storeTypeBlocked(check.openTableBills),
            ui::StatusTone::danger, parent));
    if (check.pendingTableSync > 0)
        column->addWidget(alert(QStringLiteral("store-type-blocked-sync"),
            l.storeTypeBlockedSync(check.pendingTableSync), ui::StatusTone::danger, parent));
    // Warnings are about going ahead, so they are left out while the change is blocked. The two
    // blocking notes above are independent: open bills and pending sync can both show.
    if (!check.blocked) {
        if (check.reservationsWarning > 0)
            column->addWidget(alert(QStringLiteral("store-type-warn-reservations"),
                l.storeTypeWarnReservations(check.reservationsWarning), ui::StatusTone::warn, parent));
        if (check.lotsWarning > 0)
            column->addWidget(alert(QStringLiteral("store-type-warn-lots"), l.storeTypeWarnLots(check.lotsWarning),
                ui::StatusTone::warn, parent));
        // This warning depends on the two types alone and not on a count from the facts.
        if (describeTypeChange(m_store.businessTypeKey, picked).tables == ModuleChange::off)
            column->addWidget(alert(
                QStringLiteral("store-type-warn-devices"), l.storeTypeWarnDevices(), ui::StatusTone::warn, parent));
    }
    auto* categories = new ui::SettingSwitchRow(
        l.storeTypeAddCategories(toName), l.storeTypeAddCategoriesHint(), m_categories,
        [this](bool on) { setAddCategories(on); }, parent);
    categories->setObjectName(QStringLiteral("store-type-categories"));
    column->addWidget(categories);
    if (!m_error.isEmpty())
        column->addWidget(alert(QStringLiteral("store-type-error"), m_error, ui::StatusTone::danger, parent));
}

// Opens the sheet and reports through done: an outcome after a change, nullopt when it was closed
// without one. The container is captured by reference and has to outlive the sheet, while the
// store row is copied.
void showBusinessTypeSheet(QWidget* context, state::ProviderContainer& container, const StoreRow& store,
    std::function<void(std::optional<BusinessTypeOutcome>)> done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    // The controller is created only when the sheet builds its body, yet the button builders need
    // a handle to it now. They share this holder, which the body builder fills, and its QPointer
    // turns null when the sheet deletes the controller.
    auto controller = std::make_shared<QPointer<BusinessTypeSheetController>>();
    ui::AdaptiveSheetOptions options;
    options.title = l.storeTypeDialogTitle();
    options.builder = [&container, store, controller](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        auto* shared = new BusinessTypeSheetController(&sheet);
        *controller = shared;
        QPointer<ui::AdaptiveSheet> guarded(&sheet);
        return new BusinessTypeSheetBody(
            container, store, *shared,
            [guarded](BusinessTypeOutcome outcome) {
                // The outcome travels as an int inside a QVariant, and the result handler at the
                // end casts it back to the enum.
                if (guarded)
                    guarded->close(QVariant(static_cast<int>(outcome)));
            },
            &parent);
    };
    // Both buttons follow the controller: Cancel or Back on the left, the change on the right.
    options.actions.push_back([controller](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> guarded(&sheet);
        // One button with two meanings: with a type picked it returns to the grid, without one it
        // closes the sheet. While a change runs a press does nothing.
        const std::function<void()> press = [controller, guarded] {
            BusinessTypeSheetController* shared = controller->data();
            if (shared && shared->applying())
                return;
            if (shared && shared->picked())
                shared->back();
            else if (guarded)
                guarded->close();
        };
        auto* button = new ui::AppButton({ .label = ui::catalogueOf(&parent).commonCancel(),
                                             .onPressed = press,
                                             .variant = ui::AppButtonVariant::secondary },
            &parent);
        button->setObjectName(QStringLiteral("store-type-back"));
        auto refresh = [button, controller, press] {
            BusinessTypeSheetController* shared = controller->data();
            const AppLocalizations texts = ui::catalogueOf(button);
            const bool picked = shared && shared->picked();
            button->setLabel(picked ? texts.commonBack() : texts.commonCancel());
            button->setOnPressed(shared && shared->applying() ? std::function<void()>() : press);
        };
        // The connection is made only if the holder is already filled, so the body has to be built
        // before the buttons. With the button as context object, the connection ends when the
        // button is destroyed.
        if (BusinessTypeSheetController* shared = controller->data())
            QObject::connect(shared, &BusinessTypeSheetController::changed, button, refresh);
        // No signal is sent for the starting state, so the button is brought in line with it by
        // hand.
        refresh();
        return button;
    });
    options.actions.push_back([controller](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        const std::function<void()> press = [controller] {
            if (BusinessTypeSheetController* shared = controller->data())
                shared->confirm();
        };
        auto* button
            = new ui::AppButton({ .label = ui::catalogueOf(&parent).storeTypeConfirm(), .onPressed = press }, &parent);
        button->setObjectName(QStringLiteral("store-type-confirm"));
        // Without a pick the button is hidden; with a blocked pick it is visible but has no
        // action; while applying it has no action and shows busy. A true picked implies a
        // controller, so the blocked() call further down is reached only with a valid pointer.
        auto refresh = [button, controller, press] {
            BusinessTypeSheetController* shared = controller->data();
            const bool picked = shared && shared->picked();
            const bool applying = shared && shared->applying();
            button->setVisible(picked);
            // Blocked: no action; while the change runs: busy.
            button->setOnPressed(picked && !shared->blocked() && !applying ? press : std::function<void()>());
            button->setBusy(applying);
        };
        if (BusinessTypeSheetController* shared = controller->data())
            QObject::connect(shared, &BusinessTypeSheetController::changed, button, refresh);
        refresh();
        return button;
    });
    ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
        if (!done)
            return;
        // Closing without a value, as the Cancel button does, arrives here as no value or an
        // invalid one; both count as no change.
        if (!value || !value->isValid()) {
            done(std::nullopt);
            return;
        }
        done(static_cast<BusinessTypeOutcome>(value->toInt()));
    });
}

BusinessTypeCard::BusinessTypeCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // A change of the current store redraws the card through this watch, including the one a
    // confirmed sheet makes. The first drawing does not wait for it: the direct call below reads
    // the value itself.
    subscriber->watch(app_state::currentStoreProvider);
    rebuild();
}

void BusinessTypeCard::rebuild()
{
    if (m_card) {
        ui::retireWidget(m_card, ui::Retire::detached);
        // Cleared here because the function can return early without making a new card.
        m_card = nullptr;
    }
    const state::AsyncValue<std::optional<StoreRow>> store = m_container.read(app_state::currentStoreProvider);
    // Hides the whole widget when the provider has no value or the value holds no store; the check
    // after it then stops before the row is read.
    setVisible(store.hasValue() && store.value());
    if (!store.hasValue() || !store.value())
        return;
    // Refers into the local value above, so it is valid only within this call. The button's action
    // does not capture it and reads the store again.
    const StoreRow& row = *store.value();
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    auto* line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel* icon
        = ui::plainTextLabel(ui::iconText(ui::businessTypeIcon(row.businessTypeKey)), theme.text().titleLarge, body);
    icon->setFont(ui::iconFont(28));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(mutedHint(l.storeTypeNow(), body));
    QLabel* name = ui::plainTextLabel(businessTypeLabel(l, row.businessTypeKey), theme.text().titleMedium, body);
    name->setObjectName(QStringLiteral("store-type-name"));
    texts->addWidget(name);
    line->addLayout(texts, 1);
    auto* change = new ui::AppButton({ .label = l.storeTypeChange(),
                                         .onPressed = [this] { openSheet(); },
                                         .variant = ui::AppButtonVariant::secondary },
        body);
    change->setObjectName(QStringLiteral("store-type-change"));
    line->addWidget(change);
    auto* card = new ui::SectionCard({ .title = l.storeTypeTitle(), .subtitle = l.storeTypeHint() }, body, this);
    card->setObjectName(QStringLiteral("store-type-card"));
    m_card = card;
    m_layout->addWidget(card);
}

// Reads the store at the moment of the click, so the sheet starts from the present row and not
// from the one the card was drawn with.
void BusinessTypeCard::openSheet()
{
    const state::AsyncValue<std::optional<StoreRow>> store = m_container.read(app_state::currentStoreProvider);
    if (!store.hasValue() || !store.value())
        return;
    QPointer<BusinessTypeCard> self(this);
    showBusinessTypeSheet(this, m_container, *store.value(), [self](std::optional<BusinessTypeOutcome> outcome) {
        // The card may be gone by the time the sheet closes, and a sheet closed without a change
        // needs no notice.
        if (!self || !outcome)
            return;
        const AppLocalizations l = ui::catalogueOf(self);
        ui::showNotice(self,
            *outcome == BusinessTypeOutcome::changedCloud ? l.storeTypeSavedCloud() : l.storeTypeSaved(),
            ui::NoticeKind::success);
    });
}

} // namespace tarlex::store_settings
