/*
 * Maps screen names to the functions that build their widgets, with a fallback for unknown names
 * and one builder for the shell frame. The constructor fills both defaults, and the setters ignore
 * empty functions, so a lookup always has a callable builder to return.
 */
#include "app_state/router/screen_registry.h"

#include <QVBoxLayout>

namespace tarlex::app_state {

namespace {

// The frame used until the app shell registers its own: the page fills it.
class PlainShellFrame final : public ShellFrame {
public:
    explicit PlainShellFrame(QWidget& parent)
        : ShellFrame(&parent)
    {
        setObjectName(QStringLiteral("shell-frame"));
    }
    // The frame is its own content area, so pages are parented straight into it.
    QWidget& contentArea() override { return *this; }
    void setLocation(const Location&) override { }
};

} // namespace

ScreenRegistry::ScreenRegistry()
    : m_notFound([](const ScreenRequest&, QWidget& parent) -> QWidget* {
        // An empty page until the host hands over its not-found screen.
        auto* page = new QWidget(&parent);
        page->setObjectName(QStringLiteral("not-found"));
        return page;
    })
    , m_shellFrame([](Router&, state::ProviderContainer&, QWidget& parent) -> ShellFrame* {
        return new PlainShellFrame(parent);
    })
{
}

void ScreenRegistry::add(const QString& screen, ScreenBuilder builder)
{
    // Adding a name again replaces its earlier builder.
    m_builders[screen] = std::move(builder);
}

bool ScreenRegistry::has(const QString& screen) const
{
    return m_builders.contains(screen);
}

const ScreenBuilder& ScreenRegistry::builderFor(const RouterPage& page) const
{
    // A page without a match has no entry to read a screen name from, so it goes to the not-found
    // builder directly.
    return page.match ? builderOf(page.match->entry->screen) : m_notFound;
}

const ScreenBuilder& ScreenRegistry::builderOf(const QString& screen) const
{
    const auto found = m_builders.find(screen);
    // An empty function registered under a name also falls back to not-found, although has()
    // reports that name as present.
    return found != m_builders.end() && found->second ? found->second : m_notFound;
}

void ScreenRegistry::setNotFound(ScreenBuilder builder)
{
    if (builder)
        m_notFound = std::move(builder);
}

void ScreenRegistry::setShellFrame(ShellFrameBuilder builder)
{
    if (builder)
        m_shellFrame = std::move(builder);
}

} // namespace tarlex::app_state
