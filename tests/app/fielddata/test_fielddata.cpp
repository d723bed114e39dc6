// The field measurement windows and the underlay registration window, driven
// through their controls with scripted file dialogs and message boxes.
#include "app/fielddata/frmCreateUnderlay.h"
#include "app/fielddata/frmFieldImport.h"
#include "app/fielddata/frmFieldInclude.h"
#include "app/fielddata/frmFieldKey.h"
#include "app/fielddata/frmFieldSelect.h"
#include "app/fielddata/frmFieldSetValues.h"
#include "app/fielddata/frmSelectUnderlays.h"
#include "app/fielddata/modFieldLayer.h"
#include "components/mapdata/fielddata/modFieldDataDisp.h"
#include "components/mapdata/underlay/UserUnderlay.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QToolButton>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include "tests/testmain/ButtonsPressed.h"

#include <memory>

using namespace fielddata;

namespace {

class FieldWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetState();
        SettingsStore settings(cfg.path());
        settings.SaveSetting("Common", "Folders", "FieldMeasFolder", QDir(home.path()).filePath("fm"));
        fieldlayer::Start(settings);
        ASSERT_TRUE(fieldlayer::Started());
    }
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = QDir(home.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QString Folder() const { return State().FieldMeasFolder; }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }

    QTemporaryDir cfg, home;
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedDialogService d{dialogs};
    ScopedMsgBoxService m{boxes};
};

}  // namespace

TEST_F(FieldWindows, UserFileImportKeepingOneOfTwoFrequenciesRoundTrips)
{
    const QString csv = Write("route7.csv", "-122.30,47.60,55.5,94.1\n"
                                            "-122.20,47.65,61.0,101.5\n"
                                            "-122.10,47.70,72.25,94.1\n");
    fieldwin::frmImport w;
    EXPECT_TRUE(w.optDataSource[1]->isChecked());   // "Nav-100" at first
    EXPECT_FALSE(w.Frame3->isEnabled());
    w.optDataSource[0]->click();
    EXPECT_TRUE(w.Frame3->isEnabled());
    w.optUnits[1]->click();
    // The frequency window with 94.1 checked.
    w.chooseFrequencies = [] {
        fieldwin::frmInclude inc;
        ASSERT_EQ(inc.List1->count(), 2);
        EXPECT_EQ(inc.List1->item(0)->text(), "101.5  : Range 60 to 62");
        EXPECT_EQ(inc.tbxGreaterThan->text(), "73.25");
        EXPECT_EQ(inc.tbxLessThan->text(), "54.5");
        // The range only shows the data's values: typing over it, as the
        // user would a bound, changes nothing OK could be thought to take.
        for (QLineEdit* box : {inc.tbxGreaterThan, inc.tbxLessThan}) {
            const QString shown = box->text();
            box->setFocus();
            box->selectAll();
            for (const char* key : {"-", "5"}) {
                QKeyEvent press(QEvent::KeyPress, key[0] == '-' ? Qt::Key_Minus : Qt::Key_5, Qt::NoModifier,
                                QString::fromLatin1(key));
                QCoreApplication::sendEvent(box, &press);
            }
            EXPECT_TRUE(box->isReadOnly());
            EXPECT_EQ(box->text(), shown);
        }
        inc.List1->item(1)->setCheckState(Qt::Checked);
        inc.cmdOK->click();
    };
    const QString out = QDir(Folder()).filePath("route7.bin");
    dialogs->Queue(csv);
    dialogs->Queue(out);
    w.cmdOpen->click();
    ASSERT_TRUE(QFile::exists(out));
    ASSERT_GE(dialogs->asked().size(), 2u);
    EXPECT_EQ(dialogs->asked()[1].fileName, "route7");   // proposed in the folder
    EXPECT_EQ(dialogs->asked()[1].initial, Folder());

    const FieldDataType back = GetFDData(out);
    ASSERT_EQ(back.NumRecs, 1);
    EXPECT_DOUBLE_EQ(back.Data[0].Val, 55.5);
    EXPECT_DOUBLE_EQ(back.Data[1].Val, 72.25);
    // The bounds cover every usable line, the left-out frequency's too.
    EXPECT_DOUBLE_EQ(GetFDBounds(out).NLat, 47.7);
    EXPECT_DOUBLE_EQ(GetFDBounds(out).WLon, -122.3);
}

