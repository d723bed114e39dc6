/*
 * Shows five study options as check boxes and keeps them as settings that ReadTV6Options hands to
 * the study. One index from 0 to 4 ties the parts together: it picks the caption, the box in
 * ckSetting and the settings key, so the captions must keep their order. The constructor builds
 * and connects the boxes, then InitMe loads them; only OK writes them back, through UpdateReg. The
 * dialog traps exceptions from loading, saving and file picking and reports them through TV6Trap,
 * while ReadTV6Options lets them reach its caller.
 */
#include "app/studies/windows/frmTV6Options.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/SettingsStore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

const char* const kCaptions[5] = {
    "Do Not Apply 6dB Adjustment for Receive Antennas.",
    "Use Longley/Rice if TV Station Radial is Outside of Valid Terrain Roughness Range.",
    "Use Longley/Rice if FM Station Radial is Outside of Valid Terrain Roughness Range.",
    "Use Longley/Rice for TV Station in Specified Bearings.",
    "Use Longley/Rice for FM Station in Specified Bearings.",
};

// Call it only inside a catch block: elsewhere std::current_exception() is null and the report
// would carry no error.
void TV6Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmTV6Options:") + procedure + ":", ask, std::current_exception());
}

// The whole-number value of a setting text: its leading number, halves to
// even, 0 when it starts with none.
int WholeValue(const QString& text)
{
    const QString t = text.trimmed();
    int n = 0;
    // Takes the longest run of digits and points, with a minus sign allowed only in front. The run
    // may still be no number, as in "1.2.3".
    while (n < t.size() && (t[n].isDigit() || t[n] == QLatin1Char('.') || (n == 0 && t[n] == QLatin1Char('-'))))
        ++n;
    // Shortens the run from the right until it converts: "1.2.3" and "1.2." fail, "1.2" gives 1.
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    for (; n > 0; --n) {
        bool ok = false;
        const double v = t.left(n).toDouble(&ok);
        if (ok && std::abs(v) < 32768)
            return static_cast<int>(std::nearbyint(v));
    }
    return 0;
}

QString OptionText(int index)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("TV6"), QString::number(index),
                                 QStringLiteral("0"));
}

}  // namespace

// Values are not reduced to 0 or 1: a stored "2" gives 2 here, while the dialog shows it as
// checked and OK rewrites it as "1".
std::array<int, 5> ReadTV6Options()
{
    std::array<int, 5> o{};
    for (int k = 0; k < 5; ++k)
        o[static_cast<std::size_t>(k)] = WholeValue(OptionText(k));
    return o;
}

frmTV6Options::frmTV6Options(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTV6Options"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* top = new QVBoxLayout(this);
    for (int k = 0; k < 5; ++k) {
        auto* box = new QCheckBox(QString::fromLatin1(kCaptions[k]), this);
        box->setObjectName(QStringLiteral("ckSetting%1").arg(k));
        ckSetting[static_cast<std::size_t>(k)] = box;
        top->addWidget(box);
        // Connected before InitMe runs, so a stored option 3 or 4 that loads as checked fires
        // toggled and opens the file dialog while the constructor is still running.
        connect(box, &QCheckBox::toggled, this, [this, k] { ckSetting_Click(k); });
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    top->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &frmTV6Options::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmTV6Options::cmdCancel_Click);
    try {
        // A failed restore is trapped on its own so that the boxes are still loaded below.
        modUtilForm::RestoreFormPosn(this, "frmTV6Options", false);
    } catch (...) {
        TV6Trap("Form_Load");
    }
    InitMe();
}

void frmTV6Options::InitMe()
{
    try {
        for (int k = 0; k < 5; ++k)
            ckSetting[static_cast<std::size_t>(k)]->setChecked(WholeValue(OptionText(k)) != 0);
    } catch (...) {
        TV6Trap("InitMe");
    }
}

void frmTV6Options::ckSetting_Click(int index)
{
    // toggled also fires on unchecking; the isChecked test limits the file dialog to the moment
    // option 3 or 4 is switched on.
    if ((index == 3 || index == 4) && ckSetting[static_cast<std::size_t>(index)]->isChecked())
        GetFromDataFile(index);
}

QString frmTV6Options::GetFromDataFile(int index)
{
    try {
        // The index is part of the key, so the TV and FM choices remember their last folders
        // separately.
        const std::string key = "frmTV6Options/GetFromDataFile" + std::to_string(index);
        FileDialogOptions o;
        o.parent = this;
        o.title = index == 3 ? QStringLiteral("Read TV Bearings From File") : QStringLiteral("Read FM Bearings From File");
        o.defaultSuffix = QStringLiteral("tv6");
        o.filter = QStringLiteral("Data File (*.tv6)|*.tv6");
        o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(key));
        const QString name = modFileDialogs::GetReadFromDialog(o);
        if (!name.isEmpty())
            modUtilForm::SaveMRUFolder(key, QFileInfo(name).absolutePath().toStdString());
        return name;
    } catch (...) {
        TV6Trap("GetFromDataFile");
        return QString();
    }
}

void frmTV6Options::UpdateReg()
{
    try {
        // The keys are written one by one: if a call throws, the earlier keys have their new
        // values and the later ones keep their old ones.
        for (int k = 0; k < 5; ++k)
            Settings().SaveSetting(Globals().AppTitle, QStringLiteral("TV6"), QString::number(k),
                                   ckSetting[static_cast<std::size_t>(k)]->isChecked() ? QStringLiteral("1")
                                                                                        : QStringLiteral("0"));
    } catch (...) {
        TV6Trap("UpdateReg");
    }
}

void frmTV6Options::cmdOK_Click()
{
    UpdateReg();
    accept();
}

void frmTV6Options::cmdCancel_Click() { reject(); }

// accept() and reject() both end here, as does closing the window with Escape, so the position is
// saved on each of these ways out. It is taken before QDialog::done hides the window, and the base
// call stands outside the try so that a failed save cannot keep the dialog open.
void frmTV6Options::done(int r)
{
    try {
        modUtilForm::SaveFormPosn(this, "frmTV6Options", false);
    } catch (...) {
        TV6Trap("Form_Unload");
    }
    QDialog::done(r);
}
