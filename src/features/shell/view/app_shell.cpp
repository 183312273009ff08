/*
 * Builds the navigation frame around a page, or shows the page alone when there are fewer than two
 * entries. The constructor makes that choice once, and setPath later moves only the highlight.
 * Destinations are built in the order of m_options.entries, so an index from the frame finds its
 * path there; the two must keep the same order.
 */
#include "features/shell/view/app_shell.h"

#include "features/shell/view/lock_shortcut.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_shell.h"
#include "ui/shell/brand_mark.h"

#include <QVBoxLayout>

namespace tarlex::shell {

QString AppShell::titleFor(const AppLocalizations& texts, const std::optional<QString>& storeName)
{
    if (storeName && !storeName->trimmed().isEmpty()) {
        return *storeName;
    }
    return texts.commonAppNameShort();
}

AppShell::AppShell(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("app-shell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // On this branch m_frame and m_shortcut stay null, which is what framed() reports and why
    // setPath tests the frame.
    if (m_options.entries.size() < 2) {
        // One destination is no navigation: the page alone, without frame, banners or shortcut.
        if (m_options.body) {
            layout->addWidget(m_options.body);
        }
        // No layout takes the banners here, so they are deleted at once, and the pointer is
        // cleared so that m_options does not keep a dangling one. Deleting null does nothing.
        delete m_options.banners;
        m_options.banners = nullptr;
        return;
    }
    // Labels and title are worked out here only; setPath does not renew them.
    const AppLocalizations texts = ui::catalogueOf(parent);
    std::vector<ui::ShellDestination> destinations;
    for (const ShellEntry& entry : m_options.entries) {
        destinations.push_back(
            { entry.icon, entry.label(texts, m_options.accountsKey), shellGroupLabel(texts, entry.group) });
    }
    // A path that belongs to no entry highlights the first one. Index 0 exists, as at least two
    // entries remain here.
    m_selected = selectedShellIndex(m_options.entries, m_options.path).value_or(0);
    const QString title = titleFor(texts, m_options.storeName);
    m_frame
        = new ui::AdaptiveShell({ .destinations = std::move(destinations),
                                    .selectedIndex = m_selected,
                                    .onSelected =
                                        [this](int index) {
                                            // The range is checked before the index is used, and
                                            // without a go callback a tap does nothing.
                                            if (index >= 0 && index < int(m_options.entries.size()) && m_options.go) {
                                                m_options.go(m_options.entries[size_t(index)].path);
                                            }
                                        },
                                    .body = m_options.body,
                                    .title = title,
                                    .brand = [title, logo = m_options.storeLogo](
                                                 QWidget& host) { return makeStoreMark(title, 32, logo, &host); },
                                    .actions = m_options.actions,
                                    .banners = m_options.banners },
            this);
    layout->addWidget(m_frame);
    // Being a child of the shell, the shortcut stops listening when the shell is destroyed.
    m_shortcut = new LockShortcut(
        [this] {
            if (m_options.lockNow) {
                m_options.lockNow();
            }
        },
        this);
}

// Without a frame only the stored path and index change.
void AppShell::setPath(const QString& path)
{
    m_options.path = path;
    m_selected = selectedShellIndex(m_options.entries, path).value_or(0);
    if (m_frame) {
        m_frame->setSelectedIndex(m_selected);
    }
}

} // namespace tarlex::shell
