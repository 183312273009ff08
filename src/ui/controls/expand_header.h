#pragma once

// The tappable header of a section that opens and closes: an optional icon, the title and,
// at its end, a chevron that turns half a circle while the section is open (eased over the
// given time, at once with reduced motion). It reports taps; its owner says whether the
// section is open, which assistive technology hears as the checked state.

#include <QAbstractButton>
#include <QString>

#include <chrono>
#include <optional>

namespace tarlex::ui {

class MotionValue;

class ExpandHeader final : public QAbstractButton {
public:
    ExpandHeader(std::optional<char32_t> icon, const QString& title, bool open, std::chrono::milliseconds turnTime,
        QWidget* parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return isChecked(); }
    // How far the chevron has turned, 0 closed to 1 open.
    double turn() const;
    MotionValue* turnValue() const { return m_turn; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    std::optional<char32_t> m_icon;
    MotionValue* m_turn = nullptr;
};

} // namespace tarlex::ui
