/*
 * Lets the user choose where the map's cities come from, the census database or a city file, and
 * how many large and small ones are drawn at most. The constructor builds the controls and fills
 * them from the "Map" settings; browsing then changes just the path box, and nothing but OK writes
 * the choices back. OK checks both counts before the first write and then closes the window, whose
 * close handler saves its position. The button that creates a city file runs a function registered
 * from outside, which must be in place before the dialog is constructed.
 */
#include "app/options/frmSelectCity.h"

#include "app/core/StoredFlags.h"
#include "app/core/modSettings.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Map");
// Names the remembered folder of the file dialog, so reading and saving it in PutMDBDialog must
// use this same key.
const QString kBrowseKey = QStringLiteral("frmSelectCity/PutMDBDialog");

// Holds the registered builder for all instances of the dialog. Being a function-local static, it
// exists by the time anyone sets it, however early in the program that is.
std::function<void()>& Builder()
{
    static std::function<void()> b;
    return b;
}

// Reads text from the "Map" section; the default covers a missing key, not unusable text, which
// StoredCount deals with.
QString Read(const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, kSection, key, def);
}

void Write(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, kSection, key, value);
}

// Call it from inside a catch block: std::current_exception() is null anywhere else. The name
// passed in becomes the middle of the reported place, as in "frmSelectCity:cmdOK_Click:1".
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmSelectCity:") + procedure + ":1", show, std::current_exception());
}

// A stored count as the map reads it: a whole number (fractions rounded);
// anything else shows the map's own default of 5.
QString StoredCount(const QString& key)
{
    bool ok = false;
    const double v = Read(key, QStringLiteral("5")).trimmed().toDouble(&ok);
    // The limits are those of a signed 16-bit count, tested before rounding so that a huge value
    // never reaches qRound. Thus "12.6" gives 13, while "abc" and "40000" both give 5.
    if (!ok || v < -32768.5 || v > 32767.5)
        return QStringLiteral("5");
    return QString::number(qRound(v));
}

// The listed counts are suggestions, as the box is editable. NoInsert keeps a typed number from
// being added to the list on Enter.
QComboBox* CountBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems({"5", "10", "20", "30", "40", "50"});
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

}  // namespace

void frmSelectCity::SetCityFileBuilder(std::function<void()> builder)
{
    // Replaces an earlier builder. A dialog that is already open keeps its button as it was,
    // because the constructor tests the builder once.
    Builder() = std::move(builder);
}

