// The antenna pattern editor's Save As, Export and Open: the pattern database and the pattern files.
#include "app/antenna/frmEditAnt.h"
#include "app/antenna/frmEditAntParts.h"

#include "app/antenna/frmAntPattern.h"
#include "app/antenna/modAntPick.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/jobs/JobHooks.h"
#include "app/core/modGlobals.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "components/antenna/antdata/EriPattern.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <cmath>

using editantwindow::BackgroundColor;
using editantwindow::kField;
using editantwindow::kFieldDb;
using editantwindow::kRotation;

// Takes the next number from the description database before asking, then uses that same number
// for the save, so the data and description files refer to the pattern alike. Declining the
// question leaves both databases untouched.
void frmEditAnt::cmdSaveAs_Click()
{
    const GlobalState& g = Globals();
    std::int32_t number = 0;
    try {
        // Reading the number sits inside the try, so a database that cannot be read is reported
        // through ErrTrap instead of escaping from the button's handler.
        number = editant::NextLocalNumber(g.gLocalAntDescPath);
        PatternFile = QString::number(number);
        const QString make = tbxAntMake->text();
        const QString modelText = tbxAntModel->text();
        if (MsgBox(QStringLiteral("Save ") + modelText + QStringLiteral(" antenna pattern to \r\n") +
                       g.gLocalAntDescPath,
                   vbOKCancel, g.AppTitle) != vbOK)
            return;
        editant::SaveLocalPattern(g.gLocalAntDataPath, g.gLocalAntDescPath, number, make, modelText, model.Field());
        // Reached only when SaveLocalPattern returned without throwing, so the message stands for
        // a finished save.
        MsgBox(QStringLiteral("Pattern Saved"), vbInformation, g.AppTitle);
    } catch (const editant::PatternNotStorable& e) {
        // This handler has to stay ahead of the catch-all. A pattern that does not fit a record
        // gets its own explanation, and other failures go to the general error report.
        refuseUnstorable(e);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:cmdSaveAs_Click:1", show, std::current_exception());
    }
}

// Writes the current field values in the format that the chosen name implies, then names the
// pattern after the file. The name reaches the contour at the very end, past both failure returns,
// so a failed export leaves the contour's pattern name alone.
void frmEditAnt::cmdExport_Click()
{
    // Being static, the name is shared by all editor windows and lasts as long as the program
    // runs. It is not written to the settings.
    static QString lastName;  // the dialog keeps its file name from one use to the next
    const editant::ExportKind lastKind = editant::ExportKindOf(lastName);
    FileDialogOptions o;
    o.title = QStringLiteral("Export Antenna Pattern to an External File:");
    o.initialFolder = Globals().gResourceFolder;
    // The previous name is offered again only if it still maps to a format this method can write;
    // otherwise the box starts empty.
    o.fileName = lastKind == editant::ExportKind::None ? QString() : lastName;
    o.filter = QStringLiteral("qvX Pattern File (*.apf)|*.apf|Spreadsheet File (*.csv)|*.csv");
    o.confirmOverwrite = true;
    o.parent = this;
    const std::optional<QString> chosen = CurrentDialogService().GetSaveFileName(o);
    if (!chosen)
        return;
    // Remembered before writing, so after a failed export the dialog offers the same name for
    // another try.
    lastName = *chosen;
    const QFileInfo fi(*chosen);
    try {
        modUtilForm::SaveMRUFolder("frmEditAnt/cmdExport_Click", fi.absolutePath().toStdString());
        // The name the user settled on decides the format, not the filter picked in the dialog.
        switch (editant::ExportKindOf(*chosen)) {
        case editant::ExportKind::Apf:
            editant::ExportApf(*chosen, model.Field());
            // Assigned after the export call returns; if the call throws, PatternFile keeps its
            // earlier value.
            PatternFile = fi.fileName();
            break;
        case editant::ExportKind::Csv:
            editant::ExportCsv(*chosen, model.Field(), model.PatternDB);
            PatternFile = fi.fileName();
            break;
        case editant::ExportKind::None:
            PatternFile.clear();
            break;
        }
    } catch (const editant::PatternNotStorable& e) {
        refuseUnstorable(e);
        // Leaving here, as in the handler below, skips the assignment to the contour at the end.
        return;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:cmdExport_Click:1", show, std::current_exception());
        return;
    }
    contourmgr::gPatternContour().ant = PatternFile;
}

