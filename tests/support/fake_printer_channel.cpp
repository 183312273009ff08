/*
 * Records each call and answers it from the queue scripted for its method. The answer is posted to
 * the context's event loop, so `done` does not run inside invoke, and not at all if the context is
 * destroyed first.
 */
#include "support/fake_printer_channel.h"

#include <QMetaObject>

namespace tarlex::test {

void FakePrinterChannel::invoke(const QString& method, const QVariantMap& arguments,
    std::function<void(QVariant, std::exception_ptr)> done, QObject* context)
{
    calls.push_back({ method, arguments });
    Answer answer;
    auto found = m_answers.find(method);
    if (found == m_answers.end() || found->second.empty()) {
        answer.error = std::make_exception_ptr(
            printing::MissingPluginError(QStringLiteral("No implementation found for method ") + method));
    } else {
        answer = found->second.front();
        // The last answer stays in the queue: with A and B scripted, three calls get A, B and B.
        if (found->second.size() > 1) {
            found->second.pop_front();
        }
    }
    QMetaObject::invokeMethod(
        context, [done, answer] { done(answer.result, answer.error); }, Qt::QueuedConnection);
}

QStringList FakePrinterChannel::methods() const
{
    QStringList names;
    for (const Call& call : calls) {
        names.push_back(call.method);
    }
    return names;
}

} // namespace tarlex::test
