/*
 * Turns a receiver export or a user's comma-separated file into a saved field measurement file.
 * Picking a file in cmdOpen_Click starts ImportStep at once, so the source, units and columns have
 * to be set before Open is pressed. ImportStep parses the text and fills the header; Convert then
 * puts the points in State().WorkingData, lets the chooseFrequencies hook thin them there, asks
 * for a path and writes the file. The frequency window hands its result back through that shared
 * working data, where a NumRecs below zero means that nothing is left to save.
 */
#include "app/fielddata/frmFieldImport.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modFileContent.h"
#include "app/core/modPlainFailure.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/fielddata/frmFieldInclude.h"
#include "components/mapdata/fielddata/modFieldDataDisp.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace fieldwin {

using namespace fielddata;

namespace {

// Labels a failure in the same form that ImportStep gives its plain failures: proc
// "cmdApply_Click" becomes "frmImport:cmdApply_Click:0".
void FieldImportTrap(const char* proc, const std::exception& e)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmImport:") + proc + ":0", show, e);
}

// A column box in its frame, declared with the columns the reader takes
// under the frame's caption.
QGroupBox* BoxWith(const QString& caption, QLineEdit*& edit, const char* text)
{
    auto* g = new QGroupBox(caption + QLatin1Char(':'));
    auto* l = new QHBoxLayout(g);
    edit = new QLineEdit(QString::fromLatin1(text));
    edit->setFixedWidth(49);
    // ImportStep and ColDataOK come back to this declaration through numberbox::Read and
    // numberbox::DeclaredOf. ColDataOK uses the result of DeclaredOf without testing it, so a
    // column box must not be made without this call.
    numberbox::Declare(edit, caption, kColumnRange);
    l->addWidget(edit);
    return g;
}

}  // namespace

frmImport::frmImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Field Measurements:"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Frame6 = new QGroupBox(QStringLiteral("Data Source:"));
    auto* sl = new QGridLayout(Frame6);
    const char* sources[3] = {"User File", "Nav-100", "Nav-HD"};
    auto* sourceGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optDataSource[i] = new QRadioButton(QString::fromLatin1(sources[i]));
        // The id is the array index and becomes SourceIndex, whatever the button's place in the
        // grid: "Nav-100" stands first in the window but has id 1.
        sourceGroup->addButton(optDataSource[i], i);
    }
    sl->addWidget(optDataSource[1], 0, 0);
    sl->addWidget(optDataSource[0], 0, 1);
    sl->addWidget(optDataSource[2], 1, 0);
    Frame2 = new QGroupBox(QStringLiteral("Measurement Units:"));
    auto* ul = new QGridLayout(Frame2);
    const char* units[3] = {"dB(mW)", "dB(mV/m)", "Other"};
    auto* unitGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optUnits[i] = new QRadioButton(QString::fromLatin1(units[i]));
        unitGroup->addButton(optUnits[i], i);
    }
    ul->addWidget(optUnits[0], 0, 0);
    ul->addWidget(optUnits[2], 0, 1);
    ul->addWidget(optUnits[1], 1, 0);
    Frame4 = BoxWith(QStringLiteral("Lon Column"), tbxLonCol, "0");
    Frame5 = BoxWith(QStringLiteral("Data Column"), tbxDataCol, "2");
    Frame3 = BoxWith(QStringLiteral("Lat Column"), tbxLatCol, "1");
    Frame1 = BoxWith(QStringLiteral("Freq Column"), tbxFreqCol, "3");
    cmdOpen = new QPushButton(QStringLiteral("Open..."));
    cmdOK = new QPushButton(QStringLiteral("Done"));
    // Return is Done's, wherever the focus is: left to itself the dialog
    // would make "Open..." its default and Return would ask for a file.
    cmdOpen->setAutoDefault(false);
    cmdOK->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame6, 0, 0, 1, 2);
    grid->addWidget(Frame2, 1, 0, 1, 2);
    grid->addWidget(Frame4, 2, 0);
    grid->addWidget(Frame5, 2, 1);
    grid->addWidget(Frame3, 3, 0);
    grid->addWidget(Frame1, 3, 1);
    grid->addWidget(cmdOpen, 2, 2);
    grid->addWidget(cmdOK, 3, 2);
    connect(sourceGroup, &QButtonGroup::idClicked, this, &frmImport::optDataSource_Click);
    connect(unitGroup, &QButtonGroup::idClicked, this, [this](int i) { UnitsIndex = i; });
    connect(cmdOpen, &QPushButton::clicked, this, &frmImport::cmdOpen_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmImport::cmdOK_Click);
    // The result of exec() is dropped, because Convert learns the outcome from WorkingData.NumRecs
    // alone. A replacement hook has to report in the same way; an empty one keeps all the points.
    chooseFrequencies = [this] {
        frmInclude dlg(this);
        dlg.exec();
    };

    // Form_Load: "Nav-100" chosen, "dB(mW)" chosen.
    modUtilForm::RestoreFormPosn(this, "frmImport", false);
    // setChecked does not raise idClicked, so the source handler is called by hand below to grey
    // the frames. The units need no such call, since UnitsIndex already starts at 0.
    optUnits[0]->setChecked(true);
    optDataSource[1]->setChecked(true);
    optDataSource_Click(1);
    optDataSource[1]->setFocus();
}

