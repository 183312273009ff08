#pragma once

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace tarlex::onboarding {

struct ChoiceCardOptions {
    char32_t icon = 0;
    QString title {};
    QString subtitle {};
    std::function<void()> onTap {};
    bool busy = false;
};

// A bordered list card: a tinted icon box, the title with an optional line under it, and a
// chevron in the reading direction (a spinner while busy, when taps are ignored).
class ChoiceCard final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceCard)

public:
    explicit ChoiceCard(ChoiceCardOptions options, QWidget* parent = nullptr);

    bool busy() const { return m_options.busy; }
    void setBusy(bool busy);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth() const;

    ChoiceCardOptions m_options;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace tarlex::onboarding