TEST_F(FieldWindows, ImportWritesNothingWhenRefusedOrCancelled)
{
    const QString csv = Write("drive.csv", "-122.3,47.6,55,94.1\n");
    fieldwin::frmImport w;
    w.optDataSource[0]->click();
    w.tbxLonCol->setText("1");   // Lat 1, Lon 1: the column message
    w.InputFile = csv;
    w.FileOpened = true;
    EXPECT_TRUE(w.ImportStep().isEmpty());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text.section(QLatin1Char('\n'), 0, 0), "Lat/Lon/Data Column Selection Error");

    w.tbxLonCol->setText("0");
    struct Case {
        const char* what;
        std::function<void()> choose;
        bool saveCancelled;
    };
    const Case cases[] = {
        {"frequencies cancelled", [] { fieldwin::frmInclude inc; inc.cmdCancel->click(); }, false},
        {"nothing checked", [] { fieldwin::frmInclude inc; inc.cmdOK->click(); }, false},
        {"save cancelled", [] { fieldwin::frmInclude inc; inc.List1->item(0)->setCheckState(Qt::Checked); inc.cmdOK->click(); },
         true}};
    for (const Case& c : cases) {
        w.chooseFrequencies = c.choose;
        if (c.saveCancelled)
            dialogs->QueueCancel();
        EXPECT_TRUE(w.ImportStep().isEmpty()) << c.what;
    }
    EXPECT_TRUE(QDir(Folder()).entryList({"*.bin"}).isEmpty());

    // Closing the frequency window with its close box keeps every point.
    w.chooseFrequencies = [] { fieldwin::frmInclude inc; inc.close(); };
    dialogs->Queue(QDir(Folder()).filePath("drive.bin"));
    EXPECT_FALSE(w.ImportStep().isEmpty());
}

// A column box holds a field number of the user's file, counted from 0: a
// number below 0, past the reader's 255, a fraction or no number is refused
// naming the box and the columns it takes, and nothing is imported; a
// negative column read no line and 70000 was told only as a clash.
TEST_F(FieldWindows, AColumnOutsideTheFileIsRefusedNamingItsBox)
{
    const QString csv = Write("drive.csv", "-122.3,47.6,55,94.1\n");
    struct Case {
        const char* box;
        const char* typed;
    };
    const Case cases[] = {{"Lat Column", "-3"},    {"Lon Column", "70000"}, {"Data Column", "256"},
                          {"Freq Column", "-1"},   {"Freq Column", "2.5"},  {"Lat Column", ""},
                          {"Data Column", "x"},    {"Lon Column", "1e3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("frmImport's ") + c.box + " \"" + c.typed + "\"");
        fieldwin::frmImport w;
        w.optDataSource[0]->click();
        QLineEdit* box = nullptr;
        for (QGroupBox* g : w.findChildren<QGroupBox*>())
            if (g->title() == QLatin1String(c.box) + QLatin1Char(':'))
                box = g->findChild<QLineEdit*>();
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromLatin1(c.typed));
        bool asked = false;
        w.chooseFrequencies = [&] { asked = true; };
        w.InputFile = csv;
        w.FileOpened = true;
        boxes->Clear();
        EXPECT_TRUE(w.ImportStep().isEmpty());
        EXPECT_FALSE(asked);
        ASSERT_EQ(boxes->asked().size(), 1u);
        const QString said = boxes->asked()[0].text;
        EXPECT_TRUE(said.startsWith(QLatin1String(c.box))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("a whole number from 0 to 255"))) << said.toStdString();
    }
    // The range's ends are columns: 255 reads no line of this file, 0 the longitude.
    fieldwin::frmImport w;
    w.optDataSource[0]->click();
    w.tbxFreqCol->setText("255");
    boxes->Clear();
    w.chooseFrequencies = [] {};
    w.InputFile = csv;
    w.FileOpened = true;
    EXPECT_TRUE(w.ImportStep().isEmpty());
    EXPECT_TRUE(boxes->asked().empty());
}

