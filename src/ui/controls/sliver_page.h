#pragma once

#include "ui/controls/bool_notifier.h"
#include "ui/controls/page_layout.h"

#include <QDeadlineTimer>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace tarlex::ui {

class KPageBar;
class ShellChromeClaim;

// A page's main command.
struct KPageAction {
    QString label {};
    std::optional<char32_t> icon {};
    std::function<void()> onPressed {};
    // While true the action cannot be pressed.
    bool busy = false;
};

// The last segment of a page for its empty, loading and error states: it fills the rest of
// the page and centres its child above the page's bottom space.
class KSliverFill final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KSliverFill)

public:
    explicit KSliverFill(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    void setBottomSpace(double space);
    double bottomSpace() const { return m_bottomSpace; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    double m_bottomSpace = 0;
};

// The slivers of a page that shows only `child` (an empty, loading or error state) filling it.
std::function<std::vector<QWidget*>(QWidget& parent, const KPageLayout& layout)> fillSlivers(QWidget* child);

// The frame of every back-office screen inside the shell: one scroll view of the page bar,
// the big header, optional tabs, a pinned row that sticks under the bar, a filters row and
// the page's content segments, in a centred column whose side padding follows the width.
// While it is shown it claims the shell's chrome, so the window never shows two bars.
class KSliverPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KSliverPage)

public:
    using Part = std::function<QWidget*(QWidget& parent)>;

    struct Options {
        QString title;
        QString subtitle;
        // Replaces the default header when it gives a widget; the widget names its title
        // "kpage-title", whose bottom edge is the end of the title for the page bar.
        std::function<QWidget*(QWidget& parent, QWidget* trailingControls)> header;
        Part trailing;
        std::optional<KPageAction> primaryAction;
        std::vector<Part> barActions;
        std::function<void()> onBack;
        Part tabs;
        Part pinned;
        QMargins pinnedPadding { 0, 8, 0, 8 };
        Part filters;
        // The content segments for the layout; built again when the page's or its
        // content's form factor changes. A KSliverFill as the last one fills the page.
        std::function<std::vector<QWidget*>(QWidget& parent, const KPageLayout& layout)> slivers;
        double maxWidth = 1280;
        // The scroll position is kept under this key for the window, so that a page built
        // again under it opens where it was left; none keeps nothing.
        QString storageKey;
        Part bottomBar;
    };

    explicit KSliverPage(Options options, QWidget* parent = nullptr);
    ~KSliverPage() override;

    // The layout of the page enclosing `context`, or none outside a page.
    static std::optional<KPageLayout> layoutOf(const QWidget* context);
    // Whether the filters row of the enclosing page has scrolled out of sight.
    static const BoolNotifier* filtersHiddenOf(const QWidget* context);

    const KPageLayout& layout() const { return m_layout; }
    double bottomSpace() const { return m_bottomSpace; }
    bool floatingAction() const;

    const BoolNotifier& titleShown() const { return m_titleShown; }
    const BoolNotifier& scrolled() const { return m_scrolled; }
    const BoolNotifier& filtersHidden() const { return m_filtersHidden; }

    double scrollOffset() const { return m_offset; }
    // Where the page was left under its storage key, which it scrolls to once built (0 with
    // none): a page that builds its content over several turns builds it whole at once instead.
    double storedOffset() const;
    double maxScrollOffset() const;
    void setScrollOffset(double offset);
    // Scrolls back so that the pinned row sits right under the bar, when scrolled further.
    void jumpToPinned();
    // Scrolls just enough to show the whole of `widget` (inside the page's content) below the
    // bar and the pinned row; `animate` eases the scroll in unless motion is reduced.
    void revealWidget(const QWidget& widget, bool animate);
    // Moves the page to another stored scroll position (or the top when none is stored).
    void setStorageKey(const QString& key);
    const QString& storageKey() const { return m_storageKey; }
    // How far the floating bar of a compact page has slid out above the view.
    double barHiddenBy() const;

    KPageBar* bar() const { return m_bar; }
    QWidget* pinnedRow() const { return m_pinnedRow; }
    bool pinnedBorderShown() const { return m_pinnedBorder; }
    QWidget* header() const { return m_header; }
    // Another subtitle for the page's own header, kept for the header it builds again at
    // another width; the rest of the page stays as it is.
    void setSubtitle(const QString& subtitle);
    QPushButton* floatingButton() const { return m_fab; }
    // The offset at which the pinned row reaches the bar.
    double pinOffset() const;

Q_SIGNALS:
    // The scroll offset or the content's height changed: lazily built parts look again at
    // what is in view.
    void viewChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    void track();
    QWidget* headerControls(QWidget& parent);
    void snapBar(double target);
    void followFocus(QWidget* now);
    void restoreOffset();

    Options m_options;
    KPageLayout m_layout;
    double m_bottomSpace = 0;
    double m_offset = 0;
    double m_barHidden = 0;
    bool m_built = false;
    bool m_placePending = false;
    // The control with the keys to bring into sight once the turn that gave them is over.
    QPointer<QWidget> m_revealTarget;
    bool m_revealQueued = false;
    // Ended in the destructor: the widget part clears the focus as it goes, and the signal
    // would otherwise reach this page when only its QWidget part is left.
    QMetaObject::Connection m_focusConnection;
    bool m_pinnedBorder = false;
    BoolNotifier m_titleShown;
    BoolNotifier m_scrolled;
    BoolNotifier m_filtersHidden;
    QAbstractScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    KPageBar* m_bar = nullptr;
    QWidget* m_barSpacer = nullptr;
    QWidget* m_hero = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_pinnedRow = nullptr;
    QWidget* m_pinnedPlaceholder = nullptr;
    QWidget* m_filtersRow = nullptr;
    QWidget* m_bottomGap = nullptr;
    KSliverFill* m_fill = nullptr;
    QPushButton* m_fab = nullptr;
    QWidget* m_bottomBar = nullptr;
    ShellChromeClaim* m_claim;
    QVariantAnimation* m_revealAnimation = nullptr;
    QVariantAnimation* m_barAnimation = nullptr;
    // The way the page last scrolled: 1 down, -1 up, 0 not yet.
    int m_barDirection = 0;
    QString m_storageKey;
    bool m_restorePending = false;
    // Until when a page built again goes back to its stored offset as its content comes in
    // (rows built in turns, a list loaded after the page): not for ever, or a list that grows
    // later would pull the page down under the user.
    QDeadlineTimer m_restoreUntil { QDeadlineTimer::Forever };
    // Placed while hidden, the content would measure what it shows of itself then (parts built
    // since are not yet shown) and the scroll offset would be cut to that: the page keeps its
    // offset and is placed when it shows again.
    bool m_placeWhenShown = false;
};

} // namespace tarlex::ui
