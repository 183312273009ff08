#pragma once

#include "ui/controls/shell_chrome.h"
#include "ui/responsive.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace tarlex::ui {

class AdaptiveSheet;

struct ShellDestination {
    char32_t icon = 0;
    QString label {};
    // The heading of the group the destination belongs to; shown only in the sidebar.
    QString group {};
};

// One destination of the sidebar: a 44-high item with the selection fill and the mark on
// its start edge; it shows the focus ring when reached with the keyboard.
class SidebarItem final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarItem)

public:
    SidebarItem(const ShellDestination& destination, bool selected, QWidget* parent = nullptr);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    // Where the selection mark is drawn, in the item's coordinates; empty when not selected.
    QRect markRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ShellDestination m_destination;
    bool m_selected;
    bool m_hovered = false;
};

// The navigation frame around the back-office screens: a sidebar on expanded widths, a
// rail on medium ones and a bottom bar on compact ones (with a sheet for the destinations
// that do not fit). Above the page it shows the banners and, while no page holds the
// chrome, a slim top bar with the title and the actions.
class AdaptiveShell final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveShell)

public:
    struct Options {
        std::vector<ShellDestination> destinations {};
        int selectedIndex = 0;
        std::function<void(int)> onSelected {};
        QWidget* body = nullptr;
        QString title {};
        std::function<QWidget*(QWidget& parent)> brand {};
        std::vector<ChromeAction> actions {};
        QWidget* banners = nullptr;
    };

    explicit AdaptiveShell(Options options, QWidget* parent = nullptr);
    ~AdaptiveShell() override;

    FormFactor formFactor() const { return m_formFactor; }
    ShellChromeClaims& claims() const { return *m_claims; }
    ShellChrome& chrome() const { return *m_chrome; }
    QWidget* topBar() const { return m_topBar; }
    QWidget* navigation() const { return m_navigation; }
    void setSelectedIndex(int index);

    // The items of the compact bar: the destination indexes shown, and whether the last is
    // the overflow item.
    struct BarItems {
        std::vector<int> destinations;
        bool overflow = false;
        // The highlighted slot: a destination's slot, or the overflow slot.
        int selectedSlot = 0;
    };
    static BarItems barItems(int destinationCount, int selectedIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void rebuild();
    void markSelected();
    void orderTabChain();
    void rebuildHead();
    QWidget* makeSidebar();
    QWidget* makeRail();
    QWidget* makeBottomBar();
    bool titleShown() const { return m_formFactor != FormFactor::expanded; }

    Options m_options;
    FormFactor m_formFactor = FormFactor::expanded;
    bool m_built = false;
    ShellChromeClaims* m_claims;
    QWidget* m_bodyHost;
    ShellChrome* m_chrome;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    QWidget* m_head;
    QVBoxLayout* m_headLayout;
    QWidget* m_topBar = nullptr;
    QWidget* m_navigation = nullptr;
    // The navigation's items in the order they stand, for the selection mark.
    std::vector<QAbstractButton*> m_items;
    QBoxLayout* m_frame = nullptr;
};

// The sheet of the destinations from `startIndex` on; choosing one closes it first and then
// calls `onSelected` with its index.
AdaptiveSheet* showShellMoreSheet(const QWidget* context, const std::vector<ShellDestination>& destinations,
    std::function<void(int)> onSelected, int selectedIndex, int startIndex);

} // namespace tarlex::ui