// Columns typed into the shown window that place a point on one field twice
// are refused, at Open..., by the boxes' captions and their field below the
// column message; the first of them takes the focus with its text selected,
// and nothing is asked or imported. The Freq box is not among them.
TEST_F(FieldWindows, ColumnsSharingAFieldAreRefusedNamingTheirBoxes)
{
    const QString csv = Write("drive.csv", "-122.3,47.6,55,94.1\n");
    struct Case {
        const char *lat, *lon, *data, *freq;
        const char* named;   // the boxes, as the message names them
        const char* first;   // the box that takes the focus
    };
    const Case cases[] = {
        {"1", "1", "2", "3", "Lat Column and Lon Column read the same field, 1", "Lat Column"},
        {"2", "0", "2", "0", "Lat Column and Data Column read the same field, 2", "Lat Column"},
        {"0", "3", "3", "1", "Lon Column and Data Column read the same field, 3", "Lon Column"},
        {"4", "4", "4", "4", "Lat Column, Lon Column and Data Column read the same field, 4", "Lat Column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + c.lon + c.data + c.freq);
        fieldwin::frmImport w;
        bool asked = false;
        w.chooseFrequencies = [&] { asked = true; };
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.optDataSource[0], Qt::LeftButton);
        const std::pair<QLineEdit*, const char*> typed[] = {
            {w.tbxLatCol, c.lat}, {w.tbxLonCol, c.lon}, {w.tbxDataCol, c.data}, {w.tbxFreqCol, c.freq}};
        for (const auto& [box, text] : typed) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(text));
        }
        boxes->Clear();
        dialogs->Queue(csv);
        QTest::mouseClick(w.cmdOpen, Qt::LeftButton);
        ASSERT_EQ(boxes->asked().size(), 1u);
        const QString said = boxes->asked()[0].text;
        EXPECT_EQ(said.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Lat/Lon/Data Column Selection Error"));
        EXPECT_TRUE(said.contains(QLatin1String(c.named))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("Freq"))) << said.toStdString();
        auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(qobject_cast<QGroupBox*>(focused->parentWidget())->title(), QLatin1String(c.first) + QLatin1Char(':'));
        EXPECT_EQ(focused->selectedText(), focused->text());
        EXPECT_FALSE(asked);
        EXPECT_TRUE(QDir(Folder()).entryList({"*.bin"}).isEmpty());
    }
}

TEST_F(FieldWindows, ReceiverImportUsesItsFormat)
{
    const QString txt = Write("hd.txt", "-82500000\t35250000\t0\t0\t0\t0\t0\t99.9\t70\n");
    fieldwin::frmImport w;
    w.optDataSource[2]->click();
    w.tbxLatCol->setText("junk");   // not used for receivers
    w.chooseFrequencies = [] { fieldwin::frmInclude inc; inc.close(); };
    w.InputFile = txt;
    w.FileOpened = true;
    dialogs->Queue(QDir(Folder()).filePath("hd.bin"));
    const QString out = w.ImportStep();
    ASSERT_FALSE(out.isEmpty());
    const FieldDataType back = GetFDData(out);
    ASSERT_EQ(back.NumRecs, 0);
    EXPECT_DOUBLE_EQ(back.Data[0].Val, 70);
    EXPECT_FLOAT_EQ(back.Data[0].Freq, 99.9f);
}

TEST_F(FieldWindows, SelectionAppliesOnOkOnly)
{
    auto set = [](double val) {
        FieldDataType d;
        FieldTestDataType p;
        p.Lat = 47.5;
        p.Lon = -122;
        p.Val = val;
        d.Data = {p, p};
        d.NumRecs = 1;
        return d;
    };
    WriteFDFile(QDir(Folder()).filePath("a.bin"), DataFileHeader{{47.6, 47.4, -121.9, -122.1}, {}, {}, 1, 0, 2}, set(95));
    WriteFDFile(QDir(Folder()).filePath("b.bin"), DataFileHeader{{47.6, 47.4, -121.9, -122.1}, {}, {}, 1, 0, 2}, set(45));
    fieldlayer::SetView(48, -121, 47, -123);
    fieldwin::frmSelect w;
    ASSERT_EQ(w.lstData->count(), 2);
    EXPECT_FALSE(w.cmdAdd->isEnabled());   // until the list takes the focus
    w.lstData->setCurrentRow(0);
    w.cmdAdd_Click();
    w.cmdCancel->click();
    EXPECT_TRUE(State().SelectedSets.isEmpty());
    EXPECT_EQ(State().DisplayList.NumRecs, 0);
    w.UpdateWindowList();   // a pending Add survives a rebuild
    ASSERT_EQ(w.lstSelected->count(), 1);
    EXPECT_EQ(w.lstData->count(), 1);
    w.cmdOK->click();
    EXPECT_EQ(State().SelectedSets, QStringList{"a.bin"});
    EXPECT_EQ(State().DisplayList.NumRecs, 2);

    // The legend lists the applied sets, one a line; a switched-off range is empty.
    State().ValueKey.Color[2] = -1;
    fieldwin::frmKey* k = fieldlayer::KeyForm();
    EXPECT_EQ(k->tbxUsing->toPlainText(), "a.bin\n");
    EXPECT_TRUE(k->lblVal[2]->text().isEmpty());
    EXPECT_EQ(k->lblVal[0]->text(), "100");
    delete k;
}

