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
    int kept;             // the value afterwards
    const char* said;     // the refusal, nullptr for none
};

}  // namespace

TEST(ChannelControls, AKeyOrEntryTheBoxCannotTakeIsRefusedNamingTheBox)
{
    const char* const tv = "a whole number from 2 to 69.";
    const char* const fm = "a whole number from 200 to 300.";
    const char* const am = "a whole number from 530 to 1700 in steps of 10.";
    const Case cases[] = {
        {"TV", "70", 7, "\"70\" is not taken: The TV channel takes "},
        {"TV", "1", 14, "\"1\" is not taken: The TV channel takes "},
        {"TV", "23", 23, nullptr},
        // Its last key refused, the 30 left is no FM channel either: the box keeps its channel.
        {"FM", "301", 250, "\"30\" is not taken: The FM channel takes "},
        // The point refused, and the 5 after it (10005).
        {"AM", "1000.5", 1000, "\"10005\" is not taken: The AM frequency (kHz) takes "},
        {"AM", "1005", 1230, "\"1005\" is not taken: The AM frequency (kHz) takes "},
        {"AM", "1010", 1010, nullptr},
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
        box->show();
        box->activateWindow();
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box.get(), QString::fromLatin1(c.keys));
        QTest::keyClick(box.get(), Qt::Key_Return);
        const QString said = service == "AM" ? static_cast<AMFreqBox*>(box.get())->LastRefusal()
                                             : static_cast<ChannelBox*>(box.get())->LastRefusal();
        EXPECT_EQ(box->value(), c.kept);
        if (c.said)
            EXPECT_EQ(said, QString::fromLatin1(c.said) + QString::fromLatin1(service == "AM" ? am : service == "FM" ? fm : tv));
        else
            EXPECT_EQ(said, QString());
    }
}
