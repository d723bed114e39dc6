/*
 * Drives the database options dialog and its naming helpers against a temporary folder and a local
 * HTTP server that plays the update site. A fixture fills the folder with dated files, points the
 * global settings at the server and captures message boxes, so what the dialog did is read back
 * from labels, buttons, files and globals. Status checks and downloads finish through Qt events,
 * so a test must start one, wait until the dialog is idle and only then look at the rows. The
 * later tests leave the network alone and follow option values from the globals into the dialog
 * and back.
 */
#include "app/dbeditor/frmOptionsDB.h"
#include "app/dbeditor/modOptionsDB.h"

#include "app/core/modDatedNames.h"
#include "app/core/modGlobals.h"
#include "app/core/StoredFlags.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/core/LocalHttpServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A zip archive of stored entries written byte by byte, names exactly as
// given (the packer refuses unsafe names, an archive from outside need not).
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // CRC-32 in its bit-by-bit form: the register starts as all ones, takes the reflected
    // polynomial, and is complemented at the end, as the zip format expects.
    auto crc32 = [](const std::string& s) {
        uint32_t c = 0xFFFFFFFFu;
        // The byte must be unsigned: a signed char of 0x80 or more would be sign-extended and
        // disturb the upper 24 bits of the register.
        for (unsigned char b : s) {
            c ^= b;
            // Each round shifts out one bit; 0u - (c & 1u) is all ones for a set low bit and zero
            // otherwise, so the polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // Zip fields are little-endian whatever the host is: 0x21 goes out as the bytes 21 00.
    auto u16 = [](std::string& o, uint32_t v) {
        o += char(v & 0xFF);
        o += char((v >> 8) & 0xFF);
    };
    // Low half first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" mark of a local header.
    auto u32 = [&](std::string& o, uint32_t v) {
        u16(o, v & 0xFFFF);
        u16(o, v >> 16);
    };
    // Headers and data go straight to out while the directory records gather in central, because
    // the format puts the directory after all the entries.
    std::string out, central;
    for (const auto& [name, data] : entries) {
        // The offset has to be taken before this entry adds anything to out, since its directory
        // record must point at the start of the local header.
        const uint32_t offset = uint32_t(out.size()), crc = crc32(data), size = uint32_t(data.size());
        u32(out, 0x04034b50); u16(out, 10); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0x21);
        // A stored entry is not compressed, so both size fields hold the same number. The name
        // length is 16 bits wide, and the final zero says that no extra field follows.
        u32(out, crc); u32(out, size); u32(out, size); u16(out, uint32_t(name.size())); u16(out, 0);
        out += name + data;
        // The directory record repeats the local header's values; a reader may compare the two, so
        // a change to one belongs in the other as well.
        u32(central, 0x02014b50); u16(central, 20); u16(central, 10); u16(central, 0); u16(central, 0);
        u16(central, 0); u16(central, 0x21); u32(central, crc); u32(central, size); u32(central, size);
        u16(central, uint32_t(name.size())); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
        u32(central, 0); u32(central, offset);
        central += name;
    }
    // Where the directory starts, taken before it is appended; the end record below needs this
    // offset along with the directory's size.
    const uint32_t at = uint32_t(out.size());
    out += central;
    // The end record carries the entry count twice, for this disk and for the whole archive, each
    // in 16 bits.
    u32(out, 0x06054b50); u16(out, 0); u16(out, 0); u16(out, uint32_t(entries.size()));
    u16(out, uint32_t(entries.size())); u32(out, uint32_t(central.size())); u32(out, at); u16(out, 0);
    return out;
}

// Names go into the page unescaped, so they must not contain characters that mean something in
// HTML.
std::string Listing(const std::vector<std::string>& links)
{
    std::string page = "<html><body>\n";
    for (const auto& l : links)
        page += "<a href=\"" + l + "\">" + l + "</a><br>\n";
    return page + "</body></html>\n";
}

// Member order matters: box must exist before scoped is built from it. A dialog declared after the
// fixture is destroyed first, while the server and the message service are still there.
struct Fixture {
    QTemporaryDir dir;
    QString folder;
    LocalHttpServer server;
    std::shared_ptr<ScriptedMsgBoxService> box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped{box};

