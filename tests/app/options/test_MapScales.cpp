#include "app/core/AppFolders.h"
#include "app/core/modGlobals.h"
#include "app/map/modMapScale.h"
#include "app/options/frmMapScales.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file as the layout table gives it, built byte by byte.
QByteArray ByHand(const std::array<long, 20>& fm, const std::array<long, 20>& am)
{
    QByteArray b;
    const auto text = [&b](const char* t, int width) {
        QByteArray s(t);
        b += s + QByteArray(width - s.size(), ' ');
    };
    const auto le = [&b](long v, int n) {
        for (int i = 0; i < n; ++i)
            b += char((static_cast<unsigned long>(v) >> (8 * i)) & 0xFF);
    };
    text("Zorvane, Inc.", 36);
    text("1", 16);
    le(40, 2);
    text("2", 20);
    for (int k = 0; k < 64; ++k)
        b += char(k);
    text("mapscales.bin", 72);
    text("Zorvane Mapscale file.", 256);
    for (long v : fm)
        le(v, 4);
    for (long v : am)
        le(v, 4);
    return b;
}

// The built-in lists, FM/TV and AM, positions 1..20.
const std::array<long, 20> kFM = {24000,   62500,   75000,   100000,  150000,  200000,  250000,
                                  500000,  750000,  1000000, 1250000, 1500000, 1750000, 2000000,
                                  2500000, 3000000, 3500000, 4000000, 4500000, 7500000};
const std::array<long, 20> kAM = {24000,   62500,   75000,   100000,  150000,  200000,  250000,
                                  500000,  750000,  1000000, 1250000, 1500000, 1750000, 2000000,
                                  2500000, 3500000, 5000000, 7500000, 15000000, 25000000};

class MapScalesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetGlobals();
        Globals().gUserFolder = dir.path();
        Globals().DataFolder = dir.filePath(QStringLiteral("shipped"));
    }
    void TearDown() override { ResetGlobals(); }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST_F(MapScalesTest, DefaultsAndOkWriteTheFileTheMapReads)
{
    frmMapScales f;
    EXPECT_EQ(f.tbxFMScale[9]->text(), QStringLiteral("1,000,000"));
    EXPECT_EQ(f.tbxAMScale[19]->text(), QStringLiteral("25,000,000"));
    f.tbxAMScale[0]->setText(QStringLiteral("30000"));
    f.cmdDefaults_Click();
    f.cmdOK_Click();
    QFile file(mapscaleoptions::UserScaleFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 626);
    EXPECT_EQ(bytes, ByHand(kFM, kAM));
    EXPECT_TRUE(boxes->asked().empty());

    // A changed list is what a new map reads, AM from its own column.
    frmMapScales g;
    g.tbxAMScale[19]->setText(QStringLiteral("30,000,000"));
    g.cmdOK_Click();
    const auto am = mapscale::LoadMapScales(mapscaleoptions::UserScaleFile(), ModeAM);
    EXPECT_EQ(am[19], 30'000'000);
    EXPECT_EQ(mapscale::LoadMapScales(mapscaleoptions::UserScaleFile(), ModeTV)[19], 7'500'000);
    frmMapScales h;
    EXPECT_EQ(h.tbxAMScale[19]->text(), QStringLiteral("30,000,000"));
}

// A scale typed into a box is taken only when the whole text is a whole
// number from 1 to 75,000,000, plain or grouped as the box shows it; OK
// refuses any other by the box's name and range (held to the range, "0" was
// written as 1 and "80000000" as 75,000,000 without a word; "3,5" as 35), and
// writes nothing. Leaving a box reformats only a scale it takes.
TEST_F(MapScalesTest, OKRefusesAScaleOutsideItsBoxByName)
{
    struct Case {
        int box;            // FM 0..19, AM 20..39
        const char* text;
        const char* said;   // the message begins so; "" for the decimal comma's
    };
    const Case cases[] = {
        {4, "", "FM scale 5 is empty"},                {4, "-5", "FM scale 5 \"-5\""},
        {4, "0", "FM scale 5 \"0\""},                  {4, "80000000", "FM scale 5 \"80000000\""},
        {4, "12abc", "FM scale 5 \"12abc\""},          {4, "1e400", "FM scale 5 \"1e400\""},
        {4, "nan", "FM scale 5 \"nan\""},              {4, "2500.5", "FM scale 5 \"2500.5\""},
        {4, "1,0000", ""},                             {4, "3,5", ""},
        {20, "wide", "AM scale 1 \"wide\""},           {39, "75,000,001", "AM scale 20 \"75,000,001\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " \"" + c.text + "\"");
        boxes->Clear();
        QFile::remove(mapscaleoptions::UserScaleFile());
        frmMapScales f;
        QLineEdit* box = c.box < 20 ? f.tbxFMScale[c.box] : f.tbxAMScale[c.box - 20];
        box->setText(QString::fromLatin1(c.text));
        emit box->editingFinished();
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
        f.cmdOK_Click();
        ASSERT_EQ(boxes->asked().size(), 1u);
        const QString& said = boxes->asked()[0].text;
        if (*c.said) {
            EXPECT_TRUE(said.startsWith(QLatin1String(c.said))) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QLatin1String("enter a whole number from 1 to 75000000."))) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(QLatin1String("decimal point"))) << said.toStdString();
        }
        EXPECT_FALSE(QFile::exists(mapscaleoptions::UserScaleFile()));
    }
    // Taken, plain or grouped, and shown grouped once the box is left.
    struct Taken {
        const char* text;
        const char* shown;
        long value;
    };
    for (const Taken& t : {Taken{"1000000", "1,000,000", 1'000'000}, Taken{" 1,000,000 ", "1,000,000", 1'000'000},
                           Taken{"75000000", "75,000,000", 75'000'000}, Taken{"1", "1", 1}}) {
        SCOPED_TRACE(t.text);
        boxes->Clear();
        frmMapScales f;
        f.tbxFMScale[4]->setText(QString::fromLatin1(t.text));
        emit f.tbxFMScale[4]->editingFinished();
        EXPECT_EQ(f.tbxFMScale[4]->text(), QString::fromLatin1(t.shown));
        f.cmdOK_Click();
        EXPECT_TRUE(boxes->asked().empty());
        EXPECT_EQ(mapscale::LoadMapScales(mapscaleoptions::UserScaleFile(), ModeFM)[4], t.value);
    }
}

