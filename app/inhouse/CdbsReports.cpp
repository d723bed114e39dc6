/*
 * Writes two kinds of fixed-width text report from databases opened read-only: the coordination
 * status of one facility's applications, and the lists of four-letter call signs beginning with K
 * and W. Each Inhouse_ function asks for a file name, gathers the data, writes through
 * ReportWriter and ends with a message; an exception on the way is shown to the user instead. Data
 * is read before a writer is created, and Commit comes last, after every line has been written.
 * The call sign lists load their three sources into memory once and then look up every possible
 * call there.
 */
#include "app/inhouse/CdbsReports.h"

#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/inhouse/SourceDb.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ModInHouseTools {

namespace {

const QString kSection = QStringLiteral("InHouse");

// Lines go out in the single-byte code page of the report readers, CR LF ended.
class ReportWriter {
public:
    explicit ReportWriter(const QString& path) : file_(path) {}
    void Line(const QString& text = QString())
    {
        // Latin-1 gives one byte per character, so columns counted in the QString are also the
        // columns of the file. Characters outside Latin-1 do not survive the conversion.
        QByteArray bytes = text.toLatin1();
        bytes.append("\r\n");
        file_.write(bytes);
    }
    void Commit() { file_.Commit(); }

private:
    AtomicFile file_;
};

// Appends `field` so that it starts at `column` (counted from 1). A line that
// already reaches that column gets one space, so two values never run together.
void PlaceAt(QString& line, int column, const QString& field)
{
    // A line of 20 characters asked for column 26 gets 26 - 1 - 20 = 5 spaces. At exactly column -
    // 1 characters neither branch applies and the field follows directly.
    if (line.size() < column - 1)
        line += QString(column - 1 - line.size(), QLatin1Char(' '));
    else if (line.size() > column - 1)
        line += QLatin1Char(' ');
    line += field;
}

QString ShowError(const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what());
    MsgBox(text, vbOKOnly + vbExclamation, Globals().AppTitle);
    return text;
}


}  // namespace

// Both callers take an empty result as a cancelled dialog and stop without a message.
QString AskReportName()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Save Analysis To:");
    o.filter = QStringLiteral("Text File (*.txt)|*.txt");
    o.defaultSuffix = QStringLiteral("txt");
    o.confirmOverwrite = false;  // the report replaces a file of that name
    return modFileDialogs::GetSaveToDialog(o);
}

// --- international coordination status ---

