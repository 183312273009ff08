/*
 * Puts a PharmacyFieldsCard into a real window with the texts, theme and direction of a language,
 * then works it with keys and clicks. What the user does must show in three places that agree: the
 * widgets, the card's value() and the changed signal. Values set by the program reach the first
 * two but send no signal. Widgets are found by object name, and again after a step that may
 * rebuild them. The last test checks the editor's icons against the bundled font and its name map.
 */
#include "features/products/editor/view/pharmacy_fields.h"

#include "core/catalog/pharmacy.h"
#include "features/products/editor/view/product_editor_icons.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarlex::product_editor {
namespace pharmacy_fields_view_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Members are built in the order they are declared, so locale has to stand before texts, which is
// looked up from it. The card is a child of root and goes away with it, so it is not deleted by
// hand.
struct PharmacyWindow {
    PharmacyWindow(const char* tag, const PharmacyFieldsValue& value, int width = 420)
        : locale(AppLocale::fromTag(QString::fromLatin1(tag)))
        , texts(lookupAppLocalizations(locale))
    {
        // Texts, theme, reduced motion and direction are in place before the card is created, so
        // its constructor already runs under them.
        new LocalizationScope(texts, &root);
        ui::applyTheme(root, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(root, true);
        root.setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        auto* column = new QVBoxLayout(&root);
        card = new PharmacyFieldsCard(value, &root);
        column->addWidget(card);
        // Takes up the rest of the 900 pixels, so the card is not stretched.
        column->addStretch(1);
        root.resize(width, 900);
        root.show();
        test::drainEvents();
    }

    // Newest first: a switch row built again in place leaves its old row for deletion.
    template <class T = QWidget> T* find(const QString& name)
    {
        // deleteLater only posts an event, so a replaced row could still be found under its name;
        // this sends the pending deletions first. The result is null when no child has the name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<T*> all = root.findChildren<T*>(name);
        return all.isEmpty() ? nullptr : all.back();
    }
    void click(QWidget* widget)
    {
        // A failed assert leaves just this helper, and the calling test goes on after it.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        test::drainEvents();
    }
    // Types as the keyboard would; non-ASCII text is set directly.
    void type(ui::KTextField* field, const QString& text)
    {
        QLineEdit* line = field->lineEdit();
        line->setFocus();
        // setText sends textChanged but not textEdited, which stands for a user's edit, so that
        // signal is sent by hand. It carries the text as passed in, so keep it within the field's
        // length limit.
        line->setText(text);
        Q_EMIT line->textEdited(text);
        test::drainEvents();
    }

    AppLocale locale;
    AppLocalizations texts;
    QWidget root;
    PharmacyFieldsCard* card = nullptr;
};

// Leaves fridge off and prescription on, so the two switches can be told apart.
PharmacyFieldsValue stored()
{
    PharmacyFieldsValue value;
    value.ingredient = s("Paracetamol");
    value.strength = s("500 mg");
    value.dosageForm = s("tablet");
    value.prescription = true;
    value.location = s("A3");
    return value;
}

TEST(PharmacyFieldsCard, ShowsTheStoredFactsUnderTheirKeys)
{
    PharmacyWindow w("en", stored());
    EXPECT_EQ(w.card->objectName(), s("pharmacy-fields"));
    auto* ingredient = w.find<ui::KTextField>(s("ph-ingredient"));
    auto* strength = w.find<ui::KTextField>(s("ph-strength"));
    auto* location = w.find<ui::KTextField>(s("ph-location"));
    ASSERT_TRUE(ingredient && strength && location);
    EXPECT_EQ(ingredient->text(), s("Paracetamol"));
    EXPECT_EQ(ingredient->labelWidget()->text(), s("Scientific name (active ingredient)"));
    EXPECT_EQ(strength->text(), s("500 mg"));
    // The hint happens to read like the stored strength, so text and hint are checked apart.
    EXPECT_EQ(strength->lineEdit()->placeholderText(), s("500 mg"));
    EXPECT_EQ(location->text(), s("A3"));
    EXPECT_EQ(location->lineEdit()->placeholderText(), s("e.g. A3"));
    EXPECT_EQ(ingredient->lineEdit()->maxLength(), 120);
    EXPECT_EQ(strength->lineEdit()->maxLength(), 40);
    EXPECT_EQ(location->lineEdit()->maxLength(), 20);

    // Ten pills in the order of the dosage forms, only the stored one selected.
    QStringList labels;
    // Pills are looked up by key, so a new form in pharmacyDosageForms() needs a pill named
    // ph-form- plus that key.
    for (const QString& key : pharmacyDosageForms()) {
        SCOPED_TRACE(key.toStdString());
        auto* pill = w.find<ui::KChoicePill>(s("ph-form-") + key);
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->selected(), key == u"tablet");
        EXPECT_TRUE(pill->options().exclusive);
        labels.push_back(pill->options().label);
    }
    EXPECT_EQ(labels.front(), w.texts.dosageFormTablet());
    EXPECT_EQ(labels.back(), w.texts.dosageFormOther());