// "Select Data to Display" opened as the map's field layer opens it, with
// nothing it can offer: the available list says why in a greyed line, and
// Add and OK with it take nothing.
TEST_F(FieldWindows, AnEmptyChoiceIsToldInTheListAndNothingIsTaken)
{
    const auto set = [] {
        FieldDataType d;
        FieldTestDataType p;
        p.Lat = 40.5;
        p.Lon = -100.25;
        p.Val = 60;
        d.Data = {p, p};
        d.NumRecs = 1;
        return d;
    };
    struct Case {
        const char* folder;
        void (*fill)(const QString& folder, const FieldDataType& d);
        QString said;
        int told;   // message boxes naming unread files
    };
    const Case cases[] = {
        {"none", [](const QString&, const FieldDataType&) {}, QStringLiteral("No measurement data sets in this job"), 0},
        {"bad",
         [](const QString& folder, const FieldDataType&) {
             QDir().mkpath(folder);
             QFile f(QDir(folder).filePath(QStringLiteral("torn.bin")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a data set");
         },
         QStringLiteral("No measurement data set of this job could be read"), 1},
        {"away",
         [](const QString& folder, const FieldDataType& d) {
             QDir().mkpath(folder);
             WriteFDFile(QDir(folder).filePath(QStringLiteral("kansas.bin")),
                         DataFileHeader{{40.6, 40.4, -100.1, -100.4}, {}, {}, 1, 0, 2}, d);
         },
         QStringLiteral("No measurement data set in the map view"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        State().FieldMeasFolder = QDir(home.path()).filePath(QString::fromLatin1(c.folder));
        c.fill(State().FieldMeasFolder, set());
        State().SelectedSets.clear();
        State().DisplayList = {};
        boxes->Clear();
        fieldlayer::SetView(48, -121, 47, -123);
        fieldlayer::SelectWindow().lstSelected->clear();
        QStringList seen;
        int flags = -1;
        QTimer::singleShot(0, [&] {
            fieldwin::frmSelect& w = fieldlayer::SelectWindow();
            for (int i = 0; i < w.lstData->count(); ++i)
                seen << w.lstData->item(i)->text();
            if (w.lstData->count() > 0)
                flags = static_cast<int>(w.lstData->item(0)->flags());
            w.lstData->setCurrentRow(0);
            w.cmdAdd_Click();
            seen << QString::number(w.lstSelected->count());
            w.cmdOK->click();
        });
        fieldlayer::ShowSelectFrm(true);
        EXPECT_EQ(seen, (QStringList{c.said, QStringLiteral("0")}));
        EXPECT_EQ(flags, static_cast<int>(Qt::NoItemFlags));
        EXPECT_TRUE(State().SelectedSets.isEmpty());
        EXPECT_EQ(State().DisplayList.NumRecs, 0);
        EXPECT_EQ(static_cast<int>(boxes->asked().size()), c.told);
    }
}

TEST_F(FieldWindows, LegendFlagsAndDots)
{
    std::unique_ptr<fieldwin::frmKey> k(fieldlayer::KeyForm());
    EXPECT_TRUE(k->optDotSize[1]->isChecked());
    EXPECT_EQ(k->DotSize, 30);
    EXPECT_FALSE(k->ShowColor || k->ShowSelector || k->NeedsRefresh);
    k->optDotSize[3]->click();
    EXPECT_EQ(k->DotSize, 8);
    EXPECT_TRUE(k->NeedsRefresh);
    k->optDotSize[3]->click();
    EXPECT_FALSE(k->NeedsRefresh);
    for (int i = 0; i < 8; ++i)
        k->CmdDotFill->click();
    EXPECT_EQ(State().DotFillStyle, 0);
    k->CmdDotFill->click();
    EXPECT_EQ(State().DotFillStyle, 1);
    k->cmdColor->click();
    k->cmdSource->click();
    k->Init();   // clears unread requests
    EXPECT_FALSE(k->ShowColor || k->ShowSelector || k->NeedsRefresh);
    EXPECT_EQ(k->DotSize, 8);   // kept between Init calls
    std::unique_ptr<fieldwin::frmKey> other(fieldlayer::KeyForm());
    EXPECT_NE(other.get(), k.get());
}

TEST_F(FieldWindows, ValueRangesOkCancelDefaultAndSaveAs)
{
    {
        fieldwin::frmSetValues w;
        w.tbxGreaterThan[3]->setText("95");
        EXPECT_TRUE(w.tbxGreaterThan_Validate(3));
        EXPECT_EQ(w.tbxGreaterThan[1]->text(), "97");
        w.cbxDisable[4]->click();
        w.optUnits[1]->click();
        w.cmdCancel->click();
    }
    EXPECT_EQ(State().ValueKey.GreaterThan[3], 70);
    EXPECT_EQ(State().ValueKey.Units, "dB(uV/m)");
    {
        fieldwin::frmSetValues w;
        w.tbxGreaterThan[0]->setText("abc");
        w.cmdOK->click();   // a box that is no number keeps the window open
        EXPECT_EQ(w.result(), 0);
        w.tbxGreaterThan[0]->setText("110");
        EXPECT_TRUE(w.tbxGreaterThan_Validate(0));   // as leaving the box does
        w.cbxDisable[3]->click();
        dialogs->Queue(QColor(255, 0, 0));
        w.shape1[5]->click();
        w.cmdDefault->click();   // writes the table in force, not the edits
        dialogs->Queue(QDir(home.path()).filePath("Night drive.val"));
        w.cmdSaveAs->click();
        EXPECT_EQ(w.Working.Name, "Night drive");
        w.cmdOK->click();
    }
    EXPECT_EQ(State().ValueKey.GreaterThan[0], 110);
    EXPECT_EQ(State().ValueKey.Color[3], -1);
    EXPECT_EQ(State().ValueKey.Color[5], 0x000000FF);
    ValueKeyType def, saved;
    ASSERT_TRUE(GetValueData(DefaultKeyPath(), def));
    EXPECT_EQ(def.GreaterThan[0], 100);
    EXPECT_EQ(def.Name, "Default");
    ASSERT_TRUE(GetValueData(QDir(home.path()).filePath("Night drive.val"), saved));
    EXPECT_EQ(saved.Name, "Night drive");
    EXPECT_EQ(saved.GreaterThan[0], 110);
}

// The underlay choice with no underlay registered, and with one away from
// the view: the available list says which, greyed, and OK takes nothing.
TEST_F(FieldWindows, AnEmptyUnderlayChoiceIsToldInTheList)
{
    SettingsStore settings(cfg.path());
    settings.SaveSetting("Common", "Folders", "UnderlayFolder", QDir(home.path()).filePath("ul"));
    userunderlay::ResetState();
    userunderlay::Init(settings, QDir(home.path()).filePath("work"));
    userunderlay::State().view = {47.7, 47.5, -122.2, -122.5};
    {
        underlaywin::frmSelect sel;
        ASSERT_EQ(sel.lstUnderlays->count(), 1);
        EXPECT_EQ(sel.lstUnderlays->item(0)->text(), "No user underlays registered");
        EXPECT_EQ(sel.lstUnderlays->item(0)->flags(), Qt::NoItemFlags);
        sel.lstUnderlays->setCurrentRow(0);
        sel.cmdAdd->click();
        sel.cmdOK->click();
        EXPECT_TRUE(userunderlay::State().selection.isEmpty());
    }
    userunderlay::UnderlayType away;
    away.UnderlayName = QDir(home.path()).filePath("ul/bay.uly");
    away.NLat = 38.0;
    away.SLat = 37.5;
    away.ELon = -122.0;
    away.WLon = -122.6;
    userunderlay::State().userList.push_back(away);
    underlaywin::frmSelect sel;
    ASSERT_EQ(sel.lstUnderlays->count(), 1);
    EXPECT_EQ(sel.lstUnderlays->item(0)->text(), "No user underlay in the map view");
    EXPECT_TRUE(boxes->asked().empty());
}

// OK after a slip in a bound: refused naming the row, with what was typed;
// the window stays open and the table in force is unchanged. A negative bound
// (dB(mW), a relative scale) and the range's ends are taken as typed, the
// box typed in and not yet left too.
TEST_F(FieldWindows, ValueRangesOkRefusesABadBoundByItsRow)
{
    struct Case {
        int box;
        const char* text;
        const char* caption;   // nullptr: taken
    };
    const Case cases[] = {
        {0, "", "Greater Than or Equal To, row 7"},
        {3, "nan", "Greater Than or Equal To, row 4"},
        {6, "1e309", "Greater Than or Equal To, row 1"},
        {2, "62.5", "Greater Than or Equal To, row 5"},
        {6, "10000", "Greater Than or Equal To, row 1"},
        {1, "-1000", "Greater Than or Equal To, row 6"},
        {6, "9999", nullptr},
        {0, "-5", nullptr},
        {0, "-999", nullptr},
    };
    const ValueKeyType start = State().ValueKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + (c.caption ? c.caption : "a box taking it"));
        State().ValueKey = start;
        boxes->Clear();
        fieldwin::frmSetValues w;
        w.show();
        QLineEdit* box = w.tbxGreaterThan[static_cast<std::size_t>(c.box)];
        box->setText(QString::fromLatin1(c.text));
        boxes->QueueAnswer(vbOK);
        w.cmdOK->click();
        if (c.caption) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            const QString said = boxes->asked()[0].text;
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.caption))) << said.toStdString();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(State().ValueKey.GreaterThan, start.GreaterThan);
        } else {
            EXPECT_TRUE(boxes->asked().empty());
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(State().ValueKey.GreaterThan[static_cast<std::size_t>(c.box)],
                      QString::fromLatin1(c.text).toInt());
        }
    }
    State().ValueKey = start;
}

