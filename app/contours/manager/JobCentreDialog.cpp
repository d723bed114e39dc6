/*
 * Builds the common parts of the job centre dialogs as separate pieces. The constructor sets just
 * the name and title; each builder creates its controls, stores them in the public pointers and
 * returns a box or layout that the derived class still has to place, so a pointer is null until
 * its builder has run.
 */
#include "app/contours/manager/JobCentreDialog.h"

#include "app/contours/manager/ContourCompanion.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

JobCentreDialog::JobCentreDialog(QWidget* parent, const char* formName) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QStringLiteral("Job Center Information:"));
}

QGroupBox* JobCentreDialog::AntennaKindBox(const char* caption, bool omniFirst)
{
    auto* kind = caption ? new QGroupBox(QString::fromLatin1(caption), this) : new QGroupBox(this);
    // The index is fixed by meaning, not by place: Omni is optOmni[1] even when it is shown first.
    const companion::Choice omni{&optOmni[1], "Omni"}, directional{&optOmni[0], "Directional"};
    if (omniFirst)
        companion::AddChoices(kind, {omni, directional}, true);
    else
        companion::AddChoices(kind, {directional, omni}, true);
    return kind;
}

QGroupBox* JobCentreDialog::PatternFrame(bool stacked)
{
    fraAnt = new QGroupBox(QStringLiteral("Antenna Pattern:"), this);
    cmdViewAnts = new QPushButton(QStringLiteral("Select"), fraAnt);
    lblAntPat = new QLabel(fraAnt);
    lblAntPat->setFrameShape(QFrame::Box);
    auto* rotation = new QLabel(QStringLiteral("Rotation:"), fraAnt);
    txtRotation = new QLineEdit(QStringLiteral("0"), fraAnt);
    txtRotation->setMaxLength(3);
    auto* l = new QGridLayout(fraAnt);
    // Stacked uses rows 0, 1 and 2, the first two spanning both columns; otherwise the button and
    // the caption share row 0 and the rotation takes row 1.
    const int span = stacked ? 2 : 1;
    l->addWidget(cmdViewAnts, 0, 0, 1, span);
    l->addWidget(lblAntPat, stacked ? 1 : 0, stacked ? 0 : 1, 1, span);
    l->addWidget(rotation, stacked ? 2 : 1, 0);
    l->addWidget(txtRotation, stacked ? 2 : 1, 1);
    return fraAnt;
}

QGroupBox* JobCentreDialog::ErpBox(QVBoxLayout*& rows)
{
    auto* box = new QGroupBox(QStringLiteral("ERP (kW)"), this);
    // A child of the box, but not added to rows here; the caller places it.
    tbxERP = new QLineEdit(box);
    tbxERP->setAlignment(Qt::AlignCenter);
    rows = new QVBoxLayout(box);
    return box;
}

QVBoxLayout* JobCentreDialog::OkCancelColumn()
{
    auto* column = new QVBoxLayout;
    // The lambdas call the pure virtual handlers, so a click runs the derived dialog's own code.
    companion::AddOkCancel(this, column, {&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }});
    column->addStretch();
    return column;
}
