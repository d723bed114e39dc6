// Control: the census component's door to census block data. Callers name the
// folders of the packed tiles of each table and a work folder for the
// unpacked copies, then read count records for lists of blocks; each block is
// found in the tile of its position by its record number (RecNo).
//
// The folders are shared by every Control of a thread (the main program and
// the propagation manager each make one and see the same folders).
#pragma once

#include "app/core/CensusTypes.h"
#include "components/mapdata/census/CensusFiles.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace census {

struct P1_Type {
    std::int16_t TotalPop = 0;
};
struct P3_Type {
    static constexpr int kCount = 71;
    std::array<std::int16_t, kCount> Counts{};
};

// What GetStatus adds up: each ready 2000 set its own value, each ready 2010
// set 32 (so 64 means two 2010 sets). Callers test zero or not zero.
enum Status_Enum : std::int32_t {
    Not_Ready = 0,
    P1_Ready = 2,
    P3_Ready = 4,
    P4_Ready = 8,
    WG_Ready = 16,
    P1_2010Ready = 32,
    P2_2010Ready = 32,
    P4_2010Ready = 32,
};

// Records read for a list of blocks: one per block at the same index, zero
// where a tile is missing. `ready` is false when no data set is present at
// all (records is then empty). `unknownBlocks` counts blocks whose data could
// not be read (a tile whose title does not fit, a RecNo below 1).
// `known` tells, per block, whether its record was read (false: a zero that
// stands for no data, never for no people); `missingFiles` names each data
// file that blocks needed and that is missing or cannot be read, once.
template <typename Rec>
struct BlockRecords {
    bool ready = false;
    std::vector<Rec> records;
    int unknownBlocks = 0;
    std::vector<bool> known;
    std::vector<QString> missingFiles;
};

class Control {
public:
    Control();

    std::int32_t GetStatus();
    QString GetDataError() const;
    // The title of the data found by the last probe, 2010 layout first
    // ("Data from the 2020 US Census Redistricting Files"); empty when none.
    std::string DataTitle() const;

    void P1DataFile(const QString& folder);
    void P3DataFile(const QString& folder);
    void P4DataFile(const QString& folder);
    void P1DataFile2010(const QString& folder);
    void P2DataFile2010(const QString& folder);
    void P4DataFile2010(const QString& folder);
    void TempDataLocation(const QString& folder);

    BlockRecords<P1_Type> GetP1(std::span<const CensusBlock_Type> blocks);
    BlockRecords<P3_Type> GetP3(std::span<const CensusBlock_Type> blocks);
    BlockRecords<P4_Type> Get2000P4(std::span<const CensusBlock_Type> blocks);
    BlockRecords<P1_Type> Get2010P1(std::span<const CensusBlock_Type> blocks);
    BlockRecords<P4_Type> Get2010P2(std::span<const CensusBlock_Type> blocks);
    BlockRecords<P4_Type> Get2010P4(std::span<const CensusBlock_Type> blocks);

    // The census description of a field code ("NHLA" -> "Asian, not Hispanic
    // or Latino"); "Unknown." for any other text. Exact, case-sensitive.
    static QString GetCensusName(const QString& code);
    // The 73 P4 field codes in record order ("TotalPop" ... "NHLWBIAHO").
    static const std::vector<QString>& P4FieldNames();
    // The 71 P3 field codes in record order ("TotalPop" ... "WBIAHO").
    static const std::vector<QString>& P3FieldNames();

    // Forgets the shared folders and status (tests).
    static void ResetForTesting();

private:
    template <typename Rec>
    BlockRecords<Rec> Read(Table table, std::span<const CensusBlock_Type> blocks);
};

}  // namespace census
