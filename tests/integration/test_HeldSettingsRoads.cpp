// A fresh user's settings that live in memory until the session ends (the
// default database start-up chose, the database ticks) against the windows
// that store other settings on the way.
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/dbeditor/frmOptionsDB.h"
#include "app/shell/frmMain.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class HeldSettingsRoads : public integration::ProgramFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // Options > Database as the user opens it: the one window it shows.
    static frmOptionsDB* OpenDatabaseOptions(frmMain& w)
    {
        w.menuItem(QStringLiteral("mnuOptionsDatabase"))->trigger();
        Settle(200);
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<frmOptionsDB*>(t); o && o->isVisible())
                return o;
        return nullptr;
    }
    // Options > Folders, left with its Cancel button.
    static void FoldersCancelled(frmMain& w)
    {
        QTimer closer;
        bool met = false;
        QObject::connect(&closer, &QTimer::timeout, [&met] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            if (auto* cancel = d->findChild<QPushButton*>(QStringLiteral("cmdCancel")); cancel && cancel->isVisible()) {
                met = true;
                cancel->click();
            } else {
                d->reject();
            }
        });
        closer.start(50);
        w.menuItem(QStringLiteral("mnuToolsOptionsFolders"))->trigger();
        closer.stop();
        EXPECT_TRUE(met) << "the Folders window showed no Cancel";
    }
};

TEST_P(HeldSettingsRoads, FoldersCancelledKeepTheDefaultDatabaseAndTheDatabaseTicks)
{
    QStringList args;
    if (*GetParam())
        args << QString::fromLatin1(GetParam());
    ASSERT_FALSE(Main(args).has_value());
    frmMain* w = MainForm();
    ASSERT_NE(w, nullptr);
    w->show();
    const QString chosen = Globals().gDataFile;
    ASSERT_FALSE(chosen.isEmpty()) << "start-up chose no FM database";

    // A tick turned over and applied, held until the session ends.
    frmOptionsDB* d = OpenDatabaseOptions(*w);
    ASSERT_NE(d, nullptr);
    const bool useLocal = d->optUseLocalDB->isChecked();
    d->optUseLocalDB->click();
    ASSERT_TRUE(d->btnOK->isEnabled());
    d->btnOK->click();
    Settle(200);

    FoldersCancelled(*w);

    EXPECT_EQ(Globals().gDataFile.toStdString(), chosen.toStdString());
    d = OpenDatabaseOptions(*w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tbxDefDB->text().toStdString(), QDir(Globals().DatabaseFolder).filePath(chosen).toStdString());
    EXPECT_TRUE(d->btnOK->isEnabled()) << "OK greyed on " << d->tbxDefDB->text().toStdString();
    EXPECT_EQ(d->optUseLocalDB->isChecked(), !useLocal);
    d->btnCancel->click();
    Settle(200);
}

INSTANTIATE_TEST_SUITE_P(StartModes, HeldSettingsRoads, ::testing::Values("", "START=AM", "START=TV"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(*i.param ? i.param + 6 : "FM");
                         });

}  // namespace
