/*
 * Opens the sheet for creating or editing a category or a brand and runs its writes.
 * openGroupSheet() puts a CatalogGroupForm and a SheetSubmit into the sheet; the save button
 * belongs to the submit object, which is given save() as its action by the form. save() and
 * remove() write through CatalogWrites, keep the sheet open when the write throws, and otherwise
 * close it and show the notice on the window. A missing id means "new" throughout, and the parts
 * for colour and station apply to categories only.
 */
#include "features/catalog/view/category_dialog.h"

#include "core/i18n_field.h"
#include "data/providers/catalog_providers.h"
#include "features/catalog/flow/catalog_writes.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/settings/face/station_picker.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/category_colors.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/forms/labeled_dropdown.h"
#include "ui/forms/unsaved_input.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

// A list that is still loading or has failed counts as empty, so the proposed colour and sort
// order are then worked out as if there were no categories.
template <class T> std::vector<T> loadedOr(const state::AsyncValue<std::vector<T>>& value)
{
    return value.hasValue() ? value.value() : std::vector<T>();
}

void openGroupSheet(QWidget* context, CatalogGroupKind kind, const std::optional<QString>& id,
    const LocalizedText& storedNames, const std::optional<CategoryRow>& category)
{
    const AppLocalizations t = ui::catalogueOf(context);
    const bool creating = !id;
    ui::AdaptiveSheetOptions options;
    if (kind == CatalogGroupKind::category)
        options.title = creating ? t.catalogCategoryNew() : t.catalogCategoryEditTitle();
    else
        options.title = creating ? t.catalogBrandNew() : t.catalogBrandEditTitle();
    // The submit object lives with the sheet's content, which is made before the actions.
    auto submit = std::make_shared<QPointer<ui::SheetSubmit>>();
    // `submit` is shared because this builder fills it and the save action reads it, both after
    // this function may have returned. The QPointer inside turns null when the content is
    // destroyed.
    options.builder = ui::withProviders(context,
        [kind, id, storedNames, category, submit](
            state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            auto* controller = new ui::SheetSubmit(&parent);
            *submit = controller;
            return new CatalogGroupForm(container, kind, *controller, sheet, id, storedNames, category, &parent);
        });
    options.actions.push_back([label = t.commonCancel()](QWidget& parent, ui::AdaptiveSheet& sheet) {
        ui::AppButtonOptions cancel;
        cancel.label = label;
        cancel.variant = ui::AppButtonVariant::secondary;
        cancel.onPressed = [&sheet] { sheet.close(); };
        auto* button = new ui::AppButton(std::move(cancel), &parent);
        button->setObjectName(QStringLiteral("group-cancel"));
        return button;
    });
    options.actions.push_back([label = t.commonSave(), submit](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        ui::SheetSubmit* controller = submit->data();
        // Without the content there is nothing to submit, so no save button is made.
        if (!controller)
            return nullptr;
        ui::AppButton* button = controller->button(parent, ui::icons::check.codePoint, label);
        button->setObjectName(QStringLiteral("group-save"));
        return button;
    });
    ui::showAdaptiveSheet(context, std::move(options));
}

} // namespace

void showCategoryDialog(QWidget* context, const std::optional<CategoryRow>& existing)
{
    openGroupSheet(context, CatalogGroupKind::category, existing ? std::optional(existing->id) : std::nullopt,
        existing ? existing->nameI18n : LocalizedText(), existing);
}

void showBrandDialog(QWidget* context, const std::optional<BrandRow>& existing)
{
    // A brand has no CategoryRow to hand over; the form then leaves out the category parts.
    openGroupSheet(context, CatalogGroupKind::brand, existing ? std::optional(existing->id) : std::nullopt,
        existing ? existing->nameI18n : LocalizedText(), std::nullopt);
}

