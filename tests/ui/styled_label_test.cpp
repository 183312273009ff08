// A label is measured with the face its text is drawn with, so that it wraps where the text
// really breaks.

#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace styled_label_test {

namespace {

using namespace tarlex::ui;

// An Arabic name on a Latin screen (the staff list in German): the label takes the Arabic face
// it is drawn with, and at the width its drawn text needs it stays one line.
TEST(StyledLabel, AnArabicNameOnALatinScreenIsMeasuredWithItsOwnFace)
{
    registerTarlexFonts();
    const TarlexTextStyle latin = TarlexTheme::light().text().titleSmall;
    ASSERT_NE(latin.font().families().value(0), fontForText(latin.font(), u"آزاد كريم").families().value(0))
        << "a Latin screen's face leads with a Latin family";
    for (const QString& name : { QStringLiteral("آزاد كريم"), QStringLiteral("Azad Karim") }) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QLabel> label(plainTextLabel(name, latin, nullptr));
        const QFont drawn = fontForText(latin.font(), name);
        EXPECT_EQ(label->font().families(), drawn.families());
        label->setWordWrap(true);
        const int width = QFontMetrics(drawn).horizontalAdvance(name) + 4;
        EXPECT_LE(label->heightForWidth(width), QFontMetrics(drawn).lineSpacing() + 2) << "one line at " << width;
    }
}

} // namespace

} // namespace styled_label_test
