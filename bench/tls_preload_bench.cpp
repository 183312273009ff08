// The first encrypted request of a process, as the update check makes it on the interface thread
// soon after start: how long its get() holds the thread, and the longest event until its reply,
// without the TLS backend loaded and with it preloaded on a worker at start (preloadTlsBackend,
// as the program's prepareApplication does) and the 300 ms of a window's build in between. The
// backend loads once a process, so each round is a fresh process of this program; the request
// goes to a loopback port where nothing listens (the backend loads before any connection).
//
//     tls_preload_bench [rounds=10]
#include "services/update/tls_preload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class TimedApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    double longestMs = 0;
    bool notify(QObject* receiver, QEvent* event) override
    {
        QElapsedTimer t;
        t.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        longestMs = std::max(longestMs, double(t.nsecsElapsed()) / 1e6);
        return handled;
    }
};

int oneRequest(int argc, char** argv, bool preload)
{
    TimedApplication app(argc, argv);
    if (preload)
        tarlex::services::preloadTlsBackend();
    QThread::msleep(300);
    // A port that was free a moment ago: nothing answers there.
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    QNetworkAccessManager network;
    QElapsedTimer t;
    t.start();
    QNetworkReply* reply
        = network.get(QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/manifest").arg(port))));
    const double getMs = double(t.nsecsElapsed()) / 1e6;
    app.longestMs = 0;
    QObject::connect(reply, &QNetworkReply::finished, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("%.2f %.2f\n", getMs, app.longestMs);
    return 0;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "cold") == 0 || qstrcmp(argv[1], "preloaded") == 0))
        return oneRequest(argc, argv, qstrcmp(argv[1], "preloaded") == 0);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    for (const char* mode : { "cold", "preloaded" }) {
        std::vector<double> gets;
        std::vector<double> events;
        for (int i = 0; i < rounds; ++i) {
            QProcess child;
            child.start(QString::fromLocal8Bit(argv[0]), { QString::fromLatin1(mode) });
            child.waitForFinished(30000);
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 2)
                continue;
            gets.push_back(figures[0].toDouble());
            events.push_back(figures[1].toDouble());
        }
        std::printf("%-10s %zu processes: get() p50 %6.2f ms, max %6.2f ms; longest event until the reply p50 "
                    "%6.2f ms, max %6.2f ms\n",
            mode, gets.size(), percentile(gets, 0.5), percentile(gets, 1.0), percentile(events, 0.5),
            percentile(events, 1.0));
    }
    return 0;
}