// Restores the last used extension, folder and file name as the dialog's starting point, stores
// the new ones, and leaves the reading to OpenPatternFile. What is thrown on the way, from the
// file readers or the database picker, is reported here.
void frmEditAnt::cmdOpen_Click()
{
    // All three values live in the same recent-folder store, though only one is a folder. Their
    // keys differ just in the last letter: x for the extension, none for the folder, f for the
    // file name.
    const std::string kExt = "frmEditAnt/cmdOpen_Clickx";
    const std::string kFolder = "frmEditAnt/cmdOpen_Click";
    const std::string kTitle = "frmEditAnt/cmdOpen_Clickf";
    QString ext = QString::fromStdString(modUtilForm::GetMRUFolder(kExt)).trimmed();
    if (ext.isEmpty())
        ext = QStringLiteral("apf");
    QString folder = QString::fromStdString(modUtilForm::GetMRUFolder(kFolder)).trimmed();
    if (folder.isEmpty())
        folder = Globals().gAntPatDIR;
    // Despite its name, this is the file name the dialog suggests, not its caption.
    QString title = QString::fromStdString(modUtilForm::GetMRUFolder(kTitle)).trimmed();
    if (title.isEmpty())
        title = QDir(Globals().gResourceFolder).filePath(QStringLiteral("LocalAntData.lpf"));
    FileDialogOptions o;
    o.title = QStringLiteral("Antenna Pattern Files");
    o.filter = QStringLiteral("Local Pattern Database (*.lpf)|*.lpf|qvX Pattern File (*.apf)|*.apf|"
                              "Spreadsheet File (*.csv)|*.csv|FCC Pattern Database (*.pat)|*.pat|"
                              "ERI Pattern File (*.fig)|*.fig|User Pattern File (*.txt)|*.txt|"
                              "TV Azimuth Pattern database (*.azd)|*.azd");
    // Must keep the order of the filter entries above, because a position here is turned into a
    // filter number.
    static const char* const kKinds[] = {"lpf", "apf", "csv", "pat", "fig", "txt", "azd"};
    // Filter numbers start at 1 while the array starts at 0. The extension "fig" is at position 4
    // and selects filter 5; the default "apf" selects filter 2. "lpf" or an unknown extension
    // keeps filter 1, which is why the loop can begin at position 1.
    o.filterIndex = 1;
    for (int i = 1; i < 7; ++i)
        if (ext.toLower() == QLatin1String(kKinds[i]))
            o.filterIndex = i + 1;
    o.initialFolder = folder;
    o.fileName = title;
    o.parent = this;
    const std::optional<QString> chosen = CurrentDialogService().GetOpenFileName(o);
    if (!chosen)
        return;
    const QFileInfo fi(*chosen);
    try {
        // The three values are stored before the file is read, so the dialog comes back to this
        // place even when the file is refused.
        modUtilForm::SaveMRUFolder(kExt, fi.suffix().toLower().toStdString());
        modUtilForm::SaveMRUFolder(kFolder, fi.absolutePath().toStdString());
        modUtilForm::SaveMRUFolder(kTitle, fi.fileName().toStdString());
        OpenPatternFile(*chosen);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:cmdOpen_Click:1", show, std::current_exception());
    }
}

// The return value only says whether a pattern was accepted. The pattern itself comes back through
// shared state: OpenFromDatabase reads the names and number from antpick::Choice() and the fields
// from contourmgr::gAntPattern().
bool frmEditAnt::ShowPatternPicker()
{
    if (showPicker)
        return showPicker();
    frmAntPattern dlg(modUtilForm::MainWindow());
    // When Activate fails, the dialog is not shown and the result counts as no choice.
    if (!dlg.Activate())
        return false;
    dlg.exec();
    // The dialog's own Result text decides, not the value returned by exec.
    return dlg.Result() == QLatin1String("OK");
}

