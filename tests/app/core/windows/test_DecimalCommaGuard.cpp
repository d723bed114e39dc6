// The watch over every box that holds a number: a decimal comma left in one
// is refused once, and the box takes back the number it held, so nothing is
// computed from the digits before the comma.
#include "app/core/windows/DecimalCommaGuard.h"

#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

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