    Fixture()
    {
        // Clears what an earlier test left in the globals; it must come before the assignments
        // below or it would undo them.
        ResetGlobals();
        folder = dir.filePath(QStringLiteral("db"));
        QDir().mkpath(folder);
        auto& g = Globals();
        g.DatabaseFolder = folder;
        g.gUpdateServerURL = QString::fromStdString(server.Base());
        // Tests that need another time-out set it after building the fixture, before the dialog
        // starts a transfer.
        g.gDownloadTimeoutSec = 5;
        // These give the first three rows a local date; the fourth gets no file, which is why its
        // label reads "Unknown".
        Touch(QStringLiteral("2009_Jan_10.fmd"));
        Touch(QStringLiteral("2008_Dec_01.amd"));
        Touch(QStringLiteral("2008_Jan_01_Structure.rtr"));
        server.Set("/Orbalyx-FM/", {200, Listing({"2008_Nov_30.zip", "2009_Jan_10.zip"})});
        // The last three names carry later dates but are misshapen: a three-digit day, a hyphen
        // for an underscore, an upper-case extension. The tests expect 15 Jan 2009, so none of
        // them may win.
        server.Set("/Orbalyx-AM/",
                   {200, Listing({"AM_2008_Jun_01.zip", "AM_2009_Jan_15.zip", "AM_2010_Jan_150.zip",
                                  "AM_2011-Jan_15.zip", "AM_2012_Jan_15.ZIP"})});
        // One listing serves two rows, told apart by the prefix of the name.
        server.Set("/Orbalyx-opt/", {200, Listing({"ASR_2007_Mar_03.zip", "AIR_2010_Feb_02.zip"})});
    }
    ~Fixture() { ResetGlobals(); }
    void Touch(const QString& name)
    {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    // Hidden files are included so that a leftover with a dotted name would show up too; sorting
    // by name lets two listings be compared directly.
    QStringList Files() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// Events must be processed here for a transfer to make progress. The loop has no limit of its own,
// so it relies on the download time-out to end a silent transfer.
void WaitIdle(const frmOptionsDB& d)
{
    while (d.Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Texts are the whole label, prefix included; update tells whether the row's button is enabled.
struct RowShown {
    const char* local;
    const char* online;
    const char* status;
    bool update;
};

// Reads exactly four rows, so the list passed in must have at least four; the trace names the row
// that differs.
void ExpectRows(const frmOptionsDB& d, const std::vector<RowShown>& rows)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.lbLocal[i]->text(), QString::fromUtf8(rows[i].local));
        EXPECT_EQ(d.lbOnline[i]->text(), QString::fromUtf8(rows[i].online));
        EXPECT_EQ(d.lbStatus[i]->text(), QString::fromUtf8(rows[i].status));
        EXPECT_EQ(d.cmdUpdate[i]->isEnabled(), rows[i].update);
    }
}

}  // namespace

TEST(modOptionsDB, NamesAndDates)
{
    EXPECT_EQ(modOptionsDB::ArchiveName(QStringLiteral("AM_"), QDate(2009, 1, 15)),
              QStringLiteral("AM_2009_Jan_15.zip"));
    EXPECT_EQ(modOptionsDB::ArchiveName(QString(), QDate(2011, 12, 5)), QStringLiteral("2011_Dec_05.zip"));
    EXPECT_EQ(modOptionsDB::DateText(QDate(2009, 1, 5)), QStringLiteral("05 Jan 2009"));
    // Outer blanks go and a run of closing slashes becomes one, while an empty address stays empty
    // instead of turning into "/".
    EXPECT_EQ(modOptionsDB::WithSlash(QStringLiteral(" http://h/db// ")), QStringLiteral("http://h/db/"));
    EXPECT_EQ(modOptionsDB::WithSlash(QString()), QString());
    // A one-digit day does not make a dated name, so it gives the same "no date" as an empty path.
    EXPECT_EQ(modOptionsDB::LocalDateOf(QStringLiteral("/x/2009_Jan_1.fmd")), NoDateValue());
    EXPECT_EQ(modOptionsDB::LocalDateOf(QString()), NoDateValue());
}

