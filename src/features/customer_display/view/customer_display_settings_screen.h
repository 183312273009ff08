#pragma once

// The page "Customer display" behind "/settings/customer-display": what the customer sees,
// a live preview of it, which screen the display goes to, and "Show now". Every choice is
// saved at once for this device; the till's wiring opens, moves or closes the display.

#include "core/pos/customer_display.h"
#include "platform/customer_display/customer_display_host.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::customer_display {

class CustomerDisplayView;

// The example sale of the preview, in the live state's currency, language and store.
DisplayState sampleDisplayState(
    const AppLocalizations& texts, const DisplayState& live, const QString& appSupportDir = {});

// A screen's choice label: its name, then " · " and its size when the width is known.
QString screenChoiceLabel(const platform::DisplayScreen& screen);

// The display view laid out as a 1280 × 720 screen and drawn scaled into a 16 : 9 frame.
class DisplayPreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisplayPreview)

public:
    explicit DisplayPreview(QWidget* parent = nullptr);
    void setState(const DisplayState& state);
    CustomerDisplayView* view() const { return m_view; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return { 480, 270 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CustomerDisplayView* m_view;
};

class CustomerDisplaySettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplaySettingsScreen)

public:
    explicit CustomerDisplaySettingsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::SettingsPage* page() const;
    bool busy() const { return m_busy; }
    const std::optional<std::vector<platform::DisplayScreen>>& screens() const { return m_screens; }
    // "Show now", as a tap on the button.
    void showNow();

private:
    void rebuild();
    void loadScreens();
    std::vector<QWidget*> sections(QWidget& parent);
    QWidget* modeCard(QWidget& parent, const AppLocalizations& l);
    QWidget* previewCard(QWidget& parent, const AppLocalizations& l);
    QWidget* screenCard(QWidget& parent, const AppLocalizations& l);
    void save(const std::optional<DisplayMode>& mode, const std::optional<QString>& display);

    state::ProviderContainer& m_container;
    std::shared_ptr<platform::CustomerDisplayHost> m_host;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
    std::optional<std::vector<platform::DisplayScreen>> m_screens;
    bool m_busy = false;
};

// Registers the page for the route "/settings/customer-display".
void registerCustomerDisplaySettingsScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::customer_display
