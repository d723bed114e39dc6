#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/modMapState.h"
#include "app/print/frmPrint.h"
#include "app/print/modPrintDialog.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/WrittenOutput.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testmain/ButtonsPressed.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/KilledWriter.h"
#include "tests/testmain/SmallDisk.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <optional>
#include <cstring>

namespace {

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        ResetGlobals();
        ResetMapState();
        modUtilForm::ResetForTests();
        modPrintState::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        Globals().gProgramMode = ModeFM;
        modPrintState::RegisterPrintRoutine(QStringLiteral("Job Map"), modPrintState::kAllModes, [this](QPrinter& p) {
            QPainter painter(&p);
            painter.drawText(100, 100, QStringLiteral("page"));
            scales << SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                           QStringLiteral("gMapPrintScale"), QStringLiteral(""));
            landscape = modPrintState::Print().gPrintLandscape;
            return true;
        });
        modPrintState::RegisterPrintRoutine(QStringLiteral("AM Tower Report"), modPrintState::kModeAM,
                                            [](QPrinter&) { return true; });
    }
    void TearDown() override
    {
        modPrintState::ResetForTests();
        ResetMapState();
        AppFolders::ResetOverrides();
    }

    QTemporaryDir dir;
    QStringList scales;
    bool landscape = false;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    // The Station Table printed to a PDF file named `pdf` in the save dialog, as the user does;
    // the print window's answer.
    int PrintTheStationTableTo(const QString& pdf)
    {
        frmPrint f;
        f.Combo1->setCurrentText(printdialog::kPdfFile);
        f.choices.at(QStringLiteral("Station Table"))->click();
        dialogs->Queue(pdf);
        f.btnPrint_Click();
        return f.result();
    }
    ScopedDialogService dscope{dialogs};
};

}  // namespace

TEST(PrintDialogEntries, ScaleAndCopiesAreCheckedAndClamped)
{
    struct Case {
        const char* text;
        long value;   // 0: refused
    };
    // Every number of the box's nine digits is held to 1,200 .. 15,000,000.
    const Case scales[] = {{"1000000", 1'000'000}, {"20000000", 15'000'000}, {"600", 1200},      {"1", 1200},
                           {"75000000", 15'000'000}, {"75000001", 15'000'000}, {"999999999", 15'000'000},
                           {"0", 1200},            {"1000000000", 0},      {"", 0},           {"12a", 0}};
    for (const Case& c : scales) {
        const auto r = printdialog::CheckScale(QString::fromLatin1(c.text));
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.error.isEmpty(), c.value != 0) << c.text;
        if (c.value == 0) {
            EXPECT_TRUE(r.error.startsWith(QStringLiteral("Scale")));
            EXPECT_TRUE(r.error.contains(QStringLiteral("a whole number from 0 to 999999999"))) << r.error.toStdString();
        }
    }
    EXPECT_EQ(printdialog::CheckCopies(QString()).value, 1);
    EXPECT_EQ(printdialog::CheckCopies(QStringLiteral("99")).value, 99);
    EXPECT_FALSE(printdialog::CheckCopies(QStringLiteral("0")).error.isEmpty());
    EXPECT_FALSE(printdialog::CheckCopies(QStringLiteral("00")).error.isEmpty());
    EXPECT_EQ(printdialog::PdfCopyPath(QStringLiteral("/a/map.pdf"), 2), QStringLiteral("/a/map_2.pdf"));
}

