#include "app/studies/windows/frmEditShort.h"

#include "../ShortListFixture.h"
#include "tests/integration/StoredPowerColumns.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/FmZones.h"
#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Statement.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace shortfix;

class EditShort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        scopedMsg = std::make_unique<ScopedMsgBoxService>(msg);
        db = tmp.filePath(QStringLiteral("job.tdb"));
        MakeFmJob(db, {{57, "WAAA", 250, 40.5, -100.0, 3.0, 2.5, 4.0}});
        // A hidden station: its call sign carries the mark.
        db::Database d(db);
        d.Execute(QStringLiteral("UPDATE fm_data SET fac_callsign = ?1, station_class = 'AA' WHERE application_id = 57"),
                  QString(QChar(0x00A4)) + QStringLiteral("WAAA"));
    }
    void TearDown() override
    {
        scopedMsg.reset();
        SetSettingsStoreForTesting(nullptr);
    }
    QVariant Col(std::int32_t key, const char* column)
    {
        db::Database d(db);
        db::Statement st = d.Prepare(QStringLiteral("SELECT %1 FROM fm_data WHERE application_id = ?1").arg(QLatin1String(column)));
        st.Bind(1, key);
        return st.Step() ? st.GetValue(0) : QVariant(QStringLiteral("<no row>"));
    }

    QTemporaryDir tmp;
    QString db;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scopedMsg;
};

TEST(EditShortClasses, ClassBringsItsInternationalClass)
{
    const struct { const char* fm; const char* intl; } cases[] = {
        {"C3", "B1"}, {"C2", "B"}, {"C0", "C"}, {"A3", "A"}, {"DM", "D"}, {"L2", "L2"}, {"C1", "C1"}, {"B1", "B1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntlClassFor(QString::fromLatin1(c.fm)), QString::fromLatin1(c.intl)) << c.fm;
}

TEST_F(EditShort, CallSignEditKeepsTheOtherValuesAndTheMark)
{
    const auto before = ReadShortStation(db, 57);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->call, QStringLiteral("WAAA"));
    EXPECT_DOUBLE_EQ(*before->erp, 4.0);
    ShortStationValues after = *before;
    after.call = QStringLiteral("WZZZ");
    const auto key = CommitShortStation(db, 57, *before, after);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, 100000001);   // the first user-edited id
    EXPECT_EQ(Col(57, "fac_callsign").toString(), QStringLiteral("<no row>"));
    EXPECT_EQ(Col(*key, "fac_callsign").toString(), QString(QChar(0x00A4)) + QStringLiteral("WZZZ"));
    EXPECT_EQ(Col(*key, "app_service").toString(), QStringLiteral("ED"));
    EXPECT_DOUBLE_EQ(Col(*key, "horiz_erp").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Col(*key, "vert_erp").toDouble(), 4.0);
    EXPECT_EQ(Col(*key, "station_class").toString(), QStringLiteral("AA"));
    // A second commit of the same station takes the next id again.
    const auto again = CommitShortStation(db, *key, *ReadShortStation(db, *key), *ReadShortStation(db, *key));
    EXPECT_EQ(again.value_or(0), 100000002);
    EXPECT_FALSE(CommitShortStation(db, 57, *before, after).has_value());
}

// A translator recorded as class D (its service FX) is edited as the DX the
// station table shows, and stays DX once its edit is in the job.
TEST_F(EditShort, ATranslatorIsEditedAndKeptAsDX)
{
    {
        db::Database d(db);
        d.Execute(QStringLiteral("UPDATE fm_data SET station_class = 'D', app_service = 'FX' WHERE application_id = 57"));
    }
    const auto before = ReadShortStation(db, 57);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->cls, QStringLiteral("DX"));
    ShortStationValues after = *before;
    after.call = QStringLiteral("W298BU");
    const auto key = CommitShortStation(db, 57, *before, after);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(ReadShortStation(db, *key)->cls, QStringLiteral("DX"));
}

