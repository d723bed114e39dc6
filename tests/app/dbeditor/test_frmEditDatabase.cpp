#include "app/dbeditor/frmEditDatabase.h"
#include "app/dbeditor/frmEditFind.h"

#include "app/core/StoredValueText.h"
#include "app/dbeditor/modEditDatabase.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"
#include "tests/integration/StoredPowerColumns.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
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
    EXPECT_EQ(box->asked()[0].text, QStringLiteral("Encountered errors. Check data types and values.\n\n"
                                                   "facility_id: '1 OR 1=1' is not a whole number"));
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

// A local record edited and stored by Update is what the editor shows when
// it is opened again on the same databases; an edit given up by Cancel, by
// Exit, Esc or the title bar while it is pending stores nothing.
TEST(frmEditDatabase, UpdateKeepsTheEditForTheNextOpeningAndLeavingWithoutItKeepsNothing)
{
    enum class Way { Update, Cancel, Exit, Esc, TitleBar };
    const struct Case {
        const char* way;
        Way by;
        const char* kept;
    } cases[] = {{"Update", Way::Update, "GEORGETOWN"}, {"Cancel", Way::Cancel, "AUSTIN"}, {"Exit", Way::Exit, "AUSTIN"},
                 {"Esc", Way::Esc, "AUSTIN"},          {"the title bar", Way::TitleBar, "AUSTIN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("frmEditDatabase's edit left by ") + c.way);
        Files f;
        auto box = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(box);
        const auto open = [&] {
            auto w = std::make_unique<frmEditDatabase>(f.master, f.local, false);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            return w;
        };
        {
            auto w = open();
            // The master record copied to the local side, then edited there.
            w->cmdAdd->click();
            w->cmdUpdate->click();
            ASSERT_EQ(w->LocalBox(QStringLiteral("comm_city"))->text(), QStringLiteral("AUSTIN"));
            w->cmdEdit->click();
            QLineEdit* city = w->LocalBox(QStringLiteral("comm_city"));
            city->setFocus();
            city->selectAll();
            for (const QChar ch : QStringLiteral("georgetown")) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(city, &key);
            }
            ASSERT_EQ(city->text(), QStringLiteral("georgetown"));
            switch (c.by) {
            case Way::Update: w->cmdUpdate->click(); break;
            case Way::Cancel: w->cmdCancel->click(); break;
            case Way::Exit: w->cmdExit->click(); break;
            case Way::Esc: {
                // Esc leaves the editor once the focus is off its boxes.
                w->setFocus();
                city->clearFocus();
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w.get(), &esc);
                EXPECT_FALSE(w->isVisible());
                break;
            }
            case Way::TitleBar: w->close(); break;
            }
        }
        auto again = open();
        EXPECT_EQ(again->MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KAAA"));
        EXPECT_EQ(again->LocalBox(QStringLiteral("comm_city"))->text().toStdString(), c.kept) << "local comm_city";
        EXPECT_TRUE(box->asked().empty()) << box->asked().front().text.toStdString();
    }
}

namespace {

// Runs `answer` on the modal dialog of type D once it is shown.
template <class D>
void Answer(std::function<void(D&)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        answer(*static_cast<D*>(d));
    });
}

}  // namespace