TEST_F(PrintDialogTest, PdfFileIsTheChoiceWithoutPrintersAndCopiesMakeDocuments)
{
    frmPrint f;
    if (printdialog::PrinterChoices().size() == 1) {
        EXPECT_EQ(f.Combo1->currentText(), printdialog::kPdfFile);
    }
    f.Combo1->setCurrentText(printdialog::kPdfFile);
    EXPECT_FALSE(f.btnPrint->isEnabled());
    EXPECT_FALSE(f.choices.at(QStringLiteral("Station Table"))->isEnabled());   // nobody registered it
    f.choices.at(QStringLiteral("Job Map"))->click();
    EXPECT_TRUE(f.btnPrint->isEnabled());
    f.txtCopies->setText(QStringLiteral("2"));
    f.optLandscape->setChecked(true);
    MapState().scaleDenominator = 20'000'000;
    f.btnScale_Click();
    EXPECT_EQ(f.txtScale->text(), QStringLiteral("20000000"));
    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    dialogs->Queue(pdf);
    f.btnPrint_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(scales, (QStringList{QStringLiteral("15000000"), QStringLiteral("15000000")}));
    EXPECT_TRUE(landscape);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("map_2.pdf"))));
    EXPECT_TRUE(f.txtScale->text() == QStringLiteral("20000000"));
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(PrintDialogTest, BadEntriesAreRefusedAndTheFmTabInAmMode)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapPrintScale"),
                                          QStringLiteral("250000"));
    {
        frmPrint f;
        f.Combo1->setCurrentText(printdialog::kPdfFile);
        f.choices.at(QStringLiteral("Job Map"))->click();
        f.txtCopies->setText(QStringLiteral("0"));
        f.btnPrint_Click();
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Copies: enter a whole number from 1 to 99."));
        EXPECT_TRUE(scales.isEmpty());
        EXPECT_TRUE(f.btnPrint->isEnabled());
        EXPECT_EQ(SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                       QStringLiteral("gMapPrintScale"), QStringLiteral("")),
                  QStringLiteral("250000"));
        EXPECT_EQ(f.txtScale->text(), QStringLiteral("250000"));
    }
    Globals().gProgramMode = ModeAM;
    frmPrint f;
    EXPECT_TRUE(f.choices.at(QStringLiteral("AM Tower Report"))->isEnabled());
    f.TabStrip1->setCurrentIndex(3);
    f.TabStrip1->setCurrentIndex(1);   // FM: refused
    EXPECT_EQ(f.TabStrip1->currentIndex(), 3);
    f.TabStrip1->setCurrentIndex(2);
    EXPECT_EQ(f.TabStrip1->currentIndex(), 2);
}

// The scale the box holds, whatever it is, is printed held to 1,200 ..
// 15,000,000: one kept from an earlier print shows in the box, disabled
// without a map, and Print of an item that needs no map takes it (one past
// the map's 75,000,000 or a 0 left the user nothing to print); a box the user
// emptied is refused by its name, nothing printed or kept.
TEST_F(PrintDialogTest, PrintTakesEveryScaleTheBoxHoldsAndRefusesAnEmptyBoxByName)
{
    modPrintState::ResetForTests();
    QStringList printed;
    modPrintState::RegisterPrintRoutine(QStringLiteral("Search Table"), modPrintState::kAllModes, [&](QPrinter& p) {
        QPainter painter(&p);
        painter.drawText(100, 100, QStringLiteral("table"));
        printed << SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                        QStringLiteral("gMapPrintScale"), QString());
        return true;
    });
    struct Case {
        const char* kept;     // the scale kept from the last print
        bool map;             // a map open: the box is the user's
        const char* printed;  // nullptr: refused
    };
    const Case cases[] = {
        {"75000000", false, "15000000"}, {"75000001", false, "15000000"}, {"999999999", false, "15000000"},
        {"0", false, "1200"},            {"not a scale", false, "1200"},  {"250000", true, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        if (c.map) {
            modPrintState::RegisterPrintRoutine(QStringLiteral("Job Map"), modPrintState::kAllModes,
                                                [](QPrinter&) { return true; });
        }
        SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"),
                                              QStringLiteral("gMapPrintScale"), QString::fromLatin1(c.kept));
        printed.clear();
        boxes->Clear();
        frmPrint f;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.txtScale->isEnabled(), c.map);
        f.Combo1->setCurrentText(printdialog::kPdfFile);
        // On its round button: the button reaches past its caption.
        QRadioButton* table = f.choices.at(QStringLiteral("Search Table"));
        QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(8, table->height() / 2));
        if (c.map) {
            QTest::mouseClick(f.txtScale, Qt::LeftButton);
            QTest::keyClick(f.txtScale, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(f.txtScale, Qt::Key_Delete);
        }
        dialogs->Queue(dir.filePath(QStringLiteral("table%1.pdf").arg(++n)));
        QTest::mouseClick(f.btnPrint, Qt::LeftButton);
        const QString kept = SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                                  QStringLiteral("gMapPrintScale"), QString());
        if (c.printed) {
            EXPECT_TRUE(boxes->asked().empty()) << boxes->asked().front().text.toStdString();
            EXPECT_EQ(printed, QStringList{QLatin1String(c.printed)});
            EXPECT_EQ(kept, QLatin1String(c.printed));
            EXPECT_EQ(f.result(), QDialog::Accepted);
            continue;
        }
        ASSERT_EQ(boxes->asked().size(), 1u);
        const QString said = boxes->asked()[0].text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("Scale is empty"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("a whole number from 0 to 999999999"))) << said.toStdString();
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(kept, QLatin1String(c.kept));
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.btnPrint->isEnabled());
    }
}

