/*
 * Checks how latitudes and longitudes turn into text and back, first through the static Format and
 * Parse, then through a live LatLonEntry. The widget keeps a value for each box: setters write the
 * value and its text silently, while an edit in a box is parsed and raises a change signal only if
 * it gives a value.
 */
#include "platform/ui/LatLonEntry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

TEST(LatLonEntry, FormatsAtEachResolution)
{
    struct Case {
        double degrees;
        bool latitude;
        int resolution;
        const char* text;
    };
    // Resolution 0 shows degrees, minutes and seconds, 1 degrees and minutes, 2 degrees alone. For
    // 97.25847222: 0.25847222 * 60 = 15.5083 minutes, and 0.5083 * 60 = 30.5 seconds. Latitude
    // degrees are padded to two digits, longitude to three.
    const Case cases[] = {
        {40.5, true, 0, "N40:30:00.0"},
        {-97.25847222, false, 0, "W097:15:30.5"},
        {-0.5, true, 0, "S00:30:00.0"},
        {12.99999999, false, 0, "E013:00:00.0"},   // a rounded 60 seconds carries
        {40.5, true, 1, "N40:30.0000"},
        {-97.25847222, false, 1, "W097:15.5083"},
        {40.5, true, 2, "N40.500000"},
        {-97.25847222, false, 2, "W097.258472"},
        {0.0, false, 2, "E000.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatLonEntry::Format(c.degrees, c.latitude, c.resolution), QString::fromLatin1(c.text))
            << c.degrees << " at " << c.resolution;
}

TEST(LatLonEntry, ParsesWhatItShowsAndWhatUsersType)
{
    struct Case {
        const char* text;
        bool latitude;
        std::optional<double> degrees;
    };
    // Either a letter or a minus gives the sign, not both; colons and spaces both separate parts.
    // "W097:15.5083" is -(97 + 15.5083 / 60) = -97.258471667.
    const Case cases[] = {
        {"N40:30:00.0", true, 40.5},
        {"W097:15:30.5", false, -97.258472222},
        {"W097:15.5083", false, -97.258471667},
        {"N40.500000", true, 40.5},
        {"-97 15 30", false, -97.258333333},
        {"40 30 N", true, 40.5},
        {"s 0:30", true, -0.5},
        {"-97.5", false, -97.5},
        {"97.5", false, 97.5},
        {"", true, std::nullopt},
        {"abc", true, std::nullopt},
        {"W97", true, std::nullopt},      // a longitude letter in the latitude box
        {"N-40", true, std::nullopt},     // two signs
        {"-N40", true, std::nullopt},
        {"40:60:00", true, std::nullopt}, // minutes below 60
        {"40:30:75", true, std::nullopt},
        {"91", true, std::nullopt},
        {"181", false, std::nullopt},
        {"1:2:3:4", true, std::nullopt},
        {"nan", true, std::nullopt},
        {"inf", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = LatLonEntry::Parse(QString::fromLatin1(c.text), c.latitude);
        // Must stop the test on a mismatch: with a value parsed where none was expected,
        // *c.degrees below would read an empty optional.
        ASSERT_EQ(v.has_value(), c.degrees.has_value()) << c.text;
        if (v) {
            EXPECT_NEAR(*v, *c.degrees, 1e-8) << c.text;
        }
    }
}

TEST(LatLonEntry, SignalsOnlyTheUsersEdits)
{
    LatLonEntry e;
    int lat = 0, lon = 0;
    QObject::connect(&e, &LatLonEntry::LatChange, [&lat] { ++lat; });
    QObject::connect(&e, &LatLonEntry::LonChange, [&lon] { ++lon; });
    e.setLatDDeg(41.0);
    e.setLonDDeg(-97.5);
    EXPECT_EQ(lat, 0);
    EXPECT_EQ(lon, 0);
    EXPECT_EQ(e.tbxLat->text(), QStringLiteral("N41:00:00.0"));
    EXPECT_EQ(e.tbxLon->text(), QStringLiteral("W097:30:00.0"));

    e.tbxLon->setText(QStringLiteral("W98:00:00"));
    // setText does not raise textEdited in Qt, so the signal is sent by hand to stand for typing.
    emit e.tbxLon->textEdited(e.tbxLon->text());
    EXPECT_EQ(lon, 1);
    EXPECT_DOUBLE_EQ(e.LonDDeg(), -98.0);
    // Half-typed text changes nothing and raises nothing.
    e.tbxLat->setText(QStringLiteral("N"));
    emit e.tbxLat->textEdited(e.tbxLat->text());
    EXPECT_EQ(lat, 0);
    EXPECT_DOUBLE_EQ(e.LatDDeg(), 41.0);

    // The resolution redraws the kept values.
    e.setResolution(2);
    // The box held "W98:00:00" as typed; the new text is built from the kept -98, not from those
    // characters.
    EXPECT_EQ(e.tbxLon->text(), QStringLiteral("W098.000000"));
    e.setResolution(7);
    // A resolution outside 0 to 2 falls back to 0.
    EXPECT_EQ(e.Resolution(), 0);

    e.setLocked(true);
    EXPECT_TRUE(e.tbxLat->isReadOnly());
    // Locking stops typing only; the program can still set a value and have it shown.
    e.setLatDDeg(30.0);
    EXPECT_EQ(e.tbxLat->text(), QStringLiteral("N30:00:00.0"));
}

TEST(LatLonEntry, DoubleClickOnABoxReachesTheEntry)
{
    LatLonEntry e;
    int dbl = 0;
    QObject::connect(&e, &LatLonEntry::DblClick, [&dbl] { ++dbl; });
    QMouseEvent ev(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
    // Sent to the inner box, not the entry, since that is where a real double click lands.
    QApplication::sendEvent(e.tbxLat, &ev);
    EXPECT_EQ(dbl, 1);
}