// The user's roads through the value ranges: a box clicked, its text
// selected and a bound typed key by key, a second box the same, then OK
// clicked, Enter pressed, or Cancel. OK and Enter keep every bound as typed
// (each pushing its neighbours as leaving its box does), however the focus
// went (keys typed into a box of a window not yet active move it nowhere);
// Cancel keeps none. Enter writes no default table.
TEST_F(FieldWindows, ValueRangesKeepEveryBoundTypedOnTheUsersRoad)
{
    enum class Close { OkClicked, Enter, Cancel };
    struct Case {
        const char* road;
        int first, second;                 // boxes, 0 the top range
        const char *firstText, *secondText;
        Close close;
        bool clicked = true;   // each box clicked before it is typed into
    };
    const Case cases[] = {
        {"rows 7 and 4, OK", 0, 3, "105", "66", Close::OkClicked},
        {"rows 4 and 7, OK", 3, 0, "66", "105", Close::OkClicked},
        {"rows 2 and 6, Enter", 5, 1, "38", "91", Close::Enter},
        {"rows 7 and 4, Cancel", 0, 3, "105", "66", Close::Cancel},
        {"rows 7 and 4 typed where the focus is not, OK", 0, 3, "105", "66", Close::OkClicked, false},
        {"rows 4 and 1 typed where the focus is not, Enter", 3, 6, "95", "12", Close::Enter, false},
        {"row 6 lowered past the rows below, row 1 typed, where the focus is not, OK", 1, 6, "45", "30",
         Close::OkClicked, false},
    };
    const ValueKeyType start = State().ValueKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        State().ValueKey = start;
        boxes->Clear();
        const QByteArray defaultTable = ReadAll(DefaultKeyPath());
        fieldwin::frmSetValues w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const auto type = [&](int i, const char* text) {
            QLineEdit* box = w.tbxGreaterThan[static_cast<std::size_t>(i)];
            if (c.clicked)
                QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(text));
        };
        type(c.first, c.firstText);
        type(c.second, c.secondText);
        if (c.close == Close::OkClicked)
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        else if (c.close == Close::Enter)
            QTest::keyClick(w.tbxGreaterThan[static_cast<std::size_t>(c.second)], Qt::Key_Return);
        else
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(boxes->asked().empty());
        EXPECT_TRUE(ReadAll(DefaultKeyPath()) == defaultTable) << "the default table was written";
        std::array<std::int16_t, 7> expected = start.GreaterThan;
        if (c.close != Close::Cancel) {
            ASSERT_TRUE(SetBound(expected, c.first, QString::fromLatin1(c.firstText)));
            ASSERT_TRUE(SetBound(expected, c.second, QString::fromLatin1(c.secondText)));
            EXPECT_EQ(State().ValueKey.GreaterThan[static_cast<std::size_t>(c.second)],
                      QString::fromLatin1(c.secondText).toInt());
        }
        EXPECT_EQ(State().ValueKey.GreaterThan, expected);
    }
    State().ValueKey = start;
}

