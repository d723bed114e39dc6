/*
 * Shows a random tip from a text file in a modal window. ShowTipOfTheDay builds the window and
 * runs Form_Load, which checks the start-up setting and lets LoadTips read the file and pick the
 * first tip; exec() follows only if that succeeds. DoNextTip draws an index and DisplayCurrentTip
 * shows its line, both working on TipList.
 */
#include "app/shell/frmTip.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/shell/ShellUi.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/windows/DialogTitleBar.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

namespace {
void Trap(const char* proc)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmTip:") + proc + ":1", show, std::current_exception());
}
const QString kTipSetting = QStringLiteral("Show Tips at Startup");
}  // namespace

frmTip::frmTip(QWidget* owner) : QDialog(owner)
{
    using namespace ShellUi;
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    // A fixed dialog: its close button only, and no entry in the task bar.
    UseCloseOnlyTitleBar(this);
    setFixedSize(PxX(5340), PxY(3285));
    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setGeometry(PxX(120), PxY(120), PxX(3735), PxY(2715));
    panel->setStyleSheet(QStringLiteral("background: white;"));
    auto* did = new QLabel(QStringLiteral("Did you know..."), panel);
    did->setGeometry(PxX(540), PxY(180), PxX(2655), PxY(255));
    lblTipText = new QLabel(panel);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setGeometry(PxX(180), PxY(840), PxX(3255), PxY(1635));
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(PxX(4080), PxY(120), PxX(1095), PxY(375));
    cmdOK->setDefault(true);
    cmdNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    cmdNextTip->setGeometry(PxX(4080), PxY(600), PxX(1095), PxY(375));
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setGeometry(PxX(120), PxY(2940), PxX(2055), PxY(315));
    // accept() ends in done(), so OK saves the position as well.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::DoNextTip);
    // Connected to clicked, not toggled: when Form_Load sets the box from the setting, nothing is
    // written back.
    connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this, &frmTip::chkLoadTipsAtStartup_Click);
}

bool frmTip::Form_Load()
{
    try {
        ShellUi::RestorePosition(this, QStringLiteral("frmTip"), false);
        TipFilePath = QDir(Globals().gResourceFolder).filePath(QStringLiteral("TIPOFDAY.TXT"));
        // Text that is not a number counts as 0.
        bool ok = false;
        // " 1 " is trimmed and gives 1, while "yes" fails to convert and gives 0. Any other number
        // than 0 counts as on.
        const int startup =
            Settings().GetSetting(Globals().AppTitle, QStringLiteral("Settings"), kTipSetting, QStringLiteral("0")).trimmed().toInt(&ok);
        const int value = ok ? startup : 0;
        // Called from the main form, the tip shows even when the setting is off; otherwise 0 stops
        // it here.
        if (Globals().gCallingForm != QLatin1String("frmMain") && value == 0)
            return false;
        chkLoadTipsAtStartup->setChecked(value != 0);
        return LoadTips(TipFilePath);
    } catch (...) {
        Trap("Form_Load");
        return false;
    }
}

bool frmTip::LoadTips(const QString& sFile)
{
    if (sFile.isEmpty())
        return false;
    QFile f(sFile);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    // Cleared only once the file is open, so a failed load leaves the earlier list in place.
    TipList.clear();
    // Lines end in CR LF, LF or a lone CR; every line is a tip.
    const QString text = QString::fromLatin1(f.readAll());
    QString line;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            TipList << line;
            line.clear();
            // Skips the LF of a CR LF pair, which would otherwise add an empty tip. "A\r\nB\rC"
            // gives A, B and C; "A\n\nB" gives A, an empty tip and B.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    // Takes a last line that has no line end; a file that does end in one gets no extra empty tip.
    if (!line.isEmpty())
        TipList << line;
    DoNextTip();
    return true;
}

// generateDouble() is at least 0 and below 1, so the index runs from 1 to the size: with 20 tips,
// 0.37 gives 7 + 1 = 8. The same tip can come up twice running.
void frmTip::DoNextTip()
{
    const double r = QRandomGenerator::global()->generateDouble();
    CurrentTipIndex = static_cast<int>(r * TipList.size()) + 1;
    DisplayCurrentTip();
}

// An empty list gives index 1 in DoNextTip; the test here then leaves the label as it was.
void frmTip::DisplayCurrentTip()
{
    if (!TipList.isEmpty() && CurrentTipIndex >= 1 && CurrentTipIndex <= TipList.size())
        lblTipText->setText(TipList.at(CurrentTipIndex - 1));
}

// Saved at the click itself, without waiting for OK.
void frmTip::chkLoadTipsAtStartup_Click()
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Settings"), kTipSetting,
                           chkLoadTipsAtStartup->isChecked() ? 1 : 0);
}

// OK, Escape and the close box pass through here, so the position is saved whichever way the
// window is left.
void frmTip::done(int r)
{
    ShellUi::SavePosition(this, QStringLiteral("frmTip"), false);
    QDialog::done(r);
}

bool frmTip::ShowTipOfTheDay()
{
    frmTip tip(modUtilForm::MainWindow());
    if (!tip.Form_Load())
        return false;
    tip.exec();
    return true;
}