// A pattern database (".pat", the local ".lpf", a TV azimuth database
// ".azd"): the picker lists it for the time it is shown, the settings that
// name its files are put back after, and the chosen number names the pattern.
bool frmEditAnt::OpenFromDatabase(const QString& path, const QString& kind)
{
    SettingsStore& st = Settings();
    const QString app = Globals().AppTitle, section = QStringLiteral("Contour");
    const QString dbKey = QStringLiteral("Con_PatternDatabase"), famKey = QStringLiteral("Con_AntDescript");
    antpick::AntennaChoice& choice = antpick::Choice();
    QString database = path, family;
    bool swapFamily = true;
    if (kind == QLatin1String("pat")) {
        choice.gAntPatName = QStringLiteral("FCC Pattern");
        // Swaps the three-letter suffix for that of the companion file in the same folder: "x.pat"
        // gives "x.fam". The kind check guarantees that the path ends in three such letters.
        family = path.left(path.size() - 3) + QStringLiteral("fam");
    } else if (kind == QLatin1String("lpf")) {
        choice.gAntPatName = QStringLiteral("Local Pattern Database");
        database = QDir(Globals().gResourceFolder).filePath(QStringLiteral("LocalAntData.lpf"));
        family = QDir(Globals().gResourceFolder).filePath(QStringLiteral("LocalAntData.fam"));
    } else {
        choice.gAntPatName = QStringLiteral("TV Azimuth Pattern Database");
        database = DbState().gTVAzimuthDBPath;
        // A TV azimuth database leaves the family setting alone, so the same flag guards the write
        // and both places that put the value back.
        swapFamily = false;
    }
    // Cleared so that names left from an earlier pick cannot pass for this one; the test for empty
    // names further down relies on it.
    choice.gAntMake.clear();
    choice.gAntModel.clear();
    // Both old values must be read before the first write below, or the temporary ones would be
    // put back instead.
    const QString heldDb = st.GetSetting(app, section, dbKey, path);
    const QString heldFam = st.GetSetting(app, section, famKey, QStringLiteral("NoFile"));
    st.SaveSetting(app, section, dbKey, database);
    if (swapFamily)
        st.SaveSetting(app, section, famKey, family);
    bool ok = false;
    try {
        ok = ShowPatternPicker();
    } catch (...) {
        // The settings are put back on this path too, because they outlive the window and would
        // otherwise keep pointing at the temporary database. The exception then travels on to the
        // caller.
        st.SaveSetting(app, section, dbKey, heldDb);
        if (swapFamily)
            st.SaveSetting(app, section, famKey, heldFam);
        throw;
    }
    // Done before the result is looked at, so OK and Cancel both leave the settings restored.
    st.SaveSetting(app, section, dbKey, heldDb);
    if (swapFamily)
        st.SaveSetting(app, section, famKey, heldFam);
    if (!ok)
        return false;
    // The picker supplied neither name, so the maker becomes a general tag and the model becomes
    // the full path of the chosen file. One name alone is enough to skip this.
    if (choice.gAntMake.isEmpty() && choice.gAntModel.isEmpty()) {
        choice.gAntMake = kind == QLatin1String("pat") ? QStringLiteral("FCC") : QStringLiteral("USR");
        choice.gAntModel = QFileInfo(path).absoluteFilePath();
    }
    const QString name = (kind == QLatin1String("pat") ? QStringLiteral("FCC Pattern #") : QStringLiteral("User Pattern #")) +
                         QString::number(choice.gAntPatNum);
    tbxAntModel->setText(choice.gAntModel);
    tbxAntMake->setText(choice.gAntMake);
    const auto& picked = contourmgr::gAntPattern();
    editant::Pattern p;
    // The picked array holds azimuth 0 at index 1 and azimuth 359 at index 360, hence the shift by
    // one. The clamp keeps fields within 0.00001 to 10, so a field of 0 is loaded as 0.00001 and
    // its level in dB stays finite.
    for (int a = 0; a < 360; ++a)
        p[std::size_t(a)] = std::clamp(picked[std::size_t(a) + 1], 0.00001f, 10.0f);
    model.Load(p);
    // StoreUnDo follows Load so that it works on the new pattern, not the one just replaced.
    model.StoreUnDo();
    setWindowTitle(QStringLiteral("Antenna Pattern Editor -- ") + name);
    PatternFile = name;
    contourmgr::gPatternContour().ant = PatternFile;
    updateGraph();
    return true;
}