TEST(frmOptionsDB, StatusThenUpdateUnpacksTheNewerArchive)
{
    Fixture f;
    f.server.Set("/Orbalyx-AM/AM_2009_Jan_15.zip", {200, StoredZip({{"2009_Jan_15.amd", "new AM data"}})});
    // Made on the heap because closing this window deletes it; the guarded pointer shows whether
    // that happened.
    auto* d = new frmOptionsDB;
    QPointer<frmOptionsDB> alive(d);
    d->UpdateStatus();
    WaitIdle(*d);
    // 01 Dec 2008 is older than 15 Jan 2009, so the second row offers an update. The third is
    // newer locally than on line and stays "OK"; the fourth has nothing local, so any on-line date
    // is news.
    ExpectRows(*d, {{"Local: 10 Jan 2009", "On Line: 10 Jan 2009", "OK", false},
                    {"Local: 01 Dec 2008", "On Line: 15 Jan 2009", "NEW!", true},
                    {"Local: 01 Jan 2008", "On Line: 03 Mar 2007", "OK", false},
                    {"Local: Unknown", "On Line: 02 Feb 2010", "NEW!", true}});

    d->cmdUpdate[1]->click();
    // The click only starts the download, so the dialog is still busy before any event has been
    // processed.
    EXPECT_TRUE(d->Busy());
    WaitIdle(*d);
    EXPECT_TRUE(f.box->asked().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The older AM file stays beside the new one, and the downloaded zip is gone.
    EXPECT_EQ(f.Files(), QStringList({"2008_Dec_01.amd", "2008_Jan_01_Structure.rtr", "2009_Jan_10.fmd",
                                      "2009_Jan_15.amd"}));
    QFile unpacked(QDir(f.folder).filePath(QStringLiteral("2009_Jan_15.amd")));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), QByteArray("new AM data"));
    // The row shows the new date without a second status check.
    EXPECT_EQ(d->lbLocal[1]->text(), QStringLiteral("Local: 15 Jan 2009"));
    EXPECT_EQ(d->lbStatus[1]->text(), QStringLiteral("OK"));
    EXPECT_FALSE(d->cmdUpdate[1]->isEnabled());
    d->cmdStatusOK->click();
    // Deferred deletion normally waits for an event loop, and the test body runs none, so it is
    // sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// The airport row's Update, the page's default, greyed until a newer
// database is on line says so on its tip and a line of the page; both go
// once one is.
TEST(frmOptionsDB, AGreyedUpdateSaysWhatItWaitsFor)
{
    Fixture f;
    auto* d = new frmOptionsDB;
    QPointer<frmOptionsDB> alive(d);
    // A child widget counts as visible only when its window is shown, so the checks on the line
    // below depend on this.
    d->show();
    auto* line = d->findChild<QLabel*>(QStringLiteral("lblUpdateWaits"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(d->cmdUpdate[3]->isDefault());
    EXPECT_FALSE(d->cmdUpdate[3]->isEnabled());
    EXPECT_TRUE(d->cmdUpdate[3]->toolTip().startsWith(QLatin1String("Waits for a newer airport database")));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), d->cmdUpdate[3]->toolTip());
    d->UpdateStatus();
    WaitIdle(*d);
    EXPECT_TRUE(d->cmdUpdate[3]->isEnabled());
    EXPECT_TRUE(d->cmdUpdate[3]->toolTip().isEmpty());
    EXPECT_FALSE(line->isVisible());
    d->cmdStatusOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(frmOptionsDB, FailedUpdatesSayWhyAndLeaveTheFolderAlone)
{
    struct Case {
        const char* what;
        LocalHttpServer::Reply reply;
        const char* message;
    };
    // In the last two cases the first entry is good and the second is refused, so an unchanged
    // folder also proves that nothing from a half-unpacked archive remains.
    const std::vector<Case> cases{
        {"missing archive", {404, "<html>Not Found</html>"}, "Error Downloading Database"},
        {"not a zip", {200, "PK\x03\x04 this is not an archive at all"}, "Error Unpacking Database"},
        {"entry leaving the folder", {200, StoredZip({{"2009_Jan_15.amd", "a"}, {"../x", "escaped"}})},
         "Error Unpacking Database"},
        {"name already taken", {200, StoredZip({{"2009_Jan_15.amd", "a"}, {"2008_Dec_01.amd", "b"}})},
         "Error Unpacking Database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.server.Set("/Orbalyx-AM/AM_2009_Jan_15.zip", c.reply);
        const QStringList before = f.Files();
        frmOptionsDB d;
        d.UpdateStatus();
        WaitIdle(d);
        ASSERT_TRUE(d.cmdUpdate[1]->isEnabled());
        d.cmdUpdate[1]->click();
        WaitIdle(d);
        ASSERT_EQ(f.box->asked().size(), 1u);
        EXPECT_EQ(f.box->asked()[0].text, QString::fromUtf8(c.message));
        // The low four bits hold the button set; the mask drops icon and other flags.
        EXPECT_EQ(f.box->asked()[0].buttons & 0xF, vbOKOnly);
        EXPECT_EQ(f.Files(), before);
        // Unpacked as named, "../x" would have landed here, one level above the database folder.
        EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("x"))));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The row is as it was: the archive is still offered.
        EXPECT_EQ(d.lbStatus[1]->text(), QStringLiteral("NEW!"));
        EXPECT_TRUE(d.cmdUpdate[1]->isEnabled());
    }
}