frmSelectCity::frmSelectCity(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectCity"));
    setWindowTitle(QStringLiteral("Select Cities"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Both buttons have the dialog as parent and so exclude each other. One stored flag serves the
    // pair, with "!" on the button that is checked while the flag is off.
    optCensus = new QRadioButton(QStringLiteral("Use Census Database, Sorted by population."), this);
    optUserFile = new QRadioButton(QStringLiteral("Use City File."), this);
    optCensus->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kUseCensusCities));
    optUserFile->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kUseCensusCities) + QLatin1Char('!'));
    auto* large = new QGroupBox(QStringLiteral("Max Large Cities:"), this);
    auto* small = new QGroupBox(QStringLiteral("Max Small Cities:"), this);
    cboCityCount = CountBox(large);
    cboTownCount = CountBox(small);
    cboCityCount->setObjectName(QStringLiteral("cboCityCount"));
    cboTownCount->setObjectName(QStringLiteral("cboTownCount"));
    // Whole counts the map draws: the large-city box holds itself to 100 as
    // it is typed in, the small-city one to what the map's count takes.
    numberbox::Declare(cboCityCount->lineEdit(), QStringLiteral("Max Large Cities"), {0, 100, false, true});
    numberbox::Declare(cboTownCount->lineEdit(), QStringLiteral("Max Small Cities"), {0, 32767, false, true});
    (new QVBoxLayout(large))->addWidget(cboCityCount);
    (new QVBoxLayout(small))->addWidget(cboTownCount);
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    tbxUserFile = new QLineEdit(this);
    tbxUserFile->setObjectName(QStringLiteral("tbxUserFile"));
    cmdMakeCityFile = new QPushButton(QStringLiteral("Create New City File..."), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdMakeCityFile->setObjectName(QStringLiteral("cmdMakeCityFile"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // With no auto-default button, Enter pressed in a count or path box doesn't set off Browse,
    // the city file builder or OK.
    for (QPushButton* b : {cmdBrowse, cmdMakeCityFile, cmdOK})
        b->setAutoDefault(false);
    cmdMakeCityFile->setEnabled(bool(Builder()));

    auto* grid = new QGridLayout(this);
    grid->addWidget(optCensus, 0, 0, 1, 2);
    grid->addWidget(large, 1, 0);
    grid->addWidget(small, 1, 1);
    auto rule = [this] {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        return f;
    };
    grid->addWidget(rule(), 2, 0, 1, 2);
    grid->addWidget(optUserFile, 3, 0);
    grid->addWidget(cmdBrowse, 3, 1, Qt::AlignRight);
    grid->addWidget(tbxUserFile, 4, 0, 1, 2);
    grid->addWidget(cmdMakeCityFile, 5, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(rule(), 6, 0, 1, 2);
    grid->addWidget(cmdOK, 7, 1, Qt::AlignRight);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdMakeCityFile, &QPushButton::clicked, this, [] {
        // The builder is outside code, and an exception mustn't travel on through Qt's signal
        // handling, so it is reported here.
        try {
            if (Builder())
                Builder()();
        } catch (...) {
            Trap("cmdMakeCityFile_Click");
        }
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    try {
        modUtilForm::RestoreFormPosn(this, "frmSelectCity", false);
        // A stored count of large cities past the most the map draws opens as that most; what the
        // user types stays as typed, for OK to take or refuse by the box's name.
        const QString cities = StoredCount(QStringLiteral("gMapCityCount"));
        // A stored 250 opens as "100"; the setting itself stays at 250 until OK.
        cboCityCount->setEditText(cities.toInt() > 100 ? QStringLiteral("100") : cities);
        cboTownCount->setEditText(StoredCount(QStringLiteral("gMapTownCount")));
        tbxUserFile->setText(Read(QStringLiteral("gMapOptCitySource"), QString()));
        (storedflags::Read(storedflags::kUseCensusCities) ? optCensus : optUserFile)->setChecked(true);
    } catch (...) {
        Trap("Form_Load");
    }
}

// Asks for a city file and returns its path. Cancelling and a reported error both give an empty
// string, so the caller has one case to test.
QString frmSelectCity::PutMDBDialog()
{
    try {
        const QString current = tbxUserFile->text().trimmed();
        FileDialogOptions o;
        o.title = QStringLiteral("Read From City File");
        o.filter = QStringLiteral("City File (*.mdb)|*.mdb");
        o.defaultSuffix = QStringLiteral("mdb");
        o.parent = this;
        // The dialog starts at the file named in the box if there is one, else in the folder used
        // last, else in the job folder.
        if (!current.isEmpty()) {
            const QFileInfo info(current);
            o.initialFolder = info.path();
            o.fileName = info.fileName();
        } else {
            o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(kBrowseKey.toStdString()));
            if (o.initialFolder.isEmpty())
                o.initialFolder = Globals().gJobDIR;
        }
        const auto answer = CurrentDialogService().GetOpenFileName(o);
        const QString chosen = answer ? *answer : QString();
        // The folder is remembered after a real choice, so cancelling leaves the earlier one in
        // place.
        if (!chosen.isEmpty())
            modUtilForm::SaveMRUFolder(kBrowseKey.toStdString(), QFileInfo(chosen).path().toStdString());
        return chosen;
    } catch (...) {
        Trap("PutMDBDialog");
        return QString();
    }
}

void frmSelectCity::cmdBrowse_Click()
{
    const QString chosen = PutMDBDialog();
    // An empty answer keeps the path already in the box.
    if (!chosen.isEmpty())
        tbxUserFile->setText(chosen);
}

void frmSelectCity::cmdOK_Click()
{
    try {
        // Both boxes are read before anything is written, so a refused count leaves the dialog
        // open and all four settings as they were.
        for (QComboBox* box : {cboCityCount, cboTownCount})
            if (!numberbox::Read(box->lineEdit()))
                return;
        // The path is stored even when the census is chosen, so it is still there when the user
        // turns back to the file.
        Write(QStringLiteral("gMapOptCitySource"), tbxUserFile->text());
        storedflags::Write(storedflags::kUseCensusCities, optCensus->isChecked());
        Write(QStringLiteral("gMapCityCount"), cboCityCount->currentText().trimmed());
        Write(QStringLiteral("gMapTownCount"), cboTownCount->currentText().trimmed());
        // close() leads to closeEvent below, which saves the window's position.
        close();
    } catch (...) {
        Trap("cmdOK_Click");
    }
}

void frmSelectCity::closeEvent(QCloseEvent* e)
{
    // Saved under the name that the constructor passes to RestoreFormPosn, and before the base
    // handler lets the window go.
    modUtilForm::SaveFormPosn(this, "frmSelectCity", true);
    QDialog::closeEvent(e);
}
