/*
 * Holds the one set of job layers for the program and fills it from six files named by the job's
 * base path plus an extension.
 */
#include "app/map/JobLayers.h"

#include "app/map/JobMapFiles.h"

#include <QFileInfo>

JobLayerArrays& gJobLayers()
{
    static JobLayerArrays layers;
    return layers;
}

void LoadJobLayers(const QString& jobBase)
{
    auto load = [&](LayerArray& layer, const char* ext, bool outline) {
        const QString path = jobBase + QLatin1String(ext);
        // Set from the file's existence, not from what the read returns.
        layer.loaded = QFileInfo::exists(path);
        layer.points = JobMapFiles::ToChainArray(JobMapFiles::ReadChainFile(path, outline));
    };
    JobLayerArrays& l = gJobLayers();
    load(l.state, ".mst", true);
    load(l.county, ".mco", true);
    load(l.roads1, ".mr1", false);
    load(l.roads2, ".mr2", false);
    load(l.rail, ".mrr", false);
    load(l.hydro, ".mhy", false);
}