TEST_F(MapScalesTest, AShortFileIsRefusedByNameAndTheNextListShown)
{
    QDir().mkpath(Globals().DataFolder);
    std::array<long, 20> shippedFM = kFM;
    shippedFM[0] = 12000;
    {
        QFile shipped(QDir(Globals().DataFolder).filePath(QStringLiteral("mapscales.bin")));
        ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
        shipped.write(ByHand(shippedFM, kAM));
    }
    struct Case {
        int bytes;     // the user file cut to this length
        bool refused;  // said, by name
    };
    // 626: whole; 625: the last AM value cut; 466: the head alone; 100: not
    // even a head. A whole file without the title is no scale file: passed over.
    for (const Case c : {Case{626, false}, Case{625, true}, Case{466, true}, Case{100, true}}) {
        boxes->Clear();
        QFile user(mapscaleoptions::UserScaleFile());
        ASSERT_TRUE(user.open(QIODevice::WriteOnly | QIODevice::Truncate));
        user.write(ByHand(kFM, kAM).left(c.bytes));
        user.close();
        EXPECT_EQ(mapscaleoptions::IsShortScaleFile(mapscaleoptions::UserScaleFile()), c.refused) << c.bytes;
        frmMapScales f;
        ASSERT_EQ(boxes->asked().size(), c.refused ? 1u : 0u) << c.bytes;
        if (c.refused) {
            EXPECT_TRUE(boxes->asked()[0].text.contains(QDir::toNativeSeparators(mapscaleoptions::UserScaleFile())));
            EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("(%1 of 626 bytes)").arg(c.bytes)));
        }
        // A refused user file leaves the shipped list to show.
        EXPECT_EQ(f.tbxFMScale[0]->text(), c.refused ? QStringLiteral("12,000") : QStringLiteral("24,000")) << c.bytes;
    }
    QByteArray untitled = ByHand(kFM, kAM);
    untitled.replace("Zorvane Mapscale file.", "zorvane mapscale file.");
    EXPECT_FALSE(mapscaleoptions::IsShortScaleFile(QStringLiteral("/nonexistent/mapscales.bin")));
    QFile user(mapscaleoptions::UserScaleFile());
    ASSERT_TRUE(user.open(QIODevice::WriteOnly | QIODevice::Truncate));
    user.write(untitled.left(600));
    user.close();
    EXPECT_FALSE(mapscaleoptions::IsShortScaleFile(mapscaleoptions::UserScaleFile()));
}

TEST_F(MapScalesTest, AnUnwritableFolderIsSaidAndTheDialogStaysOpen)
{
    // The per-user folder is a plain file: nothing can be created in it.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Globals().gUserFolder = blocked;
    frmMapScales f;
    f.cmdOK_Click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("Cannot write ")));
    EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("mapscales.bin")));
    EXPECT_NE(f.result(), QDialog::Accepted);
}

TEST_F(MapScalesTest, TheWindowOpensWhereItWasClosed)
{
    AppFolders::SetUserFolderOverride(dir.path().toStdString());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        frmMapScales f;
        f.move(area.left() + 37, area.top() + 53);
        f.cmdCancel->click();
    }
    frmMapScales again;
    EXPECT_EQ(again.pos(), QPoint(area.left() + 37, area.top() + 53));
    AppFolders::ResetOverrides();
}

TEST_F(MapScalesTest, EveryBoxShowsTheLargestScaleWhole)
{
    frmMapScales f;
    f.tbxAMScale[19]->setText(QStringLiteral("75,000,000"));
    f.show();
    f.resize(1, 1);   // as small as the layout lets the window be
    QApplication::processEvents();
    for (QLineEdit* box : {f.tbxAMScale[19], f.tbxFMScale[0]}) {
        // The text's own width fits inside the box's contents.
        const int needed = box->fontMetrics().horizontalAdvance(QStringLiteral("75,000,000"));
        EXPECT_GE(box->width(), needed + 4) << box->objectName().toStdString();
    }
}
