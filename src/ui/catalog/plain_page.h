#pragma once

// A screen pushed without a router: a page that covers the window of the screen that opens
// it and reads the opener's provider container, until it is closed. The catalog's moves use
// it where no router stands above the calling screen.

#include <QWidget>

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::catalog {

using PlainPageContent = std::function<QWidget*(state::ProviderContainer& container, QWidget& parent)>;

class PlainPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainPage)

public:
    PlainPage(QWidget& window, state::ProviderContainer& container, const PlainPageContent& content);
    QWidget* content() const { return m_content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

// Pushes the page over the window of `context`, inside the container `context` reads;
// none when there is no window or container.
PlainPage* pushPlainPage(const QWidget* context, const PlainPageContent& content);
// Closes the plain page that holds `context`; false when it lies on none.
bool closePlainPage(const QWidget* context);

} // namespace tarlex::catalog
