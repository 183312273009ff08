#pragma once

// The logo card of the store form: a preview of the logo (or a placeholder), a button to
// choose or replace it and, while a logo is recorded, one to remove it. Every change takes
// effect at once; the form's own save does not touch the logo.

#include <QWidget>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

class QLabel;
class QVBoxLayout;

namespace tarlex::store_settings {

struct StoreLogoEdit;
enum class StoreLogoOutcome;

class StoreLogoCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreLogoCard)

public:
    static constexpr int kPreviewSize = 72;

    explicit StoreLogoCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    // Opens the picture dialog and applies what was chosen.
    void pick();
    void apply(const StoreLogoEdit& edit);

private:
    void rebuild();
    void finished(StoreLogoOutcome outcome);

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_card = nullptr;
    bool m_busy = false;
};

} // namespace tarlex::store_settings
