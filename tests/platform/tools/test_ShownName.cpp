// Names as messages and lists show them: isolated from the text around them,
// and the characters that draw nothing or turn the text around shown by code.
#include "platform/tools/ShownName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kFsi = QString(QChar(0x2068));
const QString kPdi = QString(QChar(0x2069));

TEST(ShownName, IsolatesTheNameAndShowsWhatWouldHideOrTurnIt)
{
    struct Case {
        const char* what;
        QString name;
        qsizetype atMost;
        QString shown;
    };
    const QString hebrew = QStringLiteral("\u05D0\u05D6\u05D5\u05E8 \u05E6\u05E4\u05D5\u05DF");
    const Case cases[] = {
        {"plain", QStringLiteral("Zone 1"), 0, kFsi + QStringLiteral("Zone 1") + kPdi},
        {"right to left", hebrew, 0, kFsi + hebrew + kPdi},
        {"override", QStringLiteral("\u202Elmk.evilA"), 0, kFsi + QStringLiteral("<U+202E>lmk.evilA") + kPdi},
        {"tab", QStringLiteral("North\tZone"), 0, kFsi + QStringLiteral("North<U+0009>Zone") + kPdi},
        {"C1 and zero width", QStringLiteral("a\u0085b\u200Bc\uFEFF"), 0,
         kFsi + QStringLiteral("a<U+0085>b<U+200B>c<U+FEFF>") + kPdi},
        {"an isolate of its own", QStringLiteral("x\u2069y"), 0, kFsi + QStringLiteral("x<U+2069>y") + kPdi},
        {"cut", QString(45, QLatin1Char('n')), 40, kFsi + QString(40, QLatin1Char('n')) + kPdi + QStringLiteral("...")},
        {"cut before a character beyond the 16-bit plane", QString(39, QLatin1Char('n')) + QStringLiteral("\U0001F600z"),
         40, kFsi + QString(39, QLatin1Char('n')) + kPdi + QStringLiteral("...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownName(c.name, c.atMost), c.shown);
        EXPECT_EQ(QuotedName(c.name, c.atMost), QLatin1Char('"') + c.shown + QLatin1Char('"'));
    }
    EXPECT_EQ(HiddenCharacters(QStringLiteral("a\tb\u202Ec")), 2);
    EXPECT_EQ(HiddenCharacters(hebrew), 0);
}

// Alone in a cell or on a tab a plain left-to-right name is left as it is; one
// that holds a right-to-left letter or a hidden character is shown.
TEST(ShownName, AListedNameIsShownOnlyWhereItNeedsIt)
{
    struct Case {
        QString name, listed;
    };
    const Case cases[] = {
        {QStringLiteral("KQAB-FM"), QStringLiteral("KQAB-FM")},
        {QStringLiteral("Caf\u00E9 1"), QStringLiteral("Caf\u00E9 1")},
        {QStringLiteral("\u0645\u062D\u0637\u0629"), kFsi + QStringLiteral("\u0645\u062D\u0637\u0629") + kPdi},
        {QStringLiteral("R\u05D0"), kFsi + QStringLiteral("R\u05D0") + kPdi},
        {QStringLiteral("K\u202EQAB"), kFsi + QStringLiteral("K<U+202E>QAB") + kPdi},
        {QStringLiteral("Site\tB"), kFsi + QStringLiteral("Site<U+0009>B") + kPdi},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListedName(c.name), c.listed) << c.name.toStdString();
}

TEST(ShownName, ControlRunsBecomeOneSpace)
{
    QString name = QStringLiteral("\tNorth\t\r\nZone\u0085");
    EXPECT_TRUE(ControlRunsToSpaces(name));
    EXPECT_EQ(name, QStringLiteral("North Zone"));
    EXPECT_FALSE(ControlRunsToSpaces(name));
}

// Every control character, C0 (below the space), DEL and C1 (0x80 to 0x9F),
// is hidden: counted, shown by its code and, in a line of plain text, made a
// space; the printable neighbours at either end of each range are not.
TEST(ShownName, EveryControlCharacterIsHiddenAndNoPrintableNeighbour)
{
    std::vector<char32_t> controls;
    for (char32_t c = 0; c < 0x20; ++c)
        controls.push_back(c);
    for (char32_t c = 0x7F; c < 0xA0; ++c)
        controls.push_back(c);
    for (const char32_t c : controls) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const QString name = QStringLiteral("Site") + QString::fromUcs4(&c, 1) + QStringLiteral("B");
        EXPECT_TRUE(IsHiddenCharacter(c));
        EXPECT_EQ(HiddenCharacters(name), 1);
        const QString code = QString::number(static_cast<unsigned>(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        EXPECT_EQ(VisibleName(name), QStringLiteral("Site<U+") + code + QStringLiteral(">B"));
        QString line = name;
        EXPECT_TRUE(ControlRunsToSpaces(line));
        EXPECT_EQ(line, QStringLiteral("Site B"));
    }
    for (const char32_t c : {U' ', U'~', U'\u00A0', U'\u00A1'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const QString name = QStringLiteral("Site") + QString::fromUcs4(&c, 1) + QStringLiteral("B");
        EXPECT_FALSE(IsHiddenCharacter(c));
        EXPECT_EQ(HiddenCharacters(name), 0);
        EXPECT_EQ(VisibleName(name), name);
        QString line = name;
        EXPECT_FALSE(ControlRunsToSpaces(line));
    }
}

}  // namespace
