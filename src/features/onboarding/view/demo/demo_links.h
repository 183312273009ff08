#pragma once

#include <QString>
#include <QUrl>

namespace tarlex::onboarding {

// The service's privacy page in a language: the server's address with the path
// "/<language>/privacy" in place of its own.
QUrl demoPrivacyUrl(const QUrl& server, const QString& languageCode);

} // namespace tarlex::onboarding