    auto* prescription = w.find<ui::SwitchRow>(s("ph-prescription"));
    auto* fridge = w.find<ui::SwitchRow>(s("ph-fridge"));
    ASSERT_TRUE(prescription && fridge);
    EXPECT_TRUE(prescription->value());
    EXPECT_EQ(prescription->titleLabel()->text(), s("Needs a prescription"));
    EXPECT_FALSE(fridge->value());
    EXPECT_EQ(w.card->value(), stored());
    testing::saveScreenGrab(w.root, s("pharmacy_fields_en"));
}

TEST(PharmacyFieldsCard, EveryUserChangeIsAnnouncedWithTheNewValue)
{
    PharmacyWindow w("en", PharmacyFieldsValue {});
    QSignalSpy changes(w.card, &PharmacyFieldsCard::changed);
    // Reads the value carried by the latest signal; it needs at least one, as back() on an empty
    // list is not allowed.
    const auto last = [&changes] { return changes.back().at(0).value<PharmacyFieldsValue>(); };

    QTest::keyClicks(w.find<ui::KTextField>(s("ph-ingredient"))->lineEdit(), s("Ibu"));
    // Three keys, three signals: a change is announced per key, not when the field is left.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(last().ingredient, s("Ibu"));

    w.click(w.find(s("ph-form-tablet")));
    EXPECT_EQ(last().dosageForm, s("tablet"));
    EXPECT_TRUE(w.find<ui::KChoicePill>(s("ph-form-tablet"))->selected());
    w.click(w.find(s("ph-form-syrup")));
    EXPECT_EQ(last().dosageForm, s("syrup"));
    EXPECT_FALSE(w.find<ui::KChoicePill>(s("ph-form-tablet"))->selected());
    // The chosen pill again: no dosage form.
    w.click(w.find(s("ph-form-syrup")));
    EXPECT_EQ(last().dosageForm, std::nullopt);
    EXPECT_FALSE(w.find<ui::KChoicePill>(s("ph-form-syrup"))->selected());

    w.click(w.find(s("ph-prescription")));
    EXPECT_TRUE(last().prescription);
    EXPECT_TRUE(w.find<ui::SwitchRow>(s("ph-prescription"))->value());
    w.click(w.find(s("ph-fridge")));
    EXPECT_TRUE(last().fridge);
    w.click(w.find(s("ph-fridge")));
    EXPECT_FALSE(last().fridge);
    EXPECT_FALSE(w.find<ui::SwitchRow>(s("ph-fridge"))->value());

    w.type(w.find<ui::KTextField>(s("ph-strength")), s("250 mg"));
    w.type(w.find<ui::KTextField>(s("ph-location")), s("رف 2"));
    // Three keys, three pill taps, three switch taps and two whole texts make 11; a text set at
    // once counts as one change.
    EXPECT_EQ(changes.size(), 3 + 3 + 3 + 2);
    const PharmacyFieldsValue value = w.card->value();
    EXPECT_EQ(value, last());
    EXPECT_EQ(value.strength, s("250 mg"));
    EXPECT_EQ(value.location, s("رف 2"));
    EXPECT_TRUE(value.prescription);
}

