#include "app/map/windows/frmShapeFiles.h"

#include "app/core/modGlobals.h"
#include "app/map/modMapping.h"
#include "platform/geodata/ShapeFileSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/NoneLine.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmShapeFiles::frmShapeFiles(ShapeFileSet& set, QWidget* parent) : QDialog(parent), set_(set)
{
    setObjectName(QStringLiteral("frmShapeFiles"));
    setWindowTitle(QStringLiteral("ESRI Shape Files"));
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->addItems(set_.Files());
    SayIfEmpty();
    cmdAdd = new QPushButton(QStringLiteral("&Add..."), this);
    cmdRemove = new QPushButton(QStringLiteral("&Remove"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdRemove})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {cmdOK, cmdCancel})
        buttons->addWidget(b);
    // Return takes the list as it stands, wherever the focus is: left to
    // itself the dialog would make the first button its default, and Return
    // in the list would open the file dialog of "Add...". A focused button
    // is still pressed by Space and Return.
    for (QPushButton* b : {cmdAdd, cmdRemove, cmdCancel})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstFiles);
    layout->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, &frmShapeFiles::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmShapeFiles::cmdRemove_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmShapeFiles::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmShapeFiles::cmdAdd_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Add Shape Files");
    o.filter = QStringLiteral("Shape files (*.shp)|*.shp|All files|*.*");
    // The shape-file folder read at start-up; made at its first use, so the
    // dialog opens in it rather than wherever the program started.
    o.initialFolder = Globals().ShapefileFolder;
    if (!o.initialFolder.isEmpty())
        QDir().mkpath(o.initialFolder);
    o.parent = this;
    const auto chosen = CurrentDialogService().GetOpenFileNames(o);
    if (!chosen)
        return;
    // A file the layer would draw nothing of is refused at once, by name and
    // why, rather than listed and then silently left off the map.
    QStringList refused;
    for (const QString& f : *chosen) {
        if (const std::optional<QString> why = ShapeFileSet::WhyNotDrawn(f)) {
            refused << *why;
            continue;
        }
        if (lstFiles->findItems(f, Qt::MatchExactly).isEmpty())
            lstFiles->addItem(f);
    }
    SayIfEmpty();
    if (!refused.isEmpty())
        MsgBox(QStringLiteral("Not added, as the map would draw nothing of it:\n\n") + refused.join(QStringLiteral("\n\n")),
               vbOKOnly + vbExclamation, QStringLiteral("ESRI Shape Files"));
}

void frmShapeFiles::cmdRemove_Click()
{
    // The greyed line, removed, comes back at once.
    delete lstFiles->currentItem();
    SayIfEmpty();
}

void frmShapeFiles::cmdOK_Click()
{
    QStringList files;
    for (int i = 0; i < lstFiles->count(); ++i)
        if (lstFiles->item(i)->flags() & Qt::ItemIsSelectable)
            files << lstFiles->item(i)->text();
    set_.SetFiles(files);
    accept();
}

// An empty list says so in a greyed line that cannot be picked, removed or
// written; it goes as soon as a file is listed.
void frmShapeFiles::SayIfEmpty()
{
    if (noneline::Remove(lstFiles) > 0)
        return;
    noneline::Add(lstFiles, QStringLiteral("No shape files registered"));
}

void ShowShapeFileManager(QWidget* parent)
{
    frmShapeFiles dlg(ShapeFileSet::Instance(), parent);
    dlg.exec();
    modMapping::UpdateDisplay(1000, true);
}
