// The export-layers dialog: enabling by checked layers, refused values, the
// missing-folder message, the export and the preview.
#include "app/export/windows/frmExportLayers.h"

#include "app/core/modGlobals.h"
#include "app/export/LayerExport.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keys as the user types them into the box that has the focus.
void TypeKeys(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

void PressKey(QWidget* box, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

class ExportLayersDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Settings"));
        Globals().gJobFilePath = dir.filePath(QStringLiteral("Station.mjb"));
        msgScope = std::make_unique<ScopedMsgBoxService>(msg);
        LayerExport::ProgramLayers() = {};
        LayerExport::ProgramLayers().single[9] = [](DrawSurface& s, const LayerExport::Frame&) { s.PSet(0, 0); };
    }
    void TearDown() override
    {
        msgScope.reset();
        LayerExport::ProgramLayers() = {};
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Settings"));
        Globals().gJobFilePath.clear();
    }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> msg = std::make_shared<ScriptedMsgBoxService>();
    std::unique_ptr<ScopedMsgBoxService> msgScope;
};

TEST_F(ExportLayersDialog, EnablingValuesAndExport)
{
    auto* d = new frmExportLayers;
    d->Form_Load();
    EXPECT_EQ(d->List1->count(), 23);
    // Only the layer with a routine can be chosen.
    EXPECT_TRUE(d->List1->item(9)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(d->List1->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(d->tbxFileName->text(), QStringLiteral("Station"));
    EXPECT_EQ(d->tbxFolder->text(), dir.path());
    EXPECT_FALSE(d->cmdOK->isEnabled());
    d->List1->item(9)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d->cmdOK->isEnabled());
    EXPECT_TRUE(d->cmdPreview->isEnabled());
    d->List1->item(9)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d->cmdPreview->isEnabled());
    d->List1->item(9)->setCheckState(Qt::Checked);

    d->tbxWidth->setText(QStringLiteral("wide"));
    EXPECT_FALSE(d->cmdOK_Click());
    EXPECT_EQ(frmExportLayers::Instance(), d);
    ASSERT_EQ(msg->asked().size(), 1u);
    msg->Clear();
    d->tbxWidth->setText(QStringLiteral("2.54"));
    d->tbxHeight->setText(QStringLiteral("2.54"));

    d->tbxFolder->setText(dir.filePath(QStringLiteral("nowhere")));
    d->cmdPreview_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].title, QStringLiteral("Folder Not Found"));
    EXPECT_EQ(msg->asked()[0].text, dir.filePath(QStringLiteral("nowhere")) + QStringLiteral(" Not Found!"));
    EXPECT_FALSE(d->cmdOK_Click());

    d->tbxFolder->setText(dir.path());
    d->cmdPreview_Click();
    ASSERT_NE(frmExportLayersPreview::Instance(), nullptr);
    EXPECT_EQ(frmExportLayersPreview::Instance()->Picture1->pixmap().size(), QSize(96, 96));

    EXPECT_TRUE(d->cmdOK_Click());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Scale_Station.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Info_Station.bmp.txt"))));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmExportLayers::Instance(), nullptr);
    EXPECT_EQ(frmExportLayersPreview::Instance(), nullptr);
}

