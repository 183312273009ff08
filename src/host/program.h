#pragma once

// The program as the desktop starts it, in one place: the main window with its set-up, the
// platform pieces of this desktop (full screen, keeping the display awake, the print dialog
// over the window) and the application root inside the window. main() builds exactly this;
// the tests build the same, adding only their own overrides.

#include "core/state/provider_base.h"
#include "host/desktop_host.h"

#include <memory>
#include <vector>

class QApplication;
class QWidget;

namespace tarlex::host {

class TarlexApp;

// Once per process, before the first window: the fonts compiled into the program and its style.
void prepareApplication(QApplication& application);

struct ProgramOptions {
    // Where the window learns the screen it opens on.
    ScreenGeometrySource screen = primaryScreenGeometry();
    // Given after the program's own (the later one wins): tests replace what lies outside the
    // program (the server's address, the clock), never the program's own pieces.
    std::vector<state::Override> overrides;
};

// The desktop's pieces for the application inside `window`.
std::vector<state::Override> programOverrides(QWidget& window);

class Program final {
public:
    explicit Program(ProgramOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QWidget& window() const { return *m_window; }
    TarlexApp& app() const { return *m_app; }

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TarlexApp> m_app;
};

} // namespace tarlex::host
