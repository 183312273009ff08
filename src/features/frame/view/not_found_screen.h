#pragma once

// The page of every location that matches no entry of the location table, and of every
// screen that is not built yet.

#include <QWidget>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::frame {

class NotFoundScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotFoundScreen)

public:
    // "Go to start" goes to "/", from where the redirect decides.
    explicit NotFoundScreen(app_state::Router& router, QWidget* parent = nullptr);
};

} // namespace tarlex::frame
