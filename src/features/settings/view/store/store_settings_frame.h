#pragma once

// The frame every store settings screen shares: inside the settings page it shows a loading
// view (blank for 300 ms, then a spinner), an error view whose retry reloads the store row,
// "Nothing found" without a store row, the editable form for a member who holds the screen's
// permission and otherwise the read-only view. The form is made once per store id: a new
// row of the same store (after a save, after a pull) is handed to it and keeps its inputs.

#include "data/db/generated/store_tables.g.h"
#include "features/settings/flow/store/store_save_flow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::store_settings {

// The Save button of a settings form's page, named `objectName`, busy while `saving` (a flag of
// the form, which outlives its page) is set when the page is built.
std::function<ui::AppButton*(QWidget& parent)> settingsSaveButton(
    QString objectName, std::function<void()> save, const bool& saving);

// A form that follows the store row without losing what the user typed.
class StoreRowForm {
public:
    virtual ~StoreRowForm() = default;
    virtual void storeChanged(const StoreRow& row) = 0;
};

struct StoreSettingsFrameOptions {
    QString title {};
    QString subtitle {};
    QString permission = QStringLiteral("store.settings.write");
    // The form for a member who may write; it may implement StoreRowForm.
    std::function<QWidget*(const StoreRow& row, QWidget& parent)> form {};
    std::function<QWidget*(const StoreRow& row, QWidget& parent)> readOnly {};
};

class StoreSettingsFrame final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreSettingsFrame)

public:
    StoreSettingsFrame(
        state::ProviderContainer& container, StoreSettingsFrameOptions options, QWidget* parent = nullptr);

    enum class Shown { loading, error, empty, form, readOnly };
    Shown shown() const { return m_shown; }
    QWidget* content() const { return m_content; }

private:
    void rebuild();
    void replace(QWidget* next, Shown shown);
    QWidget* statePage(QWidget* state);

    state::ProviderContainer& m_container;
    StoreSettingsFrameOptions m_options;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<QWidget> m_content;
    Shown m_shown = Shown::loading;
    std::optional<QString> m_formStoreId;
};

// The current store row when one is loaded, else `fallback`.
StoreRow currentStoreOr(state::ProviderContainer& container, const StoreRow& fallback);

// The saved notice of a store settings save: the cloud text when something changed in cloud mode.
void showSavedNotice(const QWidget* context, bool cloud, bool changed);

} // namespace tarlex::store_settings
