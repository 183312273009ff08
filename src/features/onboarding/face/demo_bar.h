#pragma once

// The small pieces of demo mode that other screens place: the bar on top of the shell and
// the till, the exit button of the lock screen's demo PIN card, and the checkbox of the
// leave dialog that also deletes the demo's details at the service.

#include "features/onboarding/flow/demo_mode.h"

#include <QPushButton>
#include <QWidget>

#include <memory>

class QCheckBox;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::onboarding {

// Below this width the bar shows the short title and an icon for leaving.
inline constexpr int kDemoBarWideFrom = 440;

// The bar of demo mode: no size at all outside it; in it a band in the information colours
// with the title, "Create account" and the way out.
class DemoBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoBar)

public:
    DemoBar(state::ProviderContainer& container, DemoGo go, QWidget* parent = nullptr);

    bool narrow() const { return m_narrow; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void build();
    void checkReferralNotice();

    state::ProviderContainer& m_container;
    DemoGo m_go;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_chip = nullptr;
    bool m_shown = false;
    bool m_narrow = false;
    bool m_referralChecked = false;
    bool m_started = false;
};

// "Create account" of the bar: a small filled chip that cuts its label rather than grow.
class CreateAccountChip final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateAccountChip)

public:
    CreateAccountChip(const QString& label, bool withIcon, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_withIcon;
};

// A secondary button that asks whether to leave the demo and leaves it.
class DemoExitButton final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoExitButton)

public:
    DemoExitButton(state::ProviderContainer& container, DemoGo go = {}, QWidget* parent = nullptr);
    ui::AppButton* button() const { return m_button; }

private:
    ui::AppButton* m_button = nullptr;
};

// The leave dialog's "Also delete my details at TARLEX": shows and sets `value`.
class DemoForgetOption final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoForgetOption)

public:
    DemoForgetOption(std::shared_ptr<bool> value, QWidget* parent = nullptr);
    QCheckBox* checkBox() const { return m_box; }

private:
    std::shared_ptr<bool> m_value;
    QCheckBox* m_box = nullptr;
};

} // namespace tarlex::onboarding
