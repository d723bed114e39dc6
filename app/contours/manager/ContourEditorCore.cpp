#include "app/contours/manager/ContourEditorCore.h"

#include "app/contours/manager/ContourCompanion.h"

#include <QBoxLayout>
#include <QTabWidget>

ContourEditorCore::ContourEditorCore(QWidget* parent, const char* formName) : QWidget(parent), formName_(formName)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void ContourEditorCore::MakePages(int popPage)
{
    tbsOptions = new QTabWidget(this);
    connect(tbsOptions, &QTabWidget::currentChanged, this, [this, popPage](int i) {
        if (i == popPage && !popAreaLoaded_)
            LoadPopAreaTab();
    });
}

void ContourEditorCore::AddEditButtons(QBoxLayout* into, bool withExport)
{
    companion::AddButtons(this, into,
                          {{&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }},
                           {&cmdApply, "Apply", [this] { cmdApply_Click(); }}});
    if (withExport)
        companion::AddButtons(this, into, {{&cmdExportChoose, "Export...", [this] { cmdExportChoose_Click(); }}});
}

void ContourEditorCore::Trap(const char* procedure) { companion::Trap(formName_, procedure); }
