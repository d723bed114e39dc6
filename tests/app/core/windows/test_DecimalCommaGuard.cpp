// The watch over every box that holds a number: a decimal comma left in one
// is refused once, and the box takes back the number it held, so nothing is
// computed from the digits before the comma.
#include "app/core/windows/DecimalCommaGuard.h"
#include "app/core/windows/NumberBox.h"

#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QPushButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The user clicks into the box, types `typed` key by key (the window sees each
// change) and leaves it.
void TypeAndLeave(QLineEdit& box, const QString& typed)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&box, &in);
    box.clear();
    QString sofar;
    for (const QChar c : typed) {
        sofar += c;
        box.setText(sofar);
    }
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(DecimalCommaGuard, ABoxLeftWithACommaIsRefusedOnceAndTakesBackItsNumber)
{
    decimalcomma::InstallGuard();
    decimalcomma::InstallGuard();   // a second call adds no second watch
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    SetMsgBoxService(boxes);
    struct Case {
        const char* what;
        const char* entered;
        const char* typed;
        bool windowRefuses;   // the window checks its box itself as it is typed
        const char* left;     // the box's text afterwards
        std::size_t told;     // messages
        const char* twice;    // the box beside, computed as twice the box
    };
    const Case cases[] = {
        {"a number with a comma", "12.5", "6,5", false, "12.5", 1, "25"},
        {"thousands written the European way", "400", "1.234,5", false, "400", 1, "800"},
        {"an empty box", "", "130,5", false, "", 1, "0"},
        {"a number with a point", "12.5", "6.5", false, "6.5", 0, "13"},
        {"the window refuses it itself", "12.5", "6,5", true, "6,5", 1, "0"},
        {"a box holding words", "Lincoln", "6,5", false, "6,5", 0, "0"},
    };
    for (const Case& c : cases) {
        QWidget w;
        w.setWindowTitle(QStringLiteral("Probe"));
        QLineEdit box(&w), twice(&w);
        box.setText(QString::fromLatin1(c.entered));
        QObject::connect(&box, &QLineEdit::textChanged, &twice,
                         [&] { twice.setText(QString::number(box.text().toDouble() * 2)); });
        box.setText(QString::fromLatin1(c.entered) + QStringLiteral(" "));   // the neighbour from the entered number
        box.setText(QString::fromLatin1(c.entered));
        if (c.windowRefuses)
            QObject::connect(&box, &QLineEdit::textChanged, &w, [&] { RefuseDecimalComma(box.text(), w.windowTitle()); });
        const std::size_t before = boxes->asked().size();
        TypeAndLeave(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(c.left)) << c.what;
        ASSERT_EQ(boxes->asked().size(), before + c.told) << c.what;
        if (c.told) {
            EXPECT_EQ(boxes->asked().back().text, DecimalCommaMessage(QString::fromLatin1(c.typed))) << c.what;
            EXPECT_EQ(boxes->asked().back().title, QStringLiteral("Probe")) << c.what;
        }
        EXPECT_EQ(twice.text(), QString::fromLatin1(c.twice)) << c.what;
    }
    SetMsgBoxService(nullptr);
}

namespace {

// A key as the user types it into the focused box.
void Key(QLineEdit& box, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &release);
}

}  // namespace

