/*
 * Checks the editor that holds one text field per name language: which language leads, what the
 * toggle hides, when a blank set fails the form, and what a save makes of the result. NamesWindow
 * builds a localized window around one editor and counts its change notices. Text goes in through
 * the window's type helper or through the controllers, and the tests read it back from the other
 * side to see that fields and controllers agree. The save path runs from the controllers through
 * namesOf to mergeNames.
 */
#include "features/catalog/face/names_editor.h"

#include "core/catalog/product_form_model.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/text_controller.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace names_editor_test {

using namespace tarlex;
using namespace tarlex::ui;

namespace {

// Reads the bytes as UTF-8, so an escaped pair such as \xD8\xB4 becomes one Arabic letter. Read as
// Latin-1 it would become two unrelated characters.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// One editor in a shown window, in the language of the given tag. The change callback captures
// this, so a NamesWindow must stay where it was built and not be copied or moved.
struct NamesWindow {
    NamesWindow(const char* tag, const LocalizedText& stored, NamesEditorOptions options = {})
        : locale(AppLocale::fromTag(QString::fromLatin1(tag)))
        , texts(lookupAppLocalizations(locale))
    {
        // Texts, theme, motion and direction are set on the root before the editor is built, so
        // the editor starts out in the surroundings it is shown in.
        new LocalizationScope(texts, &root);
        applyTheme(root, TarlexTheme::forLocale(TarlexSurface::light, locale));
        // One check below reads a field's visibility right after the click that closes the toggle,
        // without draining events; a running animation could still show the field then.
        setReduceMotion(root, true);
        root.setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        auto* column = new QVBoxLayout(&root);
        controllers = nameControllers(stored, &root);
        // The options came in by value, so the caller's copy is left alone. Fields and onChanged
        // are always replaced here, whatever the caller put there; other options, such as the
        // helper text, pass through.
        options.fields = controllers;
        options.onChanged = [this] { ++changes; };
        editor = new NamesEditor(std::move(options), &root);
        column->addWidget(editor);
        column->addStretch(1);
        root.resize(420, 520);
        root.show();
        test::drainEvents();
    }

    // Types the text into the field as the keyboard would (non-ASCII set directly).
    void type(const QString& code, const QString& text)
    {
        QLineEdit* line = editor->field(code)->lineEdit();
        line->setFocus();
        line->setText(text);
        // QLineEdit sends textEdited only for edits by the user, not for setText, so the signal is
        // sent by hand to look like typing.
        Q_EMIT line->textEdited(text);
        test::drainEvents();
    }

