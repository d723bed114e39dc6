// The AM engines' windows open by name through the main window's registry.
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// Takes two AM engine windows through registering, opening, opening again and unloading by name,
// checking frmMain's loaded state against Qt's own top-level widgets.
TEST(AmEngineWindows, OpenAndCloseByName)
{
    frmMain::ClearForms();
    RegisterAmEngineWindows();
    for (const char* name : {"frmSkyWaveTest", "frmRMSReport"}) {
        const QString n = QString::fromLatin1(name);
        ASSERT_TRUE(frmMain::FormRegistered(n)) << name;
        EXPECT_FALSE(frmMain::FormLoaded(n)) << name;
        ASSERT_TRUE(frmMain::OpenRegisteredForm(n)) << name;
        EXPECT_TRUE(frmMain::FormLoaded(n)) << name;
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown += w->objectName() == n && w->isVisible();
        EXPECT_EQ(shown, 1) << name;
        // Opening again brings the same window forward.
        ASSERT_TRUE(frmMain::OpenRegisteredForm(n));
        // Hidden widgets count this time, so a second copy made but not shown would give 2 and
        // fail.
        shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown += w->objectName() == n;
        EXPECT_EQ(shown, 1) << name;
        frmMain::UnloadRegisteredForm(n);
        // No event loop runs here, so deletions the unload may have deferred are carried out by
        // hand before the loaded state is read.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frmMain::FormLoaded(n)) << name;
    }
    frmMain::ClearForms();
}