TEST_F(PrintDialogTest, LeavingTheScaleBoxHoldsATypedScaleToTheMapRange)
{
    frmPrint f;
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"5999", "6000"},       {"6000", "6000"},         {"1", "6000"},
                          {"250000", "250000"},   {"6000000", "6000000"},   {"6000001", "6000000"},
                          {"999999999", "6000000"}, {"", ""}};
    for (const Case& c : cases) {
        f.txtScale->setText(QString::fromLatin1(c.typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.txtScale, &out);
        EXPECT_EQ(f.txtScale->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // The window losing the focus to another program checks nothing.
    f.txtScale->setText(QStringLiteral("5999"));
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.txtScale, &away);
    EXPECT_EQ(f.txtScale->text(), QStringLiteral("5999"));
    // A scale taken from the map is not held to that range: Print clamps it.
    MapState().scaleDenominator = 3000;
    f.btnScale_Click();
    EXPECT_EQ(f.txtScale->text(), QStringLiteral("3000"));
    EXPECT_TRUE(boxes->asked().empty());
}

// Print > "PDF File" > "Job Map" with a job open: the save dialog starts in
// the job's folder with the job's name, and the PDF carries that name as its
// title (Qt writes the Info dictionary's /Title as UTF-16BE text).
TEST_F(PrintDialogTest, AJobsPdfStartsInTheJobsFolderAndIsTitledByTheJob)
{
    const QString jobs = dir.filePath(QStringLiteral("jobs"));
    ASSERT_TRUE(QDir().mkpath(jobs));
    Globals().gJobFilePath = QDir(jobs).filePath(QStringLiteral("Littleton.fmj"));
    frmPrint f;
    f.Combo1->setCurrentText(printdialog::kPdfFile);
    f.choices.at(QStringLiteral("Job Map"))->click();
    const QString pdf = QDir(jobs).filePath(QStringLiteral("Littleton.pdf"));
    dialogs->Queue(pdf);
    f.btnPrint_Click();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].initial, jobs);
    EXPECT_EQ(dialogs->asked()[0].fileName, QStringLiteral("Littleton.pdf"));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QByteArray title("\xFE\xFF");
    for (QChar c : QStringLiteral("Littleton"))
        title += QByteArray(1, '\0') + QByteArray(1, static_cast<char>(c.unicode()));
    const qsizetype at = bytes.indexOf("/Title");
    ASSERT_GE(at, 0) << "the PDF has no title";
    EXPECT_GE(bytes.indexOf(title, at), at) << bytes.mid(at, 60).toHex().toStdString();
    EXPECT_LT(bytes.indexOf(title, at), at + 20) << bytes.mid(at, 60).toHex().toStdString();
}

