#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

// Builds one header action as a child of `parent`: the shell's top bar and a page bar that
// takes over from it each build their own copy.
using ChromeAction = std::function<QWidget*(QWidget& parent)>;

// A shell action a page bar builds is the frame's, not the page's: marked, it is passed over
// where the keys go to a page's own first control.
void markShellAction(QWidget& action);
bool isShellAction(const QWidget& widget);

// How many pages hold the shell's chrome. While at least one does, the shell hides its top
// bar and the page bar shows the title and actions instead. Listeners hear of the first
// claim and of the last release; once disposed, claims and releases change nothing.
class ShellChromeClaims final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellChromeClaims)

public:
    explicit ShellChromeClaims(QObject* parent = nullptr);

    int count() const { return m_count; }
    bool disposed() const { return m_disposed; }
    void claim();
    void release();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    int m_count = 0;
    bool m_disposed = false;
};

// What the shell gives the pages inside it: the title to show in a page bar (none on
// expanded windows, where the sidebar shows it), the shell's actions and its claims counter.
// Attached to the shell's body; pages find it above them.
class ShellChrome final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellChrome)

public:
    ShellChrome(QWidget& body, ShellChromeClaims* claims);

    const std::optional<QString>& title() const { return m_title; }
    const std::vector<ChromeAction>& actions() const { return m_actions; }
    ShellChromeClaims* claims() const { return m_claims; }

    // Notifies only when something differs.
    void setTitle(std::optional<QString> title);
    void setActions(std::vector<ChromeAction> actions);

    static ShellChrome* maybeOf(const QWidget* context);
    static ShellChromeClaims* claimsOf(const QWidget* context);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_title;
    std::vector<ChromeAction> m_actions;
    QPointer<ShellChromeClaims> m_claims;
};

// Holds the shell's chrome for `screen` while the screen is shown: it claims once the
// screen is visible and releases when it is hidden or goes away, each after the present
// event-loop turn, so that claims never change the shell in the middle of a layout.
class ShellChromeClaim final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellChromeClaim)

public:
    explicit ShellChromeClaim(QWidget& screen);
    ~ShellChromeClaim() override;

    bool holding() const { return m_held != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void update();

    QPointer<QWidget> m_screen;
    QPointer<ShellChromeClaims> m_held;
    bool m_pending = false;
};

} // namespace tarlex::ui