// Database suffixes go to the picker. The other kinds are read into a local buffer, and the model,
// names and ERP change only after the last check, so an early return or an exception leaves them
// as they were. Keep new failure exits above model.Load.
bool frmEditAnt::OpenPatternFile(const QString& path)
{
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    if (suffix == QLatin1String("pat") || suffix == QLatin1String("lpf") || suffix == QLatin1String("azd"))
        return OpenFromDatabase(path, suffix);
    static const std::pair<const char*, const char*> kFileKinds[] = {
        {"apf", "APF File"}, {"csv", "CSV File"}, {"fig", "ERI File"}, {"txt", "Text File"}};
    for (const auto& [kind, name] : kFileKinds)
        if (suffix == QLatin1String(kind))
            antpick::Choice().gAntPatName = QString::fromLatin1(name);
    // Held back until the pattern is loaded, so a refused file cannot change the contour's ERP. It
    // stays empty unless an ERI file needs the power moved.
    std::optional<float> newErp;
    {
        std::array<float, 361> buf{};  // azimuths -1..359
        buf.fill(1.0f);
        // A view into buf, not a copy: values[0] is buf[1], azimuth 0, and values[359] is
        // buf[360]. The readers below fill this view, except GetAntPat, which takes the whole
        // buffer with its extra leading slot.
        const std::span<float> values(buf.data() + 1, 360);
        switch (editant::ExportKindOf(path)) {
        case editant::ExportKind::Apf:
            modPropagation::GetAntPat(path, 0, std::span<float>(buf));
            break;
        case editant::ExportKind::Csv: {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            qvxAntData01::Pattern360 p;
            // The reader starts from a table of full field, 1.0, instead of uninitialised values.
            // This matters because a faulty file may be read only in part and is still used.
            std::copy(values.begin(), values.end(), p.begin());
            qvxAntData01::TextFault fault;
            qvxAntData01::ReadPatternCsv(f.read(4 << 20), p, &fault);  // a pattern table is a few kilobytes
            if (fault.line > 0)  // the values before that line are read; the user learns why the rest is not
                MsgBox(QStringLiteral("%1, line %2: %3").arg(path).arg(fault.line).arg(QString::fromLatin1(fault.reason)),
                       vbOKOnly + vbExclamation);
            std::copy(p.begin(), p.end(), values.begin());
            break;
        }
        // ExportKindOf knows only the formats that can be written, so the two read-only kinds,
        // ".fig" and ".txt", arrive here and are told apart by suffix.
        case editant::ExportKind::None:
            if (suffix == QLatin1String("fig")) {
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    throw std::runtime_error("cannot read " + path.toStdString());
                qvxAntData01::Pattern360 p;
                // At most 1 MiB (1 << 20 bytes) is read, which bounds the memory used if a huge
                // file carries this suffix.
                const qvxAntData01::EriRead r = qvxAntData01::ReadEriPattern(f.read(1 << 20), p);
                if (!r.ok) {
                    MsgBox(QStringLiteral("%1, line %2: %3. The pattern is unchanged.")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(r.line)
                               .arg(r.reason),
                           vbOKOnly + vbExclamation, QStringLiteral("Error Reading File"));
                    return false;
                }
                qvxAntData01::PatternImporter importer;
                importer.SetClientApp(nullptr);
                float offset = 0;
                try {
                    // A pattern of zeros has no maximum to scale by. The importer reports that
                    // with invalid_argument, which is caught here to give a plain message instead
                    // of the general error report.
                    offset = importer.PatternOffset(p);
                } catch (const std::invalid_argument&) {
                    MsgBox(QDir::toNativeSeparators(path) +
                               QStringLiteral(": every field is 0, so the pattern has no shape. The pattern is unchanged."),
                           vbOKOnly + vbExclamation, QStringLiteral("Error Reading File"));
                    return false;
                }
                // Power goes with the square of the field. If a file peaks at field 2 and is
                // halved to peak at 1, the ERP has to grow fourfold to keep ERP x field^2 the
                // same.
                if (qvxAntData01::OffsetChangesERP(offset))
                    newErp = static_cast<float>(
                        importer.AdjustERP(offset, static_cast<double>(contourmgr::gPatternContour().mERP)));
                std::copy(p.begin(), p.end(), values.begin());
                break;
            }
            if (suffix == QLatin1String("txt")) {
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    throw std::runtime_error("cannot read " + path.toStdString());
                qvxAntData01::Pattern360 p;
                const QString title = QStringLiteral("Error Reading File");
                qvxAntData01::TextFault fault;
                // Three of the outcomes are explained to the user here and return false. Damaged
                // is thrown instead, so that the caller's error report carries the path and, when
                // known, the line and reason.
                switch (qvxAntData01::ReadTextPattern(f.read(16 << 20), p, &fault)) {
                case qvxAntData01::TextRead::Ok:
                    break;
                case qvxAntData01::TextRead::UnknownType:
                    MsgBox(QStringLiteral("Unknown File Type!"), vbOKOnly, title);
                    return false;
                case qvxAntData01::TextRead::BadFormat:
                    MsgBox(QStringLiteral("Bad File Format!"), vbOKOnly, Globals().AppTitle);
                    return false;
                case qvxAntData01::TextRead::BadData:
                    MsgBox(QStringLiteral("Bad Data in Scala File!"), vbOKOnly, title);
                    return false;
                case qvxAntData01::TextRead::Damaged:
                    throw std::runtime_error(
                        "damaged text pattern file " + path.toStdString() +
                        (fault.line > 0 ? ", line " + std::to_string(fault.line) + ": " + fault.reason.toStdString()
                                        : std::string()));
                }
                std::copy(p.begin(), p.end(), values.begin());
                break;
            }
            return false;
        }
        if (values[0] < 0.0f)
            return false;  // the read failed: the pattern stays as it was
        editant::Pattern p;
        std::copy(values.begin(), values.end(), p.begin());
        // From here on the new pattern is taken over; nothing above has touched the model.
        model.Load(p);
        model.StoreUnDo();
        PatternFile = fi.fileName();
        tbxAntMake->setText(QStringLiteral("USR"));
        tbxAntModel->setText(fi.absoluteFilePath());
        contourmgr::gPatternContour().ant = PatternFile;
        if (newErp)
            contourmgr::gPatternContour().mERP = *newErp;
        // Comes last, when the model, the names and the ERP are all in place for the redraw.
        updateGraph();
        return true;
    }
}
