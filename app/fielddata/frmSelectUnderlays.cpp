/*
 * Moves underlay names between an available list and a selected one and hands the selected names
 * to ApplySelection. Both lists are filled from the shared state by UpdateLists; after that Add
 * and Remove change only the two widgets, so the shared selection is not touched until Apply or
 * OK. Cancel therefore needs no undo. After each refill or move SayIfNoneAvailable must run, since
 * it keeps the greyed explanation line in step with what the available list holds.
 */
#include "app/fielddata/frmSelectUnderlays.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "components/mapdata/underlay/UserUnderlay.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/NoneLine.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace underlaywin {

using namespace userunderlay;

frmSelect::frmSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectUnderlays"));
    setWindowTitle(QStringLiteral("Select Underlays to Display"));
    lstUnderlays = new QListWidget;
    lstSelected = new QListWidget;
    lstUnderlays->setObjectName(QStringLiteral("lstUnderlays"));
    lstSelected->setObjectName(QStringLiteral("lstSelected"));
    // With sorting on, a name that is moved back lands in its alphabetical place, so rows shift
    // and the handlers ask for an item's row when they need it.
    lstUnderlays->setSortingEnabled(true);
    lstSelected->setSortingEnabled(true);
    cmdAdd = new QPushButton(QStringLiteral("Add"));
    cmdRemove = new QPushButton(QStringLiteral("Remove"));
    cmdApply = new QPushButton(QStringLiteral("Apply"));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Available Underlays:")), 0, 0, 1, 3);
    g->addWidget(lstUnderlays, 1, 0, 1, 3);
    g->addWidget(cmdAdd, 2, 1);
    g->addWidget(cmdRemove, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Selected Underlays:")), 3, 0, 1, 3);
    g->addWidget(lstSelected, 4, 0, 1, 3);
    g->addWidget(cmdApply, 5, 0);
    g->addWidget(cmdOK, 5, 1);
    g->addWidget(cmdCancel, 5, 2);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSelect::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmSelect::cmdRemove_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmSelect::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstUnderlays, &QListWidget::itemDoubleClicked, this, &frmSelect::cmdAdd_Click);
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, &frmSelect::cmdRemove_Click);
    modUtilForm::RestoreFormPosn(this, "frmSelectUnderlays", false);
    UpdateLists();
}

void frmSelect::UpdateLists()
{
    // Clearing first also drops the greyed line, which is an ordinary row of this list.
    lstUnderlays->clear();
    lstUnderlays->addItems(AvailableUnderlays());
    lstSelected->clear();
    lstSelected->addItems(State().selection);
    SayIfNoneAvailable();
}

void frmSelect::SayIfNoneAvailable()
{
    // The greyed line is taken out before the list is judged, so repeated calls never stack
    // several lines, and a list with real names returns here without one.
    if (noneline::Remove(lstUnderlays) > 0)
        return;
    // Said in the list itself, greyed: nothing can pick it, so Add and OK
    // never take it for an underlay.
    const QString why = State().userList.empty() ? QStringLiteral("No user underlays registered")
                        : lstSelected->count() > 0 ? QStringLiteral("No other user underlay in the map view")
                                                   : QStringLiteral("No user underlay in the map view");
    noneline::Add(lstUnderlays, why);
}

void frmSelect::cmdAdd_Click()
{
    QListWidgetItem* it = lstUnderlays->currentItem();
    // The greyed line can still be the current item, for instance through a double click, so being
    // selectable is what tells a real name from it.
    if (!it || !(it->flags() & Qt::ItemIsSelectable))
        return;
    // The text is copied before the item is deleted. takeItem only detaches the item and leaves
    // its ownership to the caller, hence the delete.
    lstSelected->addItem(it->text());
    delete lstUnderlays->takeItem(lstUnderlays->row(it));
    SayIfNoneAvailable();
}

void frmSelect::cmdRemove_Click()
{
    if (QListWidgetItem* it = lstSelected->currentItem()) {
        lstUnderlays->addItem(it->text());
        delete lstSelected->takeItem(lstSelected->row(it));
        SayIfNoneAvailable();
    }
}

void frmSelect::cmdApply_Click()
{
    try {
        QStringList names;
        for (int i = 0; i < lstSelected->count(); ++i)
            names.append(lstSelected->item(i)->text());
        // Names that failed come back as a list and are reported together in one message, one name
        // to a line.
        const QStringList failed = ApplySelection(names);
        if (!failed.isEmpty())
            MsgBox(QStringLiteral("These underlays could not be unpacked:\n") + failed.join(QLatin1Char('\n')),
                   vbOKOnly | vbExclamation, QStringLiteral("Underlays"));
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmSelect:cmdApply_Click:0", show, e);
    }
}

void frmSelect::cmdOK_Click()
{
    // Exceptions are trapped inside cmdApply_Click, so accept runs and the window closes even
    // after an error was reported.
    cmdApply_Click();
    accept();
}

void frmSelect::done(int r)
{
    // Accept, reject and the window's close button all end in done, so the position is saved here
    // once for every way out.
    modUtilForm::SaveFormPosn(this, "frmSelectUnderlays", false);
    QDialog::done(r);
}

}  // namespace underlaywin
