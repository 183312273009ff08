#pragma once

// The product form: a scrolling page of sections over the form flow and a save bar. It
// builds its sections from the flow's state and builds them again only when their shape
// changes (a section opens, a level is switched on, a row is added); typed texts, hints and
// counts are brought up to date in place, so typing never loses the cursor. Fields are found
// by their field name ("sell", "packQty", "extra.0.barcode") to be revealed and focused.

#include "app_state/router/router.h"
#include "core/catalog/unit_text.h"
#include "features/products/editor/flow/product_form_flow.h"
#include "l10n/gen/app_localizations.h"
#include "ui/responsive.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class AppButton;
class KTextField;
struct KTextFieldOptions;
class TextController;
}

namespace tarlex::product_editor {

// Where the parts built elsewhere plug into the form. Each builder gets the form and the
// parent to build under and returns its widget, or none to leave the place empty.
struct ProductFormPlugins {
    // The pharmacy fields over `ProductFormState::pharmacy`; changes go through the flow's
    // update so that the form becomes dirty.
    std::function<QWidget*(class ProductForm& form, QWidget& parent)> pharmacySection;
    // The more details panel: title, summary, open flag, toggle and contents. None gives
    // the form's own plain panel.
    std::function<QWidget*(class ProductForm& form, QWidget& parent, QWidget* contents)> moreDetailsPanel;
};

class ProductForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductForm)

public:
    ProductForm(state::ProviderContainer& container, app_state::Router* router, ProductFormSetup setup,
        ProductFormPorts ports, ProductFormPlugins plugins, QWidget* parent);
    ~ProductForm() override;

    ProductFormFlow& flow() { return *m_flow; }
    const ProductFormState& state() const { return m_flow->state(); }
    const ProductFormSetup& setup() const { return m_flow->setup(); }
    state::ProviderContainer& container() { return m_container; }
    app_state::Router* router() const;
    AppLocalizations texts() const;
    ui::FormFactor formFactor() const { return m_formFactor; }
    bool canWrite() const;
    const ProductFormPlugins& plugins() const { return m_plugins; }

    // ---- For the section builders -------------------------------------------------------
    // A labelled field whose text follows `text()` and which is found by `fieldName` (empty
    // for none); its element key becomes its object name.
    ui::KTextField* field(const QString& fieldName, const QString& elementKey, ui::KTextFieldOptions options,
        std::function<QString()> text, QWidget& parent);
    // Runs after every change of the state, until the sections are built again.
    void live(std::function<void()> update);
    void registerSlot(const QString& fieldName, QWidget* widget);
    ui::TextController* controller(const QString& key, const QString& text);
    QString unitName(const QString& key) const;
    QString unitShort(const QString& key) const;
    QString packNameText() const;
    QString midNameText() const;
    QString levelName(const QString& key, const QString& label) const;
    bool pictureInside() const { return m_formFactor == ui::FormFactor::compact; }
    void scanInto(ScanTarget target, int extraKey = -1);
    void imageActions();
    void pickCategory(bool create);
    void newUnit();

    // ---- Also for tests -----------------------------------------------------------------
    QWidget* slotWidget(const QString& fieldName) const;
    void revealField(const QString& fieldName);
    int builds() const { return m_builds; }
    ui::AppButton* saveButton() const { return m_save; }
    // The navigation the router was asked for when the unsaved changes stopped it: where
    // "Discard" goes on to.
    void holdLeaving(std::optional<app_state::Router::LeaveAttempt> attempt) { m_heldLeave = std::move(attempt); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Shape;
    void changed();
    void rebuild();
    void runLive();
    QWidget* sections(QWidget& parent);
    bool validateShown();
    void leave(const LeaveRequest& request);
    void showFormNotice(FormNotice notice, NoticeTone tone);
    void focusFirst();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::optional<app_state::Router::LeaveAttempt> m_heldLeave;
    ProductFormPlugins m_plugins;
    std::unique_ptr<ProductFormFlow> m_flow;
    UnitText m_unitText;
    ui::FormFactor m_formFactor = ui::FormFactor::expanded;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_convertLine = nullptr;
    QWidget* m_errorCount = nullptr;
    QLabel* m_errorText = nullptr;
    ui::AppButton* m_save = nullptr;
    std::vector<std::function<void()>> m_live;
    std::map<QString, QPointer<QWidget>> m_slotsByName;
    std::map<QString, ui::TextController*> m_controllers;
    std::unique_ptr<Shape> m_shape;
    int m_builds = 0;
    bool m_building = false;
};

} // namespace tarlex::product_editor