// Columns and units are used for "User File" (index 0) only; the receiver sources have their
// columns set in ImportStep. Frame6 is not in the loop because it holds the source buttons, and
// greying it would lock the user into a receiver source.
void frmImport::optDataSource_Click(int index)
{
    SourceIndex = index;
    for (QGroupBox* g : {Frame1, Frame2, Frame3, Frame4, Frame5})
        g->setEnabled(index == 0);
}

// Tells the user why the columns were rejected and returns false, which makes ImportStep stop
// before it converts anything. The frequency column takes no part in the comparison.
bool frmImport::ColDataOK()
{
    const bool ok = fielddata::ColDataOK(tbxLatCol->text(), tbxLonCol->text(), tbxDataCol->text());
    if (ok)
        return true;
    // The boxes that place a point on the same field of the file, by their
    // captions; the first of them takes the focus with its text selected.
    QLineEdit* const boxes[3] = {tbxLatCol, tbxLonCol, tbxDataCol};
    QStringList named;
    QLineEdit* first = nullptr;
    std::optional<std::int16_t> field;
    // Stops at the first box that shares its number, so that field still holds that number for the
    // message. With Lat 1, Lon 0 and Data 1, the pass for Lat names "Lat Column" and "Data Column"
    // with field 1; with 2 in all three boxes, one pass names all three. A box that yields no
    // number is skipped.
    for (int i = 0; i < 3 && named.isEmpty(); ++i) {
        field = ColumnNumber(boxes[i]->text());
        for (int j = i + 1; field && j < 3; ++j)
            if (ColumnNumber(boxes[j]->text()) == field) {
                if (named.isEmpty()) {
                    first = boxes[i];
                    named << numberbox::DeclaredOf(boxes[i])->boxName;
                }
                named << numberbox::DeclaredOf(boxes[j])->boxName;
            }
    }
    QString said = QStringLiteral("Lat/Lon/Data Column Selection Error");
    if (!named.isEmpty()) {
        // The last name is split off to follow the "and": three names read "Lat Column, Lon Column
        // and Data Column".
        const QString last = named.takeLast();
        said += QStringLiteral("\n%1 and %2 read the same field, %3: each takes a field of its own.")
                    .arg(named.join(QStringLiteral(", ")), last)
                    .arg(*field);
    }
    MsgBox(said, vbOKOnly | vbExclamation);
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        first->selectAll();
    }
    return false;
}

QString frmImport::GetFDDialog(const QString& defFile)
{
    FileDialogOptions o;
    o.title = QStringLiteral("Save to qvX Field Measurement File");
    o.initialFolder = State().FieldMeasFolder;
    // Only the last extension is dropped: "run.3.csv" is offered as "run.3", and the dialog's
    // default suffix is bin.
    o.fileName = QFileInfo(defFile).completeBaseName();
    o.filter = QStringLiteral("Field Measurement File (*.bin)|*.bin");
    o.defaultSuffix = QStringLiteral("bin");
    o.confirmOverwrite = true;
    o.parent = this;
    const auto path = CurrentDialogService().GetSaveFileName(o);
    return path ? LimitOutputPath(*path) : QString();
}

// Reports the refused lines, loads the rest into the working data and saves what the frequency
// choice leaves. It runs inside ImportStep's try block, so what it throws is handled there.
QString frmImport::Convert(const ConvertedInput& in, const DataFileHeader& header)
{
    if (!in.Refused.empty()) {
        // Each line with a field that is not a number is left out, and the user learns which.
        QString said = QStringLiteral("%1: %2 line(s) not taken:").arg(InputFile).arg(in.Refused.size());
        // With 14 refused lines the message lists ten and ends with "... and 4 more"; up to ten
        // are listed in full.
        const std::size_t shown = std::min<std::size_t>(in.Refused.size(), 10);
        for (std::size_t i = 0; i < shown; ++i)
            said += QLatin1Char('\n') + QString::fromStdString(in.Refused[i]);
        if (shown < in.Refused.size())
            said += QStringLiteral("\n... and %1 more").arg(in.Refused.size() - shown);
        MsgBox(said, vbOKOnly | vbExclamation);
    }
    // Returns before the working data is touched, so a file without a usable point leaves the
    // earlier contents in place.
    if (in.Points.empty())
        return {};
    FieldDataType& w = State().WorkingData;
    w.Data = in.Points;
    w.DispLabel.clear();
    // NumRecs is the index of the last record, not a count: five points give 4 and an empty set
    // gives -1. The limit test further down therefore uses >=, since NumRecs equal to kMaxPoints
    // already means one point too many.
    w.NumRecs = static_cast<std::int32_t>(in.Points.size()) - 1;
    if (chooseFrequencies)
        chooseFrequencies();
    // The hook may have emptied the set; Cancel in the default window does so by storing -1. The
    // import then ends without showing a save dialog.
    if (State().WorkingData.NumRecs < 0)
        return {};
    // Too many points for one file are refused before anything is asked.
    if (State().WorkingData.NumRecs >= kMaxPoints)
        throw FieldFileError(QStringLiteral("%1: %2 points; a field measurement file holds at most %3")
                                 .arg(InputFile)
                                 .arg(State().WorkingData.NumRecs + 1)
                                 .arg(kMaxPoints)
                                 .toStdString());
    const QString out = GetFDDialog(InputFile);
    if (out.isEmpty())
        return {};
    WriteFDFile(out, header, State().WorkingData);
    return out;
}

