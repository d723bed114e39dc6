/*
 * Lets the user pick a horizontal pattern by number and see it drawn, working on two shared
 * records: contourmgr::gAntPattern, which holds the pattern, and antpick::Choice, which holds its
 * number, name and description. Activate must run before each showing; it finds the database,
 * fills the list through InitLocalData and draws. A pick goes through ddlbAntPat_Click, which
 * changes the pattern and the description at once but keeps the number and name in the window.
 * Only cmdExit_Click publishes those two, after checking that the database has the number.
 */
#include "app/antenna/frmAntPattern.h"

#include "app/antenna/modAntPick.h"
#include "components/antenna/antdata/clsAzimuth.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/NoneLine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

QString PatternDbSetting(const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_PatternDatabase"), def);
}

// Pattern numbers are whole and at least 0 (0 is the omni pattern); the
// databases number theirs in well under seven digits.
constexpr numberbox::Range kPatternNumber{0, 9999999, false, true};
const QString kPatternNumberCaption = QStringLiteral("Pattern Number");

// gAntPattern keeps the pattern number in element 0 and the field at azimuth d in element d + 1.
// The copy takes 360 values without a check, so v must hold at least that many.
void SetCurrentPattern(const std::vector<float>& v, std::int32_t number)
{
    auto& p = contourmgr::gAntPattern();
    p[0] = float(number);
    std::copy(v.begin(), v.begin() + 360, p.begin() + 1);
}

}  // namespace

frmAntPattern::frmAntPattern(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAntPattern"));
    setWindowTitle(QStringLiteral("Antenna Pattern"));
    auto* grid = new QGridLayout(this);
    qvXAntDisp1 = new qvXAntDisp(this);
    qvXAntDisp1->setMinimumSize(193, 193);
    grid->addWidget(qvXAntDisp1, 0, 0, 4, 1);

    auto* fNum = new QGroupBox(QStringLiteral("Pattern Number:"), this);
    ddlbAntPat = new QComboBox(fNum);
    ddlbAntPat->setObjectName(QStringLiteral("ddlbAntPat"));
    ddlbAntPat->setEditable(true);
    numberbox::Declare(ddlbAntPat->lineEdit(), kPatternNumberCaption, kPatternNumber);
    (new QVBoxLayout(fNum))->addWidget(ddlbAntPat);
    grid->addWidget(fNum, 0, 1);
    auto* fMfg = new QGroupBox(QStringLiteral("Manufacturer:"), this);
    lblMfg = new QLabel(fMfg);
    lblMfg->setFrameShape(QFrame::Box);
    lblMfg->setStyleSheet(QStringLiteral("background: white"));
    (new QVBoxLayout(fMfg))->addWidget(lblMfg);
    grid->addWidget(fMfg, 1, 1);
    auto* fModel = new QGroupBox(QStringLiteral("Model Number/Description:"), this);
    lblModelNum = new QLabel(fModel);
    lblModelNum->setFrameShape(QFrame::Box);
    lblModelNum->setWordWrap(true);
    lblModelNum->setStyleSheet(QStringLiteral("background: white"));
    (new QVBoxLayout(fModel))->addWidget(lblModelNum);
    grid->addWidget(fModel, 2, 1);

    lblLoading = new QLabel(QStringLiteral("Loading Data..."), this);
    lblLoading->setAlignment(Qt::AlignCenter);
    lblLoading->hide();
    grid->addWidget(lblLoading, 4, 0);
    auto* buttons = new QHBoxLayout;
    cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
    cmdDelete->hide();
    cmdExit = new QPushButton(QStringLiteral("OK"), this);
    cmdExit->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdExit);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 1);

    // activated fires for a choice by the user only. Filling the list or calling setCurrentIndex
    // from code therefore loads no pattern, which currentIndexChanged would do.
    connect(ddlbAntPat, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ddlbAntPat_Click(); });
    // The filter catches Enter in the box before the default OK button can act on it.
    ddlbAntPat->lineEdit()->installEventFilter(this);
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
}

// A TV job's picker lists its azimuth database; so does any picker whose
// database setting names one (the pattern editor's Open of a TV azimuth
// database in another mode).
bool frmAntPattern::tvMode() const
{
    return Globals().gProgramMode == ModeTV || dbPath_.endsWith(QLatin1String(".azm"), Qt::CaseInsensitive);
}

void frmAntPattern::Trap(const char* where)
{
    MsgBox(QStringLiteral("frmAntPattern:%1: the pattern database could not be read.").arg(QLatin1String(where)),
           vbOKOnly + vbCritical, QStringLiteral("Database Error"));
}

