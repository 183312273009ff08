#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::ui {
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::pos {

// The code entry of the sale dialog: the applied coupon with its remove button, the code
// field and its apply button.
class CouponBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponBody)

public:
    CouponBody(std::optional<QString> appliedCode, std::function<void()> remove,
        std::function<void(const QString&)> submit, QWidget* parent = nullptr);

    ui::KTextField* field() const { return m_field; }
    ui::AppButton* applyButton() const { return m_apply; }
    void submit();

private:
    std::function<void(const QString&)> m_submit;
    ui::KTextField* m_field = nullptr;
    ui::AppButton* m_apply = nullptr;
};

} // namespace tarlex::pos