    // Must stay above texts, whose initializer reads it: members are built in the order they are
    // declared.
    AppLocale locale;
    AppLocalizations texts;
    QWidget root;
    NameControllers controllers;
    NamesEditor* editor = nullptr;
    // Goes up by one for each onChanged call.
    int changes = 0;
};

TEST(NamesEditor, TheFirstFieldIsTheInterfacesLanguageAndTheOthersWaitBehindTheToggle)
{
    struct Case {
        const char* tag;
        const char* first;
        QStringList others;
    } cases[] = {
        { "de", "en", { s("ar"), s("ckb"), s("kmr") } },
        { "ckb", "ckb", { s("ar"), s("kmr"), s("en") } },
        { "ar", "ar", { s("ckb"), s("kmr"), s("en") } },
        { "en", "en", { s("ar"), s("ckb"), s("kmr") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        NamesWindow w(c.tag, {});
        EXPECT_EQ(w.editor->primaryLanguage(), s(c.first));
        EXPECT_EQ(w.editor->otherLanguages(), c.others);
        KTextField* first = w.editor->firstField();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->objectName(), s("name-") + s(c.first));
        EXPECT_EQ(first->labelWidget()->text(), w.texts.commonName());
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(w.editor->othersShown());
        NamesToggle* toggle = w.editor->toggle();
        EXPECT_EQ(toggle->objectName(), s("name-more"));
        EXPECT_EQ(toggle->text(), w.texts.catalogFormMoreLanguages());
        // The other fields exist from the start and are only hidden, so they can be looked up by
        // code while the toggle is closed.
        for (const QString& code : c.others)
            EXPECT_FALSE(w.editor->field(code)->isVisible()) << code.toStdString();

        QTest::mouseClick(toggle, Qt::LeftButton);
        test::drainEvents();
        EXPECT_TRUE(w.editor->othersShown());
        EXPECT_TRUE(toggle->isOpen());
        int lastY = first->y();
        for (const QString& code : c.others) {
            KTextField* field = w.editor->field(code);
            EXPECT_TRUE(field->isVisible()) << code.toStdString();
            // The first field is labelled simply as the name; the ones behind the toggle also say
            // which language they are for.
            EXPECT_EQ(field->labelWidget()->text(), w.texts.catalogFormNameIn(nameLanguageLabel(w.texts, code)));
            // Positions are mapped to the root so that they can be compared whatever parent the
            // fields have. Strictly greater means that two fields may not share a row.
            EXPECT_GT(field->mapTo(&w.root, QPoint()).y(), lastY) << "in the order of the name languages";
            lastY = field->mapTo(&w.root, QPoint()).y();
            EXPECT_EQ(field->lineEdit()->maxLength(), 500);
        }
        EXPECT_EQ(w.editor->field(s("en"))->lineEdit()->layoutDirection(), Qt::LeftToRight)
            << "English is written left to right in any interface";
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_FALSE(w.editor->othersShown());
        EXPECT_FALSE(w.editor->field(c.others.front())->isVisible());
    }
}

TEST(NamesEditor, AllBlankIsRequiredAndAnyNameAnswersIt)
{
    NamesWindow w("en", {});
    // No name at all fails the form, and the complaint appears on the first field, although a name
    // in any of the four would answer it.
    EXPECT_FALSE(validateForm(w.root));
    KTextField* first = w.editor->firstField();
    EXPECT_EQ(first->errorShown(), w.texts.catalogFormNameRequired());
    // A name in a hidden field clears the complaint too.
    w.type(s("ar"), s("\xD8\xB4\xD8\xA7\xD9\x8A"));
    EXPECT_FALSE(w.editor->othersShown());
    EXPECT_TRUE(first->errorShown().isEmpty());
    EXPECT_EQ(w.controllers.at(s("ar"))->text(), s("\xD8\xB4\xD8\xA7\xD9\x8A"));
    EXPECT_EQ(w.changes, 1);
    // Two spaces count as blank, so the form fails again although the field is not empty.
    w.type(s("ar"), s("  "));
    EXPECT_FALSE(validateForm(w.root));
    w.type(s("en"), s("Tea"));
    EXPECT_TRUE(first->errorShown().isEmpty()) << "typing in the first field clears it as well";
    EXPECT_TRUE(validateForm(w.root));
    // Three texts were typed, Arabic twice and English once; validating the form adds nothing to
    // the count.
    EXPECT_EQ(w.changes, 3);
}

TEST(NamesEditor, TheBlankFirstFieldShowsTheOtherLanguagesNameGreyed)
{
    NamesWindow w("en", { { s("ar"), s("\xD8\xB4\xD8\xA7\xD9\x8A") } });
    QLineEdit* first = w.editor->firstField()->lineEdit();
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(first->placeholderText(), s("\xD8\xB4\xD8\xA7\xD9\x8A"));
    w.type(s("en"), s("Tea"));
    EXPECT_EQ(first->placeholderText(), QString()) << "no placeholder over a typed name";
    // The first field is emptied again and the Arabic name replaced, so the placeholder must show
    // the new name and not the one the window opened with.
    w.type(s("en"), QString());
    w.type(s("ar"), s("\xD9\x82\xD9\x87\xD9\x88\xD8\xA9"));
    EXPECT_EQ(first->placeholderText(), s("\xD9\x82\xD9\x87\xD9\x88\xD8\xA9")) << "it follows every keystroke";
}

TEST(NamesEditor, NamesOutsideTheFourLanguagesAreKeptByTheSave)
{
    const LocalizedText stored { { s("de"), s("Tee") }, { s("ar"), s("\xD8\xB4\xD8\xA7\xD9\x8A") },
        { s("en"), s("Tea") } };
    NamesWindow w("de", stored);
    EXPECT_EQ(w.editor->field(s("de")), nullptr) << "German names get no field";
    // Even in a German interface the stored German name is not shown: the first field is the
    // English one and holds "Tea", not "Tee".
    EXPECT_EQ(w.editor->firstField()->text(), s("Tea"));
    w.type(s("en"), s("  Black tea "));
    w.type(s("ar"), QString());
    // The result has an entry for each of the four languages, blank ones included, and no German
    // one. Trimming and dropping blanks is left to mergeNames.
    const LocalizedText edited = namesOf(w.controllers);
    EXPECT_EQ(edited,
        (LocalizedText {
            { s("ar"), QString() }, { s("ckb"), QString() }, { s("kmr"), QString() }, { s("en"), s("  Black tea ") } }))
        << "untrimmed, in the order of the name languages";
    // German is absent from the edited names, so its stored text stays. Arabic is present but
    // blank, so it is removed. The blank Sorani and Badini entries add nothing, and the English
    // name loses its outer spaces.
    EXPECT_EQ(mergeNames(stored, edited), (LocalizedText { { s("de"), s("Tee") }, { s("en"), s("Black tea") } }));
    // The owner's controllers and the fields stay in step both ways.
    w.controllers.at(s("en"))->setText(s("Green tea"));
    EXPECT_EQ(w.editor->firstField()->text(), s("Green tea"));
}

TEST(NamesEditor, LanguageLabelsAndGrabs)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    EXPECT_EQ(nameLanguageLabel(en, s("ar")), en.commonLanguageAr());
    EXPECT_EQ(nameLanguageLabel(en, s("en")), en.commonLanguageEn());
    EXPECT_EQ(nameLanguageLabel(en, s("ckb")), s("Kurdish (Sorani)"));
    EXPECT_EQ(nameLanguageLabel(en, s("kmr")), s("Kurdish (Badini)"));
    // German has a label although it has no field; a code without a label, such as fr, is given
    // back as it is.
    EXPECT_EQ(nameLanguageLabel(en, s("de")), s("German"));
    EXPECT_EQ(nameLanguageLabel(en, s("fr")), s("fr"));
    // One left-to-right and one right-to-left language, so both layouts are pictured.
    for (const char* tag : { "en", "ar" }) {
        NamesEditorOptions options;
        options.helperText = s("Shown on the receipt");
        NamesWindow w(tag, { { s("ar"), s("\xD8\xB4\xD8\xA7\xD9\x8A") }, { s("en"), s("Tea") } }, options);
        // Opened before the grab so that all four fields are in the picture.
        w.editor->setOthersShown(true);
        test::drainEvents();
        tarlex::testing::saveScreenGrab(w.root, QStringLiteral("names_editor_") + QString::fromLatin1(tag));
    }
}

} // namespace

} // namespace names_editor_test