CatalogGroupForm::CatalogGroupForm(state::ProviderContainer& container, CatalogGroupKind kind, ui::SheetSubmit& submit,
    ui::AdaptiveSheet& sheet, std::optional<QString> id, LocalizedText storedNames, std::optional<CategoryRow> category,
    QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_kind(kind)
    , m_submit(submit)
    , m_sheet(&sheet)
    , m_id(std::move(id))
    , m_storedNames(std::move(storedNames))
    , m_category(std::move(category))
{
    setObjectName(kind == CatalogGroupKind::category ? QStringLiteral("category-form") : QStringLiteral("brand-form"));
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    m_controllers = ui::nameControllers(m_storedNames, this);
    // A new category, and an existing one whose colour is blank, starts with a proposed free
    // colour. It is chosen before the unsaved-input snapshot below is taken, so the proposal
    // itself does not count as a change.
    m_color = m_category && !m_category->colorCode.isEmpty()
        ? m_category->colorCode
        : freeColorFor(loadedOr(container.read(catalogCategoriesProvider)));
    // A blank station id is treated like none.
    if (m_category && m_category->printStationId && !m_category->printStationId->isEmpty())
        m_station = m_category->printStationId;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* hint = ui::plainTextLabel(
        kind == CatalogGroupKind::category ? t.catalogCategoryDialogHint() : t.catalogBrandDialogHint(),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Submitting from a name field goes through the same submit object as the save button. The
    // focus goes to the names only when something new is created.
    m_names = new ui::NamesEditor(
        { .fields = m_controllers, .onSubmitted = [this] { m_submit.submit(); }, .autofocus = !m_id }, this);
    column->addWidget(m_names);

    if (kind == CatalogGroupKind::category) {
        column->addWidget(ui::plainTextLabel(t.catalogCategoryColor(), theme.text().labelLarge, this));
        // Stays null for brands, which is why buildColorPicker() checks it.
        m_colorHost = new QWidget(this);
        auto* host = new QVBoxLayout(m_colorHost);
        host->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_colorHost);
        buildColorPicker();

        const pos::KitchenSetup kitchen = container.read(pos::kitchenSetupProvider);
        // With the kitchen switched off there is no dropdown, so m_stationChanged stays false and
        // save() does not touch a stored station.
        if (kitchen.enabled) {
            column->addWidget(store_settings::makeStationDropdown(
                store_settings::StationPickKind::category, kitchen.stations, m_station,
                [this](const store_settings::StationChoice& choice) { pickStation(choice); }, this));
        }
    }

    // Only something already stored can be deleted.
    if (m_id) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.palette().border.name()));
        column->addWidget(divider);
        ui::AppButtonOptions remove;
        remove.label = kind == CatalogGroupKind::category ? t.catalogCategoryDelete() : t.catalogBrandDelete();
        remove.icon = ui::icons::trash.codePoint;
        remove.variant = ui::AppButtonVariant::danger;
        remove.onPressed = [this] { requestDelete(); };
        auto* button = new ui::AppButton(std::move(remove), this);
        button->setObjectName(QStringLiteral("group-delete"));
        column->addWidget(button, 0, Qt::AlignLeading);
    }

    m_submit.setSubmitAction([this] { save(); });
    // The names and the colour are compared with copies taken now, so typing a letter and removing
    // it again leaves nothing unsaved. The station goes by its flag instead: picking another one
    // and then the first again still counts as a change.
    ui::declareUnsavedInput(*this,
        kind == CatalogGroupKind::category ? ui::unsaved_input::category : ui::unsaved_input::brand,
        [this, names = ui::namesOf(m_controllers), color = m_color] {
            return ui::namesOf(m_controllers) != names || m_color != color || m_stationChanged;
        });
}

void CatalogGroupForm::buildColorPicker()
{
    if (!m_colorHost)
        return;
    m_picker = ui::placeColorPicker(m_colorHost, m_picker, m_color, [this](const QString& code) { pickColor(code); });
}

