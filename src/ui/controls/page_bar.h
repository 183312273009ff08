#pragma once

#include "ui/controls/bool_notifier.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QHBoxLayout;

namespace tarlex::ui {

class ShellChrome;
class MotionValue;

// An icon button with the back arrow pointing to the start side.
class KBackButton final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KBackButton)

public:
    explicit KBackButton(std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateArrow();
};

// The slim bar at the top of a page: back button, a title slot that shows the store's name
// (from the shell chrome) until the page's own title has scrolled under the bar and the page
// title after that, then the page's and the shell's actions.
class KPageBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KPageBar)

public:
    struct Options {
        QString title;
        // The page's side padding, where its content column starts.
        double padding = 0;
        // The page's gutter, the bar's base start inset.
        double inset = 16;
        const BoolNotifier* titleShown = nullptr;
        // None counts as never.
        const BoolNotifier* scrolled = nullptr;
        std::function<void()> onBack;
        // The page's own bar actions, built as children of the bar.
        std::vector<std::function<QWidget*(QWidget& parent)>> actions;
    };

    explicit KPageBar(Options options, QWidget* parent = nullptr);

    // Shared notifiers that never change.
    static const BoolNotifier& always();
    static const BoolNotifier& never();

    double startInset() const;
    // The title slot's present state: "kpage-bar-page", "kpage-bar-store" or "kpage-bar-none".
    QString titleState() const;
    QWidget* titleContent() const { return m_titleContent; }
    bool borderShown() const;
    KBackButton* backButton() const { return m_back; }
    QSize sizeHint() const override;

    void setPadding(double padding, double inset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildActions();
    void rebuildTitle(bool animate);
    void connectChrome();

    Options m_options;
    QHBoxLayout* m_row;
    KBackButton* m_back = nullptr;
    QWidget* m_titleSlot;
    QWidget* m_titleContent = nullptr;
    QString m_titleState;
    std::vector<QWidget*> m_actionWidgets;
    QPointer<ShellChrome> m_chrome;
    // How much of the bottom border shows; it fades in and out as the page scrolls.
    MotionValue* m_borderFade = nullptr;
};

// The large title block at the top of a page: title, subtitle and the page's trailing
// controls, laid out for narrow or wide widths.
class PageHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageHeader)

public:
    struct Options {
        QString title {};
        QString subtitle {};
        QWidget* trailing = nullptr;
        // Given: that layout; absent: compact below 600.
        std::optional<bool> compact {};
    };
    explicit PageHeader(Options options, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    // Shows another subtitle (none when empty): the header is placed again at once in the
    // new text's lines, and asks its page for another height only when its own changed.
    void setSubtitle(const QString& subtitle);
    QWidget* trailing() const { return m_options.trailing; }
    bool compactAt(int width) const;
    // The most width the trailing controls get at `width`.
    int trailingLimit(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply);
    void makeSubtitle();

    Options m_options;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    std::optional<bool> m_styledCompact;
};

} // namespace tarlex::ui