TEST_F(FieldWindows, RegisterBitmapAsUnderlay)
{
    SettingsStore settings(cfg.path());
    settings.SaveSetting("Common", "Folders", "UnderlayFolder", QDir(home.path()).filePath("ul"));
    userunderlay::ResetState();
    userunderlay::Init(settings, QDir(home.path()).filePath("work"));
    userunderlay::State().view = {47.7, 47.5, -122.2, -122.5};
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString bmp = QDir(home.path()).filePath("lake.bmp");
    ASSERT_TRUE(img.save(bmp, "BMP"));

    underlaywin::frmCreate w;
    int relisted = 0;
    w.registered = [&] { userunderlay::Init(settings, QDir(home.path()).filePath("work")); ++relisted; };
    w.tbxBMPFile->setText("  " + bmp + "  ");
    // Saving at once takes the corners shown, the map's view.
    const QString uly = QDir(userunderlay::State().underlayFolder).filePath("lake.uly");
    dialogs->Queue(uly);
    w.cmdOK->click();
    ASSERT_TRUE(QFile::exists(uly));
    EXPECT_EQ(userunderlay::ReadBrand(uly), (userunderlay::Bounds_Type{47.7, 47.5, -122.2, -122.5}));
    EXPECT_EQ(relisted, 1);
    EXPECT_EQ(userunderlay::CurrentDisplayList().size(), 1u);

    // Chosen in the selection window, the picture is unpacked and shown.
    underlaywin::frmSelect sel;
    ASSERT_EQ(sel.lstUnderlays->count(), 1);
    sel.lstUnderlays->setCurrentRow(0);
    sel.cmdAdd->click();
    // None left to offer: the list says so in a greyed line Add leaves alone.
    ASSERT_EQ(sel.lstUnderlays->count(), 1);
    EXPECT_EQ(sel.lstUnderlays->item(0)->text(), "No other user underlay in the map view");
    EXPECT_EQ(sel.lstUnderlays->item(0)->flags(), Qt::NoItemFlags);
    sel.lstUnderlays->setCurrentRow(0);
    sel.cmdAdd->click();
    EXPECT_EQ(sel.lstSelected->count(), 1);
    sel.cmdCancel->click();
    EXPECT_FALSE(userunderlay::CurrentDisplayList()[0].Show);
    sel.cmdOK->click();
    ASSERT_TRUE(userunderlay::CurrentDisplayList()[0].Show);
    EXPECT_EQ(QImage(userunderlay::CurrentDisplayList()[0].BMPName).size(), QSize(4, 4));

    w.LatLonSW->setLatDDeg(47.7);   // equal latitudes
    w.cmdOK->click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "Boundary Error.");
    EXPECT_EQ(relisted, 1);
}