// Typed key by key, as on a French desktop: the window is not shown "6," or
// "6,5" while it is typed, a validator does not turn it into 65, and Enter
// refuses it there without pressing the window's default button.
TEST(DecimalCommaGuard, ACommaTypedKeyByKeyReachesNoComputationAndIsRefusedAtLeaveOrEnter)
{
    decimalcomma::InstallGuard();
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    SetMsgBoxService(boxes);
    struct Case {
        const char* what;
        const char* entered;
        const char* keys;   // '\b' Backspace, '\r' Enter
        bool validator;     // the box takes only numbers (QDoubleValidator)
        bool enterEnds;     // ended by Enter, else by leaving the box
        const char* left;
        std::size_t told;
        const char* twice;  // the box beside, computed from each edit
        bool accepted;      // the dialog's default button was pressed
        int maxLength = 32767;
        bool dropsComma = false;   // the window's own key filter takes digits only
        bool declared = false;     // a box its window reads whole at its action (numberbox::Declare)
        bool leftAfterEnter = false;   // Enter, then the box left, as to the message Enter brings
    };
    const Case cases[] = {
        {"left", "12.5", "6,5", false, false, "12.5", 1, "25", false},
        {"Enter", "12.5", "6,5\r", false, true, "12.5", 1, "25", false},
        {"a validator's box, left", "12.5", "6,5", true, false, "12.5", 1, "25", false},
        {"a validator's box, Enter", "12.5", "6,5\r", true, true, "12.5", 1, "25", false},
        {"an empty box", "", "130,5", false, false, "", 1, "0", false},
        {"the comma taken back", "12.5", "6,\b.5", false, false, "6.5", 0, "13", false},
        {"a point, Enter", "12.5", "6.5\r", false, true, "6.5", 0, "13", true},
        {"a box holding words", "Lincoln", "6,5", false, false, "6,5", 0, "0", false},
        {"a box of two characters", "8", "6,5", false, false, "8", 1, "16", false, 2},
        {"a box of one character, Enter", "1", "6,5\r", true, true, "1", 1, "2", false, 1},
        {"a box that takes digits only", "", "6,5", false, false, "", 1, "0", false, 32767, true},
        // Refused, the declared box shows what was typed; the window computed only from the number held.
        {"a declared box, left", "12.5", "6,5", false, false, "6,5", 1, "25", false, 32767, false, true},
        {"a declared box, Enter", "12.5", "1,5\r", false, true, "1,5", 1, "25", false, 32767, false, true},
        {"a declared box, Enter, then left", "12.5", "1,5\r", false, true, "1,5", 1, "25", false, 32767, false, true, true},
        {"a declared box emptied", "", "130,5", false, false, "130,5", 1, "0", false, 32767, false, true},
        {"a declared box, the comma taken back", "12.5", "6,\b.5", false, false, "6.5", 0, "13", false, 32767, false, true},
    };
    // Digits only, as a channel box filters its keys.
    struct DigitsOnly final : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::KeyPress)
                return false;
            const QString t = static_cast<QKeyEvent*>(e)->text();
            return !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit();
        }
    } digitsOnly;
    for (const Case& c : cases) {
        QDialog w;
        w.setWindowTitle(QStringLiteral("Probe"));
        QLineEdit box(&w), twice(&w);
        QPushButton ok(QStringLiteral("OK"), &w);
        ok.setDefault(true);
        QObject::connect(&ok, &QPushButton::clicked, &w, &QDialog::accept);
        if (c.validator)
            box.setValidator(new QDoubleValidator(&box));
        box.setMaxLength(c.maxLength);
        if (c.dropsComma)
            box.installEventFilter(&digitsOnly);
        if (c.declared)
            numberbox::Declare(&box, QStringLiteral("Probe box"), {0, 1000, false, false});
        // A window that reads the box as it is left, as well as at its action.
        if (c.leftAfterEnter)
            QObject::connect(&box, &QLineEdit::editingFinished, &w, [&box] { numberbox::Read(&box); });
        box.setText(QString::fromLatin1(c.entered));
        twice.setText(QString::number(box.text().toDouble() * 2));
        QObject::connect(&box, &QLineEdit::textEdited, &twice,
                         [&] { twice.setText(QString::number(box.text().toDouble() * 2)); });
        bool accepted = false;
        QObject::connect(&w, &QDialog::accepted, &w, [&] { accepted = true; });
        bool numberBox = false;
        QString::fromLatin1(c.entered).toDouble(&numberBox);
        numberBox = numberBox || QString::fromLatin1(c.entered).isEmpty();
        w.show();
        const std::size_t before = boxes->asked().size();
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(&box, &in);
        box.selectAll();
        for (const char k : std::string(c.keys)) {
            if (k == '\b')
                Key(box, Qt::Key_Backspace, QString());
            else if (k == '\r')
                Key(box, Qt::Key_Return, QStringLiteral("\r"));
            else
                Key(box, 0, QString(QLatin1Char(k)));
            if (k == ',' && numberBox) {
                EXPECT_EQ(twice.text(), QString::number(QString::fromLatin1(c.keys).section(',', 0, 0).toDouble() * 2))
                    << c.what << ": the window saw the comma";
            }
        }
        if (!c.enterEnds || c.leftAfterEnter) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(&box, &out);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(box.text(), QString::fromLatin1(c.left)) << c.what;
        EXPECT_EQ(boxes->asked().size(), before + c.told) << c.what;
        if (c.told && boxes->asked().size() > before) {
            EXPECT_EQ(boxes->asked().back().text, DecimalCommaMessage(QString::fromLatin1(c.keys).remove(QLatin1Char('\r'))))
                << c.what;
        }
        EXPECT_EQ(twice.text(), QString::fromLatin1(c.twice)) << c.what;
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_EQ(box.maxLength(), c.maxLength) << c.what;
    }
    SetMsgBoxService(nullptr);
}
