#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace tarlex::onboarding {

struct OnboardingScaffoldOptions {
    QString title {};
    QString subtitle {};
    // Shows a back button in the top bar.
    std::function<void()> onBack {};
    QString stepLabel {};
    int maxWidth = 560;
    // On medium and expanded widths the content sits in a card.
    bool card = true;
    bool centered = false;
    // Shown centred above the title; the scaffold takes it over.
    QWidget* header = nullptr;
};

// The page frame of every first-start screen: a top bar (back, brand mark, product name, step
// label) above a scrolling column of at most `maxWidth`, centred, with the title, subtitle and
// the page's content; vertically centred from medium widths on.
class OnboardingScaffold final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingScaffold)

public:
    // Takes `child` over.
    OnboardingScaffold(OnboardingScaffoldOptions options, QWidget* child, QWidget* parent = nullptr);

    QWidget* content() const { return m_child; }
    // True while the column is drawn as a card (not on compact widths).
    bool cardShown() const { return m_cardShown; }
    // While a page's request runs its back button does nothing, so that the request is not
    // left half-way; the page turns it on again when the answer has come.
    void setBackEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();

    OnboardingScaffoldOptions m_options;
    QWidget* m_child;
    QWidget* m_back = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    QWidget* m_column = nullptr;
    bool m_cardShown = false;
};

} // namespace tarlex::onboarding