// Finds the database for the program mode, fills the number list and loads the pattern named by
// antpick::Choice. False means that no usable database was found; a read that fails later still
// returns true, because the window can then be used to pick another pattern.
bool frmAntPattern::InitLocalData()
{
    cmdDelete->hide();
    antpick::AntennaChoice& c = antpick::Choice();
    if (Globals().gProgramMode == ModeTV) {
        dbPath_ = DbState().gTVAzimuthDBPath;
    } else {
        dbPath_ = PatternDbSetting(QString());
        // The description file is read from the settings outside TV mode only, since TV patterns
        // take make and model from the azimuth database itself.
        c.gAntDescFile = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Contour"),
                                               QStringLiteral("Con_AntDescript"),
                                               modPropagation::ProgramDescriptionFile());
        // A setting stored as blank does not trigger GetSetting's default, so blank paths are
        // replaced here as well.
        if (dbPath_.trimmed().isEmpty())
            dbPath_ = modPropagation::ProgramPatternFile();
        if (c.gAntDescFile.trimmed().isEmpty())
            c.gAntDescFile = modPropagation::ProgramDescriptionFile();
    }
    // The program's own database, not shipped, holds no pattern when absent.
    const bool present = QFileInfo(dbPath_).isFile();
    // Three cases end here: no path at all, a missing TV database, and a missing file that is not
    // the program's own. A missing program file goes on with an empty list, and the omni pattern
    // can still be chosen.
    if (dbPath_.isEmpty() || (!present && (tvMode() || dbPath_ != modPropagation::ProgramPatternFile()))) {
        MsgBox(QStringLiteral("Pattern Database not Found!"), vbOKOnly + vbCritical, QStringLiteral("Database Error"));
        loaded_ = false;
        return false;
    }
    ddlbAntPat->clear();
    lblLoading->show();
    // Lets the loading label paint before the slow read. User input is held back so that no click
    // can start another action while the list is half filled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        // An absent file is not opened at all; the loop then runs over an empty vector.
        for (std::int32_t n : present ? antpick::PatternNumbers(dbPath_, tvMode()) : std::vector<std::int32_t>{})
            ddlbAntPat->addItem(QString::number(n));
    } catch (const std::exception&) {
        Trap("InitLocalData");
    }
    lblLoading->hide();
    if (ddlbAntPat->count() == 0) {
        // A database with no pattern says so in its list, greyed so it is
        // never picked; a number can still be typed.
        noneline::Add(ddlbAntPat, QStringLiteral("No patterns: %1 holds none").arg(QFileInfo(dbPath_).fileName()));
    }
    cmdDelete->setVisible(antpick::IsLocalPatternFile(dbPath_));
    // Set before the pattern is read: the list is valid even when the chosen pattern turns out to
    // be unreadable.
    loaded_ = true;

    const std::int32_t n = c.gAntPatNum;
    // Any number below 1 stands for omni: 360 equal fields of 1.0, stored under number 0.
    if (n < 1) {
        SetCurrentPattern(std::vector<float>(360, 1.0f), 0);
    } else {
        std::vector<float> v;
        if (!antpick::ReadPattern(dbPath_, tvMode(), n, v)) {
            MsgBox(QStringLiteral("Error reading Pattern Database!"), vbOKOnly + vbCritical,
                   QStringLiteral("Database Error"));
            return true;
        }
        SetCurrentPattern(v, n);
        // In TV mode the labels show the make and model already held in the choice; otherwise they
        // are looked up by number in the description file.
        if (!tvMode()) {
            std::int32_t number = n;
            std::string make, model;
            modPropagation::GetAntDescript(c.gAntDescFile, number, make, model);
            c.gAntMake = QString::fromStdString(make);
            c.gAntModel = QString::fromStdString(model);
        }
        lblMfg->setText(c.gAntMake);
        lblModelNum->setText(c.gAntModel);
    }
    drawgraph();
    return true;
}

// The shown number and name are taken from the shared choice first, because drawgraph puts them in
// the title and InitLocalData already draws. The database is read again only when nothing is
// loaded or the setting differs from the path in use.
bool frmAntPattern::Activate()
{
    const antpick::AntennaChoice& c = antpick::Choice();
    shownNumber_ = c.gAntPatNum;
    shownName_ = c.gAntPatName;
    lblMfg->clear();
    lblModelNum->clear();
    if (!loaded_ || PatternDbSetting(modPropagation::ProgramPatternFile()) != dbPath_) {
        if (!InitLocalData())
            return false;
    }
    ShowNumber();
    drawgraph();
    return true;
}

void frmAntPattern::ShowNumber()
{
    // The box shows the pattern shown: its number, 0 for omni.
    const int i = shownNumber_ > 0 ? ddlbAntPat->findText(QString::number(shownNumber_)) : -1;
    if (i >= 0)
        ddlbAntPat->setCurrentIndex(i);
    else
        ddlbAntPat->setEditText(QString::number(std::max(shownNumber_, 0)));
}

void frmAntPattern::drawgraph()
{
    setWindowTitle(shownName_ + QStringLiteral(" : ") + QString::number(shownNumber_));
    const auto& p = contourmgr::gAntPattern();
    // Element 0 is the pattern number, not a field, so the curve starts at element 1.
    std::vector<double> v(p.begin() + 1, p.end());
    qvXAntDisp1->setOrient(qvXAntDisp::Azimuth);
    qvXAntDisp1->SetField(v);
}

