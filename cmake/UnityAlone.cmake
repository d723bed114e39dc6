# Sources kept out of their target's batches even in a unity build: each
# defines a name local to the file (an anonymous-namespace helper or constant,
# a static) that another source of its target defines too, and two such
# definitions cannot share one translation unit. Of every set of sources
# sharing a name, all but one are listed: alone in ORBALYX_UNITY_ALONE, or in a
# group of ORBALYX_UNITY_SIDE whose members share no name with one another. A
# source freed of its clash (the name renamed) leaves these lists; a new clash
# shows as a redefinition error in a batch and lands here, or is renamed.
# Likewise a source that gives a type of its own header a member of a type
# local to the source: legal alone, but inside a batch the compiler sees a
# header's type holding a file-local one and warns.
set(ORBALYX_UNITY_ALONE
    app/shell/modCommandStates.cpp
    app/terrain/AverageTerrain.cpp
    components/curves/TVFMFS.cpp
    platform/geodata/TerrainReader.cpp
    platform/tools/DatumShift.cpp
    platform/tools/SettingsStore.cpp
    platform/ui/Dialogs.cpp
    tests/app/allocation/test_StationListBadValues.cpp
    tests/app/dbeditor/test_frmSrchBasicAM.cpp
    tests/app/dbeditor/test_modEditDatabase.cpp
    tests/app/map/windows/test_frmPosn.cpp
    tests/fuzz/fuzz_fielddata.cpp
    tests/platform/tools/test_FileTools.cpp
    tests/tools/stationdb/test_ShippedDatabases.cpp
)

# Sources that each clash with a neighbour outside their group but not with
# one another: each group is compiled as a batch of its own.
set(ORBALYX_UNITY_SIDE
    "app/am/AMContourGroup.cpp app/am/modAMContour.cpp"
    "app/am/windows/AMSearch.cpp app/am/windows/frmContourAM.cpp app/am/windows/frmEditContourAM.cpp"
    "app/autoscan/ShortStations.cpp app/autoscan/windows/frmAutoScanContour.cpp"
    "app/autoscan/TranslatorScan.cpp app/autoscan/windows/frmAutoScanContourTranslator.cpp"
    "app/contours/ContourFile.cpp app/contours/DistToContour.cpp"
    "app/contours/manager/frm215Status.cpp app/contours/manager/frmContourAMinFMAsk.cpp"
    "app/contours/tv/frmTVContour.cpp app/contours/tv/frmTVEditMultiContour.cpp"
    "app/core/AppFolders.cpp app/core/Polygon.cpp app/core/modBinDB.cpp app/core/modPrintState.cpp app/core/modUtils.cpp"
    "app/database/SearchPrint.cpp app/database/frmDispTgt.cpp"
    "app/draw/windows/frmDrawing.cpp app/draw/windows/frmEditPolygon.cpp app/draw/modCircle.cpp app/draw/modLineFile.cpp app/draw/modPolygonFile.cpp"
    "app/draw/windows/frmMarkerAdd.cpp app/draw/modMapLabelFile.cpp app/draw/modPolygonGroups.cpp"
    "app/draw/windows/frmMarkerEdit.cpp app/draw/modPolygonOverlap.cpp"
    "app/export/ConductivityReport.cpp app/export/LayerExportPainters.cpp app/export/ZipExport.cpp"
    "app/jobs/DbSelect.cpp app/jobs/StationDbCheck.cpp app/jobs/windows/frmProcessing.cpp app/jobs/modAMStationFile.cpp"
    "app/jobview/FrmDispGridOnly.cpp app/jobview/modExternalList.cpp app/jobview/modGridActions.cpp app/jobview/modPrintGrid.cpp app/jobview/modStationGrid.cpp"
    "app/map/ContourOverlay.cpp app/map/files/JobMapFiles.cpp app/map/MapLayers.cpp app/map/MapPrimitives.cpp app/map/StudyOverlay.cpp app/map/TVProtection.cpp app/map/windows/frmDispJobMap.cpp app/map/windows/frmDispZoom.cpp app/map/windows/frmInfoMapCenter.cpp app/map/modMapScale.cpp app/map/modRepaint.cpp"
    "app/map/DrawLayerOverlay.cpp app/map/windows/frmDispJobMapMouse.cpp app/map/windows/frmKeyScale.cpp app/map/windows/frmPosn.cpp"
    "app/map/GpsOverlay.cpp app/map/windows/frmOneClickSiteInfo.cpp"
    "app/options/frmOptionsAMContour.cpp app/options/frmOptionsCensusBlocks.cpp"
    "app/options/frmOptionsColor.cpp app/options/frmOptionsMap.cpp"
    "app/shell/RegistrationsCoverage.cpp app/shell/RegistrationsPanel.cpp"
    "app/terrain/patterns/AntPatterns.cpp app/terrain/TerrainArray.cpp app/terrain/windows/frmHAAT.cpp"
    "app/terrain/windows/frmPickRadials.cpp app/terrain/windows/frmProfile.cpp"
    "components/am/groundwave/modAMAnt.cpp components/am/groundwave/modGWave.cpp components/am/groundwave/modSphere.cpp components/am/groundwave/modSurface.cpp"
    "components/mapdata/underlay/TopoTiles.cpp components/mapdata/underlay/modTOPO.cpp"
    "server/pathloss/RequestInfo.cpp server/pathloss/windows/frmPropHeight.cpp"
    "tests/app/coverage/test_LRPopStudy.cpp tests/app/coverage/test_modQuellbox.cpp tests/app/coverage/test_modWhiteGray.cpp"
    "tests/app/map/test_ConductivityLayer.cpp tests/app/map/test_modGpsTrack.cpp"
    "tests/app/map/test_JobMapFiles.cpp tests/app/map/test_StationOverlay.cpp"
    "tests/app/options/test_CensusBlocks.cpp tests/app/options/test_ColorOptions.cpp"
    "tests/app/studies/test_ListFiles.cpp tests/app/studies/test_Studies.cpp"
)

# Sources compiled without the precompiled header (and so alone): through the
# header, GCC 12 reports std::string's inlined copies in them as out of bounds
# (a false report; the same source with the same headers read as text is clean).
set(ORBALYX_NO_PCH
    app/terrain/TerrainCache.cpp
    bench/bench_itm_grid.cpp
    server/pathloss/QueueControl.cpp
    tests/components/curves/test_modData.cpp
)
