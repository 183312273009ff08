#pragma once

// A progress bar 8 high with fully rounded ends: filled to the fraction, or, without one, a
// short segment that runs back and forth without an end.

#include <QWidget>

#include <optional>

class QTimer;

namespace tarlex::settings_about {

class ProgressStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressStrip)

public:
    static constexpr int kHeight = 8;

    explicit ProgressStrip(std::optional<double> fraction, QWidget* parent = nullptr);

    // None while it runs without an end.
    std::optional<double> fraction() const { return m_fraction; }
    QSize sizeHint() const override { return { 120, kHeight }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_fraction;
    QTimer* m_timer = nullptr;
    int m_phase = 0;
};

} // namespace tarlex::settings_about