QString IntlDate(const QVariant& value)
{
    const QString none = QStringLiteral("--/--/----");
    if (!value.isValid() || value.isNull())
        return none;
    // Typed dates are used as they are. Text is cut at the first space to drop a time of day and
    // tried as month/day/year, then as ISO on its first ten characters: "3/7/2004 0:00:00" and
    // "2004-03-07T00:00:00" both end as 03/07/2004.
    QDate d;
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        d = value.toDate();
    else {
        const QString t = value.toString().trimmed();
        const QString first = t.section(QLatin1Char(' '), 0, 0);
        d = QDate::fromString(first, QStringLiteral("M/d/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(first.left(10), Qt::ISODate);
    }
    // 30 December 1899 is day zero of OLE Automation dates, so a stored zero is printed as no
    // date.
    if (!d.isValid() || d == QDate(1899, 12, 30))
        return none;
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// Returns the whole report as lines, with heading and status key present even when the facility
// has no applications. Nothing is written here, so the caller can finish all database work before
// it opens the output.
QStringList IntlReportLines(std::int32_t facilityId, const QString& cdbsPath)
{
    QStringList out;
    out << QStringLiteral(" Facility ID: ") + QString::number(facilityId) << QString()
        << QStringLiteral("  App Ref     App      Cdn      Mex       Refer       Prop        Accept")
        << QStringLiteral("  Number      ID      Status   Status     Date        Date        Date")
        << QStringLiteral("===========  =======  =======  =======  ==========  ==========  ==========");

    db::Database d = sourcedb::OpenReadOnly(cdbsPath, QStringLiteral("CDBS database"));
    const QString what = QStringLiteral("CDBS database");
    sourcedb::RequireColumns(d, what, QStringLiteral("application"),
                   {QStringLiteral("facility_id"), QStringLiteral("application_id"), QStringLiteral("app_arn")});
    sourcedb::RequireColumns(d, what, QStringLiteral("intl_tracking"),
                   {QStringLiteral("application_id"), QStringLiteral("can_coord_status"),
                    QStringLiteral("mex_coord_status"), QStringLiteral("referred_date"),
                    QStringLiteral("proposed_date"), QStringLiteral("accepted_date")});

    struct App {
        qint64 id;
        QString arn;
    };
    QList<App> apps;
    {
        // The applications are read to the end in their own scope, so this query is finished
        // before the tracking lookups start.
        db::Statement q = d.Prepare(
            QStringLiteral("SELECT application_id, app_arn FROM application WHERE facility_id = ?1 ORDER BY rowid"));
        q.BindAll(static_cast<qint64>(facilityId));
        while (q.Step())
            apps.append({q.GetInt64(0), q.IsNull(1) ? QString() : q.GetText(1)});
    }
    db::Statement t = d.Prepare(QStringLiteral(
        "SELECT can_coord_status, mex_coord_status, referred_date, proposed_date, accepted_date "
        "FROM intl_tracking WHERE application_id = ?1 ORDER BY rowid LIMIT 1"));
    for (const App& a : apps) {
        // One prepared statement serves all applications; it has to be reset before a new id can
        // be bound to it.
        t.Reset();
        t.BindAll(a.id);
        // An application without a tracking row is left out of the report. Where there are several
        // rows, the query takes the one with the lowest rowid.
        if (!t.Step())
            continue;
        QString line = a.arn;
        PlaceAt(line, 14, QString::number(a.id));
        // The rule line's columns start at 1, 14, 23, 32, 41, 53 and 65. The status codes go to 26
        // and 35, three places in, which centres a single letter in a column seven wide.
        PlaceAt(line, 26, t.IsNull(0) ? QString() : t.GetText(0));
        PlaceAt(line, 35, t.IsNull(1) ? QString() : t.GetText(1));
        PlaceAt(line, 41, IntlDate(t.GetValue(2)));
        PlaceAt(line, 53, IntlDate(t.GetValue(3)));
        PlaceAt(line, 65, IntlDate(t.GetValue(4)));
        out << line;
    }
    out << QString() << QString() << QString() << QStringLiteral("    Status Key:")
        << QStringLiteral("        A - Negotiated priority; not notified in operation.")
        << QStringLiteral("        O - Notified in operation.")
        << QStringLiteral("        P - Notified proposed operation.")
        << QStringLiteral("        T - Informally coordinated proposal.")
        << QStringLiteral("        U - Not notified.") << QStringLiteral("        Z - Test record.");
    return out;
}

void Inhouse_MakeIntlFromFID(std::int32_t facilityId, const QString& cdbsPath)
{
    const QString path = AskReportName();
    if (path.isEmpty())
        return;
    try {
        // Built before the writer exists, so a database that cannot be read is reported without
        // the output file having been opened.
        const QStringList lines = IntlReportLines(facilityId, cdbsPath);
        ReportWriter w(path);
        for (const QString& l : lines)
            w.Line(l);
        w.Commit();
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    MsgBox(QStringLiteral("done"));
}

// --- unassigned call signs ---

QString ReservedCallListPath()
{
    // The user folder's Reserved_Call_List.db is the default handed to the settings lookup.
    return Settings().GetSetting(Globals().AppTitle, kSection, QStringLiteral("ReservedCallList"),
                                 QDir(Globals().gUserFolder).filePath(QStringLiteral("Reserved_Call_List.db")));
}

QString ListPublisher()
{
    return Settings().GetSetting(Globals().AppTitle, kSection, QStringLiteral("ListPublisher"), Globals().AppTitle);
}

QString LetterListPath(const QString& chosen, QChar letter)
{
    const QFileInfo f(chosen);
    // "calls.v2.txt" with K becomes "K_calls.v2.txt" in the same folder: completeBaseName keeps
    // the inner dots, and a name without a suffix gets no trailing dot.
    QString name = QString(letter) + QLatin1Char('_') + f.completeBaseName();
    if (!f.suffix().isEmpty())
        name += QLatin1Char('.') + f.suffix();
    return f.dir().filePath(name);
}

namespace {

const QString kHead1 = QStringLiteral("Call Primary   -FM     -LP     -TV     -CA     -LD     -DT     -CD    Other");
const QString kHead2 = QStringLiteral("Sign   FID     FID     FID     FID     FID     FID     FID     FID    Resvd");
// This line's length, 77 characters with the trailing space, is also the width Centred works with,
// so changing it moves the page footers.
const QString kHead3 =
    QStringLiteral("==== ======= ======= ======= ======= ======= ======= ======= ======= ======+ ");

// Centred on the width of the rule line, a half space going to the even side.
QString Centred(const QString& text)
{
    // nearbyint rounds halves to even in the default mode: a text of 28 characters gives (77 - 28)
    // / 2 = 24.5 and so 24 spaces. A text wider than the line gives a negative pad, which max
    // turns into none.
    const double pad = std::nearbyint((kHead3.size() - text.size()) / 2.0);
    return QString(static_cast<int>(std::max(0.0, pad)), QLatin1Char(' ')) + text;
}

// Filled once by LoadSources, after which each call sign line costs only hash lookups and no
// queries. Keys are trimmed and upper case, so lookups must use that form too.
struct CallSources {
    QHash<QString, qint64> facility;  // call sign with suffix -> first facility id
    QSet<QString> ship;
    QHash<QString, QString> reserved;  // call sign -> first resby
};

// One pass over each table in storage order, so "the first row" is the one the
// database holds first. Call signs compare by their trimmed upper-case text.
CallSources LoadSources(const UnassignedListInputs& in)
{
    CallSources s;
    db::Database cdbs = sourcedb::OpenReadOnly(in.cdbsPath, QStringLiteral("CDBS database"));
    db::Database ship = sourcedb::OpenReadOnly(in.shipPath, QStringLiteral("ship database"));
    db::Database rc = sourcedb::OpenReadOnly(in.reservedPath, QStringLiteral("reserved call list"));
    sourcedb::RequireColumns(cdbs, QStringLiteral("CDBS database"), QStringLiteral("facility"),
                   {QStringLiteral("fac_callsign"), QStringLiteral("facility_id")});
    sourcedb::RequireColumns(ship, QStringLiteral("ship database"), QStringLiteral("SH"), {QStringLiteral("callsign")});
    sourcedb::RequireColumns(rc, QStringLiteral("reserved call list"), QStringLiteral("RC"),
                   {QStringLiteral("callsign"), QStringLiteral("resby")});
    {
        db::Statement q = cdbs.Prepare(QStringLiteral("SELECT fac_callsign, facility_id FROM facility ORDER BY rowid"));
        while (q.Step()) {
            if (q.IsNull(0) || q.IsNull(1))
                continue;
            const QString call = q.GetText(0).trimmed().toUpper();
            // A later row with the same call sign is ignored; together with the rowid order this
            // keeps the first facility id.
            if (!s.facility.contains(call))
                s.facility.insert(call, q.GetInt64(1));
        }
    }
    {
        // No order is asked for, since only membership in the set matters.
        db::Statement q = ship.Prepare(QStringLiteral("SELECT callsign FROM SH"));
        while (q.Step())
            if (!q.IsNull(0))
                s.ship.insert(q.GetText(0).trimmed().toUpper());
    }
    {
        db::Statement q = rc.Prepare(QStringLiteral("SELECT callsign, resby FROM RC ORDER BY rowid"));
        while (q.Step()) {
            if (q.IsNull(0))
                continue;
            const QString call = q.GetText(0).trimmed().toUpper();
            if (!s.reserved.contains(call))
                s.reserved.insert(call, q.IsNull(1) ? QString() : q.GetText(1));
        }
    }
    return s;
}

// Builds one list line: the call, eight facility fields of eight characters each, then the remarks
// for ship and reserved calls. It relies on the call being upper case and untrimmed text not
// reaching it.
QString CallSignLine(const QString& call, const CallSources& s)
{
    // The order matches the heading columns, with the empty suffix standing under "Primary".
    static const char* const kSuffixes[8] = {"", "-FM", "-LP", "-TV", "-CA", "-LD", "-DT", "-CD"};
    QString line = call + QLatin1Char(' ');
    for (const char* suffix : kSuffixes) {
        const QString key = call + QLatin1String(suffix);
        QString field;
        // The plain key is tried first and the same key with a leading D only if that fails. With
        // 12345 stored under "DKABC-FM" alone, the -FM field of KABC reads "D12345".
        if (auto it = s.facility.constFind(key); it != s.facility.cend())
            field = QString::number(*it);
        else if (auto dt = s.facility.constFind(QLatin1Char('D') + key); dt != s.facility.cend())
            field = QLatin1Char('D') + QString::number(*dt);
        // Padded even when nothing was found, so the later fields stay under their headings; seven
        // characters still leave a space before the next one.
        line += field.leftJustified(8, QLatin1Char(' '));
    }
    if (s.ship.contains(call))
        line += QStringLiteral("COASTG");
    if (auto r = s.reserved.constFind(call); r != s.reserved.cend())
        line += *r;
    // Only blanks were added after the call, so no lookup contributed any text, and the padded
    // line is replaced by the notice.
    if (line.trimmed() == call)
        line = call + QStringLiteral(" <----This Call Sign May Be Available.");
    return line;
}

}  // namespace

// Writes both lists in one run. Returns false when goOn asks to stop, in which case neither writer
// is committed; database errors leave as exceptions.
bool WriteUnassignedCallSignLists(const UnassignedListInputs& in, const QString& kPath, const QString& wPath,
                                  const std::function<bool(int)>& goOn)
{
    // Loaded before either writer is created, so a source that fails to open ends the run before
    // any output is begun.
    const CallSources sources = LoadSources(in);
    const QString copyright = QString(QChar(0xA9)) + QString::number(in.year) + QLatin1Char(' ') + in.publisher;

    ReportWriter k(kPath);
    ReportWriter w(wPath);
    k.Line();
    int done = 0;
    for (const QChar first : {QLatin1Char('K'), QLatin1Char('W')}) {
        ReportWriter& out = first == QLatin1Char('K') ? k : w;
        auto heads = [&out] {
            out.Line(kHead1);
            out.Line(kHead2);
            out.Line(kHead3);
        };
        heads();
        int page = 1;
        int lines = 0;
        // Three letters give 26 x 26 x 26 = 17,576 calls per first letter. At 52 to a page that is
        // exactly 338 pages, so the last call also completes a page and gets its footer.
        for (char b = 'A'; b <= 'Z'; ++b)
            for (char c = 'A'; c <= 'Z'; ++c)
                for (char d = 'A'; d <= 'Z'; ++d) {
                    const QString call = QString(first) + QLatin1Char(b) + QLatin1Char(c) + QLatin1Char(d);
                    ++lines;
                    out.Line(CallSignLine(call, sources));
                    // A page holds two runs of the last letter, such as KAAA to KAAZ and KABA to
                    // KABZ, with a blank line between them.
                    if (lines == 26)
                        out.Line();
                    if (lines == 52) {
                        out.Line();
                        out.Line(Centred(QStringLiteral("Data Source: CDBS Facility Table, ULS l_Ship Database")));
                        out.Line(Centred(QStringLiteral("And other Government Sources")));
                        out.Line(Centred(copyright));
                        out.Line(Centred(QStringLiteral("--Page %1 of %2--").arg(page).arg(kCallSignPages)));
                        // Character 12 is the form feed that starts a new page on a printer.
                        out.Line(QString(QChar(12)));
                        lines = 0;
                        // Headings for the next page follow only while pages remain, so the file
                        // does not end with the headings of an empty page.
                        if (++page <= kCallSignPages)
                            heads();
                    }
                    // The count runs on across both letters, from 1 to 35,152. An empty goOn means
                    // no progress calls and no way to stop.
                    if (goOn && !goOn(++done))
                        return false;
                }
    }
    // Reached only when both lists are complete, so a stop during the W calls also leaves the
    // finished K list uncommitted.
    k.Commit();
    w.Commit();
    return true;
}

void Inhouse_MakeUnassignedCallSignList(const QString& cdbsPath, const QString& shipPath)
{
    const QString chosen = AskReportName();
    if (chosen.isEmpty())
        return;
    try {
        UnassignedListInputs in{cdbsPath, shipPath, ReservedCallListPath(), ListPublisher(),
                                QDate::currentDate().year()};
        // The chosen name is only a pattern: two files are written, with K_ and W_ put before it.
        WriteUnassignedCallSignLists(in, LetterListPath(chosen, QLatin1Char('K')),
                                     LetterListPath(chosen, QLatin1Char('W')));
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    MsgBox(QStringLiteral("done"));
}

}  // namespace ModInHouseTools