// Tools > Register Bitmap... as the user goes: a bitmap named, one corner box given a text by
// paste or keys, Tab, Save. Each box is read whole at Save: a text that is no part of its corner is
// refused naming the corner and the box, and nothing is asked or written (never the corner the box
// held before); a place written whole is saved as written. Save with no bitmap named says so.
TEST_F(FieldWindows, RegisterBitmapReadsEveryCornerBoxWholeBeforeSaving)
{
    SettingsStore settings(cfg.path());
    settings.SaveSetting("Common", "Folders", "UnderlayFolder", QDir(home.path()).filePath("ul"));
    userunderlay::ResetState();
    userunderlay::Init(settings, QDir(home.path()).filePath("work"));
    // The map's view the corners open at: the south-west latitude 44.40008 (44 24 00.3).
    const userunderlay::Bounds_Type view{45.1, 44.40008, -97.5, -98.6};
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString bmp = QDir(home.path()).filePath("field.bmp");
    ASSERT_TRUE(img.save(bmp, "BMP"));
    const QString uly = QDir(home.path()).filePath("field.uly");

    enum class Road { Paste, Keys };
    struct Case {
        const char* what;
        const char* corner;   // "NE" or "SW"
        const char* box;      // the control's box
        const char* text;     // given whole by paste, or key by key
        Road road;
        const char* refusal;  // the words the refusal holds; empty: saved
        double savedSLat;     // checked when saved
    };
    const Case cases[] = {
        {"a comma pair pasted", "SW", "txtLatD", "44.3527, -98.2142", Road::Paste,
         "Southwest Corner latitude degrees \"44.3527, -98.2142\" is not taken", 0},
        {"a sign typed in the seconds", "NE", "txtLonS", "-5", Road::Keys, "Northeast Corner longitude seconds \"-5\"", 0},
        {"minutes out of range typed", "SW", "txtLatM", "75", Road::Keys, "Southwest Corner latitude minutes \"75\"", 0},
        {"a box emptied", "SW", "txtLonM", "", Road::Keys, "Southwest Corner longitude minutes is empty", 0},
        {"a place pasted whole", "SW", "txtLatD", "44 21 09.78 N", Road::Paste, "", 44 + 21 / 60.0 + 9.78 / 3600.0},
        {"a part typed", "SW", "txtLatS", "12.5", Road::Keys, "", 44 + 24 / 60.0 + 12.5 / 3600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(uly);
        userunderlay::State().view = view;
        boxes->Clear();
        auto dialogs = std::make_shared<ScriptedDialogService>();
        ScopedDialogService scope{dialogs};
        underlaywin::frmCreate w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::keyClicks(w.tbxBMPFile, bmp);
        QVXLatLon* corner = QByteArray(c.corner) == "NE" ? w.LatLonNE : w.LatLonSW;
        auto* box = corner->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        if (c.road == Road::Paste) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, QString::fromUtf8(c.text));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        dialogs->Queue(uly);
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        if (*c.refusal) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_TRUE(boxes->asked()[0].text.contains(QString::fromUtf8(c.refusal))) << boxes->asked()[0].text.toStdString();
            EXPECT_TRUE(dialogs->asked().empty()) << "the save dialog was asked";
            EXPECT_FALSE(QFile::exists(uly));
            EXPECT_EQ(w.focusWidget(), box);
            // What was given stays in the box for the user to mend.
            EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(boxes->asked().empty()) << boxes->asked()[0].text.toStdString();
            ASSERT_TRUE(QFile::exists(uly));
            const auto read = userunderlay::ReadBrand(uly);
            ASSERT_TRUE(read.has_value());
            const userunderlay::Bounds_Type b = *read;
            EXPECT_NEAR(b.SLat, c.savedSLat, 1e-6);
            EXPECT_NEAR(b.NLat, view.NLat, 1e-6);
            EXPECT_NEAR(b.WLon, view.WLon, 1e-6);
        }
    }

    // With no bitmap named, Save says so by the file's box, and asks nothing.
    boxes->Clear();
    underlaywin::frmCreate w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("bitmap"))) << boxes->asked()[0].text.toStdString();
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_EQ(w.focusWidget(), w.tbxBMPFile);
}

