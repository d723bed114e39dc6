/*
 * Holds helpers shared by the contour editor's windows: the terrain source list, the hooks to the
 * main program, error reporting and the overlap list. FillOverlapList and PickedOverlap belong
 * together, the first building the index that the second uses to turn a box entry back into a
 * contour.
 */
#include "app/contours/editor/EditorCommon.h"

#include "app/contours/editor/PopArea.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modBinDB.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"

#include <QComboBox>
#include <QLabel>

#include <exception>

std::vector<TerrainChoice> TerrainChoices()
{
    // Slots by the code each reader is kept under; the code it reports may
    // differ (the 3-second reader serves USGS 2 or NED 8).
    const int readerCodes[4] = {7, 2, 1, 3};
    const char* none[4] = {"No 1-sec Data", "No 3-sec Data", "No GLOBE Data", "No FCC Data"};
    std::vector<TerrainChoice> out;
    for (int i = 0; i < 4; ++i) {
        const RasterGrid* r = modPropagation::TerrainReaderFor(readerCodes[i]);
        // A missing or closed reader gives code 0 and keeps its "No ..." text. An open one is
        // named by the code it reports, not by its slot, so the reader in slot 2 may be listed as
        // source 8.
        const int code = r && r->IsOpen() ? r->SourceCode() : 0;
        QString text = QString::fromLatin1(none[i]);
        if (code >= 1)
            text = QString::fromStdString(modBinDB::GetDBDefn(static_cast<std::int16_t>(code)).DBName.trimmed()).trimmed();
        // An entry is added even without data, so the list keeps its four positions.
        out.push_back({code, text});
    }
    return out;
}

// All callers share this one object. A hook not yet filled is an empty std::function, and calling
// it throws, so test it first.
ContourEditorHooks& EditorHooks()
{
    static ContourEditorHooks hooks;
    return hooks;
}

// Call this inside a catch block; elsewhere std::current_exception() is null and there is nothing
// to report.
void EditorTrap(const char* form, const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string(form) + ":" + procedure + ":", show, std::current_exception());
}

void FillOverlapList(QComboBox* box, const std::vector<OverlapChoice>& choices, std::vector<int>& index)
{
    box->clear();
    // The blank entry shifts the box by one against the index: entry 1 belongs to index[0].
    box->addItem(QString());
    index.clear();
    for (const OverlapChoice& c : choices) {
        box->addItem(c.text);
        index.push_back(c.index);
    }
}

int PickedOverlap(int entry, const std::vector<int>& index, std::size_t listSize)
{
    // A combo box without a selection reports -1, which ends here together with the blank entry 0.
    if (entry < 1 || entry > static_cast<int>(index.size()))
        return -1;
    const int i = index[static_cast<std::size_t>(entry - 1)];
    // The contour list may have shrunk since the box was filled. With index {4, 7}, entry 2 gives
    // 7 in a list of 8 but -1 in a list of 6.
    return i >= 0 && i < static_cast<int>(listSize) ? i : -1;
}

void ShowOverlapFigures(const OverlapFigures& f, bool spreadOn, bool blocksOn, QLabel* area, QLabel* population)
{
    if (!f.overlap) {
        area->setText(QStringLiteral("No Overlap"));
        return;
    }
    area->setText(FormatAreaKm2(f.areaKm2));
    population->setText(PopCountText(spreadOn, f.spreadPopulation, blocksOn, f.blockPopulation, QStringLiteral(" :: ")));
}
