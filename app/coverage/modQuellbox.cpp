#include "app/coverage/modQuellbox.h"

#include "app/core/BasicVal.h"
#include "app/core/modGlobals.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

#include <unistd.h>

namespace modQuellbox {

using db::Database;
using db::OpenMode;
using db::Statement;

namespace {

std::optional<QString> SocketRequest(const QString& line)
{
    QLocalSocket s;
    s.connectToServer(ServerName());
    if (!s.waitForConnected(1000))
        return std::nullopt;
    s.write(line.toUtf8() + '\n');
    if (!s.waitForBytesWritten(1000))
        return std::nullopt;
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (!answer.contains('\n') && t.elapsed() < 3000) {
        if (!s.waitForReadyRead(3000 - static_cast<int>(t.elapsed())))
            break;
        answer += s.readAll();
    }
    if (!answer.contains('\n'))
        return std::nullopt;
    return QString::fromUtf8(answer.left(answer.indexOf('\n'))).trimmed();
}

bool StartProgram()
{
    const QString program = ServerProgram();
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

void PauseWithEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

Transport DefaultLink() { return Transport{SocketRequest, StartProgram, PauseWithEvents}; }

// "OK rest" gives rest; anything else nullopt.
std::optional<QString> Ok(const std::optional<QString>& answer)
{
    if (!answer)
        return std::nullopt;
    if (*answer == QLatin1String("OK"))
        return QString();
    if (answer->startsWith(QLatin1String("OK ")))
        return answer->mid(3);
    return std::nullopt;
}

bool Attach()
{
    const auto answer = Ok(Link().request(QStringLiteral("SETCLIENTAPP ") + Globals().AppTitle));
    State().mQuellboxAvailable = answer.has_value();
    return State().mQuellboxAvailable;
}

}  // namespace

Transport& Link()
{
    static Transport link = DefaultLink();
    return link;
}

void ResetLink() { Link() = DefaultLink(); }

QuellboxState& State()
{
    static QuellboxState s;
    return s;
}

void ResetState() { State() = QuellboxState{}; }

QString ServerName() { return QStringLiteral("orbalyx-quellbox01-%1").arg(static_cast<qulonglong>(::getuid())); }

QString ServerProgram()
{
    const QString here = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    for (const QString& candidate : {here + QStringLiteral("/Quellbox01"),
                                     here + QStringLiteral("/../../server/pathloss/Quellbox01")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("Quellbox01"));
}

bool InitQuellbox(bool startIfNeeded)
{
    if (Attach())
        return true;
    if (!startIfNeeded || !Link().startServer || !Link().startServer())
        return false;
    // The server needs a moment to open its socket.
    for (int i = 0; i < 50; ++i) {
        if (Link().pause)
            Link().pause(100);
        if (Attach())
            return true;
    }
    return false;
}

void RefreshQuellbox()
{
    if (!State().mQuellboxAvailable && !Attach()) {
        State().mQuellboxState = QStringLiteral("Not Processing");
        return;
    }
    const auto answer = Ok(Link().request(QStringLiteral("WORKLEFT")));
    if (!answer) {
        State().mQuellboxAvailable = false;
        State().mQuellboxState = QStringLiteral("Not Processing");
        return;
    }
    bool ok = false;
    const double left = answer->toDouble(&ok);
    State().mQuellboxState = ok && left > 0 ? QStringLiteral("Processing") : QStringLiteral("Not Processing");
}

void DoCommand(int command)
{
    const auto answer = Link().request(QStringLiteral("DOCOMMAND %1").arg(command));
    if (!answer) {
        State().mQuellboxAvailable = false;
        throw std::runtime_error("The path-loss server does not answer.");
    }
    if (!Ok(answer))
        throw std::runtime_error(("The path-loss server refused the command: " + *answer).toStdString());
}

std::optional<QString> RunStop()
{
    if (!State().mQuellboxAvailable)
        return std::nullopt;
    RefreshQuellbox();
    if (!State().mQuellboxAvailable)
        return std::nullopt;
    if (State().mQuellboxState == QLatin1String("Not Processing")) {
        DoCommand(Start_Processing);
        return QStringLiteral("Halt Processing");
    }
    DoCommand(Stop_Processing);
    return QStringLiteral("Start Processing");
}

// --- requests -------------------------------------------------------------------

double ChannelToMHz(int channel) { return 87.9 + 0.2 * (channel - 200); }

int RadiusForClass(const QString& stationClass)
{
    const QString c = stationClass.trimmed();
    if (c == QLatin1String("C"))
        return 150;
    if (c == QLatin1String("B") || c == QLatin1String("C0") || c == QLatin1String("C1"))
        return 125;
    if (c == QLatin1String("B1") || c == QLatin1String("C2") || c == QLatin1String("C3"))
        return 100;
    if (c == QLatin1String("A"))
        return 80;
    return 60;
}

int RadiusForTV6Erp(const QString& erpText)
{
    const double erp = Val(erpText.trimmed());
    if (erp == 100)
        return 150;
    if (erp > 10)
        return 110;
    if (erp > 1)
        return 80;
    return 60;
}

namespace {

// Single-precision text, as the conductivity map gives it.
QString SingleText(double v) { return QString::number(static_cast<float>(v), 'g', 7); }

}  // namespace

void WriteMapCentreRequest(SettingsStore& store, const QString& app, const MapCentreRequest& r)
{
    const QString itm = QStringLiteral("ITM"), site = QStringLiteral("SITE");
    if (r.cond_S_per_m)
        store.SaveSetting(app, itm, QStringLiteral("dCond"), SingleText(*r.cond_S_per_m));
    store.SaveSetting(app, site, QStringLiteral("tID"), r.jobName);
    store.SaveSetting(app, site, QStringLiteral("dLat"), SingleText(r.lat));
    store.SaveSetting(app, site, QStringLiteral("dLon"), SingleText(r.lon));
    store.SaveSetting(app, site, QStringLiteral("dFreq"), ChannelToMHz(r.channel));
    store.SaveSetting(app, site, QStringLiteral("Bound"), 1);
    store.SaveSetting(app, site, QStringLiteral("Model"), 0);
}

void WriteStationRequest(SettingsStore& store, const QString& app, const StationRequest& r)
{
    const QString itm = QStringLiteral("ITM"), site = QStringLiteral("SITE");
    store.SaveSetting(app, site, QStringLiteral("tID"), r.callsign.trimmed());
    store.SaveSetting(app, site, QStringLiteral("dLat"), r.lat);
    store.SaveSetting(app, site, QStringLiteral("dLon"), r.lon);
    store.SaveSetting(app, site, QStringLiteral("dTermHt"), 9);
    if (r.rcamsl_m) {
        store.SaveSetting(app, site, QStringLiteral("dStaHt"), *r.rcamsl_m);
        store.SaveSetting(app, site, QStringLiteral("dAntAMSL"), *r.rcamsl_m);
    }
    store.SaveSetting(app, site, QStringLiteral("dFreq"), r.freq_MHz);
    store.SaveSetting(app, site, QStringLiteral("iTres"), 1);
    store.SaveSetting(app, site, QStringLiteral("dRad"), r.radius_km);
    store.SaveSetting(app, site, QStringLiteral("dBres"), 15.0 / 3600.0);
    store.SaveSetting(app, itm, QStringLiteral("iHor"), QStringLiteral("1"));
    if (r.cond_S_per_m)
        store.SaveSetting(app, itm, QStringLiteral("dCond"), SingleText(*r.cond_S_per_m));
    store.SaveSetting(app, site, QStringLiteral("Bound"), 1);
    store.SaveSetting(app, site, QStringLiteral("Model"), 0);
    store.SaveSetting(app, site, QStringLiteral("AutoAdd"), true);
}

namespace {

// The named column of the current row, or nullopt when the table has none or it is NULL.
std::optional<QVariant> Column(Statement& st, const char* name)
{
    const int i = st.FindColumn(QString::fromLatin1(name));
    if (i < 0)
        return std::nullopt;
    QVariant v = st.GetValue(i);
    if (v.isNull())
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<StationRequest> FmStationRequest(const QString& jobDbPath, int applicationId)
{
    Database db(jobDbPath, OpenMode::ReadOnly);
    Statement st = db.Prepare(QStringLiteral("SELECT * FROM fm_data WHERE application_id = ?1"));
    st.Bind(1, applicationId);
    if (!st.Step())
        return std::nullopt;
    StationRequest r;
    if (auto v = Column(st, "fac_callsign"))
        r.callsign = v->toString();
    // The job tables keep coordinates in 1/14400 degree.
    if (auto v = Column(st, "lat"))
        r.lat = v->toDouble() / 14400.0;
    if (auto v = Column(st, "lon"))
        r.lon = v->toDouble() / 14400.0;
    if (auto v = Column(st, "rcamsl_horiz_mtr"))
        r.rcamsl_m = v->toDouble();
    if (auto v = Column(st, "station_channel"))
        r.freq_MHz = ChannelToMHz(v->toInt());
    r.radius_km = RadiusForClass(Column(st, "station_class").value_or(QVariant()).toString());
    return r;
}

std::optional<StationRequest> TV6StationRequest(const QString& jobDbPath, int applicationId)
{
    Database db(jobDbPath, OpenMode::ReadOnly);
    Statement st = db.Prepare(QStringLiteral("SELECT * FROM tv6_data WHERE application_id = ?1"));
    st.Bind(1, applicationId);
    if (!st.Step())
        return std::nullopt;
    StationRequest r;
    if (auto v = Column(st, "fac_callsign"))
        r.callsign = v->toString();
    if (auto v = Column(st, "lat"))
        r.lat = v->toDouble() / 14400.0;
    if (auto v = Column(st, "lon"))
        r.lon = v->toDouble() / 14400.0;
    r.freq_MHz = 85;
    r.radius_km = 60;
    if (db.TableExists(QStringLiteral("tv6x_data"))) {
        Statement x = db.Prepare(QStringLiteral("SELECT * FROM tv6x_data WHERE application_id = ?1"));
        x.Bind(1, applicationId);
        if (x.Step()) {
            if (auto v = Column(x, "rcamsl_horiz_mtr"))
                r.rcamsl_m = v->toDouble();
            r.radius_km = RadiusForTV6Erp(Column(x, "effective_erp").value_or(QVariant()).toString());
        }
    }
    return r;
}

}  // namespace modQuellbox