TEST(frmOptionsDB, SilentOrAbsentServerLeavesOnlineDatesUnknown)
{
    {
        // The AM listing never answers: it ends at the time-out, and the rest
        // of the server is not waited for again.
        Fixture f;
        Globals().gDownloadTimeoutSec = 1;
        f.server.Set("/Orbalyx-AM/", {200, "", true});
        frmOptionsDB d;
        d.UpdateStatus();
        WaitIdle(d);
        // The FM listing was already read, so its date stands. Without an on-line date, a row with
        // a local file reads "OK" and a row with neither reads "?".
        ExpectRows(d, {{"Local: 10 Jan 2009", "On Line: 10 Jan 2009", "OK", false},
                       {"Local: 01 Dec 2008", "On Line: Unknown", "OK", false},
                       {"Local: 01 Jan 2008", "On Line: Unknown", "OK", false},
                       {"Local: Unknown", "On Line: Unknown", "?", false}});
        EXPECT_TRUE(f.box->asked().empty());
    }
    {
        Fixture f;
        Globals().gUpdateServerURL = QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLocalPort());
        frmOptionsDB d;
        d.UpdateStatus();
        WaitIdle(d);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.lbOnline[i]->text(), QStringLiteral("On Line: Unknown"));
            EXPECT_FALSE(d.cmdUpdate[i]->isEnabled());
        }
        // A failed status check stays quiet, unlike a failed update, which shows a message.
        EXPECT_TRUE(f.box->asked().empty());
    }
}

TEST(frmOptionsDB, ClosingDuringADownloadAbandonsItCleanly)
{
    Fixture f;
    // A transfer that only its time-out would end: closing must not wait for it.
    Globals().gDownloadTimeoutSec = 3600;
    f.server.Set("/Orbalyx-AM/AM_2009_Jan_15.zip", {200, "", true});
    const QStringList before = f.Files();
    auto* d = new frmOptionsDB;
    QPointer<frmOptionsDB> alive(d);
    d->UpdateStatus();
    WaitIdle(*d);
    d->cmdUpdate[1]->click();
    ASSERT_TRUE(d->Busy());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    d->cmdStatusOK->click();
    // Checked before any event is processed: closing ends the transfer at once. The window can
    // still be read because its deletion is deferred.
    EXPECT_FALSE(d->Busy());
    // Gives anything still queued by the abandoned transfer a chance to arrive and do harm before
    // the final checks.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.box->asked().empty());
    EXPECT_EQ(f.Files(), before);   // no partial archive, nothing unpacked
}

