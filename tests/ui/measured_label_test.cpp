// A label that remembers its measures answers every height question as QLabel itself would,
// whatever the order of the widths asked and whatever changed on it in between.

#include "ui/fonts.h"
#include "ui/measured_label.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"

#include <QLabel>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace measured_label_test {

namespace {

using namespace tarlex::ui;

// Widths a page's layouts ask for, in a shuffled order with repeats: a label's own hint, the
// columns of a card, a negative width, nothing at all, the widest.
std::vector<int> askedWidths(quint32 seed)
{
    std::vector<int> widths { -35, -1, 0, 1, 7, 40, 41, 65, 102, 117, 168, 177, 201, 340, 504, 656, 2000,
        QWIDGETSIZE_MAX };
    QRandomGenerator random(seed);
    for (int i = 0; i < 40; ++i)
        widths.push_back(int(random.bounded(-50, 700)));
    const std::vector<int> once = widths;
    widths.insert(widths.end(), once.rbegin(), once.rend());
    std::shuffle(widths.begin(), widths.end(), random);
    return widths;
}

void expectSameAnswers(const QLabel& measured, const QLabel& plain, quint32 seed)
{
    for (const int width : askedWidths(seed))
        ASSERT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << "at " << width;
}

// Every change below is made to both labels; the measured one must not answer from before it.
struct Change {
    const char* what;
    std::function<void(QLabel&)> apply;
};

TEST(MeasuredLabel, AnswersAsQLabelDoesAtEveryWidthAndAfterEveryChange)
{
    registerTarlexFonts();
    const TarlexTextStyle style = TarlexTheme::light().text().bodySmall;
    const std::vector<QString> texts { QStringLiteral("Automatische Sicherung jeden Tag um Mitternacht, auch offline"),
        QStringLiteral("النسخ الاحتياطي التلقائي كل يوم عند منتصف الليل"),
        QStringLiteral("Rechnung ‏فاتورة‏ 2026 — Kasse 3\nzweite Zeile und noch mehr Wörter"),
        QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän"), QString() };
    const std::vector<Change> changes {
        { "another text", [](QLabel& l) { l.setText(QStringLiteral("Kurz")); } },
        { "a longer text",
            [](QLabel& l) { l.setText(QStringLiteral("Ein viel längerer Text, der auf schmalen Karten umbricht")); } },
        { "a bigger font",
            [](QLabel& l) {
                QFont font = l.font();
                font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 7 : 24);
                l.setFont(font);
            } },
        { "a margin", [](QLabel& l) { l.setMargin(9); } },
        { "an indent", [](QLabel& l) { l.setIndent(30); } },
        { "contents margins", [](QLabel& l) { l.setContentsMargins(12, 3, 20, 5); } },
        { "a minimum width", [](QLabel& l) { l.setMinimumWidth(250); } },
        { "a minimum height", [](QLabel& l) { l.setMinimumHeight(90); } },
        { "centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); } },
        { "no wrapping", [](QLabel& l) { l.setWordWrap(false); } },
        { "wrapping again", [](QLabel& l) { l.setWordWrap(true); } },
        { "rich text",
            [](QLabel& l) {
                l.setTextFormat(Qt::RichText);
                l.setText(QStringLiteral("<b>Fett</b> und <i>schräg</i> über mehrere Zeilen hinweg geschrieben"));
            } },
    };
    quint32 seed = 1;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        std::unique_ptr<QLabel> measured(plainTextLabel(text, style, nullptr));
        ASSERT_NE(qobject_cast<MeasuredLabel*>(measured.get()), nullptr);
        QLabel plain(text);
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(measured->font());
        measured->setWordWrap(true);
        plain.setWordWrap(true);
        expectSameAnswers(*measured, plain, seed++);
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            change.apply(*measured);
            change.apply(plain);
            expectSameAnswers(*measured, plain, seed++);
        }
    }
}

} // namespace

} // namespace measured_label_test
