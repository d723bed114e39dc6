// The channel and AM frequency boxes of New Job, the target window, Job Control and Show All, by
// real keys: a key or entry a box cannot take is refused with a word naming the box and what it
// takes, and nothing outside what it takes is taken.
#include "app/jobview/windows/ChannelControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Case {
    const char* service;  // "TV", "FM", "AM"
    const char* keys;     // typed over the box's selected text, then Return
    const char* shown;    // the box's text before Return: what was typed, less any key refused
    int kept;             // the value afterwards, which the box then shows
    const char* said;     // the last refusal, nullptr for none
};

}  // namespace

// A key that makes no number is refused as it is typed; a number is held as typed and, entered
// outside what the box takes, refused naming the box, what it takes and the value it keeps.
TEST(ChannelControls, AKeyOrEntryTheBoxCannotTakeIsRefusedNamingTheBox)
{
    const char* const tv = "a whole number from 2 to 69";
    const char* const fm = "a whole number from 200 to 300";
    const char* const am = "a whole number from 530 to 1700 in steps of 10";
    const Case cases[] = {
        // "70" is no TV channel: it stays "70" as typed, never 7, and is refused when entered.
        {"TV", "70", "70", 14, "\"70\" is not taken: The TV channel takes %1; it stays at channel 14."},
        {"TV", "1", "1", 14, "\"1\" is not taken: The TV channel takes %1; it stays at channel 14."},
        {"TV", "23", "23", 23, nullptr},
        // A letter is refused at its key, and said.
        {"TV", "2x", "2", 2, "\"2x\" is not taken: The TV channel takes %1."},
        {"FM", "301", "301", 250, "\"301\" is not taken: The FM channel takes %1; it stays at channel 250."},
        {"FM", "201", "201", 201, nullptr},
        // The point refused as it is typed, then the 10005 it leaves when entered.
        {"AM", "1000.5", "10005", 1230, "\"10005\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1005", "1005", 1230, "\"1005\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1800", "1800", 1230, "\"1800\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1010", "1010", 1010, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.keys);
        const std::string service = c.service;
        std::unique_ptr<QSpinBox> box;
        if (service == "AM") {
            auto* b = new AMFreqBox;
            b->setFrequency(1230);
            box.reset(b);
        } else {
            auto* b = new ChannelBox(service == "TV" ? ChannelBox::Service::TV : ChannelBox::Service::FM);
            b->setChannel(service == "TV" ? 14 : 250);
            box.reset(b);
        }
        int changes = 0;
        QObject::connect(box.get(), &QSpinBox::valueChanged, [&changes] { ++changes; });
        box->show();
        box->activateWindow();
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box.get(), QString::fromLatin1(c.keys));
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        QTest::keyClick(box.get(), Qt::Key_Return);
        const QString said = service == "AM" ? static_cast<AMFreqBox*>(box.get())->LastRefusal()
                                             : static_cast<ChannelBox*>(box.get())->LastRefusal();
        EXPECT_EQ(box->value(), c.kept);
        EXPECT_EQ(edit->text(), QString::number(c.kept));
        EXPECT_EQ(changes, c.kept == (service == "AM" ? 1230 : service == "TV" ? 14 : 250) ? 0 : 1);
        if (c.said)
            EXPECT_EQ(said, QString::fromLatin1(c.said).arg(QString::fromLatin1(service == "AM" ? am : service == "FM" ? fm : tv)));
        else
            EXPECT_EQ(said, QString());
    }
}
