#pragma once

// The sheet that creates, edits and deletes a category or a brand: the names, for a
// category its colour and, when the store prints by kitchen stations, its station; a
// detaching delete for an existing one. A write that fails shows the generic error notice
// and keeps the sheet open with what was entered.

namespace tarlex::state {
class ProviderContainer;
}
#include "features/catalog/face/names_editor.h"
#include "features/catalog/state/catalog_groups_state.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarlex::ui {
class AdaptiveSheet;
class SheetSubmit;
} // namespace tarlex::ui

namespace tarlex::catalog {

void showCategoryDialog(QWidget* context, const std::optional<CategoryRow>& existing = std::nullopt);
void showBrandDialog(QWidget* context, const std::optional<BrandRow>& existing = std::nullopt);

class CatalogGroupForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogGroupForm)

public:
    CatalogGroupForm(state::ProviderContainer& container, CatalogGroupKind kind, ui::SheetSubmit& submit,
        ui::AdaptiveSheet& sheet, std::optional<QString> id, LocalizedText storedNames,
        std::optional<CategoryRow> category, QWidget* parent = nullptr);

    CatalogGroupKind kind() const { return m_kind; }
    const QString& color() const { return m_color; }
    void pickColor(const QString& code);
    // A station choice as the dropdown gives it: none the default station, "none" not printed.
    void pickStation(const std::optional<QString>& choice);
    ui::NamesEditor* names() const { return m_names; }
    const ui::NameControllers& controllers() const { return m_controllers; }

    // Runs through the sheet's submit object.
    void save();
    // Asks, then deletes with detaching.
    void requestDelete();

private:
    void buildColorPicker();
    void remove();

    state::ProviderContainer& m_container;
    CatalogGroupKind m_kind;
    ui::SheetSubmit& m_submit;
    QPointer<ui::AdaptiveSheet> m_sheet;
    std::optional<QString> m_id;
    LocalizedText m_storedNames;
    std::optional<CategoryRow> m_category;
    ui::NameControllers m_controllers;
    QString m_color;
    std::optional<QString> m_station;
    bool m_stationChanged = false;
    ui::NamesEditor* m_names = nullptr;
    QWidget* m_colorHost = nullptr;
    QWidget* m_picker = nullptr;
};

} // namespace tarlex::catalog