TEST_F(EditShort, DialogCommitsErpUnderANewKeyOnlyOnYes)
{
    frmEditShort d(db, 57);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Short Station Info:"));
    EXPECT_EQ(d.txtCallSign->text(), QStringLiteral("WAAA"));
    EXPECT_EQ(d.cboClass->currentText(), QStringLiteral("AA"));   // an unknown class is shown, not refused
    EXPECT_EQ(d.cboIClass->currentText(), QStringLiteral(" "));
    d.txtERP->setText(QStringLiteral("6"));
    msg->QueueAnswer(vbNo);
    d.cmdReplace_Click();
    EXPECT_EQ(d.RecKey(), 57);
    EXPECT_DOUBLE_EQ(Col(57, "vert_erp").toDouble(), 4.0);
    msg->QueueAnswer(vbYes);
    d.cmdReplace_Click();
    EXPECT_EQ(d.RecKey(), 100000001);
    for (const char* c : {"max_horiz_erp", "horiz_erp", "vert_erp"})
        EXPECT_DOUBLE_EQ(Col(100000001, c).toDouble(), 6.0) << c;
    EXPECT_DOUBLE_EQ(Col(100000001, "haat_horiz_rc_mtr").toDouble(), 100.0);

    frmEditShort gone(db, 57);
    msg->QueueAnswer(vbYes);
    msg->QueueAnswer(vbOK);
    gone.cmdReplace_Click();
    EXPECT_EQ(gone.RecKey(), 57);
    EXPECT_EQ(msg->asked().back().text, QStringLiteral("Record not found error!"));
}

// With the station's site in a Zone II state, a class B1 is refused naming the
// zone and the class before stays; C3 is taken without a word.
TEST_F(EditShort, AClassTheSitesZoneHasNoneOfIsRefusedNamingTheZone)
{
    constexpr int kSouthDakota = 46;
    FmZones::SetStateAtHook([](double, double) { return kSouthDakota; });
    frmEditShort d(db, 57);
    auto choose = [&d](const char* cls) {
        const int i = d.cboClass->findText(QString::fromLatin1(cls));
        d.cboClass->setCurrentIndex(i);
        emit d.cboClass->textActivated(d.cboClass->itemText(i));
    };
    const auto asked = msg->asked().size();
    choose("B1");
    ASSERT_EQ(msg->asked().size(), asked + 1);
    EXPECT_EQ(msg->asked().back().text, QStringLiteral("Class B1 is not allowed in Zone II."));
    EXPECT_EQ(d.cboClass->currentText(), QStringLiteral("AA"));
    EXPECT_EQ(d.Held().cls, QStringLiteral("AA"));
    choose("C3");
    EXPECT_EQ(msg->asked().size(), asked + 1);
    EXPECT_EQ(d.cboClass->currentText(), QStringLiteral("C3"));
    EXPECT_EQ(d.cboIClass->currentText(), QStringLiteral("B1"));
    choose("B");
    ASSERT_EQ(msg->asked().size(), asked + 2);
    EXPECT_EQ(d.cboClass->currentText(), QStringLiteral("C3"));
    FmZones::SetStateAtHook({});
}

