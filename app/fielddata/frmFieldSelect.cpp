/*
 * Lets the user move data sets between an available and a selected list and applies the selection
 * on OK. The lists themselves hold the pending choice: Add and Remove only move names, and
 * UpdateFieldData hands them to ApplySelection. UpdateWindowList fills both lists and counts the
 * files; SayIfNoneAvailable uses those counts to explain an empty available list, and has to run
 * after each change to it.
 */
#include "app/fielddata/frmFieldSelect.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "components/mapdata/fielddata/modFieldDataDisp.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/NoneLine.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace fieldwin {

using namespace fielddata;

namespace {

// Collects the names of real data sets; the greyed note in an empty list is not selectable and is
// left out.
QStringList Entries(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->flags() & Qt::ItemIsSelectable)
            out.append(l->item(i)->text());
    return out;
}

// How many data sets the folder holds (read or not).
int DataSetFiles(const QString& folder)
{
    int n = 0;
    // Only the last extension counts, and in lower case: "run.3.bin" is counted, "run.BIN" is not.
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        n += fi.suffix() == QLatin1String("bin") ? 1 : 0;
    return n;
}

// Files that could not be read are named once, not silently dropped.
void ReportProblems(const QStringList& problems)
{
    if (!problems.isEmpty())
        MsgBox(QStringLiteral("These field measurement files could not be read:\n") + problems.join(QLatin1Char('\n')),
               vbOKOnly | vbExclamation, QStringLiteral("Field Measurements"));
}

}  // namespace

frmSelect::frmSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Select Data to Display"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    lstData = new QListWidget;
    lstSelected = new QListWidget;
    lstData->setObjectName(QStringLiteral("lstData"));
    lstSelected->setObjectName(QStringLiteral("lstSelected"));
    lstData->setSortingEnabled(true);
    lstSelected->setSortingEnabled(true);
    // Each with an access key: Remove is enabled only while the chosen list
    // holds the focus, so Tab going forward passes it greyed.
    cmdAdd = new QPushButton(QStringLiteral("&Add"));
    cmdRemove = new QPushButton(QStringLiteral("&Remove"));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Available Data:")), 0, 0, 1, 3);
    g->addWidget(lstData, 1, 0, 1, 3);
    g->addWidget(cmdAdd, 2, 1);
    g->addWidget(cmdRemove, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Selected Data:")), 3, 0, 1, 3);
    g->addWidget(lstSelected, 4, 0, 1, 3);
    g->addWidget(cmdOK, 5, 1);
    g->addWidget(cmdCancel, 5, 2);
    resize(4575 / 15, 4050 / 15);
    lstData->installEventFilter(this);
    lstSelected->installEventFilter(this);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSelect::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmSelect::cmdRemove_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelect::cmdCancel_Click);
    connect(lstData, &QListWidget::itemDoubleClicked, this, &frmSelect::cmdAdd_Click);
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, &frmSelect::cmdRemove_Click);

    modUtilForm::RestoreFormPosn(this, "frmSelect", false);
    // The selected names must be in place first, because UpdateWindowList reads them from this
    // list and passes them to ListDataSets.
    lstSelected->addItems(State().SelectedSets);
    UpdateWindowList();
}

// The buttons change only when one of the two lists gains the focus. Moving on to a button leaves
// them as they are; greying them when a list loses the focus would disable the button before it
// could be clicked.
bool frmSelect::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        cmdAdd->setEnabled(o == lstData);
        cmdRemove->setEnabled(o == lstSelected);
    }
    return QDialog::eventFilter(o, e);
}

void frmSelect::UpdateWindowList()
{
    try {
        // A copy of the names is taken before the list is cleared and filled again below.
        const QStringList selected = Entries(lstSelected);
        QStringList problems;
        const QStringList available = ListDataSets(State().FieldMeasFolder, State().CurrentView, selected, &problems);
        lstData->clear();
        lstData->addItems(available);
        lstSelected->clear();
        lstSelected->addItems(selected);
        // Both counts have to be set before SayIfNoneAvailable, which chooses its text from them.
        files_ = DataSetFiles(State().FieldMeasFolder);
        unread_ = static_cast<int>(problems.size());
        SayIfNoneAvailable();
        ReportProblems(problems);
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmSelect:UpdateWindowList:0", show, e);
    }
}

void frmSelect::SayIfNoneAvailable()
{
    // Takes out an earlier note first, so a stale one cannot stand beside real entries or appear
    // twice. The test for no files must come before the test for unread ones: with an empty folder
    // both counts are 0 and would match there too. With three files of which one is unread and one
    // is selected, the text is "No other measurement data set in the map view".
    if (noneline::Remove(lstData) > 0)
        return;
    // Said in the list itself, greyed: nothing can pick it, so Add and OK
    // never take it for a data set.
    const QString why = files_ == 0          ? QStringLiteral("No measurement data sets in this job")
                        : files_ == unread_  ? QStringLiteral("No measurement data set of this job could be read")
                        : lstSelected->count() > 0 ? QStringLiteral("No other measurement data set in the map view")
                                                   : QStringLiteral("No measurement data set in the map view");
    noneline::Add(lstData, why);
}

// Problems and exceptions are reported here and not passed on, so cmdOK_Click hides the window in
// either case.
void frmSelect::UpdateFieldData()
{
    try {
        QStringList problems;
        ApplySelection(Entries(lstSelected), &problems);
        ReportProblems(problems);
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmSelect:UpdateFieldData:0", show, e);
    }
}

void frmSelect::cmdAdd_Click()
{
    QListWidgetItem* it = lstData->currentItem();
    // The note can still be the current item, and a double click also leads here, so the flag is
    // tested as well as the pointer.
    if (!it || !(it->flags() & Qt::ItemIsSelectable))
        return;
    lstSelected->addItem(it->text());
    // takeItem hands the item over to the caller, so it must be deleted here. The name has already
    // been added to the other list, as the item cannot be used after this.
    delete lstData->takeItem(lstData->row(it));
    SayIfNoneAvailable();
}

void frmSelect::cmdRemove_Click()
{
    QListWidgetItem* it = lstSelected->currentItem();
    if (!it)
        return;
    lstData->addItem(it->text());
    delete lstSelected->takeItem(lstSelected->row(it));
    // The available list has just gained an entry, so this call clears away a note that was
    // standing there.
    SayIfNoneAvailable();
}

void frmSelect::cmdOK_Click()
{
    UpdateFieldData();
    hide();
}

// The moves have not reached ApplySelection, so there is nothing to undo in the displayed data.
void frmSelect::cmdCancel_Click() { hide(); }

void frmSelect::closeEvent(QCloseEvent* e)
{
    modUtilForm::SaveFormPosn(this, "frmSelect", false);
    QDialog::closeEvent(e);
}

}  // namespace fieldwin
