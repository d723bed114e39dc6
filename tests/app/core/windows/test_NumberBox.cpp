// The one refusal of a typed number: a text is the number typed, within the
// box's range, or it is refused with a message naming the box and the text.
#include "app/core/windows/NumberBox.h"

#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

TEST(NumberBox, ATextIsTheNumberTypedInItsRangeOrRefusedNamingTheBox)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    const ScopedMsgBoxService scoped(boxes);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Manual Contour"));
    auto* box = new QLineEdit(&window);
    const numberbox::Range radius{0, 1000, true};
    const numberbox::Range step{-3, 7.5, false};
    struct Case {
        const char* typed;
        numberbox::Range range;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"-5", radius, false, 0},      {"0", radius, false, 0},       {"", radius, false, 0},
        {"  ", radius, false, 0},      {"1e309", radius, false, 0},   {"nan", radius, false, 0},
        {"inf", radius, false, 0},     {"1000.001", radius, false, 0}, {"1000", radius, true, 1000},
        {"0.001", radius, true, 0.001}, {" 12.25 ", radius, true, 12.25}, {"6,5", radius, false, 0},
        {"-3", step, true, -3},        {"-3.0001", step, false, 0},   {"7.5", step, true, 7.5},
        {"5km", step, false, 0},       {"250", {150, 2000, false, true}, true, 250},
        {"250.5", {150, 2000, false, true}, false, 0},
        // Read whole, as a file's field is: a "+" and blanks round it taken, nothing after it.
        {"+0.005\t", radius, true, 0.005}, {"\t95", radius, true, 95},   {"2OOO", radius, false, 0},
        {"00x10", radius, false, 0},       {"+-5", step, false, 0},       {"1e-400", radius, false, 0},
    };
    for (const Case& c : cases) {
        boxes->Clear();
        box->setText(QString::fromLatin1(c.typed));
        const auto got = numberbox::Read(box, QStringLiteral("Radius (km)"), c.range);
        EXPECT_EQ(got.has_value(), c.taken) << c.typed;
        if (c.taken) {
            EXPECT_DOUBLE_EQ(*got, c.value) << c.typed;
            EXPECT_TRUE(boxes->asked().empty()) << c.typed;
            continue;
        }
        ASSERT_EQ(boxes->asked().size(), 1u) << c.typed;
        const QString told = boxes->asked().front().text;
        EXPECT_EQ(boxes->asked().front().title, QStringLiteral("Manual Contour")) << c.typed;
        if (QString::fromLatin1(c.typed) == QLatin1String("6,5"))
            continue;   // the decimal comma's own message
        EXPECT_TRUE(told.contains(QLatin1String("Radius (km)"))) << told.toStdString();
        if (!QString::fromLatin1(c.typed).trimmed().isEmpty()) {
            EXPECT_TRUE(told.contains(QString::fromLatin1(c.typed).trimmed())) << told.toStdString();
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << "the text stays for the user to mend";
    }
}

// A box declared once is read with its own caption and range, and says them
// to whoever looks at it; a box never declared is refused, not taken.
TEST(NumberBox, ADeclaredBoxIsReadWithItsOwnRangeAndAnUndeclaredOneIsRefused)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    const ScopedMsgBoxService scoped(boxes);
    QDialog window;
    auto* height = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    other->setObjectName(QStringLiteral("txtOther"));
    numberbox::Declare(height, QStringLiteral("Height (m)"), {-420, 8850, false, false});
    const auto declared = numberbox::DeclaredOf(height);
    ASSERT_TRUE(declared.has_value());
    EXPECT_EQ(declared->boxName, QStringLiteral("Height (m)"));
    EXPECT_DOUBLE_EQ(declared->range.least, -420);
    EXPECT_DOUBLE_EQ(declared->range.most, 8850);
    EXPECT_FALSE(declared->range.aboveLeast);
    height->setText(QStringLiteral("-400.5"));
    EXPECT_EQ(numberbox::Read(height), std::optional<double>(-400.5));
    height->setText(QStringLiteral("8851"));
    EXPECT_FALSE(numberbox::Read(height).has_value());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked().front().text.contains(QLatin1String("Height (m)")));

    boxes->Clear();
    EXPECT_FALSE(numberbox::DeclaredOf(other).has_value());
    other->setText(QStringLiteral("12"));
    EXPECT_FALSE(numberbox::Read(other).has_value());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked().front().text.contains(QLatin1String("txtOther")));
    // Read with a caption and range declares them for the next look.
    other->setText(QStringLiteral("3"));
    EXPECT_TRUE(numberbox::Read(other, QStringLiteral("Count"), {1, 9, false, true}).has_value());
    EXPECT_EQ(numberbox::DeclaredOf(other)->boxName, QStringLiteral("Count"));
    EXPECT_TRUE(numberbox::DeclaredOf(other)->range.whole);
}

