/*
 * Checks the demo's contact form on its own, without the screen around it. One test feeds the
 * name, phone and email checks directly from a table of inputs and expected messages. The others
 * build the real form in a shown window and drive it with keys and clicks. The form writes what is
 * typed into a struct shared with the test, reports a submit through a callback and hands links to
 * a replaced opener, so a test reads the result from the struct, the counter or the list of links.
 */
#include "core/state/provider_container.h"
#include "features/onboarding/state/external_actions.h"
#include "features/onboarding/view/demo/demo_contact_form.h"
#include "features/onboarding/view/demo/demo_links.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace demo_contact_form_test {

namespace {

using namespace tarlex;
using namespace tarlex::onboarding;

// The form in an English window, with the links it opens caught.
struct FormWindow {
    // The lambdas keep `this`, so the struct must stay where it was built and not be copied.
    // Language and theme are set on the window before the form is created, so that they are in
    // place when it builds its texts.
    explicit FormWindow(bool required = true, DemoContactFields start = {})
        : container(
            { externalActionsProvider.overrideWithValue(std::make_shared<ExternalActions>([this](const QUrl& url) {
                // The link is kept for the test and reported as opened; no browser starts.
                opened.push_back(url);
                return true;
            })) })
        , fields(std::move(start))
    {
        new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
        applyTheme(window, ui::TarlexTheme::light());
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        form = new DemoContactForm(container, fields,
            { .required = required,
                .submitLabel = QStringLiteral("Start demo"),
                .onSubmit = [this] { ++submits; },
                .server = [] { return QUrl(QStringLiteral("https://cloud.example.com/api")); } },
            &window);
        layout->addWidget(form);
        window.resize(560, 900);
        window.show();
        // A constructor cannot use the ASSERT macros, because they return from the function, so
        // this check does not stop the test.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ui::KTextField* field(const char* name) const
    {
        return window.findChild<ui::KTextField*>(QString::fromLatin1(name));
    }
    // Typed as a user types, replacing what the field holds: the form hears edits, not
    // programmatic changes.
    void type(const char* name, const QString& text)
    {
        // The first key replaces the selected text. An empty text sends no key and would leave the
        // old value in place.
        QLineEdit* line = field(name)->lineEdit();
        line->selectAll();
        QTest::keyClicks(line, text);
        test::drainEvents();
    }
    void click(const QString& name)
    {
        auto* button = window.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        test::drainEvents();
    }
    bool shown(const char* name) const
    {
        // Qt calls a widget visible only when its parents are shown too, so one inside a closed
        // section counts as not shown. A widget that does not exist gives the same answer.
        QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }

    // The order matters at both ends. The list exists before the container whose opener fills it,
    // and the window, with the form as its child, is destroyed before the fields and the container
    // that the form uses.
    std::vector<QUrl> opened;
    state::ProviderContainer container;
    DemoContactFields fields;
    QWidget window;
    DemoContactForm* form = nullptr;
    int submits = 0;
};

TEST(DemoContactChecks, NamePhoneAndEmail)
{
    // The checks take a widget to find the language of their messages. It needs no form and is not
    // shown.
    QWidget context;
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &context);
    struct Case {
        const char* name;
        const char* field;
        const char* text;
        bool required;
        const char* error; // empty: passes
    };
    // Optional means that a field may be empty, not that it may be wrong: "A" fails either way,
    // while "" passes. Blanks at the ends do not count, so " A " is one letter. A phone text
    // without digits, such as "abc", is treated as missing and gets a different message from
    // "0770", which has digits but too few.
    const Case cases[] = {
        { "a name of two letters", "name", "Al", true, "" },
        { "one letter, required", "name", " A ", true, "Please enter your name (at least 2 letters)." },
        { "one letter, optional", "name", "A", false, "Please enter your name (at least 2 letters)." },
        { "no name, required", "name", "  ", true, "Please enter your name (at least 2 letters)." },
        { "no name, optional", "name", "", false, "" },
        { "a local mobile", "phone", "0770 123 4567", true, "" },
        { "an international number", "phone", "+49 30 1234567", true, "" },
        { "too few digits", "phone", "0770", true, "Please enter a valid phone number, e.g. 0770 123 4567." },
        { "no digits, required", "phone", "abc", true, "Please enter your phone number, e.g. 0770 123 4567." },
        { "no digits, optional", "phone", "", false, "" },
        { "an address", "email", " sara@example.com ", true, "" },
        { "no dot after the at", "email", "sara@example", true, "Please enter a valid email address." },
        { "two at signs", "email", "a@b@c.de", true, "Please enter a valid email address." },
        { "white space inside", "email", "sa ra@example.com", false, "Please enter a valid email address." },
        { "no address, required", "email", "", true, "Please enter a valid email address." },
        { "no address, optional", "email", "", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        const std::string field = c.field;
        // The table's second column picks the check; a value other than "name" or "phone" goes to
        // the email check.
        const std::optional<QString> error = field == "name" ? demoNameError(text, c.required, &context)
            : field == "phone"                               ? demoPhoneError(text, c.required, &context)
                                                             : demoEmailError(text, c.required, &context);
        // No error becomes an empty string here, which matches the empty message of the passing
        // cases.
        EXPECT_EQ(error.value_or(QString()), QString::fromUtf8(c.error));
    }
    EXPECT_TRUE(validDemoPhone(QStringLiteral("07701234567")));
    EXPECT_FALSE(validDemoPhone(QStringLiteral("+0123456789"))) << "a country code never starts with 0";
}

TEST(DemoContactForm, SubmitChecksEveryFieldOnlyWhenAsked)
{
    FormWindow form;
    form.type("demo-start-name", QStringLiteral("A"));
    EXPECT_TRUE(form.field("demo-start-name")->errorShown().isEmpty()) << "no check while typing";
    // The name has one letter and the other two fields are empty, so all three must show an error
    // after one call; the check does not stop at the first.
    EXPECT_FALSE(form.form->validate());
    EXPECT_FALSE(form.field("demo-start-name")->errorShown().isEmpty());
    EXPECT_FALSE(form.field("demo-start-phone")->errorShown().isEmpty());
    EXPECT_FALSE(form.field("demo-start-email")->errorShown().isEmpty());

    form.type("demo-start-name", QStringLiteral("Sara"));
    form.type("demo-start-phone", QStringLiteral("0770 123 4567"));
    form.type("demo-start-email", QStringLiteral("sara@example.com"));
    EXPECT_TRUE(form.form->validate());
    // The struct is filled by the typing itself, before any submit, and the phone keeps its blanks
    // as typed.
    EXPECT_EQ(form.fields.name, QStringLiteral("Sara"));
    EXPECT_EQ(form.fields.phone, QStringLiteral("0770 123 4567"));
    form.click(QStringLiteral("demo-start-submit"));
    // One click gives one submit. The two direct calls of validate() before it did not count, so
    // checking alone does not submit.
    EXPECT_EQ(form.submits, 1);
}

// The referral code and the source open behind "More details"; the note belongs to "other".
TEST(DemoContactForm, MoreDetailsAndTheSourceNote)
{
    FormWindow form;
    EXPECT_FALSE(form.shown("demo-start-code"));
    form.click(QStringLiteral("demo-start-more"));
    EXPECT_TRUE(form.fields.moreOpen);
    EXPECT_TRUE(form.shown("demo-start-code"));
    EXPECT_FALSE(form.shown("demo-start-source-note"));

    struct Pick {
        const char* key;
        bool note;
    };
    // The order of the picks matters: "other" shows the note first, so "google" proves that it is
    // hidden again.
    for (const Pick& pick : { Pick { "other", true }, Pick { "google", false } }) {
        SCOPED_TRACE(pick.key);
        form.click(QStringLiteral("demo-start-source"));
        ASSERT_NE(form.window.findChild<ui::AdaptiveSheet*>(), nullptr);
        form.click(QStringLiteral("demo-source-") + QString::fromLatin1(pick.key));
        EXPECT_EQ(form.fields.sourceKey, QString::fromLatin1(pick.key));
        EXPECT_EQ(form.shown("demo-start-source-note"), pick.note);
        // The closed sheet goes with the next deferred deletion; the next pick must find only its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(form.window.findChild<ui::AdaptiveSheet*>(), nullptr);
    }

    QTest::keyClicks(form.field("demo-start-code")->lineEdit(), QStringLiteral("kx7-p4"));
    test::drainEvents();
    EXPECT_EQ(form.fields.referralCode, QStringLiteral("KX7-P4")) << "letters are upper case as typed";
    // These three are filled in so that the referral code is the only thing left that can fail.
    // "KX7-P4" has five characters without the dash, and "KX7-P4Q" has the six that pass.
    form.type("demo-start-name", QStringLiteral("Sara"));
    form.type("demo-start-phone", QStringLiteral("0770 123 4567"));
    form.type("demo-start-email", QStringLiteral("sara@example.com"));
    EXPECT_FALSE(form.form->validate()) << "five characters are no code";
    form.type("demo-start-code", QStringLiteral("KX7-P4Q"));
    EXPECT_TRUE(form.form->validate());

    form.click(QStringLiteral("demo-start-more"));
    EXPECT_FALSE(form.shown("demo-start-code"));
}

TEST(DemoContactForm, PrivacyOpensTheServicesPageInTheLanguage)
{
    FormWindow form;
    form.click(QStringLiteral("demo-start-privacy"));
    ASSERT_EQ(form.opened.size(), 1u);
    // The service's address ends in /api, but the page does not lie under it: the path is replaced
    // by the language and "privacy".
    EXPECT_EQ(form.opened.front(), QUrl(QStringLiteral("https://cloud.example.com/en/privacy")));
    // The second address shows what is kept and what goes: scheme, host and port 8080 stay, while
    // "/base/" and the query "?x=1" are dropped.
    EXPECT_EQ(demoPrivacyUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/base/?x=1")), QStringLiteral("ckb")),
        QUrl(QStringLiteral("http://127.0.0.1:8080/ckb/privacy")));
}

} // namespace

} // namespace demo_contact_form_test