// "Find": its captions and comparisons; a pattern is for texts only; the
// search runs from the first record; "Reload Data" keeps the criterion, so
// "Next" goes on with it, and starts the dialog's memory again.
TEST(frmEditDatabase, FindDialogComparesOneFieldAndReloadKeepsTheSearch)
{
    Files f;
    {
        db::Database m(f.master, db::OpenMode::ReadWrite);
        m.Execute(QStringLiteral("INSERT INTO fm_data VALUES (1003, 'KCCC', 6100, 'WAYNE'), (1004, 'KDDD', 3000, 'ALVIN')"));
    }
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    frmEditDatabase w(f.master, f.local, false);
    w.show();
    QStringList captions;
    bool likeOffForNumbers = false, likeOnForTexts = false;
    Answer<frmEditFind>([&](frmEditFind& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Find"));
        for (QRadioButton* b : {d.obGT, d.obGTE, d.obLT, d.obLTE, d.obEQ, d.obNEQ, d.obLike})
            captions << b->text();
        EXPECT_TRUE(d.obEQ->isChecked());
        d.obLike->setChecked(true);
        const int fac = d.lstFields->findText(QStringLiteral("facility_id"));
        d.lstFields->setCurrentIndex(fac);
        emit d.lstFields->activated(fac);
        likeOffForNumbers = !d.obLike->isEnabled() && d.obEQ->isChecked();
        const int city = d.lstFields->findText(QStringLiteral("comm_city"));
        d.lstFields->setCurrentIndex(city);
        emit d.lstFields->activated(city);
        likeOnForTexts = d.obLike->isEnabled();
        d.obLike->setChecked(true);
        d.tbxFind->setText(QStringLiteral("WA*"));
        d.cmdFind->click();
    });
    w.cmdFind->click();
    EXPECT_EQ(captions, (QStringList{"Greater Than", "Greater Than or Equal", "Less Than", "Less Than or Equal", "Equal",
                                     "Not Equal", "Like (Pattern Matching)"}));
    EXPECT_TRUE(likeOffForNumbers);
    EXPECT_TRUE(likeOnForTexts);
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KBBB"));   // WACO, the first match
    w.cmdNext->click();
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KCCC"));   // WAYNE
    EXPECT_EQ(w.findlaststr, QStringLiteral("WA*"));

    w.cmdReload->click();
    EXPECT_EQ(w.findlaststr, QString());
    EXPECT_EQ(w.findlast, 0);
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KAAA"));
    w.cmdNext->click();
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KBBB"));
    EXPECT_TRUE(box->asked().empty());

    // Not Equal on a number; the dialog opens with the remembered text.
    QString reopened;
    Answer<frmEditFind>([&](frmEditFind& d) {
        reopened = d.tbxFind->text();
        d.lstFields->setCurrentText(QStringLiteral("facility_id"));
        d.obNEQ->setChecked(true);
        d.tbxFind->setText(QStringLiteral("4000"));
        d.cmdFind->click();
    });
    w.cmdFind->click();
    EXPECT_EQ(reopened, QString());
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KBBB"));   // 5200, the first not 4000
    // Cancel leaves no criterion.
    Answer<frmEditFind>([](frmEditFind& d) { d.cmdCancel->click(); });
    w.cmdFind->click();
    EXPECT_TRUE(w.SelFind.field.isEmpty());
}

// "Sort By Field": a listed field in either order; a typed name the table
// does not have sorts nothing.
TEST(frmEditDatabase, SortByFieldOrdersTheMasterByOneField)
{
    Files f;
    {
        db::Database m(f.master, db::OpenMode::ReadWrite);
        m.Execute(QStringLiteral("INSERT INTO fm_data VALUES (1003, 'KCCC', 6100, 'WAYNE'), (1004, 'KDDD', 3000, 'ALVIN')"));
    }
    frmEditDatabase w(f.master, f.local, false);
    w.show();
    QString title;
    Answer<frmEditSortby>([&](frmEditSortby& d) {
        title = d.windowTitle();
        EXPECT_TRUE(d.Ascending->isChecked());
        d.lstFields->setCurrentText(QStringLiteral("facility_id"));
        d.Descending->setChecked(true);
        d.btnOK->click();
    });
    w.cmdSort->click();
    EXPECT_EQ(title, QStringLiteral("Sort By Field"));
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KCCC"));   // 6100 first
    EXPECT_EQ(w.sortlast, 2);
    Answer<frmEditSortby>([&](frmEditSortby& d) {
        EXPECT_EQ(d.lstFields->currentText(), QStringLiteral("facility_id"));   // remembered
        d.lstFields->setCurrentText(QStringLiteral("no_such_field"));
        d.btnOK->click();
    });
    w.cmdSort->click();
    EXPECT_TRUE(w.SelField.isEmpty());
    EXPECT_EQ(w.MasterBox(QStringLiteral("call_sign"))->text(), QStringLiteral("KCCC"));   // unchanged
}

namespace {

// A station database and a local database as the program makes them, one
// station of each editable table at 2.5 kW in every power column and a second
// at 60 kW.
struct StationFiles {
    QTemporaryDir dir;
    QString master = dir.filePath(QStringLiteral("station.sqlite"));
    QString local = dir.filePath(QStringLiteral("local/local.sqlite"));
    StationFiles()
    {
        {
            db::Database m(master, db::OpenMode::ReadWriteCreate);
            for (const TableDef& t : FMJobTables())
                m.Exec(t.CreateSql());
        }
        QDir(dir.path()).mkdir(QStringLiteral("local"));
        EXPECT_TRUE(CreateEmptyLocalDB(local));
        db::Database m(master, db::OpenMode::ReadWrite);
        for (const integration::PowerColumn& c : integration::PowerColumnsOf(master)) {
            for (qint64 key : {1001, 1002})
                m.Execute(QStringLiteral("INSERT INTO %1 (application_id) SELECT ?1 WHERE NOT EXISTS "
                                         "(SELECT 1 FROM %1 WHERE application_id = ?1)")
                              .arg(c.table),
                          key);
            m.Execute(QStringLiteral("UPDATE %1 SET %2 = CASE application_id WHEN 1001 THEN 2.5 ELSE 60 END")
                          .arg(c.table, c.column));
        }
    }
};

QVariant Stored(const QString& path, const QString& table, const QString& column, qint64 key)
{
    db::Database d(path, db::OpenMode::ReadOnly);
    return d.QueryValue(QStringLiteral("SELECT %1 FROM %2 WHERE application_id = ?1").arg(column, table), key)
        .value_or(QVariant(QStringLiteral("<no row>")));
}

}  // namespace