TEST_F(PrintDialogTest, ThePrinterAndPlaceOfTheLastPrintAreKept)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        frmPrint f;
        f.Combo1->setCurrentText(printdialog::kPdfFile);
        f.choices.at(QStringLiteral("Job Map"))->click();
        f.move(area.left() + 31, area.top() + 47);
        dialogs->Queue(dir.filePath(QStringLiteral("a.pdf")));
        f.btnPrint_Click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(modPrintState::Print().currentPrinter, printdialog::kPdfFile);
    frmPrint again;
    EXPECT_EQ(again.Combo1->currentText(), printdialog::kPdfFile);
    EXPECT_EQ(again.pos(), QPoint(area.left() + 31, area.top() + 47));
    // A printer that has gone since falls back to the default, else the file.
    modPrintState::Print().currentPrinter = QStringLiteral("a printer removed since");
    frmPrint gone;
    const QString def = QPrinterInfo::defaultPrinterName();
    EXPECT_EQ(gone.Combo1->currentText(), def.isEmpty() ? printdialog::kPdfFile : def);
}

// Print > PDF File on a disk that takes no more (a file size limit stands in
// for the full disk: the write fails the same way): the user is told why, and
// neither the PDF nor a temporary of it is left. Without the limit the same
// print is whole.
TEST_F(PrintDialogTest, APdfThatCannotBeWrittenWholeIsSaidAndLeavesNoFile)
{
    WrittenOutput::WritesBeyondTheSizeLimitFail();   // as the program does at start
    // A page of some size: a picture that does not compress.
    modPrintState::RegisterPrintRoutine(QStringLiteral("Station Table"), modPrintState::kAllModes, [](QPrinter& p) {
        QImage picture(160, 120, QImage::Format_RGB32);
        std::uint32_t x = 12345;
        for (int row = 0; row < picture.height(); ++row)
            for (int col = 0; col < picture.width(); ++col) {
                x = x * 1103515245u + 12345u;
                picture.setPixel(col, row, x >> 8);
            }
        QPainter painter(&p);
        painter.drawImage(QRect(300, 200, 3200, 2400), picture);
        painter.drawText(100, 100, QStringLiteral("Station Table"));
        return true;
    });
    const QString pdf = dir.filePath(QStringLiteral("full.pdf"));
    const auto printOnce = [&] { return PrintTheStationTableTo(pdf); };
    ASSERT_EQ(printOnce(), QDialog::Accepted);
    ASSERT_TRUE(WrittenOutput::PdfIsWhole(pdf));
    const qint64 whole = QFileInfo(pdf).size();
    ASSERT_GT(whole, 2048);
    ASSERT_TRUE(QFile::remove(pdf));

    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    small.rlim_cur = static_cast<rlim_t>(whole / 2);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = printOnce();
    ::setrlimit(RLIMIT_FSIZE, &was);

    EXPECT_NE(result, QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(FileTools::TemporariesOf(pdf).isEmpty()) << FileTools::TemporariesOf(pdf).join(' ').toStdString();
    ASSERT_EQ(boxes->asked().size(), 1u);
    const QString said = boxes->asked()[0].text;
    // The system's words for EFBIG, in the user's language.
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_TRUE(said.startsWith(QStringLiteral("The PDF file could not be written: ") + tooLarge + QStringLiteral(".")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(pdf)) << said.toStdString();

    // On a real small disk that is full or read-only, or meeting an I/O error
    // at the sync (strace's fault injection into this process, as a failing
    // disk refuses the writing back), over an older PDF of the name: the older
    // file is left whole, and the reason is the system's.
    enum Fault { Full, ReadOnly, IOError };
    const struct {
        const char* what;
        Fault fault;
        int reason;
    } cases[] = {{"a full disk", Full, ENOSPC}, {"a read-only folder", ReadOnly, EROFS}, {"an I/O error", IOError, EIO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(dir.filePath(QStringLiteral("small%1").arg(int(c.fault))), 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        const QString older = disk.folder() + QStringLiteral("/older.pdf");
        const QByteArray kept = "%PDF-1.4 an older print the user keeps\n%%EOF\n";
        FileTools::WriteFileAtomic(older, kept);
        std::optional<FailingCalls> failing;
        if (c.fault == Full) {
            ASSERT_TRUE(disk.LeaveFree(0));
        } else if (c.fault == ReadOnly) {
            ASSERT_TRUE(disk.ReadOnly(true));
        } else {
            failing.emplace(QStringLiteral("fsync,fdatasync"));
            if (!failing->attached()) {
                GTEST_SKIP() << "strace cannot trace this process here";
            }
        }
        boxes->Clear();
        frmPrint f;
        f.Combo1->setCurrentText(printdialog::kPdfFile);
        f.choices.at(QStringLiteral("Station Table"))->click();
        dialogs->Queue(older);
        f.btnPrint_Click();
        failing.reset();
        if (c.fault == ReadOnly) {
            ASSERT_TRUE(disk.ReadOnly(false));
        }
        EXPECT_NE(f.result(), QDialog::Accepted);
        disk.FreeAll();
        EXPECT_TRUE(QFileInfo::exists(older) && FileTools::ReadFile(older) == kept);
        EXPECT_TRUE(FileTools::TemporariesOf(older).isEmpty()) << FileTools::TemporariesOf(older).join(' ').toStdString();
        ASSERT_EQ(boxes->asked().size(), 1u);
        const QString full = boxes->asked()[0].text;
        EXPECT_TRUE(full.startsWith(QStringLiteral("The PDF file could not be written: ") +
                                    QString::fromLocal8Bit(std::strerror(c.reason)) + QStringLiteral(".")))
            << full.toStdString();
        EXPECT_TRUE(full.contains(older)) << full.toStdString();
    }
}

// Print > PDF File over an older PDF by a program killed (SIGKILL) in the
// middle of the print, held by strace at the rename that would put the
// finished PDF in place: the older PDF is left whole, the killed print's
// temporary beside it, and the next print to that file removes it and is
// whole.
TEST_F(PrintDialogTest, APrintKilledMidWriteLeavesTheOlderPdfAndItsTemporaryGoesAtTheNextPrint)
{
    modPrintState::RegisterPrintRoutine(QStringLiteral("Station Table"), modPrintState::kAllModes, [](QPrinter& p) {
        QPainter painter(&p);
        painter.drawText(100, 100, QStringLiteral("Station Table"));
        return true;
    });
    const QString pdf = dir.filePath(QStringLiteral("older.pdf"));
    const QByteArray kept = "%PDF-1.4 an older print the user keeps\n%%EOF\n";
    FileTools::WriteFileAtomic(pdf, kept);
    const auto printOnce = [&] { return PrintTheStationTableTo(pdf); };
    const KilledWrite killed = KillWriterAtItsRename(pdf, [&] { printOnce(); });
    if (killed == KilledWrite::NoTrace)
        GTEST_SKIP() << "strace cannot trace a process here";
    ASSERT_EQ(killed, KilledWrite::Killed) << "the print never came to put its file in place";
    EXPECT_TRUE(FileTools::ReadFile(pdf) == kept);
    const QStringList left = FileTools::TemporariesOf(pdf);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(WrittenOutput::PdfIsWhole(left[0])) << "the killed print was not yet written whole";

    boxes->Clear();
    EXPECT_EQ(printOnce(), QDialog::Accepted);
    EXPECT_TRUE(WrittenOutput::PdfIsWhole(pdf));
    EXPECT_FALSE(FileTools::ReadFile(pdf) == kept);
    EXPECT_TRUE(FileTools::TemporariesOf(pdf).isEmpty()) << FileTools::TemporariesOf(pdf).join(' ').toStdString();
    EXPECT_TRUE(boxes->asked().empty()) << boxes->asked()[0].text.toStdString();
}

// Print > PDF File over an older PDF while another writer replaces that file
// (renames a whole file of its own over it, or rewrites it in place) as the
// print is held by strace at the rename of its finished PDF: the print renames
// a whole file in place, so the last rename wins: the file is afterwards the
// print's PDF whole, nothing of the other file in it, nothing left beside it
// and nothing said.
TEST_F(PrintDialogTest, APrintWhosePdfAnotherWriterReplacesMeanwhileLeavesOneWholePdf)
{
    modPrintState::RegisterPrintRoutine(QStringLiteral("Station Table"), modPrintState::kAllModes, [](QPrinter& p) {
        QPainter painter(&p);
        painter.drawText(100, 100, QStringLiteral("Station Table"));
        return true;
    });
    const QString pdf = dir.filePath(QStringLiteral("older.pdf"));
    // Longer than the print's PDF, so that a rewrite in place left under it
    // would show as its tail.
    const QByteArray theirs = QByteArray("%PDF-1.4 another program's file under this name\n").repeated(2000);
    for (const OtherWriter& o : kOtherWriters) {
        SCOPED_TRACE(o.what);
        FileTools::WriteFileAtomic(pdf, QByteArray("%PDF-1.4 an older print the user keeps\n%%EOF\n"));
        const ReplacedWrite w = ReplaceTargetAtItsRename(
            pdf,
            [&] {
                boxes->Clear();
                frmPrint f;
                f.Combo1->setCurrentText(printdialog::kPdfFile);
                f.choices.at(QStringLiteral("Station Table"))->click();
                dialogs->Queue(pdf);
                f.btnPrint_Click();
                if (f.result() != QDialog::Accepted || !boxes->asked().empty())
                    ::_exit(1);
            },
            [&] {
                ASSERT_TRUE(ReplaceAsAnotherProgram(o, pdf, dir.filePath(QStringLiteral("other-writer.part")), theirs));
            });
        if (!w.traced)
            GTEST_SKIP() << "strace cannot trace a process here";
        ASSERT_TRUE(w.replaced) << "the print never came to put its file in place";
        EXPECT_TRUE(w.ended) << "the print ended otherwise, or said something";
        EXPECT_TRUE(WrittenOutput::PdfIsWhole(pdf));
        EXPECT_FALSE(FileTools::ReadFile(pdf).contains("another program's file"));
        EXPECT_LT(FileTools::ReadFile(pdf).size(), theirs.size());
        // Beside it the program's own remembered folders and window places alone.
        QStringList beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        beside.removeAll(QStringLiteral("MRUFolders.xml"));
        beside.removeAll(QStringLiteral("FormPosn.xml"));
        EXPECT_EQ(beside.join(QStringLiteral(" | ")).toStdString(), "older.pdf");
    }
}

// Two programs print to one PDF file at once (each in a process of its own,
// both held by strace at the rename of their finished PDF, both temporaries
// beside the file): the file is afterwards the one print or the other, whole,
// and nothing of either is left beside it. The prints differ in their page
// count, which the PDF's page tree shows uncompressed.
TEST_F(PrintDialogTest, TwoProgramsPrintingToOnePdfAtOnceLeaveOneWholePdf)
{
    static int pages = 1;
    modPrintState::RegisterPrintRoutine(QStringLiteral("Station Table"), modPrintState::kAllModes, [](QPrinter& p) {
        QPainter painter(&p);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                p.newPage();
            painter.drawText(100, 100, QStringLiteral("Station Table page %1").arg(page + 1));
        }
        return true;
    });
    const QString pdf = dir.filePath(QStringLiteral("older.pdf"));
    // The older print, of two pages, made here first: the settings and the
    // remembered folders it stores are then those the two prints store.
    pages = 2;
    ASSERT_EQ(PrintTheStationTableTo(pdf), QDialog::Accepted);
    ASSERT_TRUE(FileTools::ReadFile(pdf).contains("/Count 2"));
    const auto printOf = [&](int count) {
        return [=, this] {
            pages = count;
            boxes->Clear();
            if (PrintTheStationTableTo(pdf) != QDialog::Accepted || !boxes->asked().empty())
                ::_exit(1);
        };
    };
    const TwoWrites w = TwoWritersAtOnce(pdf, printOf(1), printOf(3));
    if (!w.traced)
        GTEST_SKIP() << "strace cannot trace a process here";
    EXPECT_TRUE(w.together) << "the two prints were never held at once";
    EXPECT_TRUE(w.ended) << "a print ended otherwise, or said something";
    EXPECT_TRUE(WrittenOutput::PdfIsWhole(pdf));
    const QByteArray after = FileTools::ReadFile(pdf);
    EXPECT_NE(after.contains("/Count 1"), after.contains("/Count 3")) << after.left(300).toStdString();
    EXPECT_FALSE(after.contains("/Count 2"));
    QStringList beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    beside.removeAll(QStringLiteral("MRUFolders.xml"));
    beside.removeAll(QStringLiteral("FormPosn.xml"));
    EXPECT_EQ(beside.join(QStringLiteral(" | ")).toStdString(), "older.pdf");
}

// Print is greyed as the dialog opens, and says what it waits for on the
// button and beside it (Tab passes a greyed button, so a keyboard user took
// it for none); Return presses nothing then. Once the user has chosen with
// the keys, Return in a box, or Alt+P, prints once: Print is the default and
// has an access key ("Current Scale" is never pressed by Return: the scale
// typed stays).
TEST_F(PrintDialogTest, AGreyedPrintSaysWhatItWaitsForAndReturnPrintsOnceAChoiceIsMade)
{
    MapState().scaleDenominator = 3000;   // a map shown, "Current Scale" enabled
    struct Case {
        const char* box;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"txtCopies", Qt::Key_Return, Qt::NoModifier},
                          {"txtDesc", Qt::Key_Return, Qt::NoModifier},
                          {"txtScale", Qt::Key_Enter, Qt::KeypadModifier},
                          {"txtDesc", Qt::Key_P, Qt::AltModifier}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + QKeySequence(c.key | c.modifiers).toString().toStdString());
        scales.clear();
        frmPrint f;
        ASSERT_EQ(f.Combo1->currentText(), printdialog::kPdfFile);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        auto* box = f.findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(f.btnPrint->isEnabled());
        EXPECT_TRUE(f.btnPrint->toolTip().contains(QStringLiteral("Print What"))) << f.btnPrint->toolTip().toStdString();
        ASSERT_NE(f.lblPrintWaits, nullptr);
        EXPECT_TRUE(f.lblPrintWaits->isVisible());
        EXPECT_EQ(f.lblPrintWaits->text(), f.btnPrint->toolTip());
        EXPECT_EQ(ButtonsPressed(&f, f.txtCopies, Qt::Key_Return), QStringList());
        // The choice by the keys: Tab to it, Space.
        QRadioButton* map = f.choices.at(QStringLiteral("Job Map"));
        const auto tabTo = [&f](QWidget* to) {
            for (int i = 0; i < 30 && QApplication::focusWidget() != to; ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Tab);
            return QApplication::focusWidget() == to;
        };
        ASSERT_TRUE(tabTo(map));
        QTest::keyClick(map, Qt::Key_Space);
        ASSERT_TRUE(map->isChecked());
        EXPECT_TRUE(f.btnPrint->isEnabled());
        EXPECT_TRUE(f.btnPrint->toolTip().isEmpty()) << f.btnPrint->toolTip().toStdString();
        EXPECT_FALSE(f.lblPrintWaits->isVisible());
        ASSERT_TRUE(tabTo(box));
        box->setText(box == f.txtCopies ? QStringLiteral("1") : box == f.txtScale ? QStringLiteral("250000")
                                                                                  : QStringLiteral("Keys only"));
        const QString pdf = dir.filePath(QStringLiteral("keys%1.pdf").arg(++n));
        dialogs->Queue(pdf);
        QTest::keyClick(box, c.key, c.modifiers);
        // An access key's press is shown before the click comes.
        if (c.modifiers & Qt::AltModifier) {
            EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); }, 5000));
        }
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(scales.size(), 1) << scales.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(QFileInfo::exists(pdf));
        if (box == f.txtScale) {
            EXPECT_EQ(f.txtScale->text(), QStringLiteral("250000"));
        }
    }
}

