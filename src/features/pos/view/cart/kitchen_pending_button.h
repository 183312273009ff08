#pragma once

// The till's control for kitchen tickets that are still owed: it shows how many there are and
// reprints them all when pressed. With nothing owed it takes no space.

#include <QAbstractButton>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

class KitchenPendingButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitchenPendingButton)

public:
    // Compact: a 48 × 48 icon button with a count badge (the summary bar); otherwise a full
    // width text button (the cart panel).
    KitchenPendingButton(
        state::ProviderContainer& container, std::function<void()> onPressed, bool compact, QWidget* parent = nullptr);
    ~KitchenPendingButton() override;

    int64_t count() const { return m_count; }
    bool compact() const { return m_compact; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    state::ProviderContainer& m_container;
    std::function<void()> m_onPressed;
    bool m_compact;
    int64_t m_count = 0;
    std::unique_ptr<ui::ProviderSubscriber> m_subscriber;
};

} // namespace tarlex::pos