// A power another program left negative or no number in a station database,
// in any power column of any table the editor offers: the editor shows it as
// stored, Add copies it as stored, an edit of another field keeps it (no box),
// a power typed that no study can use is refused naming the field and the
// text, and a search for powers above a figure does not take the text for one.
TEST(frmEditDatabase, APowerNoStudyCanUseShowsAsStoredAndIsKeptUntilTypedOver)
{
    int walked = 0;
    const StationFiles probe;
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(probe.master)) {
        if (!modEditDatabase::EditableTables(true).contains(col.table))
            continue;
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.table.toStdString() + "." + col.column.toStdString() + " " + bad.shown);
            StationFiles f;
            ASSERT_TRUE(integration::EditByAnotherProgram(f.master, col.table, col.column, "application_id = 1001",
                                                          bad.value));
            auto box = std::make_shared<ScriptedMsgBoxService>();
            ScopedMsgBoxService scoped(box);
            frmEditDatabase w(f.master, f.local, true);
            w.lstTables->setCurrentText(col.table);
            w.cmdReload->click();
            const auto shown = [](QLineEdit* e) { return StoredValueText(e->text()).toStdString(); };
            ASSERT_EQ(w.MasterBox(modEditDatabase::kKeyField)->text(), QStringLiteral("1001"));
            EXPECT_EQ(shown(w.MasterBox(col.column)), bad.shown);
            w.cmdAdd->click();
            w.cmdUpdate->click();
            EXPECT_EQ(shown(w.LocalBox(col.column)), bad.shown);
            EXPECT_EQ(StoredValueText(Stored(f.local, col.table, col.column, 1001)).toStdString(), bad.shown);

            // Another field edited: stored, the power kept as it stands.
            const QString other = w.FieldLabel(QStringLiteral("comm_city")) ? QStringLiteral("comm_city")
                                                                              : QStringLiteral("vsd_service");
            w.cmdEdit->click();
            w.LocalBox(other)->setText(QStringLiteral("dx"));
            w.cmdUpdate->click();
            EXPECT_TRUE(box->asked().empty()) << box->asked().front().text.toStdString();
            EXPECT_EQ(Stored(f.local, col.table, other, 1001).toString(), QStringLiteral("DX"));
            EXPECT_EQ(StoredValueText(Stored(f.local, col.table, col.column, 1001)).toStdString(), bad.shown);

            // A power typed that no study can use is refused by the field's name; a figure is taken.
            const struct Typed {
                const char* text;
                const char* why;
            } refused[] = {{"-7", "is a negative power (kW)"}, {"nan", "is not a number of kW"}};
            for (const Typed& t : refused) {
                box->Clear();
                w.cmdEdit->click();
                w.LocalBox(col.column)->setText(QString::fromLatin1(t.text));
                w.cmdUpdate->click();
                EXPECT_EQ(box->asked().size(), 1u) << t.text;
                const QString said = box->asked().empty() ? QString() : box->asked()[0].text;
                EXPECT_TRUE(said.contains(col.column + QStringLiteral(": '") + QLatin1String(t.text) +
                                          QStringLiteral("' ") + QLatin1String(t.why)))
                    << said.toStdString();
                EXPECT_EQ(StoredValueText(Stored(f.local, col.table, col.column, 1001)).toStdString(), bad.shown);
            }
            box->Clear();
            w.cmdEdit->click();
            w.LocalBox(col.column)->setText(QStringLiteral("6"));
            w.cmdUpdate->click();
            EXPECT_TRUE(box->asked().empty());
            EXPECT_DOUBLE_EQ(Stored(f.local, col.table, col.column, 1001).toDouble(), 6.0);

            // From the 60 kW station, the next above 1 kW is that station again.
            w.cmdNextRec->click();
            ASSERT_EQ(w.MasterBox(modEditDatabase::kKeyField)->text(), QStringLiteral("1002"));
            w.SelFind = {col.column, QStringLiteral(">"), QStringLiteral("1")};
            w.cmdNext->click();
            EXPECT_EQ(w.MasterBox(modEditDatabase::kKeyField)->text(), QStringLiteral("1002"));
            EXPECT_TRUE(box->asked().empty());
            ++walked;
        }
    }
    EXPECT_EQ(walked, 4 * 2);   // fm_data's three powers, tv6x_data's one
}
