#pragma once

// The frame every settings screen is built from: a scrolling page with the header, its
// sections stacked in one column at most 760 wide, and, for forms, a bar fixed at the bottom
// that holds the save button.

#include "ui/controls/page_layout.h"
#include "ui/controls/sliver_page.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

class AppButton;

struct SettingsPageOptions {
    QString title {};
    QString subtitle {};
    std::optional<KPageAction> action {};
    // The button of the bottom bar, made as a child of the given parent; without it the page
    // has no bottom bar.
    std::function<AppButton*(QWidget& parent)> bottomButton {};
    // The page's sections in order, made as children of the given parent; made again when the
    // page's form factor changes.
    std::function<std::vector<QWidget*>(QWidget& parent, const KPageLayout& layout)> children {};
    double maxWidth = 760;
    QString storageKey {};
};

class SettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)

public:
    static constexpr int kGap = 20;
    static constexpr int kInset = 8;

    explicit SettingsPage(SettingsPageOptions options, QWidget* parent = nullptr);

    KSliverPage* page() const { return m_page; }
    // The column of the sections ("settings-page-column"), and the bottom bar ("settings-bottom-bar")
    // with its button; none without a bottom button.
    QWidget* column() const;
    QWidget* bottomBar() const;
    AppButton* bottomButton() const;

private:
    KSliverPage* m_page;
};

// Holds a loading, error or empty view in a box of the full width and a fixed height, so that
// a page whose data is loading or failed does not jump when the one replaces the other.
class SettingsPageState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPageState)

public:
    static constexpr int kHeight = 320;

    explicit SettingsPageState(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }

private:
    QWidget* m_child;
};

// The strip at the bottom of a form page: surface coloured under a thin top border, its button
// at the end of the line in a row centred and limited to the page's width, and stretched
// across the row on compact pages.
class SettingsBottomBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsBottomBar)

public:
    SettingsBottomBar(FormFactor formFactor, double maxWidth, QWidget* parent);
    // Takes the button over.
    void setButton(AppButton* button);
    AppButton* button() const { return m_button; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FormFactor m_formFactor;
    double m_maxWidth;
    AppButton* m_button = nullptr;
};

} // namespace tarlex::ui
