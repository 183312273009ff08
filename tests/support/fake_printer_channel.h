#pragma once

#include "platform/printing/android_printer_channel.h"

#include <QStringList>

#include <deque>
#include <map>

namespace tarlex::test {

// The host's printer channel with scripted answers: each method answers from its queue in
// turn, the last answer repeating; a method without answers has no native handler. Answers
// come on the event loop.
class FakePrinterChannel final : public printing::PrinterMethodChannel {
public:
    struct Answer {
        QVariant result;
        std::exception_ptr error;
    };

    QString name() const override { return printing::kPrinterChannelName; }
    void invoke(const QString& method, const QVariantMap& arguments,
        std::function<void(QVariant, std::exception_ptr)> done, QObject* context) override;

    void answer(const QString& method, QVariant result) { m_answers[method].push_back({ std::move(result), nullptr }); }
    // A native error with its code and message.
    void fail(const QString& method, const QString& code, const QString& message = QStringLiteral("native"))
    {
        m_answers[method].push_back({ {}, std::make_exception_ptr(printing::PlatformChannelError(code, message)) });
    }
    void failWith(const QString& method, std::exception_ptr error) { m_answers[method].push_back({ {}, error }); }

    struct Call {
        QString method;
        QVariantMap arguments;
    };
    std::vector<Call> calls;
    QStringList methods() const;

private:
    std::map<QString, std::deque<Answer>> m_answers;
};

} // namespace tarlex::test