// The window opens with the resolution its corners show chosen, and a choice changes both.
TEST_F(FieldWindows, RegisterBitmapOpensWithTheCornersResolutionChosen)
{
    userunderlay::ResetState();
    userunderlay::State().view = {45.1, 44.40008, -97.5, -98.6};
    underlaywin::frmCreate w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.Res[0]->isChecked());
    // Each corner says the datum its boxes hold.
    for (QVXLatLon* corner : {w.LatLonNE, w.LatLonSW}) {
        EXPECT_TRUE(corner->lblDatum->isVisible());
        EXPECT_EQ(corner->lblDatum->text(), QStringLiteral("(NAD 83)"));
    }
    EXPECT_EQ(w.LatLonNE->Resolution(), QVXLatLon::DegMinSec);
    EXPECT_EQ(w.LatLonSW->Resolution(), QVXLatLon::DegMinSec);
    QTest::mouseClick(w.Res[2], Qt::LeftButton);
    EXPECT_TRUE(w.Res[2]->isChecked());
    EXPECT_EQ(w.LatLonSW->Resolution(), QVXLatLon::Deg);
    EXPECT_EQ(w.LatLonSW->txtLatD->text(), QStringLiteral("44.40008"));
}

// Return in a box is the window's own step (Done in the import, Save in the
// underlay registration), not the file dialog of "Open..." or "Browse...".
TEST_F(FieldWindows, ReturnInABoxPressesTheWindowsStepNotItsFileButton)
{
    {
        fieldwin::frmImport w;
        w.show();
        w.tbxLatCol->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(ButtonsPressed(&w, w.tbxLatCol, Qt::Key_Return), QStringList{QStringLiteral("Done")});
    }
    {
        underlaywin::frmCreate w;
        w.show();
        w.tbxBMPFile->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(ButtonsPressed(&w, w.tbxBMPFile, Qt::Key_Return), QStringList{QStringLiteral("Save")});
    }
    EXPECT_TRUE(dialogs->asked().empty());
}
