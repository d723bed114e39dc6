// The GPS tracking window driven by replayed NMEA sentences: readouts, the
// fix light, the run's log, markers, loading a log and "Shut Down".
#include "app/map/windows/frmOptionsGPS.h"

#include "app/core/modGlobals.h"
#include "app/core/StoredFlags.h"
#include "app/jobs/JobHooks.h"
#include "app/map/modGpsTrack.h"
#include "app/map/modMapState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Database.h"
#include "platform/tools/GpsReceiver.h"
#include "platform/ui/Dialogs.h"
#include "tests/app/map/MapTestSupport.h"
#include "tests/testmain/ButtonsPressed.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The worked example pair of the NMEA 0183 primers (48 07.038 N, 11 31.000 E).
const QByteArray kFix = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

QByteArray Sentence(const QByteArray& body)
{
    return '$' + body + '*' + QByteArray::number(NmeaReader::Checksum(body), 16).toUpper().rightJustified(2, '0') +
           "\r\n";
}

QStringList Lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

class GpsWindowTest : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        Globals().gJobFilePath.clear();
        Globals().gJobDBPath.clear();
        JobFiles().gJobChanged = false;
        MapState().gGPSTrail.clear();
        modGpsTrack::ResetLog();
        // The receiver points at a port nobody listens on: the window's own
        // connection never delivers anything, the test replays sentences.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        GpsSettings g;
        g.host = QStringLiteral("127.0.0.1");
        g.port = s.serverPort();
        s.close();
        GpsReceiver::Instance().SetSettings(g);
        form = new frmOptionsGPS;
        form->Form_Load();
    }
    void TearDown() override
    {
        if (frmOptionsGPS::Instance())
            form->close();
        GpsReceiver::Instance().CloseReceiver();
        modGpsTrack::ResetLog();
        Globals().gJobFilePath.clear();
        Globals().gJobDBPath.clear();
        MapTest::TearDown();
    }
    QTemporaryDir dir;
    frmOptionsGPS* form = nullptr;
};

TEST_F(GpsWindowTest, LoadsWithTenSecondsAndMapCentreTracking)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("GPS Tracking:"));
    EXPECT_EQ(form->tbxRate->text(), QStringLiteral("10"));
    EXPECT_EQ(form->Timer1->interval(), 10000);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->optGPS0->isChecked());
    EXPECT_EQ(GpsTrack().gGPSTrackMode, 0);
    EXPECT_TRUE(GpsReceiver::Instance().Active());
}

// The tracking option shown is the mode the poll tracks by: a click sets the
// one entry the poll reads, and the window opened again tracks by the map
// centre and shows so.
TEST_F(GpsWindowTest, TheTrackingOptionShownIsTheModeThePollReads)
{
    EXPECT_EQ(storedflags::ByName(QStringLiteral("GPS/TrackByCursor")), &storedflags::kGpsTrackByCursor);
    form->optGPS1->click();
    EXPECT_TRUE(storedflags::Read(storedflags::kGpsTrackByCursor));
    EXPECT_EQ(GpsTrack().gGPSTrackMode, 1);
    form->optGPS0->click();
    EXPECT_EQ(GpsTrack().gGPSTrackMode, 0);
    form->optGPS1->click();
    form->close();
    form = new frmOptionsGPS;
    form->Form_Load();
    EXPECT_TRUE(form->optGPS0->isChecked());
    EXPECT_FALSE(storedflags::Read(storedflags::kGpsTrackByCursor));
    // Loaded again over a window showing the cursor, it shows what it tracks by.
    form->optGPS1->click();
    form->Form_Load();
    EXPECT_EQ(form->optGPS1->isChecked(), storedflags::Read(storedflags::kGpsTrackByCursor));
}