void CatalogGroupForm::pickColor(const QString& code)
{
    // Set before the rebuild, which reads m_color. `code` may belong to the picker being replaced,
    // so it is not used afterwards.
    m_color = code;
    buildColorPicker();
}

void CatalogGroupForm::pickStation(const std::optional<QString>& choice)
{
    // An empty choice is a real one, "no station"; the flag tells it apart from a dropdown never
    // touched.
    m_station = choice;
    m_stationChanged = true;
}

void CatalogGroupForm::save()
{
    // Stops before anything is written; the sheet stays open with the input.
    if (m_names->firstField() && !m_names->firstField()->validate())
        return;
    CatalogGroupSave draft;
    draft.kind = m_kind;
    draft.id = m_id;
    draft.storedNames = m_storedNames;
    draft.editedNames = ui::namesOf(m_controllers);
    if (m_kind == CatalogGroupKind::category) {
        draft.colorCode = m_color;
        // The form does not show the parent or the position, so an edit hands both back unchanged.
        // A new category has no parent and takes the next sort order.
        draft.parentId = m_category ? m_category->parentId : std::nullopt;
        draft.sortOrder = m_category ? m_category->sortOrder
                                     : nextCategorySortOrder(loadedOr(m_container.read(catalogCategoriesProvider)));
        // Two levels of optional keep three cases apart: unset when the user did not touch the
        // station, set but empty for "no station", set with an id for the chosen one.
        if (m_stationChanged)
            draft.station = std::optional<std::optional<QString>>(m_station);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    // Taken before the sheet closes, because the form may be gone afterwards. After close() only
    // locals are used.
    QPointer<QWidget> window(this->window());
    try {
        CatalogWrites(catalogPorts(m_container)).saveGroup(draft);
    } catch (const std::exception& error) {
        // The sheet stays open with what was entered, so that the user can try again.
        qWarning("catalog group save: %s", error.what());
        ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    // Closes with true after saving; remove() closes with false.
    if (m_sheet)
        m_sheet->close(QVariant(true));
    if (window)
        ui::showNotice(window, t.commonSaved(), ui::NoticeKind::success);
}

void CatalogGroupForm::requestDelete()
{
    if (!m_id)
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    const state::AsyncValue<CatalogUsage> usage = m_container.read(catalogUsageProvider);
    // Usage that has not loaded counts as 0, so the message is then worded for 0 products even if
    // there are some.
    const int64_t count = !usage.hasValue()    ? 0
        : m_kind == CatalogGroupKind::category ? usage.value().ofCategory(*m_id)
                                               : usage.value().ofBrand(*m_id);
    ui::ConfirmDialogOptions options;
    // The title names the stored entry, not what has been typed into the fields since.
    options.title = t.catalogDeleteTitle(pickI18n(m_storedNames, t.localeName()));
    options.message = deleteMessage(t, m_kind, count);
    options.confirmLabel = t.commonDelete();
    options.destructive = true;
    options.challenge = true;
    QPointer<CatalogGroupForm> self(this);
    // The answer comes later, when the form or its sheet may already be gone; either one missing
    // drops the delete.
    ui::showConfirmDialog(this, std::move(options), [self](bool confirmed) {
        if (confirmed && self && self->m_sheet)
            self->remove();
    });
}

// Needs m_id to be set. requestDelete() is the caller and returns early without one.
void CatalogGroupForm::remove()
{
    const AppLocalizations t = ui::catalogueOf(this);
    QPointer<QWidget> window(this->window());
    try {
        // The sheet closes only after the delete went through; an exception leaves it open with
        // the error notice.
        CatalogWrites(catalogPorts(m_container)).deleteGroup(m_kind, *m_id);
    } catch (const std::exception& error) {
        qWarning("catalog group delete: %s", error.what());
        ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    if (m_sheet)
        m_sheet->close(QVariant(false));
    if (window)
        ui::showNotice(window, t.catalogDeleted(), ui::NoticeKind::success);
}

} // namespace tarlex::catalog
