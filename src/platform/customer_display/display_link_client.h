#pragma once

// The display's end of the link: connects back to the till named by the launch value, says
// hello with the launch's token and hands every valid state it receives to the sink. Any end
// of the link (no till after 20 tries, "bye", the connection closing, a broken stream) ends
// the display through `quit`.

#include "platform/customer_display/customer_display_link.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;

namespace tarlex {
struct DisplayState;
}

namespace tarlex::platform {

class DisplayScheduler;

struct DisplayLinkOptions {
    // The only folder a logo named by a state may lie in.
    QString appSupportDir {};
    std::function<void(const DisplayState&)> sink {};
    // Ends the display process with exit code 0.
    std::function<void()> quit {};
    std::shared_ptr<DisplayScheduler> scheduler {}; // the Qt event loop when none
    int tries = 20;
    std::chrono::milliseconds connectTimeout { 2000 };
    std::chrono::milliseconds retryPause { 500 };
};

class DisplayLinkClient final : public QObject {
    Q_DISABLE_COPY_MOVE(DisplayLinkClient)

public:
    DisplayLinkClient(CustomerDisplayLaunch launch, DisplayLinkOptions options, QObject* parent = nullptr);
    ~DisplayLinkClient() override;

    // Starts connecting and returns at once.
    void connectToHost();
    bool isLinked() const { return m_linked; }

private:
    void attempt();
    void failedAttempt();
    void onConnected();
    void onReadable();
    void end();

    CustomerDisplayLaunch m_launch;
    DisplayLinkOptions m_options;
    QTcpSocket* m_socket = nullptr;
    LinkLineReader m_reader;
    int m_tried = 0;
    uint64_t m_attempt = 0;
    bool m_linked = false;
    bool m_ended = false;
};

} // namespace tarlex::platform