// "GPS Settings...": the receiver's dialog shows the source and rate the
// receiver runs at, whatever the settings hold, and OK stores what it showed.
TEST_F(GpsWindowTest, TheReceiverDialogShowsWhatTheReceiverTakesAndOKStoresIt)
{
    struct Case {
        const char* source;
        const char* baud;
        int serial;  // the source shown and taken
        int rate;    // the rate shown and taken
    };
    const GpsSettings quiet = GpsReceiver::Instance().Settings();   // the port nobody listens on
    GpsReceiver::SetSettingsEditor([](GpsSettings& g) { return EditGpsSettings(g, frmOptionsGPS::Instance()); });
    SettingsStore& store = SettingsStore::instance();
    const QString app = Globals().AppTitle;
    const QString gps = QStringLiteral("GPS");
    for (const Case& c : {Case{"1", "2400", 1, 4800}, Case{"1", "19200", 1, 19200}, Case{"0", "1234", 0, 4800},
                          Case{"1.0", " 57600 ", 1, 57600}, Case{"2", "9600.0", 0, 9600}, Case{"1", "38400.5", 1, 4800}}) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.baud);
        store.SaveSetting(app, gps, QStringLiteral("Host"), quiet.host);
        store.SaveSetting(app, gps, QStringLiteral("Port"), quiet.port);
        store.SaveSetting(app, gps, QStringLiteral("Device"), dir.filePath(QStringLiteral("no-receiver")));
        store.SaveSetting(app, gps, QStringLiteral("Source"), QString::fromLatin1(c.source));
        store.SaveSetting(app, gps, QStringLiteral("Baud"), QString::fromLatin1(c.baud));
        GpsReceiver& rx = GpsReceiver::Instance();
        rx.SetClientApp(app);   // as the program's start does
        EXPECT_EQ(rx.Settings().source == GpsSettings::Source::Serial, c.serial == 1);
        EXPECT_EQ(rx.Settings().baud, c.rate);
        int shownSource = -1, shownRate = -1;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            opened = true;
            const auto* source = dlg->findChild<QComboBox*>(QStringLiteral("cboSource"));
            const auto* baud = dlg->findChild<QComboBox*>(QStringLiteral("cboBaud"));
            if (source && baud) {
                shownSource = source->currentIndex();
                shownRate = baud->currentText().toInt();
                // Each names the choice the walk of the settings windows judges.
                EXPECT_EQ(storedflags::ChoiceByName(source->property(storedflags::kChoiceProperty).toString()),
                          &storedflags::kGpsSource);
                EXPECT_EQ(storedflags::ChoiceByName(baud->property(storedflags::kChoiceProperty).toString()),
                          &storedflags::kGpsBaud);
            }
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        form->cmdGPS->click();
        ASSERT_TRUE(opened);
        EXPECT_EQ(shownSource, c.serial);
        EXPECT_EQ(shownRate, c.rate);
        EXPECT_EQ(storedflags::Read(storedflags::kGpsSource), c.serial);
        EXPECT_EQ(storedflags::Read(storedflags::kGpsBaud), c.rate);
        // OK stored what was shown, and the receiver runs at it.
        EXPECT_EQ(store.GetSetting(app, gps, QStringLiteral("Baud"), QString()), QString::number(c.rate));
        EXPECT_EQ(store.GetSetting(app, gps, QStringLiteral("Source"), QString()), QString::number(c.serial));
        EXPECT_EQ(rx.Settings().baud, c.rate);
        EXPECT_EQ(GpsReceiver::Stored(store, app).baud, c.rate);
    }
    GpsReceiver::SetSettingsEditor({});
    GpsReceiver::Instance().SetClientApp(QString());
    GpsReceiver::Instance().SetSettings(quiet);
}