// A changed height or power that is no value of its box is refused naming
// the box before the commit is offered, and nothing is written: an emptied
// HAAT was stored as 0 m, a fraction rounded, an emptied ERP dropped.
TEST_F(EditShort, ABadHeightOrPowerIsRefusedNamingTheBoxAndNothingIsCommitted)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* named;
    } cases[] = {
        {"HAAT", "", "HAAT"},   {"AMSL", "313.5", "AMSL"}, {"HAAT", ".", "HAAT"},
        {"AMSL", "", "AMSL"},   {"AMSL", "9999", "AMSL"},  {"ERP", "", "ERP"},
        {"ERP", "0", "ERP"},    {"ERP", "250", "ERP"},     {"ERP", "1.2.3", "ERP"},
        {"HAAT", "4000", "HAAT"}, {"Lat", "90.5", "Site latitude (degrees)"},
        {"Lon", "", "Site longitude (degrees)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        frmEditShort d(db, 57);
        const std::string b = c.box;
        QLineEdit* box = b == "HAAT" ? d.txtHAAT : b == "AMSL" ? d.txtAMSL : b == "ERP" ? d.txtERP
                       : b == "Lat"  ? d.Site->txtLatD : d.Site->txtLonD;
        box->setText(QString::fromLatin1(c.typed));
        emit box->textEdited(box->text());
        msg->Clear();
        d.cmdReplace_Click();
        ASSERT_EQ(msg->asked().size(), 1u) << msg->asked().back().text.toStdString();
        EXPECT_TRUE(msg->asked()[0].text.contains(QLatin1String(c.named))) << msg->asked()[0].text.toStdString();
        EXPECT_NE(msg->asked()[0].text, QStringLiteral("Commit Modified Data to this Job?"));
        EXPECT_EQ(d.RecKey(), 57);
    }
    EXPECT_DOUBLE_EQ(Col(57, "vert_erp").toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(Col(57, "haat_horiz_rc_mtr").toDouble(), 100.0);
    EXPECT_EQ(Col(100000001, "vert_erp").toString(), QStringLiteral("<no row>"));
}

// An ERP another program left negative or no number shows in its box as
// stored, in whichever of the station's power columns it stands: another edit
// keeps it as stored (not 0, not the other columns' figure); a power typed
// over it is taken for all three.
TEST_F(EditShort, APowerNoStudyCanUseShowsAsStoredAndIsKeptUntilTypedOver)
{
    int walked = 0;
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(db)) {
        if (col.table != QLatin1String("fm_data"))
            continue;
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.column.toStdString() + " " + bad.shown);
            {
                // The one row, as the fixture made it, under its first key (each commit re-keys it).
                db::Database d(db);
                d.Execute(QStringLiteral("UPDATE fm_data SET application_id = 57, max_horiz_erp = 3, horiz_erp = 2.5,"
                                         " vert_erp = 4"));
                d.Execute(QStringLiteral("UPDATE fm_data SET %1 = ?1").arg(col.column), bad.value);
            }
            std::int32_t key = 0;
            {
                frmEditShort d(db, 57);
                EXPECT_EQ("'" + d.txtERP->text().toStdString() + "'", bad.shown);
                d.txtCallSign->setText(QStringLiteral("WZZZ"));
                msg->QueueAnswer(vbYes);
                d.cmdReplace_Click();
                key = d.RecKey();
            }
            ASSERT_NE(key, 57);
            EXPECT_EQ("'" + Col(key, col.column.toLatin1().constData()).toString().toStdString() + "'", bad.shown);
            const bool horiz = col.column == QLatin1String("horiz_erp");
            EXPECT_DOUBLE_EQ(Col(key, horiz ? "vert_erp" : "horiz_erp").toDouble(), horiz ? 4.0 : 2.5);
            frmEditShort again(db, key);
            again.txtERP->setText(QStringLiteral("6"));
            emit again.txtERP->textEdited(again.txtERP->text());
            msg->QueueAnswer(vbYes);
            again.cmdReplace_Click();
            ASSERT_NE(again.RecKey(), key);
            for (const char* c : {"max_horiz_erp", "horiz_erp", "vert_erp"})
                EXPECT_DOUBLE_EQ(Col(again.RecKey(), c).toDouble(), 6.0) << c;
            ++walked;
        }
    }
    EXPECT_EQ(walked, 3 * 2);
}

// A site typed in its NAD 83 boxes, OK, Yes: the new record holds it whole, in the table's
// NAD 83 (quarter seconds, longitude positive west); the window names the datum.
TEST_F(EditShort, ATypedSiteIsCommittedWhole)
{
    frmEditShort d(db, 57);
    EXPECT_EQ(d.Site->DatumShown(), QStringLiteral("(NAD 83)"));
    d.Site->txtLatD->setText(QStringLiteral("40.61234"));
    d.Site->txtLonD->setText(QStringLiteral("100.25"));
    msg->QueueAnswer(vbYes);
    d.cmdReplace_Click();
    ASSERT_EQ(d.RecKey(), 100000001);
    EXPECT_EQ(Col(100000001, "lat").toLongLong(), std::llround(40.61234 * 14400));
    EXPECT_EQ(Col(100000001, "lon").toLongLong(), std::llround(100.25 * 14400));
}

