// The channel and AM frequency boxes of New Job, the target window, Job Control and Show All, by
// real keys: every key stays in the box as typed, the whole text is read when entered, and a text
// the box cannot take is refused in a message naming the box, what it takes and the value it
// keeps; nothing outside what it takes is taken, and a refused Return presses nothing else.
#include "app/jobview/windows/ChannelControls.h"

#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Case {
    const char* service;  // "TV", "FM", "AM"
    const char* keys;     // typed over the box's selected text, then Return
    const char* shown;    // the box's text before Return: what was typed, every key of it
    int kept;             // the value afterwards, which the box then shows
    const char* said;     // the last refusal, nullptr for none
};

}  // namespace

// Every key is kept as typed, and the whole text read when entered: outside what the box takes it
// is refused naming the box, what it takes and the value it keeps, never read as the number its
// keys would make with one of them dropped ("1e1" as 11, "1000kHz" as 1000).
TEST(ChannelControls, AKeyOrEntryTheBoxCannotTakeIsRefusedNamingTheBox)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    const char* const tv = "a whole number from 2 to 69";
    const char* const fm = "a whole number from 200 to 300";
    const char* const am = "a whole number from 530 to 1700 in steps of 10";
    const Case cases[] = {
        // "70" is no TV channel: it stays "70" as typed, never 7, and is refused when entered.
        {"TV", "70", "70", 14, "\"70\" is not taken: The TV channel takes %1; it stays at channel 14."},
        {"TV", "1", "1", 14, "\"1\" is not taken: The TV channel takes %1; it stays at channel 14."},
        {"TV", "23", "23", 23, nullptr},
        {"TV", "2x", "2x", 14, "\"2x\" is not taken: The TV channel takes %1; it stays at channel 14."},
        // The whole text is one number, 10: not the 11 its digits make with the "e" dropped.
        {"TV", "1e1", "1e1", 10, nullptr},
        {"TV", "-5", "-5", 14, "\"-5\" is not taken: The TV channel takes %1; it stays at channel 14."},
        {"TV", "1 5", "1 5", 14, "\"1 5\" is not taken: The TV channel takes %1; it stays at channel 14."},
        {"FM", "301", "301", 250, "\"301\" is not taken: The FM channel takes %1; it stays at channel 250."},
        {"FM", "201", "201", 201, nullptr},
        {"AM", "1000.5", "1000.5", 1230, "\"1000.5\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1000kHz", "1000kHz", 1230,
         "\"1000kHz\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1,000", "1,000", 1230, "\"1,000\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1005", "1005", 1230, "\"1005\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1800", "1800", 1230, "\"1800\" is not taken: The AM frequency (kHz) takes %1; it stays at 1230 kHz."},
        {"AM", "1010", "1010", 1010, nullptr},
        {"AM", "+1010", "+1010", 1010, nullptr},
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
        boxes->Clear();
        QTest::keyClick(box.get(), Qt::Key_Return);
        EXPECT_EQ(box->value(), c.kept);
        EXPECT_EQ(edit->text(), QString::number(c.kept));
        EXPECT_EQ(changes, c.kept == (service == "AM" ? 1230 : service == "TV" ? 14 : 250) ? 0 : 1);
        if (c.said) {
            // Said in a message the user answers, not a tip that goes as the focus moves.
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_EQ(boxes->asked()[0].text,
                      QString::fromLatin1(c.said).arg(QString::fromLatin1(service == "AM" ? am : service == "FM" ? fm : tv)));
            EXPECT_EQ(QApplication::focusWidget(), box.get());
        } else {
            EXPECT_TRUE(boxes->asked().empty());
        }
    }
}

// In a window whose default button goes on (a wizard's Next, a dialog's OK), a Return on a text
// the box refuses presses nothing: the window stays with the refusal in sight. Leaving the box by
// a click on the button refuses it as well, and the window's own step, committing the box first,
// does not go on with the value kept.
TEST(ChannelControls, ARefusedEntryPressesNoDefaultButton)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    for (const char* typed : {"1005", "1705", "1000kHz"}) {
        SCOPED_TRACE(typed);
        QDialog window;
        auto* box = new AMFreqBox(&window);
        box->setFrequency(1340);
        auto* next = new QPushButton(QStringLiteral("Next"), &window);
        next->setDefault(true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        int wentOn = 0;
        QObject::connect(next, &QPushButton::clicked, [&] {
            if (box->Commit())
                ++wentOn;
        });
        window.show();
        window.activateWindow();
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        boxes->Clear();
        QTest::keyClicks(box, QString::fromLatin1(typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(wentOn, 0);
        EXPECT_EQ(box->value(), 1340);
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("\"%1\" is not taken: The AM frequency (kHz)").arg(QString::fromLatin1(typed))));
        // Typed again and the button clicked: the focus leaves the box, and the step refuses.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(typed));
        boxes->Clear();
        QTest::mouseClick(next, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(wentOn, 0);
        EXPECT_EQ(box->value(), 1340);
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("\"%1\" is not taken").arg(QString::fromLatin1(typed))))
            << boxes->asked()[0].text.toStdString();
        // A frequency it takes goes on at Return.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("1350"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->value(), 1350);
        EXPECT_EQ(wentOn, 1);
    }
}
