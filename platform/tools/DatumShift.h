#pragma once
// DatumShift: NAD 27 <-> NAD 83 conversion with the NOAA/NGS NADCON grids
// (data/nadcon, format in its README).
//
// NAD 27 -> NAD 83: the latitude and longitude shifts are interpolated
// bilinearly between the four grid nodes around the point (the NADCON
// method); lat83 = lat27 + dlat, lon83 = lon27 - dlon (NADCON's longitude
// shift is positive west). NAD 83 -> NAD 27 inverts that by fixed-point
// iteration to 1e-12 degree, so a round trip returns the start.
//
// Grids, searched in this order (the small island grids lie inside Alaska's
// extent and are finer there): St. Paul, St. George, St. Lawrence Island,
// Puerto Rico/Virgin Islands, Hawaii, Alaska, conterminous US. A point
// outside every grid is not converted: the call returns false and leaves its
// outputs as they were. There is no guess and no fallback to "no shift".
//
// Coordinates are decimal degrees, east-positive longitude (-180..180 or the
// Alaska grid's -194 form; a longitude east of 180 W is matched either way).
// Arguments come longitude first, as every caller passes them. Input and
// output may be the same variables.
//
// Places are converted through GeoPlace (platform/tools/GeoPlace.h), which
// carries the datum with the figures and alone calls the conversions below; a
// caller that shifted bare figures itself is how a site came to be shifted
// twice.
//
// The grids are read once, on the first conversion, from <folder>/nadcon of
// ResourceFolder() unless SetResourceFolder() named another folder. A
// missing or damaged grid file is an installation fault: the conversion
// throws std::runtime_error naming the file. Conversions are safe from
// several threads.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

class DatumShift {
public:
    DatumShift();
    ~DatumShift();
    DatumShift(const DatumShift&) = delete;
    DatumShift& operator=(const DatumShift&) = delete;

    // The program-wide instance.
    static DatumShift& Instance();

    // The start-up hands over the program's resource folder: the grids are
    // then read from <resource_folder>/nadcon when that holds them, else from
    // the shipped data folder. Drops grids already read.
    void SetResourceFolder(const std::filesystem::path& resource_folder);
    // The folder of the .lla files, used as given; an empty path stands for
    // <ResourceFolder()>/nadcon as it is when the grids are next read (a fresh
    // instance takes the resource folder's as it is made). Drops grids already
    // read.
    void SetGridFolder(const std::filesystem::path& nadcon_folder);
    // The folder as last set (empty: the resource folder's, see SetGridFolder),
    // so that a caller that sets it for a while can put it back.
    std::filesystem::path GridFolderSetting() const;
    std::filesystem::path GridFolder() const;

    // The name of the grid ("conus", "prvi", "alaska", ...) that converts the
    // NAD 27 point, or the empty text outside every grid.
    std::string GridName(double lon27_deg, double lat27_deg) const;

    // The shifts at a NAD 27 point in arc-seconds (longitude positive west, as
    // in NADCON). False outside every grid.
    bool ShiftSeconds(double lon27_deg, double lat27_deg, double& dlon_west_sec,
                      double& dlat_sec) const;

    struct GridSet;  // the loaded grids (defined in the .cpp)

private:
    // The conversions themselves are GeoPlace's alone: the program asks a
    // place for its figures in another datum and never shifts bare figures.
    friend class GeoPlace;
    // NAD 27 -> NAD 83. False (outputs untouched) outside every grid.
    bool Nad27ToNad83(double lon27_deg, double lat27_deg, double& lon83_deg,
                      double& lat83_deg) const;
    // NAD 83 -> NAD 27. False (outputs untouched) outside every grid.
    bool Nad83ToNad27(double lon83_deg, double lat83_deg, double& lon27_deg,
                      double& lat27_deg) const;

    std::shared_ptr<const GridSet> Grids() const;

    mutable std::mutex mutex_;
    std::filesystem::path folder_;  // as set: see SetGridFolder
    mutable std::filesystem::path read_from_;  // the folder of grids_
    mutable std::shared_ptr<const GridSet> grids_;
};