// The rate box read as the user leaves it: a rate of 5 s to an hour, as a
// whole number, sets the poll; anything else (a leading-number reader polled
// "12abc" every 12 s, "3" every 5 s) is refused by the box's name and range,
// and the poll and the box keep the rate in force.
TEST_F(GpsWindowTest, TheRateBoxTakesOnlyARateOfItsRange)
{
    struct Case {
        const char* text;
        int ms;             // the poll afterwards
        const char* said;   // the message begins so; "" for the decimal comma's; nullptr when taken
    } cases[] = {
        {"7.5", 7500, nullptr},          {"", 7500, "Rate (s) is empty"},   {"3", 7500, "Rate (s) \"3\""},
        {"-5", 7500, "Rate (s) \"-5\""}, {"12abc", 7500, "Rate (s) \"12abc\""}, {"1e400", 7500, "Rate (s) \"1e400\""},
        {"nan", 7500, "Rate (s) \"nan\""}, {"3601", 7500, "Rate (s) \"3601\""}, {"3,5", 7500, ""},
        {" 60 ", 60000, nullptr},        {"5", 5000, nullptr},             {"3600", 3600000, nullptr},
    };
    QString inForce = form->tbxRate->text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        msg->Clear();
        form->tbxRate->setText(QString::fromLatin1(c.text));
        emit form->tbxRate->editingFinished();
        EXPECT_EQ(form->Timer1->interval(), c.ms);
        if (!c.said) {
            EXPECT_TRUE(msg->asked().empty());
            inForce = QString::fromLatin1(c.text);
            continue;
        }
        ASSERT_EQ(msg->asked().size(), 1u);
        const QString& said = msg->asked()[0].text;
        if (*c.said) {
            EXPECT_TRUE(said.startsWith(QLatin1String(c.said))) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QLatin1String("enter a number from 5 to 3600."))) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(QLatin1String("decimal point"))) << said.toStdString();
        }
        EXPECT_EQ(form->tbxRate->text(), inForce);
    }
}

TEST_F(GpsWindowTest, AValidFixShowsGreenAndIsLogged)
{
    Globals().gJobFilePath = QDir(dir.path()).filePath(QStringLiteral("Tower1.fmj"));
    GpsReceiver::Instance().Inject(kFix);
    form->Timer1_Timer();
    EXPECT_EQ(form->LightColour(), modGpsTrack::kGreen);
    EXPECT_FALSE(form->cmdSync->isEnabled());
    EXPECT_EQ(form->lbHDOP->text(), QStringLiteral("0.9"));
    EXPECT_EQ(form->lbSpeed->text(), QStringLiteral("25.78"));
    EXPECT_EQ(form->lbAzimuth->text(), QStringLiteral("084.4"));
    EXPECT_NEAR(form->GPSLatLon->LatDDeg(), 48.1173, 1e-4);
    EXPECT_NEAR(form->GPSLatLon->LonDDeg(), 11.5167, 1e-4);
    const QString log = QDir(dir.path()).filePath(QStringLiteral("tower1gps001"));
    ASSERT_EQ(modGpsTrack::Log().LogPath, log);
    QStringList lines = Lines(log);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], modGpsTrack::kLogHeader);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1994-03-23,12:35:19,48.1173,11.516666666666")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",3.1 W,8,0.9")));

    // The fix is lost: red, "Sync GPS" offered, nothing logged.
    GpsReceiver::Instance().Inject(Sentence("GPGGA,123520,,,,,0,00,99.9,,M,,M,,"));
    form->Timer1_Timer();
    EXPECT_EQ(form->LightColour(), modGpsTrack::kRed);
    EXPECT_TRUE(form->cmdSync->isEnabled());
    EXPECT_EQ(Lines(log).size(), 2);

    // A poor fix: yellow, logged.
    GpsReceiver::Instance().Inject(Sentence("GPGGA,123521,4807.038,N,01131.000,E,1,04,2.0,545.4,M,46.9,M,,"));
    form->Timer1_Timer();
    EXPECT_EQ(form->LightColour(), modGpsTrack::kYellow);
    EXPECT_EQ(Lines(log).size(), 3);

    // A wrong checksum changes nothing.
    GpsReceiver::Instance().Inject(
        "$GPGGA,123522,4907.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    form->Timer1_Timer();
    EXPECT_NEAR(form->GPSLatLon->LatDDeg(), 48.1173, 1e-4);
}