// A width, height or scale that is not one number of its box's range, as a
// whole, is refused by OK and by Preview with the box's name and range (a
// leading-number reader exported "12abc" as 12 cm): nothing is written, the
// window stays and the box keeps what was typed.
TEST_F(ExportLayersDialog, OKAndPreviewRefuseANumberOutsideItsBoxByName)
{
    auto* d = new frmExportLayers;
    d->Form_Load();
    d->tbxFolder->setText(dir.path());
    d->List1->item(9)->setCheckState(Qt::Checked);
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* said;   // the message begins so; "" for the decimal comma's
    };
    const QString cm = QStringLiteral("enter a number above 0 and at most 500.");
    const QString millions = QStringLiteral("enter a number above 0 and at most 100.");
    const Case cases[] = {
        {d->tbxWidth, "", "Width (cm) is empty"},           {d->tbxWidth, "-5", "Width (cm) \"-5\""},
        {d->tbxWidth, "12abc", "Width (cm) \"12abc\""},   {d->tbxWidth, "1e400", "Width (cm) \"1e400\""},
        {d->tbxWidth, "nan", "Width (cm) \"nan\""},       {d->tbxWidth, "501", "Width (cm) \"501\""},
        {d->tbxWidth, "3,5", ""},
        {d->tbxHeight, "", "Height (cm) is empty"},         {d->tbxHeight, "16 cm", "Height (cm) \"16 cm\""},
        {d->tbxHeight, "0", "Height (cm) \"0\""},         {d->tbxHeight, "3,5", ""},
        {d->tbxScale, "", "Scale (millions) is empty"},     {d->tbxScale, "2 million", "Scale (millions) \"2 million\""},
        {d->tbxScale, "-5", "Scale (millions) \"-5\""},   {d->tbxScale, "101", "Scale (millions) \"101\""},
        {d->tbxScale, "nan", "Scale (millions) \"nan\""}, {d->tbxScale, "3,5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " \"" + c.text + "\"");
        const QString kept = c.box->text();
        c.box->setText(QString::fromLatin1(c.text));
        for (bool ok : {true, false}) {
            msg->Clear();
            if (ok)
                EXPECT_FALSE(d->cmdOK_Click());
            else
                d->cmdPreview_Click();
            ASSERT_EQ(msg->asked().size(), 1u) << (ok ? "OK" : "Preview");
            const QString& said = msg->asked()[0].text;
            if (*c.said) {
                EXPECT_TRUE(said.startsWith(QLatin1String(c.said))) << said.toStdString();
                EXPECT_TRUE(said.endsWith(c.box == d->tbxScale ? millions : cm)) << said.toStdString();
            } else {
                EXPECT_TRUE(said.contains(QLatin1String("decimal point"))) << said.toStdString();
            }
            EXPECT_EQ(frmExportLayersPreview::Instance(), nullptr);
            EXPECT_EQ(c.box->text(), QString::fromLatin1(c.text));
        }
        c.box->setText(kept);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Scale_Station.bmp"))));
    EXPECT_EQ(frmExportLayers::Instance(), d);
    d->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A size the user empties or types a word into and leaves, then Cancel: the
// window opened again shows the size it had, and Preview still shows the
// picture (a blank kept for the next opening left Preview doing nothing);
// a size it takes is kept.
TEST_F(ExportLayersDialog, ASizeItWouldRefuseIsNotKeptForTheNextOpening)
{
    struct Case {
        const char* typed;
        const char* reopened;
    };
    for (const Case& c : {Case{"", "16"}, Case{"wide", "16"}, Case{"-3", "16"}, Case{"12.5", "12.5"}}) {
        SCOPED_TRACE(c.typed);
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Settings"));
        auto* d = new frmExportLayers;
        d->Form_Load();
        d->tbxFolder->setText(dir.path());
        // The scale box emptied first and left: each box is judged on its own.
        d->tbxScale->clear();
        emit d->tbxScale->editingFinished();
        d->tbxWidth->setText(QString::fromLatin1(c.typed));
        emit d->tbxWidth->editingFinished();
        // A folder that is not there, a letter short, left beside them.
        d->tbxFolder->setText(dir.path().chopped(1));
        emit d->tbxFolder->editingFinished();
        d->cmdCancel->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* again = new frmExportLayers;
        again->Form_Load();
        EXPECT_EQ(again->tbxWidth->text(), QString::fromLatin1(c.reopened));
        EXPECT_FALSE(again->tbxScale->text().isEmpty());
        EXPECT_NE(again->tbxFolder->text(), dir.path().chopped(1));
        again->List1->item(9)->setCheckState(Qt::Checked);
        again->cmdPreview_Click();
        EXPECT_NE(frmExportLayersPreview::Instance(), nullptr);
        again->cmdCancel->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The user ticks a layer, types the output folder and presses Enter in the
// box: the layers are exported and the window closes, as with OK; the
// folder picker, a button of its own, is not what Enter asks for.
TEST_F(ExportLayersDialog, EnterInTheFolderBoxExportsAsOKDoes)
{
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService dialogScope(dialogs);
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    auto* d = new frmExportLayers;
    d->Form_Load();
    d->show();
    d->activateWindow();
    d->List1->item(9)->setCheckState(Qt::Checked);
    for (QLineEdit* box : {d->tbxWidth, d->tbxHeight}) {
        box->setFocus();
        box->selectAll();
        TypeKeys(box, QStringLiteral("2.54"));
    }
    d->tbxFolder->setFocus();
    d->tbxFolder->selectAll();
    TypeKeys(d->tbxFolder, dir.filePath(QStringLiteral("out")));
    QPointer<frmExportLayers> open(d);
    PressKey(d->tbxFolder, Qt::Key_Return);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogs->asked().empty()) << "Enter asked for a folder";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out/Scale_Station.bmp"))));
    EXPECT_TRUE(!open || !open->isVisible()) << "the window stayed open";
    // And Browse... asks the program's folder picker, starting at the folder typed.
    auto* again = new frmExportLayers;
    again->Form_Load();
    again->show();
    dialogs->Queue(dir.path());
    again->cmdBrowse->click();
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].kind, ScriptedDialogService::Kind::Folder);
    EXPECT_EQ(dialogs->asked()[0].initial, dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(again->tbxFolder->text(), dir.path());
    again->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// OK greyed until a layer is ticked says so, on its tip and on a line of the
// window; both go once a layer is ticked, and come back when it is not.
TEST_F(ExportLayersDialog, AGreyedOKSaysWhatItWaitsFor)
{
    auto* d = new frmExportLayers;
    d->Form_Load();
    d->show();
    QApplication::processEvents();
    auto* line = d->findChild<QLabel*>(QStringLiteral("lblOKWaits"));
    ASSERT_NE(line, nullptr);
    const QString waits = QStringLiteral("Tick a layer in the list to export it.");
    for (const bool ticked : {false, true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "none ticked");
        d->List1->item(9)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(d->cmdOK->isEnabled(), ticked);
        EXPECT_EQ(d->cmdOK->toolTip(), ticked ? QString() : waits);
        EXPECT_EQ(line->isVisible(), !ticked);
        EXPECT_EQ(line->text(), ticked ? QString() : waits);
    }
    d->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