QString frmImport::ImportStep()
{
    if (!FileOpened)
        return {};
    try {
        QFile f(InputFile);
        if (!f.open(QIODevice::ReadOnly))
            throw FieldFileError(
                QStringLiteral("%1: cannot be opened (%2)").arg(InputFile, f.errorString()).toStdString());
        // The file is opened without the text flag, so the bytes arrive unchanged, CR LF line ends
        // included. NeedText has to pass before either converter sees them.
        const QByteArray text = f.readAll();
        modFileContent::NeedText(text, QStringLiteral("field measurement"), QStringLiteral("no point was imported"),
                                 InputFile);
        DataFileHeader h;
        h.SourceFile = InputFile;
        if (SourceIndex == 0) {
            // Each column read as a whole number of the reader's range, the
            // first outside it refused by its box's name; then the three that
            // place a point must differ.
            int col[4] = {};
            QLineEdit* const boxes[4] = {tbxLatCol, tbxLonCol, tbxDataCol, tbxFreqCol};
            // boxes, col and the arguments of ConvertUserText share the order latitude, longitude,
            // data, frequency, so they must change together. The default texts give col = {1, 0,
            // 2, 3}.
            for (int i = 0; i < 4; ++i) {
                const auto v = numberbox::Read(boxes[i]);
                if (!v)
                    return {};
                col[i] = static_cast<int>(*v);
            }
            if (!ColDataOK())
                return {};
            static const char* unitTexts[3] = {"dB(mW)", "dB(mV/m)", "User"};
            const ConvertedInput in = ConvertUserText(text, col[0], col[1], col[2], col[3]);
            h.Bounds = in.Bounds;
            // The button "Other" is stored as "User". The clamp keeps the lookup inside the table,
            // as UnitsIndex is a public member.
            h.DispLabel = QString::fromLatin1(unitTexts[std::clamp(UnitsIndex, 0, 2)]);
            // These casts keep their values only while kColumnRange stays within 16 bits.
            h.LatCol = static_cast<std::int16_t>(col[0]);
            h.LonCol = static_cast<std::int16_t>(col[1]);
            h.DataCol = static_cast<std::int16_t>(col[2]);
            return Convert(in, h);
        }
        // Sources 1 and 2 get here, and neither the column boxes nor the units choice is read for
        // them. The data column is 9 for "Nav-100" and 8 for "Nav-HD".
        const ConvertedInput in = ConvertReceiverText(text, SourceIndex);
        h.Bounds = in.Bounds;
        h.LatCol = 1;
        h.LonCol = 0;
        h.DataCol = SourceIndex == 2 ? 8 : 9;
        return Convert(in, h);
    } catch (const PlainFailure&) {
        // An empty or binary file is the user's mistake, told plainly.
        modPlainFailure::TellPlainFailure(std::current_exception(), "frmImport:cmdApply_Click:0");
        return {};
    } catch (const std::exception& e) {
        // The PlainFailure handler has to stay ahead of this one, or a PlainFailure that is also a
        // std::exception would be reported here instead.
        FieldImportTrap("cmdApply_Click", e);
        return {};
    }
}

void frmImport::cmdOpen_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Open Field Test");
    o.fileName = InputFile;
    // The type that is usual for the source comes first in the list; both types can be picked for
    // either source.
    o.filter = SourceIndex == 0 ? QStringLiteral("Comma Separated Value File (*.csv)|*.csv|Text File (*.txt)|*.txt")
                                : QStringLiteral("Text File (*.txt)|*.txt|Comma Separated Value File (*.csv)|*.csv");
    o.defaultSuffix = SourceIndex == 0 ? QStringLiteral("csv") : QStringLiteral("txt");
    o.parent = this;
    const auto path = CurrentDialogService().GetOpenFileName(o);
    if (!path || path->isEmpty())
        return;
    // FileOpened is renewed by each choice, while InputFile changes only when the path is an
    // existing file. Cancelling has already returned above and leaves both as they were.
    FileOpened = QFileInfo(*path).isFile();
    if (FileOpened) {
        InputFile = *path;
        ImportStep();
    }
}

void frmImport::cmdOK_Click() { hide(); }

void frmImport::closeEvent(QCloseEvent* e)
{
    modUtilForm::SaveFormPosn(this, "frmImport", false);
    QDialog::closeEvent(e);
}

}  // namespace fieldwin
