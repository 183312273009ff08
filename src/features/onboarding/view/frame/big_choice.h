#pragma once

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace tarlex::onboarding {

struct BigChoiceOptions {
    bool primary = false;
    char32_t icon = 0;
    QString title {};
    QString subtitle {};
    std::function<void()> onTap {};
    bool busy = false;
};

// The large start choice: a round icon, the title over its hint, and a chevron in the
// reading direction (a spinner while busy, when taps are ignored). The primary one is filled
// with the accent colour.
class BigChoice final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BigChoice)

public:
    explicit BigChoice(BigChoiceOptions options, QWidget* parent = nullptr);

    bool busy() const { return m_options.busy; }
    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    BigChoiceOptions m_options;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    int m_spin = 0;
};

} // namespace tarlex::onboarding