// The height boxes take digits, a point and a leading minus as the window builds them; declared
// as number boxes they keep every key typed, so "1e1" stays whole (not 11), "1000 m" uncut, and
// the reading takes the number typed or refuses the text typed by the box's name. A site below
// its average terrain (a valley) has a HAAT below nothing, and one below the sea an AMSL below
// nothing: typed with its minus, the change is offered for the commit.
TEST_F(EditShort, EveryKeyTypedIntoAHeightBoxStaysForItsReading)
{
    struct Case {
        const char* box;
        const char* typed;
        std::optional<double> read;   // nullopt: refused by the box's name
    } cases[] = {{"HAAT", "1e1", 10.0}, {"HAAT", "-5", -5.0}, {"HAAT", "-20", -20.0}, {"HAAT", "1000 m", std::nullopt},
                 {"AMSL", "1e1", 10.0}, {"AMSL", "-5", -5.0}, {"AMSL", "1000 m", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        frmEditShort d(db, 57);
        QLineEdit* box = std::string(c.box) == "HAAT" ? d.txtHAAT : d.txtAMSL;
        box->selectAll();
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &key);
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        msg->Clear();
        EXPECT_EQ(numberbox::Read(box), c.read);
        if (!c.read) {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QString::fromLatin1(c.box) + " (m) \"" + c.typed + "\""))
                << msg->asked()[0].text.toStdString();
            continue;
        }
        msg->Clear();
        msg->QueueAnswer(vbNo);
        d.cmdReplace_Click();
        ASSERT_FALSE(msg->asked().empty());
        EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Commit Modified Data to this Job?"));
    }
}

// What OK stores is what the window shows when it comes again for the
// station's new key, as the shorts list opens it; a Cancel, the question's
// Cancel, Esc or the title bar store nothing and the station comes as it was.
TEST_F(EditShort, OkKeepsWhatWasTypedForTheNextOpeningAndCancelKeepsNothing)
{
    enum class Way { Cancel, QuestionCancel, Esc, TitleBar, OK };
    const struct Case {
        const char* way;
        Way by;
    } cases[] = {{"Cancel", Way::Cancel}, {"OK, then Cancel to the question", Way::QuestionCancel}, {"Esc", Way::Esc},
                 {"the title bar", Way::TitleBar}, {"OK, then Yes", Way::OK}};   // OK last: it moves the station
    const auto type = [](QLineEdit* box, const char* text) {
        box->setFocus();
        box->selectAll();
        for (const QChar ch : QString::fromLatin1(text)) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &key);
        }
    };
    const auto shown = [](const frmEditShort& d) {
        return QStringList{d.txtCallSign->text(), d.txtHAAT->text(), d.txtERP->text(), QString::number(d.DispChannel1->value())};
    };
    const QStringList typed{QStringLiteral("WQRT"), QStringLiteral("123"), QStringLiteral("6.25"), QStringLiteral("251")};
    QStringList was;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("frmEditShort closed by ") + c.way);
        std::int32_t key = 57;
        {
            frmEditShort d(db, 57);
            was = shown(d);
            ASSERT_NE(was, typed);
            d.show();
            type(d.txtCallSign, "WQRT");
            type(d.txtHAAT, "123");
            type(d.txtERP, "6.25");
            d.DispChannel1->setValue(251);
            ASSERT_EQ(shown(d), typed);
            auto* ok = d.findChild<QPushButton*>(QStringLiteral("cmdReplace"));
            ASSERT_NE(ok, nullptr);
            msg->Clear();
            switch (c.by) {
            case Way::OK:
                msg->QueueAnswer(vbYes);
                ok->click();
                break;
            case Way::QuestionCancel:
                msg->QueueAnswer(vbCancel);
                ok->click();
                break;
            case Way::Cancel: d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); break;
            case Way::Esc: {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(d.txtERP, &esc);
                break;
            }
            case Way::TitleBar: d.close(); break;
            }
            EXPECT_FALSE(d.isVisible());
            key = d.RecKey();
        }
        const bool stored = c.by == Way::OK;
        EXPECT_EQ(key, stored ? 100000001 : 57);
        frmEditShort again(db, key);
        EXPECT_EQ(shown(again).join(" | ").toStdString(), (stored ? typed : was).join(" | ").toStdString())
            << "txtCallSign | txtHAAT | txtERP | DispChannel1";
    }
}

}  // namespace
