#pragma once

#include "features/shell/state/shell_entries.h"
#include "ui/controls/shell_chrome.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {
class AdaptiveShell;
}

namespace tarlex::shell {

class LockShortcut;

// The frame of the back-office pages: the destinations the member is offered, the one for
// the current path highlighted, the store's name and mark, the header controls and the
// banners above the page, and the lock shortcut. With fewer than two destinations the page
// stands alone, without any of it.
class AppShell final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShell)

public:
    struct Options {
        std::vector<ShellEntry> entries {};
        // The accounts key of the effective features, which names the accounts entry.
        std::optional<QString> accountsKey {};
        // The path of the routed page, without its query.
        QString path {};
        std::optional<QString> storeName {};
        std::optional<QImage> storeLogo {};
        QWidget* body = nullptr;
        // Replaces the location (a go, not a push).
        std::function<void(const QString& path)> go {};
        std::function<void()> lockNow {};
        std::vector<ui::ChromeAction> actions {};
        QWidget* banners = nullptr;
    };

    explicit AppShell(Options options, QWidget* parent = nullptr);

    // The title of the frame: the store's name as stored when its trimmed form is not empty.
    static QString titleFor(const AppLocalizations& texts, const std::optional<QString>& storeName);

    ui::AdaptiveShell* frame() const { return m_frame; }
    QWidget* body() const { return m_options.body; }
    bool framed() const { return m_frame != nullptr; }
    int selectedIndex() const { return m_selected; }
    const std::vector<ShellEntry>& entries() const { return m_options.entries; }
    // A new location: the highlight follows it.
    void setPath(const QString& path);

private:
    Options m_options;
    ui::AdaptiveShell* m_frame = nullptr;
    LockShortcut* m_shortcut = nullptr;
    int m_selected = 0;
};

} // namespace tarlex::shell
