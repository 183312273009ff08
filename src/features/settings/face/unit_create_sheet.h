#pragma once

// The sheet that creates a unit of the store's own (a name and whether quantities may have
// decimals) or renames one. The name rules run here for the first answer and again inside the
// repository's transaction, which has the last word.

#include "data/db/store_unit_store.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
class KTextField;
class SheetSubmit;
} // namespace tarlex::ui

namespace tarlex::store_settings {

inline constexpr int kMaxUnitNameLength = 24;

class UnitForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnitForm)

public:
    UnitForm(state::ProviderContainer& container, ui::SheetSubmit& submit, std::optional<StoreUnitRow> row,
        std::function<void(const StoreUnitRow&)> onSaved, QWidget* parent = nullptr);

    QString fieldError() const { return m_fieldError; }
    QString formError() const { return m_formError; }
    bool decimal() const { return m_decimal; }
    void setDecimal(bool decimal) { m_decimal = decimal; }
    void save();

private:
    void edited();
    std::vector<QString> builtinNames() const;
    void refresh();

    state::ProviderContainer& m_container;
    std::optional<StoreUnitRow> m_row;
    std::function<void(const StoreUnitRow&)> m_onSaved;
    bool m_decimal = false;
    QString m_fieldError;
    QString m_formError;
    ui::KTextField* m_name = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_alert = nullptr;
};

// A new unit; `done` gets the stored row, or none when the sheet was closed without saving.
void showUnitCreateSheet(const QWidget* context, std::function<void(std::optional<StoreUnitRow>)> done);
// Renames a unit of the store's own; `done` gets the row with its new name.
void showUnitRenameSheet(
    const QWidget* context, const StoreUnitRow& row, std::function<void(std::optional<StoreUnitRow>)> done);

} // namespace tarlex::store_settings
