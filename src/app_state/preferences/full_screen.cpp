/*
 * Switches the main window to full screen and back and remembers the choice in the key-value
 * store. The controller reaches the window through a platform object from a provider, whose
 * default supports nothing until the host supplies one for its window. restore() applies the
 * stored choice, toggle() changes and stores it, and both log errors instead of passing them on.
 * Keeping the display awake sits behind a similar interface.
 */
#include "app_state/preferences/full_screen.h"

#include "core/errors.h"
#include "data/providers/kv_repository_provider.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace tarlex::app_state {

namespace {

// Shared by restore() and toggle(), which must agree on it for the choice to be found again.
const QString kFullScreenKey = QStringLiteral("device.fullScreen");

class WindowFullScreen final : public FullScreenPlatform {
public:
    explicit WindowFullScreen(QWidget& window)
        : m_window(window.window())
    {
    }
    bool supported() const override { return true; }
    bool isOn() override { return m_window && m_window->isFullScreen(); }
    void set(bool on) override
    {
        if (!m_window)
            return;
        if (on)
            m_window->showFullScreen();
        else
            m_window->showNormal();
    }

private:
    // The platform object is shared and can outlive the window; the pointer then turns null,
    // isOn() says false and set() does nothing.
    QPointer<QWidget> m_window;
};

class NoFullScreen final : public FullScreenPlatform {
public:
    bool supported() const override { return false; }
    bool isOn() override { return false; }
    void set(bool) override { }
};

class LoggedScreenAwake final : public ScreenAwake {
public:
    // Desktop sessions here keep the display on while the till is in use (input resets the
    // screen saver); there is no facility to hold it beyond that, so nothing is changed.
    void keepAwake(bool) override { }
};

} // namespace

std::shared_ptr<FullScreenPlatform> windowFullScreen(QWidget& window)
{
    return std::make_shared<WindowFullScreen>(window);
}

const state::Provider<std::shared_ptr<FullScreenPlatform>> fullScreenPlatformProvider(
    [](state::Ref&) -> std::shared_ptr<FullScreenPlatform> { return std::make_shared<NoFullScreen>(); },
    { .name = "fullScreenPlatformProvider" });

// Starts as off without looking at the store; the saved choice takes effect when restore() is
// called.
bool FullScreenController::build(state::Ref&)
{
    return false;
}

FullScreenController::~FullScreenController()
{
    *m_alive = false;
}

bool FullScreenController::supported()
{
    return ref().read(fullScreenPlatformProvider)->supported();
}

void FullScreenController::restore()
{
    try {
        // A missing entry differs from "1" as well, so a till that never chose full screen is left
        // as it is.
        if (ref().read(kvRepositoryProvider)->read(kFullScreenKey) != QStringLiteral("1"))
            return;
        const std::shared_ptr<FullScreenPlatform> platform = ref().read(fullScreenPlatformProvider);
        if (!platform->isOn())
            platform->set(true);
        if (*m_alive)
            setState(true);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Vollbild nicht wiederhergestellt: ")
                + errorText(std::current_exception());
    }
}

void FullScreenController::toggle()
{
    try {
        const std::shared_ptr<FullScreenPlatform> platform = ref().read(fullScreenPlatformProvider);
        if (!platform->supported())
            return;
        // Asks the window and not the notifier's own state, because full screen can also be left
        // by other means, such as the window manager.
        const bool next = !platform->isOn();
        platform->set(next);
        if (!*m_alive)
            return;
        setState(next);
        // Off is stored by writing no value, so "1" is the one value this code writes. The window
        // has already switched by now: if the write fails, it stays switched and just the memory
        // of it is lost.
        ref()
            .read(kvRepositoryProvider)
            ->write(kFullScreenKey, next ? std::optional(QStringLiteral("1")) : std::nullopt);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Vollbild nicht umgeschaltet: ") + errorText(std::current_exception());
    }
}

const state::NotifierProvider<FullScreenController> fullScreenProvider(
    state::ProviderOptions { .name = "fullScreenProvider" });

std::shared_ptr<ScreenAwake> platformScreenAwake()
{
    return std::make_shared<LoggedScreenAwake>();
}

const state::Provider<std::shared_ptr<ScreenAwake>> screenAwakeProvider(
    [](state::Ref&) { return platformScreenAwake(); }, { .name = "screenAwakeProvider" });

} // namespace tarlex::app_state
