#include "app/shell/modShellHooks.h"

#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/draw/windows/frmLabel.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modLineFile.h"
#include "app/draw/modMapLabelFile.h"
#include "app/draw/modPolygonFile.h"
#include "app/draw/modPolygonGroups.h"
#include "app/jobs/JobHooks.h"
#include "app/shell/frmMain.h"

#include <QPointer>

namespace {
ShellHookSet gHooks;
}

ShellHookSet& ShellHooks() { return gHooks; }

bool SelectedAMStationReaderSet() { return bool(gHooks.readSelectedAMStation); }
bool CensusAvailabilitySet() { return bool(gHooks.censusAvailable); }

void InstallShellHooks()
{
    DrawingFileHooks h;
    h.releaseForOpen = [] { ReleaseJobDrawing(); };
    h.readLabels = [](const QString& p) { modMapping::GetMapLabelsFromFile(p); };
    h.readLines = [](const QString& p) { modMapping::GetUserLinesFromFile(p); };
    h.readPolyGroup = [](const QString& p) {
        if (auto g = modPolygon::CreatePolyGroupFromFile(p); g && !gPolyGroups().Contains(g->Name))
            gPolyGroups().Add(g, g->Name);
    };
    h.finishPolyGroups = [] {
        if (gPolyGroups().IsEmpty())
            modPolygon::AddEmptyPolyGroup(QStringLiteral("Group 1"));
        modPolygon::AddEmptyPolyGroup(QStringLiteral("Deleted"));
        // The job's saved polygons are drawn as it opens: the map shows the
        // group the Polygon Manager opens on, the first that holds polygons.
        for (const auto& entry : gPolyGroups())
            if (entry.item && entry.item->Name != QLatin1String("Deleted") && !entry.item->Polygons.empty()) {
                gShownPolys() = entry.item->Polygons;
                break;
            }
    };
    // A file that cannot be written fails the job save with the writer's reason.
    h.writeLabels = [](const QString& p) {
        QString problem;
        if (!modMapping::PutMapLabelsInFile(p, false, &problem))
            throw std::runtime_error(problem.toStdString());
        return true;
    };
    h.writeLines = [](const QString& p) {
        // A job without lines still gets its (empty) line file.
        if (!gUserLines())
            gUserLines() = std::make_shared<ArrowCollection>();
        QString problem;
        if (!modMapping::PutUserLinesInFile(p, false, &problem))
            throw std::runtime_error(problem.toStdString());
        return true;
    };
    h.writePolyGroups = [](const QString& dbPath) { return modPolygon::PutPolyTabsInFiles(dbPath); };
    h.releaseForClose = [] { gPolyGroups().Clear(); };
    SetDrawingFileHooks(h);
    DrawHost().setJobChanged = [] { SetJobChanged(); };

    // The label tool of the drawing layer: one window, owned by the main
    // window, deleted when it closes.
    static QPointer<frmLabel> label;
    FormEntry e;
    e.open = [](FormShow) {
        if (!label) {
            label = new frmLabel(modUtilForm::MainWindow());
            label->setAttribute(Qt::WA_DeleteOnClose);
        }
        label->show();
        label->raise();
    };
    e.isLoaded = [] { return !label.isNull(); };
    e.isVisible = [] { return label && label->isVisible(); };
    e.unload = [] {
        if (label)
            label->close();
    };
    frmMain::RegisterForm(QStringLiteral("frmLabel"), e);
}

void ResetShellHooks()
{
    gHooks = ShellHookSet{};
    SetDrawingFileHooks(std::nullopt);
    DrawHost().setJobChanged = nullptr;
}