TEST(frmOptionsDB, DefaultDatabaseOptions)
{
    Fixture f;
    auto& g = Globals();
    g.gDBoptLoadOnStartup = false;
    g.gDBoptMRUDef = true;
    g.gDBoptUseLocal = true;
    g.gDataFile = QStringLiteral("missing.fmd");
    {
        frmOptionsDB d;
        d.TabStrip1_Click(2);
        EXPECT_EQ(d.tbxDefDB->text(), QDir(f.folder).filePath(QStringLiteral("missing.fmd")));
        EXPECT_EQ(d.tbxDefDB->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_FALSE(d.btnOK->isEnabled());
        EXPECT_FALSE(d.btnApply->isEnabled());
        d.optMRUDef->click();   // neither option wants the file now
        EXPECT_TRUE(d.btnOK->isEnabled());
        EXPECT_TRUE(d.btnApply->isEnabled());
        // The colour follows whether the file exists, the buttons whether an option needs it; here
        // the file is still missing but no longer needed.
        EXPECT_EQ(d.tbxDefDB->palette().color(QPalette::Text), QColor(Qt::red));
        d.tbxDefDB->setText(QDir(f.folder).filePath(QStringLiteral("2009_Jan_10.fmd")));
        EXPECT_EQ(d.tbxDefDB->palette().color(QPalette::Text), QColor(Qt::black));
        d.optUseLocalDB->click();
        d.btnCancel->click();   // stores nothing
    }
    // Both boxes were clicked in the dialog, so values still true show that Cancel dropped the
    // changes.
    EXPECT_TRUE(g.gDBoptMRUDef);
    EXPECT_TRUE(g.gDBoptUseLocal);
    EXPECT_EQ(g.gDataFile, QStringLiteral("missing.fmd"));

    const QString other = f.dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // Opening for writing creates an empty file, enough for a check that it exists; the temporary
    // closes it at once.
    QFile(other + QStringLiteral("/2010_Feb_02.fmd")).open(QIODevice::WriteOnly);
    {
        frmOptionsDB d;
        d.optMRUDef->click();
        d.optUseLocalDB->click();
        d.tbxDefDB->setText(other + QStringLiteral("/2010_Feb_02.fmd"));
        d.btnApply->click();
    }
    EXPECT_FALSE(g.gDBoptMRUDef);
    EXPECT_FALSE(g.gDBoptUseLocal);
    // Apply splits the typed path into the folder and the bare file name.
    EXPECT_EQ(QDir(g.DatabaseFolder), QDir(other));
    EXPECT_EQ(g.gDataFile, QStringLiteral("2010_Feb_02.fmd"));

    {
        // With the most-recently-used rule on, Apply keeps folder and file.
        frmOptionsDB d;
        // The previous Apply stored this option as off, so one click turns it on again.
        d.optMRUDef->click();
        d.optLoadOnStartup->click();
        d.tbxDefDB->setText(f.folder + QStringLiteral("/2009_Jan_10.fmd"));
        d.btnOK->click();
    }
    EXPECT_TRUE(g.gDBoptMRUDef);
    EXPECT_TRUE(g.gDBoptLoadOnStartup);
    EXPECT_EQ(QDir(g.DatabaseFolder), QDir(other));
    EXPECT_EQ(g.gDataFile, QStringLiteral("2010_Feb_02.fmd"));
}

// Each option ticked over and OK'd is what the database code then reads, and
// what the window shows when it opens again; every tick names its option.
TEST(frmOptionsDB, EachOptionOKdIsWhatTheDatabaseCodeReads)
{
    Fixture f;
    auto& g = Globals();
    // An existing file, so OK stays enabled whichever options the loop below ends up ticking.
    g.gDataFile = QStringLiteral("2009_Jan_10.fmd");
    g.gDBoptLoadOnStartup = false;
    g.gDBoptMRUDef = true;
    g.gDBoptUseLocal = false;
    std::vector<std::pair<QString, bool>> chosen;
    {
        frmOptionsDB d;
        d.TabStrip1_Click(2);
        for (QCheckBox* box : d.findChildren<QCheckBox*>()) {
            const QString name = box->property(storedflags::kControlProperty).toString();
            // A box whose name is unknown must stop the test here, since the lookup is
            // dereferenced further down.
            ASSERT_NE(storedflags::ByName(name), nullptr) << box->text().toStdString() << " names " << name.toStdString();
            // A click flips the box, so every option ends opposite to the value set above and an
            // option that was never stored would be noticed.
            box->click();
            chosen.emplace_back(name, box->isChecked());
        }
        d.btnOK->click();
    }
    // Guards against the loop finding too few boxes and the checks below passing on nothing.
    ASSERT_EQ(chosen.size(), 3u);
    for (const auto& [name, ticked] : chosen)
        EXPECT_EQ(storedflags::Read(*storedflags::ByName(name)), ticked) << name.toStdString();
    EXPECT_TRUE(g.gDBoptLoadOnStartup);
    EXPECT_FALSE(g.gDBoptMRUDef);
    EXPECT_TRUE(g.gDBoptUseLocal);
    // A new window has only the stored options to start from, so matching ticks show the full
    // round trip.
    frmOptionsDB again;
    for (QCheckBox* box : again.findChildren<QCheckBox*>()) {
        const QString name = box->property(storedflags::kControlProperty).toString();
        const auto it = std::find_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.first == name; });
        ASSERT_NE(it, chosen.end()) << name.toStdString();
        EXPECT_EQ(box->isChecked(), it->second) << name.toStdString();
    }
}