// A window's table of boxes read before its action: the first box in the table's order that
// is not one number of its range is the one named, whatever comes after it; an empty box
// passes only where its row lets it, and a disabled box is not read at all.
TEST(NumberBox, ATableOfBoxesNamesItsFirstRefusedBoxAndLetsAnEmptyOnePassWhereItMay)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    const ScopedMsgBoxService scoped(boxes);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Add Stations"));
    auto* freq = new QLineEdit(&window);
    auto* height = new QLineEdit(&window);
    auto* radius = new QLineEdit(&window);
    struct Case {
        const char* freq;
        const char* height;
        const char* radius;
        bool radiusEnabled;
        bool taken;
        const char* named;   // the box the refusal begins with; nullptr: the decimal comma's own words
    };
    const Case cases[] = {
        {"12abc", "2OOO", "5", true, false, "Frequency (MHz)"},   // the first refused is named, not the second
        {"+95", "2OOO", "5", true, false, "Receiver AGL (meters)"},
        {" \t95", "", "", true, true, nullptr},                     // both may be empty
        {"", "10", "5", true, false, "Frequency (MHz)"},          // the frequency may not
        {"95", "1e-400", "5", true, false, "Receiver AGL (meters)"},
        {"95", "10", "1,5", true, false, nullptr},
        {"95", "10", "1,5", false, true, nullptr},                 // not the user's to fix: not read
        {"95", "10", "12abc", false, true, nullptr},
        {"95", "10", "999.5", true, false, "Radius (km)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.freq) + " | " + c.height + " | " + c.radius);
        boxes->Clear();
        freq->setText(QString::fromLatin1(c.freq));
        height->setText(QString::fromLatin1(c.height));
        radius->setText(QString::fromLatin1(c.radius));
        radius->setEnabled(c.radiusEnabled);
        const bool taken = numberbox::ReadRows({
            {freq, "Frequency (MHz)", {20, 20000}, false},
            {height, "Receiver AGL (meters)", {0, 11000}, true},
            {radius, "Radius (km)", {0, 999}, true},
        });
        EXPECT_EQ(taken, c.taken);
        if (c.taken) {
            EXPECT_TRUE(boxes->asked().empty());
            continue;
        }
        ASSERT_EQ(boxes->asked().size(), 1u);
        if (c.named) {
            EXPECT_TRUE(boxes->asked().front().text.startsWith(QLatin1String(c.named)))
                << boxes->asked().front().text.toStdString();
        }
    }
}

// A box its window gave a validator of digits (a whole number, a decimal, a pattern) and a short
// length before declaring it keeps every key typed: "-5" with its minus, "1e1" whole (not 11)
// and "1000 m" uncut, so that the reading at the window's action takes the number typed or
// refuses the text typed, naming the box.
TEST(NumberBox, ADeclaredBoxKeepsEveryKeyWhateverValidatorItHadBefore)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    const ScopedMsgBoxService scoped(boxes);
    struct Kind {
        const char* name;
        std::function<QValidator*(QObject*)> make;
    };
    const Kind kinds[] = {
        {"whole numbers", [](QObject* o) { return new QIntValidator(0, 9999, o); }},
        {"decimals", [](QObject* o) { return new QDoubleValidator(0, 9999, 2, o); }},
        {"a pattern", [](QObject* o) { return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), o); }},
    };
    const struct {
        const char* typed;
        std::optional<double> read;   // nullopt: refused by the box's name
    } texts[] = {{"1e1", 10.0}, {"-5", -5.0}, {"1000 m", std::nullopt}};
    for (const Kind& k : kinds) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(k.name) + " \"" + t.typed + "\"");
            QDialog window;
            auto* box = new QLineEdit(&window);
            box->setValidator(k.make(box));
            box->setMaxLength(4);
            numberbox::Declare(box, QStringLiteral("Height (m)"), {-500, 3000, false, true});
            for (const QChar ch : QString::fromLatin1(t.typed)) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(box, &key);
            }
            EXPECT_EQ(box->text(), QString::fromLatin1(t.typed));
            boxes->Clear();
            EXPECT_EQ(numberbox::Read(box), t.read);
            if (t.read) {
                EXPECT_TRUE(boxes->asked().empty());
            } else {
                ASSERT_EQ(boxes->asked().size(), 1u);
                EXPECT_TRUE(boxes->asked().front().text.startsWith(QStringLiteral("Height (m) \"") + t.typed + "\""))
                    << boxes->asked().front().text.toStdString();
            }
        }
    }
}
