#include "app/dbeditor/frmEditDatabase.h"

#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Files {
    QTemporaryDir dir;
    QString master = dir.filePath(QStringLiteral("m.sqlite"));
    QString local = dir.filePath(QStringLiteral("l.sqlite"));
    Files()
    {
        const QString schema = QStringLiteral(
            "CREATE TABLE %1 (application_id INTEGER, call_sign CHAR(8), facility_id INTEGER, comm_city TEXT);");
        for (const QString& path : {master, local}) {
            db::Database d(path);
            for (const char* t : {"am_data", "fm_data", "tv6_data"})
                d.Exec(schema.arg(QString::fromLatin1(t)));
        }
        db::Database m(master, db::OpenMode::ReadWrite);
        m.Execute(QStringLiteral("INSERT INTO fm_data VALUES (1001, 'KAAA', 4000, 'AUSTIN'), (1002, 'KBBB', 5200, 'WACO')"));
    }
};

}  // namespace

TEST(frmEditDatabase, AddEditAndKillThroughPendingStates)
{
    Files f;
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    frmEditDatabase w(f.master, f.local, false);
    EXPECT_EQ(w.lstTables->currentText(), QStringLiteral("fm_data"));
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KAAA"));
    EXPECT_TRUE(w.cmdAdd->isEnabled());
    EXPECT_FALSE(w.cmdEdit->isEnabled());
    w.cmdAdd->click();
    EXPECT_EQ(w.PendingOp(), QStringLiteral("Add"));
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.cmdNextRec->isEnabled());  // no move while a change is pending
    w.cmdUpdate->click();
    EXPECT_EQ(w.PendingOp(), QString());
    EXPECT_EQ(w.LocalBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KAAA"));

    // An edit with a value its field cannot hold: the message, the row unchanged.
    w.cmdEdit->click();
    ASSERT_TRUE(w.LocalBox(QStringLiteral("comm_city"))->isEnabled());
    EXPECT_FALSE(w.LocalBox(QStringLiteral("application_id"))->isEnabled());
    w.LocalBox(QStringLiteral("comm_city"))->setText(QStringLiteral("round rock"));
    w.LocalBox(QStringLiteral("facility_id"))->setText(QStringLiteral("1 OR 1=1"));
    w.cmdUpdate->click();
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_EQ(box->asked()[0].text, QStringLiteral("Encountered errors. Check data types and values."));
    EXPECT_EQ(w.PendingOp(), QString());  // no pending state is left behind
    EXPECT_EQ(w.LocalBox(QStringLiteral("comm_city"))->text(), QStringLiteral("AUSTIN"));

    // A good edit is stored upper case and its row marked as differing.
    w.cmdEdit->click();
    w.LocalBox(QStringLiteral("comm_city"))->setText(QStringLiteral("round rock"));
    w.cmdUpdate->click();
    EXPECT_EQ(w.LocalBox(QStringLiteral("comm_city"))->text(), QStringLiteral("ROUND ROCK"));
    EXPECT_TRUE(w.FieldLabel(QStringLiteral("comm_city"))->font().bold());
    EXPECT_FALSE(w.FieldLabel(QStringLiteral("call_sign"))->font().bold());

    w.cmdKill->click();
    w.cmdUpdate->click();
    EXPECT_EQ(w.LocalBox(QStringLiteral("call_sign"))->text(), QString());
    EXPECT_TRUE(w.cmdAdd->isEnabled());
}

TEST(frmEditDatabase, FindWithoutACriterionSaysWhy)
{
    Files f;
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    frmEditDatabase w(f.master, f.local, false);
    w.cmdNext->click();
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_EQ(box->asked()[0].text, QStringLiteral("Invalid Search Parameters"));
    w.SelFind = {QStringLiteral("facility_id"), QStringLiteral(">"), QStringLiteral("5000")};
    w.cmdNext->click();
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KBBB"));
    EXPECT_EQ(w.lblMasterCaption->text(), QStringLiteral("Record 2 of 2"));
}

TEST(frmEditDatabase, MovesCompareOnceAfterTheTimerAndEscRespectsTheFocus)
{
    Files f;
    {
        db::Database l(f.local, db::OpenMode::ReadWrite);
        l.Execute(QStringLiteral("INSERT INTO fm_data VALUES (1002, 'KBBB', 5200, 'TEMPLE')"));
    }
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    frmEditDatabase w(f.master, f.local, false);
    w.show();
    EXPECT_EQ(w.cmdFind->toolTip(), QStringLiteral("Search the Master Database"));
    EXPECT_EQ(w.cmdPrevFind->toolTip(), QStringLiteral("Find the Previous match in  the Master Database"));
    EXPECT_TRUE(w.cmdExit->toolTip().isEmpty());
    w.cmdNextRec->click();
    // The boxes show the new record at once; the comparison follows the timer.
    EXPECT_EQ(w.LocalBox(QStringLiteral("comm_city"))->text(), QStringLiteral("TEMPLE"));
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_FALSE(w.FieldLabel(QStringLiteral("comm_city"))->font().bold());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_TRUE(w.FieldLabel(QStringLiteral("comm_city"))->font().bold());

    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    w.MasterBox(QStringLiteral("comm_city"))->setFocus();
    QApplication::sendEvent(w.MasterBox(QStringLiteral("comm_city")), &esc);
    EXPECT_TRUE(w.isVisible());
    w.setFocus();
    w.MasterBox(QStringLiteral("comm_city"))->clearFocus();
    QApplication::sendEvent(&w, &esc);
    EXPECT_FALSE(w.isVisible());
}
