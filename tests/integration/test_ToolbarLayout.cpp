// The toolbar as the user customised it with Options > ToolBar...: what they
// hid stays hidden when the program is started again and when the service is
// changed with the mode button, each service showing its own buttons.
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/shell/frmMain.h"
#include "tests/integration/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <string>

namespace integration {
namespace {

class ToolbarLayout : public ProgramFixture {
protected:
    static QToolBar* Bar(frmMain& w) { return w.findChild<QToolBar*>(QStringLiteral("Toolbar1")); }

    // The buttons the toolbar shows, left to right, by key.
    static std::string Shown(frmMain& w)
    {
        QStringList keys;
        if (QToolBar* bar = Bar(w))
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && a->isVisible())
                    keys << a->objectName();
        return keys.join(QLatin1Char(' ')).toStdString();
    }

    // Options > ToolBar...: the entries whose text is in `untick` are
    // unticked, then OK. False when the window never came up.
    static bool Customize(frmMain& w, const QStringList& untick)
    {
        auto came = std::make_shared<bool>(false);
        QPointer<QTimer> user = new QTimer(qApp);
        auto tries = std::make_shared<int>(0);
        QObject::connect(user, &QTimer::timeout, user, [user, came, tries, untick] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != QLatin1String("frmCustomizeToolbar")) {
                // The window did not open: the menu's call returns on its own.
                if (++*tries > 100)
                    user->stop();
                return;
            }
            user->stop();
            *came = true;
            auto* list = d->findChild<QListWidget*>();
            for (int i = 0; list && i < list->count(); ++i)
                if (untick.contains(list->item(i)->text()))
                    list->item(i)->setCheckState(Qt::Unchecked);
            auto* box = d->findChild<QDialogButtonBox*>();
            if (QAbstractButton* ok = box ? box->button(QDialogButtonBox::Ok) : nullptr)
                ok->click();
            else
                d->reject();
        });
        user->start(20);
        w.menuItem(QStringLiteral("mnuOptionsToolbar"))->trigger();
        delete user.data();
        return *came;
    }

    // The mode button's own face clicked; the service it shows afterwards.
    static int ClickModeButton(frmMain& w)
    {
        QToolBar* bar = Bar(w);
        auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w.toolAction(QStringLiteral("PgmMode"))))
                           : nullptr;
        if (!button) {
            ADD_FAILURE() << "no mode button";
            return -1;
        }
        button->click();
        Settle(300);
        return Globals().gProgramMode;
    }

    // The program closed and started again over the same user's folders and
    // settings, as a new run of the program finds them.
    frmMain* Restart()
    {
        CloseProgram();
        UseFreshUser({});
        return StartShown();
    }
};

// What a toolbar shows once the user has hidden `hidden` from the full set of
// its service (the sort buttons are never shown).
std::string FullLess(int mode, const QStringList& hidden)
{
    QStringList keys{"NewJob", "OpenJob", "CloseJob", "SaveJob", "PgmMode", "Print", "Fill", "Calls", "Colors",
                     "Borders", "AM", "AutoScan", "Contours", "UndoMove", "RedoMove", "SelFields", "SearchDB", "GPS",
                     "SrchBasic", "Calc", "MeasureMode", "CloseupMode", "DrawMode", "LabelMode", "EditMode"};
    QStringList notHere;
    if (mode == ModeAM)
        notHere = {"Fill", "AM", "AutoScan", "GPS", "Calc"};
    else if (mode == ModeTV)
        notHere = {"AutoScan", "GPS"};
    QStringList out;
    for (const QString& k : keys)
        if (!hidden.contains(k) && !notHere.contains(k))
            out << k;
    return out.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ToolbarLayout, HiddenButtonsStayHiddenAfterARestartAndEachServiceChange)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Globals().gProgramMode, ModeFM);
    EXPECT_EQ(Shown(*w), FullLess(ModeFM, {}));

    // One button of every service, one of FM and TV only, one of FM only.
    ASSERT_TRUE(Customize(*w, {"Print", "Fill Circles", "GPS"}));
    const QStringList fmHidden{"Print", "Fill", "GPS"};
    EXPECT_EQ(Shown(*w), FullLess(ModeFM, fmHidden));

    w = Restart();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Globals().gProgramMode, ModeFM);
    EXPECT_EQ(Shown(*w), FullLess(ModeFM, fmHidden)) << "after the restart";

    ASSERT_EQ(ClickModeButton(*w), ModeAM);
    EXPECT_EQ(Shown(*w), FullLess(ModeAM, {"Print"})) << "AM";
    // Customised again in AM, where "Fill" and "GPS" are not on the toolbar:
    // the choices made for them in FM stay.
    ASSERT_TRUE(Customize(*w, {"Access the Contour Manager"}));
    EXPECT_EQ(Shown(*w), FullLess(ModeAM, {"Print", "Contours"})) << "AM customised";

    ASSERT_EQ(ClickModeButton(*w), ModeTV);
    EXPECT_EQ(Shown(*w), FullLess(ModeTV, {"Print", "Fill", "Contours"})) << "TV";

    ASSERT_EQ(ClickModeButton(*w), ModeFM);
    EXPECT_EQ(Shown(*w), FullLess(ModeFM, {"Print", "Fill", "GPS", "Contours"})) << "back in FM";

    // And once more across a restart, now in FM with every choice made.
    w = Restart();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(*w), FullLess(ModeFM, {"Print", "Fill", "GPS", "Contours"})) << "second restart";

    // A layout saved by a version without the basic-search button names it
    // nowhere: started over it, this version shows the button.
    const QString text = Settings().GetSetting("Orbalyx", "ToolBar1", "ToolBar1", QString());
    ASSERT_TRUE(text.contains(",SrchBasic,"));
    Settings().SaveSetting("Orbalyx", "ToolBar1", "ToolBar1", QString(text).replace(",SrchBasic,", ","));
    ASSERT_FALSE(Settings().GetSetting("Orbalyx", "ToolBar1", "Hidden", QString()).contains("SrchBasic"));
    w = Restart();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(*w), FullLess(ModeFM, {"Print", "Fill", "GPS", "Contours"})) << "saved by an older version";
}

}  // namespace
}  // namespace integration