// Loads the number in the box into the current pattern and updates labels, title and plot. Make
// and model go into the shared choice here; its number and name wait for cmdExit_Click.
void frmAntPattern::ddlbAntPat_Click()
{
    antpick::AntennaChoice& c = antpick::Choice();
    bool ok = false;
    const std::int32_t n = ddlbAntPat->currentText().trimmed().toInt(&ok);
    // Text that is not a whole number, such as "abc" or an empty box, is treated like 0 and gives
    // omni. cmdExit_Click checks the box again and is stricter.
    if (!ok || n == 0) {
        SetCurrentPattern(std::vector<float>(360, 1.0f), 0);
        c.gAntMake.clear();
        c.gAntModel = QStringLiteral("omni");
        shownNumber_ = 0;
        shownName_ = QStringLiteral("Omni");
    } else {
        std::vector<float> v;
        if (antpick::ReadPattern(dbPath_, tvMode(), n, v)) {
            SetCurrentPattern(v, n);
        } else {
            // A number the database lacks: shown as omni and said so.
            SetCurrentPattern(std::vector<float>(360, 1.0f), n);
        }
        shownNumber_ = n;
        // Make and model come from the database record in TV mode and from the description file
        // otherwise.
        if (tvMode()) {
            qvxAntData01::clsAzimuth az;
            az.setA_DataSource(dbPath_);
            az.setA_Ant_ID(n);
            c.gAntMake = az.A_AntMake().trimmed();
            c.gAntModel = az.A_AntModelNo().trimmed();
        } else {
            std::int32_t number = n;
            std::string make, model;
            modPropagation::GetAntDescript(c.gAntDescFile, number, make, model);
            c.gAntMake = QString::fromStdString(make);
            c.gAntModel = QString::fromStdString(model);
        }
        shownName_ = QStringLiteral("Database Pattern");
    }
    lblMfg->setText(c.gAntMake);
    lblModelNum->setText(c.gAntModel);
    drawgraph();
}

void frmAntPattern::cmdExit_Click()
{
    // The number in the box is the one chosen, typed or picked; a number the
    // database lacks is refused, never taken as omni.
    const auto typed = numberbox::Read(ddlbAntPat->lineEdit(), kPatternNumberCaption, kPatternNumber);
    if (!typed)
        return;
    const auto n = static_cast<std::int32_t>(*typed);
    // A number equal to the one shown needs no second load. A different one was typed without
    // Enter and must be loaded first, or the number published below would not match the pattern in
    // gAntPattern.
    if (n != shownNumber_) {
        std::vector<float> v;
        // The trial read goes into a local vector, so a refused number leaves the current pattern
        // and the drawing untouched. 0 is let through because omni has no record to find.
        if (n != 0 && !antpick::ReadPattern(dbPath_, tvMode(), n, v)) {
            MsgBox(QStringLiteral("%1 %2 is not in %3: choose a pattern of the list, or 0 for omni.")
                       .arg(kPatternNumberCaption)
                       .arg(n)
                       .arg(QFileInfo(dbPath_).fileName()),
                   vbOKOnly | vbExclamation, windowTitle());
            ddlbAntPat->lineEdit()->setFocus(Qt::OtherFocusReason);
            ddlbAntPat->lineEdit()->selectAll();
            return;
        }
        ddlbAntPat_Click();
    }
    result_ = QStringLiteral("OK");
    antpick::Choice().gAntPatNum = shownNumber_;
    antpick::Choice().gAntPatName = shownName_;
    hide();
    accept();
}

// The published number and name stay as they were, since only cmdExit_Click writes them.
void frmAntPattern::cmdCancel_Click()
{
    result_ = QStringLiteral("Cancel");
    hide();
    reject();
}

void frmAntPattern::cmdDelete_Click()
{
    // Patterns can be deleted from a local file only, and omni (0) is no record that could be
    // deleted.
    if (!antpick::IsLocalPatternFile(dbPath_) || shownNumber_ <= 0)
        return;
    if (MsgBox(QStringLiteral("Delete pattern %1 from %2?").arg(shownNumber_).arg(QFileInfo(dbPath_).fileName()),
               vbYesNo + vbQuestion, QStringLiteral("Antenna Pattern")) != vbYes)
        return;
    try {
        // The pattern goes first: if its deletion throws, the description is kept and still
        // matches it.
        modPropagation::DelAntPat(dbPath_, shownNumber_);
        antpick::RemoveDescription(antpick::Choice().gAntDescFile, shownNumber_);
    } catch (const std::exception&) {
        Trap("cmdDelete_Click");
    }
    // The list is rebuilt after a failure too, so it shows what the file really holds.
    InitLocalData();
}

void frmAntPattern::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel, never a stale "OK" of an earlier showing.
    result_ = QStringLiteral("Cancel");
    QDialog::closeEvent(event);
}

bool frmAntPattern::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ddlbAntPat->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ddlbAntPat_Click();
            // Returning true swallows the key. Passed on, Enter would also press the default OK
            // button, and the combo box would add the typed text to its list.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
