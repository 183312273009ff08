#pragma once

// The form that asks a demo visitor who they are: name, phone and e-mail, and behind "More
// details" a referral code and where they heard of the program. The demo start and the
// demo contact screen share it; the values live in a DemoContactFields of the screen.

#include "data/cloud/demo_contact.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::onboarding {

// What the visitor typed, kept by the screen across rebuilds of its form.
struct DemoContactFields {
    QString name {};
    QString phone {};
    QString email {};
    QString referralCode {};
    QString sourceNote {};
    // One of signupSourceKeys(), or none.
    std::optional<QString> sourceKey {};
    // The referral code and source part is open.
    bool moreOpen = false;

    // Takes a saved contact over; a source that is not offered is dropped, and the details
    // part opens when it holds a code or a source.
    void fill(const DemoContactDraft& draft);
    // The contact as it is stored and sent: trimmed, blanks left out, the phone in its stored
    // form with the country "IQ", the note only for the source "other", the code normalised.
    DemoContactDraft draft() const;
};

// A phone that normalises to "+" and 7 to 15 digits, the first not 0.
bool validDemoPhone(const QString& text);

// The messages of the three contact fields for what is typed now; none when it passes.
std::optional<QString> demoNameError(const QString& text, bool required, const QWidget* context);
std::optional<QString> demoPhoneError(const QString& text, bool required, const QWidget* context);
std::optional<QString> demoEmailError(const QString& text, bool required, const QWidget* context);

struct DemoContactFormOptions {
    // Name, phone and e-mail must be given.
    bool required = true;
    QString submitLabel {};
    std::optional<char32_t> submitIcon {};
    std::function<void()> onSubmit {};
    // "Continue without details": none hides it.
    std::function<void()> onSkip {};
    bool busy = false;
    // The cloud service's address, whose privacy page the form links to.
    std::function<QUrl()> server {};
};

class DemoContactForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoContactForm)

public:
    // `fields` belongs to the screen and outlives the form.
    DemoContactForm(state::ProviderContainer& container, DemoContactFields& fields, DemoContactFormOptions options,
        QWidget* parent = nullptr);

    // Runs every field's check, shows the errors and tells whether all passed.
    bool validate();
    void setBusy(bool busy);

private:
    void buildMore();
    void pickSource();
    void openPrivacy();

    state::ProviderContainer& m_container;
    DemoContactFields& m_fields;
    DemoContactFormOptions m_options;
    QWidget* m_more = nullptr;
    QLabel* m_chevron = nullptr;
    ui::AppButton* m_submit = nullptr;
    QPushButton* m_skip = nullptr;
};

} // namespace tarlex::onboarding