// Down and Up move between the "Print What:" choices offered on a tab, each
// chosen as it is reached, as a radio group's keys do (they did nothing:
// the choices are one group kept by hand across the tabs); a choice not
// offered is passed over, and the keys stay on the tab.
TEST_F(PrintDialogTest, TheArrowKeysMoveBetweenTheChoicesOfATab)
{
    for (const char* item : {"Station Table", "Terrain Profile"})
        modPrintState::RegisterPrintRoutine(QString::fromLatin1(item), modPrintState::kAllModes,
                                            [](QPrinter&) { return true; });
    frmPrint d;
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QRadioButton* map = d.choices.at(QStringLiteral("Job Map"));
    ASSERT_TRUE(map->isEnabled());
    EXPECT_FALSE(d.choices.at(QStringLiteral("Search Table"))->isEnabled());
    map->setFocus(Qt::TabFocusReason);
    QTest::keyClick(map, Qt::Key_Space);
    ASSERT_TRUE(map->isChecked());
    const struct Step {
        Qt::Key key;
        const char* to;
    } steps[] = {{Qt::Key_Down, "Station Table"}, {Qt::Key_Down, "Terrain Profile"}, {Qt::Key_Down, "Job Map"},
                 {Qt::Key_Up, "Terrain Profile"}, {Qt::Key_Left, "Station Table"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        QTest::keyClick(QApplication::focusWidget(), s.key);
        QRadioButton* expected = d.choices.at(QString::fromLatin1(s.to));
        EXPECT_EQ(QApplication::focusWidget(), expected);
        for (const auto& [name, b] : d.choices)
            EXPECT_EQ(b->isChecked(), b == expected) << name.toStdString();
        EXPECT_TRUE(d.btnPrint->isEnabled());
    }
    d.btnCancel->click();
}

// The copies and the scale typed key by key keep every key, and Print reads each whole: "-5"
// copies is refused by name with the focus back in the box and nothing printed (the "-" was
// dropped at the key and five copies made); "2e6" is a scale of 2,000,000 (the "e" was dropped
// and "26" printed at the least scale).
TEST_F(PrintDialogTest, CopiesAndScaleTypedKeyByKeyAreReadWhole)
{
    MapState().scaleDenominator = 3000;   // a map shown: the scale box is the user's
    frmPrint f;
    f.show();
    QApplication::setActiveWindow(&f);
    f.Combo1->setCurrentText(printdialog::kPdfFile);
    f.choices.at(QStringLiteral("Job Map"))->click();
    const auto typeInto = [](QLineEdit* box, const char* keys) {
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(keys));
    };
    typeInto(f.txtScale, "2e6");
    typeInto(f.txtCopies, "-5");
    EXPECT_EQ(f.txtCopies->text(), QStringLiteral("-5"));
    EXPECT_EQ(f.txtScale->text(), QStringLiteral("2e6"));
    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    f.btnPrint_Click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Copies: enter a whole number from 1 to 99."));
    EXPECT_TRUE(scales.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f.txtCopies);
    EXPECT_EQ(f.txtCopies->selectedText(), QStringLiteral("-5"));
    typeInto(f.txtCopies, "1");
    dialogs->Queue(pdf);
    f.btnPrint_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(scales, QStringList{QStringLiteral("2000000")});
    EXPECT_TRUE(QFileInfo::exists(pdf));
}
