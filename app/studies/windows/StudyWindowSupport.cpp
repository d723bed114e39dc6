/*
 * Turns the program's current state into callbacks and an origin that a grid run can use without
 * knowing their source. Terrain and population go in as lambdas, which travel with the inputs to
 * whichever thread runs the grid. The other functions serve the windows directly: they ask for
 * file paths, request a repaint and stack two buttons, and keep no state here.
 */
#include "app/studies/windows/StudyWindowSupport.h"

#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "app/core/modFileDialogs.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"

#include <QFileInfo>
#include <QPushButton>
#include <QStackedLayout>

namespace studywin {

StudyInputs ProgramInputs(double fallbackLat, double fallbackLon)
{
    StudyInputs in;
    in.radials = [](double lat, double lon, std::int16_t tres, std::span<float> averages) {
        std::int16_t count = 360;
        return modPropagation::CalcRadials(lat, lon, count, averages, tres);
    };
    std::shared_ptr<IPopulationSource> source = PopulationSource();
    const RasterGrid* grid = source ? source->SpreadGrid() : nullptr;
    // The cell size and the lookup are set together or not at all: with no source, a closed grid
    // or a cell size of 0, both keep their defaults.
    if (grid && grid->IsOpen() && grid->CellSize_deg() > 0) {
        in.populationCell_deg = grid->CellSize_deg();
        // The source stays alive with the lambda; the grid belongs to it.
        in.population = [source, grid](double lat, double lon) { return grid->ValueAt(lat, lon); };
    }
    // The fallback goes in first; the map centre replaces it only when the hook is set and returns
    // a place.
    in.originLat = fallbackLat;
    in.originLon = fallbackLon;
    if (DrawHost().mapCentre) {
        if (const auto c = DrawHost().mapCentre()) {
            in.originLat = c->ToNad83().Lat();
            in.originLon = c->ToNad83().Lon();
        }
    }
    return in;
}

QString SaveAnalysisPath(QWidget* parent)
{
    FileDialogOptions o;
    o.title = QStringLiteral("Save Analysis to File");
    o.defaultSuffix = QStringLiteral("bin");
    o.filter = QStringLiteral("Data File (*.bin)|*.bin");
    o.confirmOverwrite = true;
    o.parent = parent;
    return modFileDialogs::GetSaveToDialog(o);
}

QString ReadAnalysisPath(QWidget* parent, const QString& mruKey)
{
    FileDialogOptions o;
    o.title = QStringLiteral("Read Analysis From:");
    o.defaultSuffix = QStringLiteral("bin");
    o.filter = QStringLiteral("Data File (*.bin)|*.bin");
    // The folder of the last analysis read, else the job folder (not the
    // folder the program happened to start in).
    const QString remembered = QString::fromStdString(modUtilForm::GetMRUFolder(mruKey.toStdString()));
    // A remembered folder that has since been removed fails isDir, so the dialog opens in the job
    // folder instead.
    o.initialFolder = !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : Globals().gJobDIR;
    o.parent = parent;
    const QString path = modFileDialogs::GetReadFromDialog(o);
    if (!path.isEmpty())
        modUtilForm::SaveMRUFolder(mruKey.toStdString(), QFileInfo(path).absolutePath().toStdString());
    return path;
}

void RefreshMap() { RequestMapRepaint(100, true); }

QStackedLayout* StackOnOneSpot(QWidget* parent, QPushButton* calculate, QPushButton* cancel)
{
    // No layout takes this widget here; the caller can reach it through the returned stack's
    // parentWidget() to place it.
    auto* spot = new QWidget(parent);
    auto* stack = new QStackedLayout(spot);
    stack->setContentsMargins(0, 0, 0, 0);
    // StackAll keeps both buttons visible and raises the current one, so setCurrentWidget is
    // enough to swap them.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(cancel);
    stack->addWidget(calculate);
    stack->setCurrentWidget(calculate);
    return stack;
}

}  // namespace studywin