TEST_F(GpsWindowTest, WithoutAJobTheTrackIsNotLogged)
{
    GpsReceiver::Instance().Inject(kFix);
    form->Timer1_Timer();
    EXPECT_EQ(form->LightColour(), modGpsTrack::kGreen);
    EXPECT_FALSE(modGpsTrack::Log().LogStarted);
    EXPECT_EQ(form->lbStatus->text(), QStringLiteral("No job open: the track is not logged."));
    form->cmdMARK_Click();   // nothing to store into, no failure
    EXPECT_EQ(msg->asked().size(), 0u);
}

TEST_F(GpsWindowTest, MarkLocationStoresTheFixOnce)
{
    const QString dbPath = QDir(dir.path()).filePath(QStringLiteral("job.tdb"));
    {
        db::Database d(dbPath);
        d.Exec(QStringLiteral("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, "
                              "ShowDot Bit, ShowRing Bit, RingRadius single)"));
    }
    Globals().gJobDBPath = dbPath;
    form->cmdMARK_Click();   // no fix yet: nothing
    GpsReceiver::Instance().Inject(kFix);
    form->cmdMARK_Click();
    form->cmdMARK_Click();
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM markers"))->toInt(), 1);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT name FROM markers"))->toString(), QStringLiteral("GPS:12:35:19"));
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT lat FROM markers"))->toInt(), modGpsTrack::MarkerUnits(48.1173));
    EXPECT_TRUE(JobFiles().gJobChanged);
}

TEST_F(GpsWindowTest, LoadFileAddsTheTrailAndRefusesOtherFiles)
{
    const QString good = QDir(dir.path()).filePath(QStringLiteral("tower1gps001"));
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("other.csv"));
    for (const auto& [path, text] : {std::pair{good, modGpsTrack::kLogHeader + "\r\nd,t,30,-84,90,0,0,v,5,1\r\n"},
                                     std::pair{bad, QStringLiteral("a,b,c\r\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    dialogs->Queue(good);
    dialogs->Queue(bad);
    dialogs->QueueCancel();
    form->cmdLoadFile_Click();
    EXPECT_EQ(MapState().gGPSTrail.size(), 1u);
    form->cmdLoadFile_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Not a Valid GPS Log!"));
    EXPECT_EQ(msg->asked()[0].title, QStringLiteral("Error Opening File"));
    form->cmdLoadFile_Click();
    EXPECT_EQ(MapState().gGPSTrail.size(), 1u);
    // The logs have no extension: the dialog offers them.
    EXPECT_TRUE(dialogs->asked()[0].filter.contains(QStringLiteral("*gps")));
}

TEST_F(GpsWindowTest, ShutDownEmptiesTheTrailAndStopsTheReceiver)
{
    Globals().gJobFilePath = QDir(dir.path()).filePath(QStringLiteral("Tower1.fmj"));
    GpsReceiver::Instance().Inject(kFix);
    form->Timer1_Timer();
    MapState().gGPSTrail.resize(3);
    ASSERT_TRUE(modGpsTrack::Log().LogStarted);
    form->cmdOK_Click();
    EXPECT_FALSE(GpsReceiver::Instance().Active());
    EXPECT_TRUE(MapState().gGPSTrail.empty());
    EXPECT_FALSE(modGpsTrack::Log().LogStarted);
    EXPECT_EQ(frmOptionsGPS::Instance(), nullptr);
}

}  // namespace

// No button takes what the window shows: Return in the rate box presses
// none, "Sync GPS" (the first) least of all, and the rate typed is read.
TEST_F(GpsWindowTest, ReturnInTheRateBoxPressesNoButton)
{
    form->show();
    form->tbxRate->setFocus(Qt::TabFocusReason);
    form->tbxRate->setText(QStringLiteral("20"));
    EXPECT_EQ(ButtonsPressed(form, form->tbxRate, Qt::Key_Return), QStringList());
    EXPECT_EQ(form->Timer1->interval(), 20000);
}
