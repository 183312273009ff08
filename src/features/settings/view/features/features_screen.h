#pragma once

// The store's feature switches at "/settings/features": customers and debts, expenses (and
// whether cashiers record them), payroll and the till's custom-amount button. Each switch is
// saved the moment it is flipped and always shows the stored value; turning a feature off
// only hides it, nothing is deleted.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class KSwitch;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

class QVBoxLayout;

namespace tarlex::store_settings {

// One switch line: an optional muted icon, the title with an optional hint under it, and a
// switch at the end that carries the line's key. A tap anywhere asks for the other value.
class FeatureSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeatureSwitch)

public:
    struct Options {
        QString key {};
        std::optional<char32_t> icon {};
        QString title {};
        QString hint {};
        bool value = false;
        std::function<void(bool)> onChanged {};
    };
    explicit FeatureSwitch(Options options, QWidget* parent = nullptr);

    bool value() const { return m_value; }
    ui::KSwitch* toggle() const { return m_switch; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override { }
    void nextCheckState() override { }

private:
    bool m_value;
    ui::KSwitch* m_switch;
};

// The card of switches; empty for a member who may not change the store settings.
class FeaturesCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeaturesCard)

public:
    explicit FeaturesCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool saving() const { return m_saving; }

private:
    void rebuild();
    void save(const char* column, bool value);

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_card = nullptr;
    bool m_saving = false;
};

class FeaturesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeaturesScreen)

public:
    explicit FeaturesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace tarlex::store_settings