TEST(PharmacyFieldsCard, TheFieldsStopAtTheLimitsTheWriteRuleKeeps)
{
    PharmacyWindow w("en", PharmacyFieldsValue {});
    struct Case {
        const char* key;
        int limit;
    };
    for (const Case c : { Case { "ph-ingredient", 120 }, Case { "ph-strength", 40 }, Case { "ph-location", 20 } }) {
        SCOPED_TRACE(c.key);
        QLineEdit* line = w.find<ui::KTextField>(s(c.key))->lineEdit();
        // Five keys too many, such as 125 for the ingredient, of which 120 stay.
        QTest::keyClicks(line, QString(c.limit + 5, QLatin1Char('m')));
        EXPECT_EQ(line->text().size(), c.limit);
    }
    // The card's value stops at the same lengths, not just the visible text.
    const PharmacyFieldsValue value = w.card->value();
    EXPECT_EQ(value.ingredient.size(), 120);
    EXPECT_EQ(value.strength.size(), 40);
    EXPECT_EQ(value.location.size(), 20);
}

TEST(PharmacyFieldsCard, TheFormSetsAndClearsTheValueWithoutAChange)
{
    PharmacyWindow w("en", PharmacyFieldsValue {});
    QSignalSpy changes(w.card, &PharmacyFieldsCard::changed);
    PharmacyFieldsValue value = stored();
    // stored() leaves this off; switching it on gives clear() two switches to turn back.
    value.fridge = true;
    w.card->setValue(value);
    test::drainEvents();
    EXPECT_EQ(w.card->value(), value);
    EXPECT_EQ(w.find<ui::KTextField>(s("ph-ingredient"))->text(), s("Paracetamol"));
    EXPECT_TRUE(w.find<ui::KChoicePill>(s("ph-form-tablet"))->selected());
    EXPECT_TRUE(w.find<ui::SwitchRow>(s("ph-prescription"))->value());
    EXPECT_TRUE(w.find<ui::SwitchRow>(s("ph-fridge"))->value());

    // The next new product starts empty.
    w.card->clear();
    test::drainEvents();
    EXPECT_EQ(w.card->value(), PharmacyFieldsValue {});
    EXPECT_TRUE(w.find<ui::KTextField>(s("ph-location"))->text().isEmpty());
    EXPECT_FALSE(w.find<ui::KChoicePill>(s("ph-form-tablet"))->selected());
    EXPECT_FALSE(w.find<ui::SwitchRow>(s("ph-prescription"))->value());
    // Covers setValue() and clear() together, since the spy has been listening from before both.
    EXPECT_EQ(changes.size(), 0);

    // The switch rows built again still answer taps.
    w.click(w.find(s("ph-prescription")));
    // One tap, one signal: the rebuilt row is connected, and connected once.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(w.card->value().prescription);

    w.card->focusIngredient();
    test::drainEvents();
    // The focus lies on the field's inner input, not on the KTextField itself.
    EXPECT_EQ(QApplication::focusWidget(), w.find<ui::KTextField>(s("ph-ingredient"))->input());
}

TEST(PharmacyFieldsCard, ArabicLaysTheCardOutRightToLeftWithTheStrengthLeftToRight)
{
    PharmacyFieldsValue value = stored();
    value.ingredient = s("باراسيتامول");
    value.location = s("رف أ3");
    PharmacyWindow w("ar", value);
    EXPECT_EQ(w.card->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(
        w.find<ui::KTextField>(s("ph-ingredient"))->labelWidget()->text(), w.texts.pharmacyFieldsActiveIngredient());
    // Without this the check above would also pass if Arabic fell back to the English words.
    EXPECT_NE(w.texts.pharmacyFieldsActiveIngredient(), s("Scientific name (active ingredient)"));
    EXPECT_EQ(w.find<ui::KTextField>(s("ph-strength"))->lineEdit()->placeholderText(), s("500 mg"));
    // A strength mixes digits with a Latin unit, so its field keeps left to right inside the
    // mirrored card.
    EXPECT_EQ(w.find<ui::KTextField>(s("ph-strength"))->lineEdit()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.find<ui::KChoicePill>(s("ph-form-capsule"))->options().label, w.texts.dosageFormCapsule());
    testing::saveScreenGrab(w.root, s("pharmacy_fields_ar"));
}

TEST(ProductEditorIcons, GlyphsAreTheNamedGlyphsOfTheCommittedFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const ui::TarlexIcon& icon : product_editor_icons::all) {
        SCOPED_TRACE(icon.glyphName);
        // A name that is not in the map gives -1, which matches no code point.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        // The map may name a glyph the font file lacks, so the font is asked as well.
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

} // namespace
} // namespace pharmacy_fields_view_test
} // namespace tarlex::product_editor
