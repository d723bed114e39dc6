#include "app/allocation/SepRules.h"

#include <functional>
#include <initializer_list>

namespace minsep {
namespace {

using Five = std::array<std::int16_t, 5>;  // co, 1st, 2nd, 3rd, IF

void Set5(Table& t, int p, int o, const Five& v)
{
    for (int r = 0; r < 5; ++r)
        t[static_cast<std::size_t>(FMIndex(p, o, r))] = v[static_cast<std::size_t>(r)];
}

// Both orders of a pair alike.
void SetBoth(Table& t, int p, int o, const Five& v)
{
    Set5(t, p, o, v);
    Set5(t, o, p, v);
}

// co, 1st, 2nd (= 3rd), IF.
Five Four(std::int16_t co, std::int16_t a1, std::int16_t a23, std::int16_t ifd)
{
    return {co, a1, a23, a23, ifd};
}

std::int16_t& At(Table& t, int p, int o, int r)
{
    return t[static_cast<std::size_t>(FMIndex(p, o, r))];
}

// 47 CFR 73.207(b)(1) Table 1: co-channel, 200 kHz, 400/600 kHz, 10.6/10.8 MHz.
struct PairRow {
    std::int16_t a, b;
    std::int16_t co, first, second, ifd;
};
constexpr PairRow kTable1[] = {
    {A, A, 115, 72, 31, 10},    {A, B1, 143, 96, 48, 12},   {A, B, 178, 113, 69, 15},
    {A, C3, 142, 89, 42, 12},   {A, C2, 166, 106, 55, 15},  {A, C1, 200, 133, 75, 22},
    {A, C0, 215, 152, 86, 25},  {A, C, 226, 165, 95, 29},   {B1, B1, 175, 114, 50, 14},
    {B1, B, 211, 145, 71, 17},  {B1, C3, 175, 114, 50, 14}, {B1, C2, 200, 134, 56, 17},
    {B1, C1, 233, 161, 77, 24}, {B1, C0, 248, 180, 87, 27}, {B1, C, 259, 193, 105, 31},
    {B, B, 241, 169, 74, 20},   {B, C3, 211, 145, 71, 17},  {B, C2, 241, 169, 74, 20},
    {B, C1, 270, 195, 79, 27},  {B, C0, 272, 214, 89, 31},  {B, C, 274, 217, 105, 35},
    {C3, C3, 153, 99, 43, 14},  {C3, C2, 177, 117, 56, 17}, {C3, C1, 211, 144, 76, 24},
    {C3, C0, 226, 163, 87, 27}, {C3, C, 237, 176, 96, 31},  {C2, C2, 190, 130, 58, 20},
    {C2, C1, 224, 158, 79, 27}, {C2, C0, 239, 176, 89, 31}, {C2, C, 249, 188, 105, 35},
    {C1, C1, 245, 177, 82, 34}, {C1, C0, 259, 196, 94, 37}, {C1, C, 270, 209, 105, 41},
    {C0, C0, 270, 207, 96, 41}, {C0, C, 281, 220, 105, 45}, {C, C, 290, 241, 105, 48},
};

constexpr std::int16_t kFullClasses[] = {A, B1, B, C3, C2, C1, C0, C};

}  // namespace

void SetTVRules(SepTables& t)
{
    // Channel difference d: D2D (k 0) and D2A (k 1) distances in km.
    constexpr std::int16_t d2d[16] = {250, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    constexpr std::int16_t d2a[16] = {300, 100, 35, 35, 35, 0, 0, 35, 35, 0, 0, 0, 0, 0, 35, 35};
    for (int d = 0; d < 16; ++d) {
        t.tv[static_cast<std::size_t>(TVIndex(0, d))] = d2d[d];
        t.tv[static_cast<std::size_t>(TVIndex(1, d))] = d2a[d];
    }
}

void SetUS207Rules(SepTables& t)
{
    Table& u = t.us207;

    // 1. Table 1 of 73.207(b)(1), the same for both orders of a pair.
    for (const auto& row : kTable1)
        SetBoth(u, row.a, row.b, Four(row.co, row.first, row.second, row.ifd));

    // 2. A3 (class A at the former 3 kW limit) and D (secondary NCE), both orders.
    SetBoth(u, A3, A3, {105, 64, 27, 27, 8});
    SetBoth(u, A3, A, {105, 64, 27, 27, 8});
    SetBoth(u, A3, B1, {138, 88, 48, 48, 11});
    SetBoth(u, A3, B, {163, 105, 69, 69, 14});
    SetBoth(u, A3, C3, {138, 84, 42, 42, 12});
    SetBoth(u, A3, C2, {163, 105, 55, 55, 14});
    SetBoth(u, A3, C1, {196, 129, 74, 74, 21});
    SetBoth(u, A3, C0, {215, 152, 86, 86, 25});
    SetBoth(u, A3, C, {222, 165, 95, 95, 28});
    SetBoth(u, A3, D, {92, 56, 29, 29, 6});
    SetBoth(u, A3, L2, {90, 53, 29, 29, 0});
    SetBoth(u, A3, L1, {92, 56, 29, 29, 0});
    SetBoth(u, D, A, {92, 56, 29, 29, 6});
    SetBoth(u, D, B1, {119, 74, 46, 46, 9});
    SetBoth(u, D, B, {143, 97, 67, 67, 12});
    SetBoth(u, D, C3, {119, 67, 40, 40, 9});
    SetBoth(u, D, C2, {143, 84, 53, 53, 12});
    SetBoth(u, D, C1, {178, 111, 73, 73, 20});
    SetBoth(u, D, C0, {193, 130, 84, 84, 22});
    SetBoth(u, D, C, {203, 142, 93, 93, 28});
    SetBoth(u, D, D, {24, 13, 6, 6, 3});

    // 3. A proposed LPFM station (73.807(a)(1), (c)) against each class.
    struct LRow {
        std::int16_t other;
        Five l2, l1;
    };
    const LRow lrows[] = {
        {A, {59, 53, 29, 29, 5}, {67, 56, 29, 29, 0}},
        {B1, {77, 70, 45, 45, 8}, {87, 74, 46, 46, 0}},
        {B, {99, 91, 66, 66, 11}, {112, 97, 67, 67, 0}},
        {C3, {69, 64, 39, 39, 8}, {78, 67, 40, 40, 0}},
        {C2, {82, 77, 52, 52, 11}, {91, 80, 53, 53, 0}},
        {C1, {103, 97, 73, 73, 18}, {111, 100, 73, 73, 0}},
        {C0, {114, 99, 84, 84, 21}, {122, 111, 84, 84, 0}},
        {C, {122, 116, 92, 92, 26}, {130, 120, 93, 93, 0}},
        {D, {21, 11, 6, 6, 2}, {24, 13, 6, 6, 0}},
        {L2, {13, 8, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {L1, {22, 11, 0, 0, 0}, {24, 14, 0, 0, 0}},
        {DM, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        // Translators by the size of their 60 dBu contour, 73.807(c); the
        // third-adjacent distance is not required of LPFM stations.
        {DX, {30, 25, 20, 0, 0}, {39, 28, 21, 0, 0}},
        {DB, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {X2, {30, 25, 20, 0, 0}, {32, 21, 14, 0, 0}},
        {X3, {30, 25, 20, 0, 0}, {26, 15, 8, 0, 0}},
    };
    for (const auto& row : lrows) {
        Set5(u, L2, row.other, row.l2);
        Set5(u, L1, row.other, row.l1);
    }

    // 4. Each proposed class against an LPFM station.
    struct RevRow {
        std::int16_t proposed;
        Five againstL2, againstL1;
    };
    const RevRow rev[] = {
        {A, {90, 53, 29, 29, 0}, {92, 56, 29, 29, 0}},
        {B1, {117, 70, 45, 45, 0}, {119, 74, 46, 46, 0}},
        {B, {141, 91, 66, 66, 0}, {143, 97, 67, 67, 0}},
        {C3, {117, 64, 39, 39, 0}, {119, 67, 40, 40, 0}},
        {C2, {141, 81, 52, 52, 0}, {143, 84, 53, 53, 0}},
        {C1, {175, 108, 73, 73, 0}, {178, 111, 73, 73, 0}},
        {C0, {190, 127, 84, 84, 0}, {193, 130, 84, 84, 0}},
        {C, {201, 140, 92, 92, 0}, {203, 142, 93, 93, 0}},
        {D, {21, 11, 6, 6, 0}, {24, 13, 6, 6, 0}},
    };
    for (const auto& row : rev) {
        Set5(u, row.proposed, L2, row.againstL2);
        Set5(u, row.proposed, L1, row.againstL1);
    }

    // 5. A proposed translator (DX and the two placeholder sizes): contour
    // protection (74.1204(a)) instead of distances, except at IF, where
    // 74.1204(g) treats a translator as a class A station.
    for (std::int16_t tx : {DX, X2, X3}) {
        for (std::int16_t o : kFullClasses)
            Set5(u, tx, o, {0, 0, 0, 0, At(u, A, o, IF)});
        Set5(u, tx, A3, {0, 0, 0, 0, 0});
        Set5(u, tx, D, {0, 0, 0, 0, 0});
        Set5(u, tx, tx, {0, 0, 0, 0, 0});
        for (std::int16_t l : {L2, L1})
            for (int r = 0; r < 5; ++r)
                At(u, tx, l, r) = At(u, l, tx, r);
        // Against DM and DB: the reverse entries, which come from the file.
        for (std::int16_t o : {DM, DB})
            for (int r = 0; r < 5; ++r)
                At(u, tx, o, r) = At(u, o, tx, r);
    }

    // 6. Full-service and class D stations need no distance to secondary
    // translators and boosters; DM and DB need none to A3.
    for (std::int16_t p : {A3, A, B1, B, C3, C2, C1, C0, C, D})
        for (std::int16_t o : {DM, DX, DB, X2, X3})
            Set5(u, p, o, {0, 0, 0, 0, 0});
    Set5(u, DM, A3, {0, 0, 0, 0, 0});
    Set5(u, DB, A3, {0, 0, 0, 0, 0});
}

void SetUS215Rules(SepTables& t)
{
    Table& u = t.us215;
    // Rows A3..D, columns A3, A, B1, B, C3, C2, C1, C0, C, D, L2, L1. The block
    // A..C is 47 CFR 73.215(e); IF distances are those of 73.207(b)(1), since
    // 73.215(e) relaxes only the co- and adjacent-channel distances.
    constexpr std::int16_t rows[10] = {A3, A, B1, B, C3, C2, C1, C0, C, D};
    constexpr std::int16_t cols[12] = {A3, A, B1, B, C3, C2, C1, C0, C, D, L2, L1};
    constexpr std::int16_t co[10][12] = {
        {92, 92, 119, 143, 119, 143, 178, 193, 203, 67, 59, 67},
        {92, 92, 119, 143, 119, 143, 178, 193, 203, 67, 59, 67},
        {119, 119, 143, 178, 143, 175, 200, 215, 233, 87, 77, 87},
        {143, 143, 178, 211, 178, 211, 241, 266, 268, 112, 99, 112},
        {119, 119, 143, 178, 142, 166, 200, 215, 226, 78, 69, 78},
        {143, 143, 175, 211, 166, 177, 211, 227, 237, 91, 82, 91},
        {178, 178, 200, 241, 200, 211, 224, 239, 249, 111, 103, 111},
        {193, 193, 215, 266, 215, 227, 239, 259, 270, 122, 114, 122},
        {203, 203, 233, 268, 226, 237, 249, 270, 270, 130, 122, 130},
        {67, 67, 87, 112, 78, 91, 111, 122, 130, 24, 16, 24},
    };
    constexpr std::int16_t first[10][12] = {
        {49, 49, 72, 96, 72, 89, 111, 130, 142, 56, 53, 56},
        {49, 49, 72, 96, 72, 89, 111, 130, 142, 56, 53, 56},
        {72, 72, 96, 114, 96, 114, 134, 153, 165, 74, 70, 74},
        {96, 96, 114, 145, 114, 145, 169, 195, 195, 97, 91, 97},
        {72, 72, 96, 114, 89, 106, 133, 152, 165, 67, 64, 67},
        {89, 89, 114, 145, 106, 117, 144, 163, 176, 80, 77, 80},
        {111, 111, 134, 169, 133, 144, 158, 176, 188, 100, 97, 100},
        {130, 130, 153, 195, 152, 163, 176, 196, 207, 111, 99, 111},
        {142, 142, 165, 195, 165, 176, 188, 207, 209, 120, 116, 120},
        {56, 56, 74, 97, 67, 80, 100, 111, 120, 13, 10, 14},
    };
    constexpr std::int16_t second[10][12] = {
        {25, 25, 42, 63, 36, 49, 69, 80, 89, 29, 29, 29},
        {25, 25, 42, 63, 36, 49, 69, 80, 89, 29, 29, 29},
        {42, 42, 44, 65, 44, 50, 71, 81, 99, 46, 45, 46},
        {63, 63, 65, 68, 65, 68, 73, 83, 99, 67, 66, 67},
        {36, 36, 44, 65, 37, 50, 70, 81, 90, 40, 39, 40},
        {49, 49, 50, 68, 50, 52, 73, 83, 96, 53, 52, 53},
        {69, 69, 71, 73, 70, 73, 76, 88, 99, 73, 73, 73},
        {80, 80, 81, 83, 81, 83, 88, 90, 99, 84, 84, 84},
        {89, 89, 99, 99, 90, 96, 99, 99, 99, 93, 92, 93},
        {29, 29, 46, 67, 40, 53, 73, 84, 93, 6, 6, 6},
    };
    constexpr std::int16_t ifd[10][12] = {
        {8, 8, 11, 14, 12, 14, 21, 25, 28, 6, 0, 0},
        {10, 10, 12, 15, 12, 15, 22, 25, 29, 6, 0, 0},
        {12, 12, 14, 17, 14, 17, 24, 27, 31, 9, 0, 0},
        {15, 15, 17, 20, 17, 20, 27, 31, 35, 12, 0, 0},
        {12, 12, 14, 17, 14, 17, 24, 27, 31, 9, 0, 0},
        {15, 15, 17, 20, 17, 20, 27, 31, 35, 12, 0, 0},
        {22, 22, 24, 27, 24, 27, 34, 37, 41, 20, 0, 0},
        {25, 25, 27, 31, 27, 31, 37, 41, 45, 22, 0, 0},
        {29, 29, 31, 35, 31, 35, 41, 45, 48, 28, 0, 0},
        {6, 6, 9, 12, 9, 12, 20, 22, 28, 3, 0, 0},
    };
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 12; ++j)
            Set5(u, rows[i], cols[j], Four(co[i][j], first[i][j], second[i][j], ifd[i][j]));

    // Column A3 of the LPFM rows repeats their column A, whatever the file holds there.
    for (std::int16_t l : {L2, L1})
        for (int r = 0; r < 5; ++r)
            At(u, l, A3, r) = At(u, l, A, r);

    // Translator row at IF: a translator counts as class A (74.1204(g)).
    for (std::int16_t o : {L2, L1, A3, A, B1, B, C3, C2, C1, C0, C, D, DM, DX, DB})
        At(u, DX, o, IF) = At(u, A, o, IF);
}

namespace {

void SetIntl(Table& u, const std::array<std::int16_t, 6>& cls, const std::int16_t (&block)[5][6][6],
             const std::int16_t (&l1)[5][6], const std::int16_t (&l2)[5][6])
{
    for (int r = 0; r < 5; ++r) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                At(u, cls[static_cast<std::size_t>(i)], cls[static_cast<std::size_t>(j)], r) = block[r][i][j];
        for (int j = 0; j < 6; ++j) {
            At(u, L1, cls[static_cast<std::size_t>(j)], r) = l1[r][j];
            At(u, L2, cls[static_cast<std::size_t>(j)], r) = l2[r][j];
        }
    }
    // A translator counts as class A at IF (74.1204(g)).
    for (std::int16_t o : cls)
        At(u, DX, o, IF) = At(u, A, o, IF);
}

}  // namespace

void SetCanadaRules(SepTables& t)
{
    // 47 CFR 73.207(b)(2) Table 2 (1991 US-Canada agreement), classes A1, A,
    // B1, B, C1, C; rows L1 and L2 after 73.807(g)(1).
    constexpr std::array<std::int16_t, 6> cls = {A1, A, B1, B, C1, C};
    constexpr std::int16_t block[5][6][6] = {
        {{78, 131, 164, 190, 223, 227}, {131, 151, 184, 210, 243, 247}, {164, 184, 197, 223, 256, 259},
         {190, 210, 223, 237, 271, 274}, {223, 243, 256, 271, 292, 302}, {227, 247, 259, 274, 302, 306}},
        {{45, 78, 98, 117, 148, 162}, {78, 98, 119, 137, 168, 182}, {98, 119, 131, 149, 181, 195},
         {117, 137, 149, 164, 195, 209}, {148, 168, 181, 195, 217, 230}, {162, 182, 195, 209, 230, 241}},
        // B1 to C1 at 400 kHz: 108 km, as Table 2 prints it.
        {{24, 44, 57, 71, 92, 103}, {44, 51, 64, 78, 99, 110}, {57, 64, 70, 84, 108, 116},
         {71, 78, 84, 94, 115, 125}, {92, 99, 108, 115, 134, 144}, {103, 110, 116, 125, 144, 153}},
        {{20, 40, 53, 67, 88, 99}, {40, 42, 55, 69, 90, 101}, {53, 55, 57, 71, 92, 103},
         {67, 69, 71, 74, 95, 106}, {88, 90, 92, 95, 101, 111}, {99, 101, 103, 106, 111, 113}},
        {{4, 7, 9, 12, 19, 26}, {7, 10, 12, 15, 22, 29}, {9, 12, 24, 24, 40, 40},
         {12, 15, 24, 24, 40, 40}, {19, 22, 40, 40, 48, 48}, {26, 29, 40, 40, 48, 48}},
    };
    // Row L1 is 73.807(g)(1) as published: against a Canadian class C 124 km
    // co-channel and 108 km first adjacent.
    constexpr std::int16_t l1[5][6] = {{45, 66, 78, 92, 113, 124}, {30, 50, 62, 76, 98, 108},
                                       {21, 41, 53, 68, 89, 99},   {20, 40, 52, 66, 88, 98},
                                       {4, 7, 9, 12, 19, 28}};
    constexpr std::int16_t l2[5][6] = {{33, 53, 65, 79, 101, 108}, {25, 45, 57, 71, 93, 102},
                                       {23, 43, 55, 70, 91, 100},  {19, 39, 51, 66, 87, 97},
                                       {3, 5, 8, 11, 18, 26}};
    SetIntl(t.canada, cls, block, l1, l2);
}

void SetMexicoRules(SepTables& t)
{
    // 47 CFR 73.207(b)(3) Table 3 (1992 US-Mexico agreement), classes A, AA,
    // B1, B, C1, C; the 400 and 600 kHz distances are one column there. Rows
    // L1 and L2 after 73.807(g)(2).
    constexpr std::array<std::int16_t, 6> cls = {A, AA, B1, B, C1, C};
    constexpr std::int16_t block[5][6][6] = {
        {{100, 111, 138, 163, 196, 210}, {111, 115, 143, 178, 200, 226}, {138, 143, 175, 211, 233, 259},
         {163, 178, 211, 237, 270, 270}, {196, 200, 233, 270, 245, 270}, {210, 226, 259, 270, 270, 290}},
        {{61, 68, 88, 105, 129, 161}, {68, 72, 96, 125, 133, 165}, {88, 96, 114, 145, 161, 193},
         {105, 125, 145, 164, 195, 215}, {129, 133, 161, 195, 177, 209}, {161, 165, 193, 215, 209, 228}},
        {{25, 31, 48, 65, 74, 94}, {31, 31, 48, 69, 75, 95}, {48, 48, 50, 71, 77, 96},
         {65, 69, 71, 65, 79, 98}, {74, 75, 77, 79, 82, 102}, {94, 95, 96, 98, 102, 105}},
        {{25, 31, 48, 65, 74, 94}, {31, 31, 48, 69, 75, 95}, {48, 48, 50, 71, 77, 96},
         {65, 69, 71, 65, 79, 98}, {74, 75, 77, 79, 82, 102}, {94, 95, 96, 98, 102, 105}},
        {{8, 9, 11, 14, 21, 28}, {9, 10, 12, 15, 22, 29}, {11, 12, 14, 17, 24, 31},
         {14, 15, 17, 20, 27, 35}, {21, 22, 24, 27, 34, 41}, {28, 29, 31, 35, 41, 48}},
    };
    constexpr std::int16_t l1[5][6] = {{43, 47, 67, 91, 91, 110}, {32, 36, 54, 76, 80, 100},
                                       {25, 29, 45, 66, 73, 92},  {25, 29, 45, 66, 73, 92},
                                       {5, 6, 8, 11, 19, 27}};
    constexpr std::int16_t l2[5][6] = {{34, 39, 57, 79, 83, 102}, {29, 33, 50, 71, 77, 96},
                                       {24, 29, 45, 66, 73, 92},  {24, 29, 45, 66, 73, 92},
                                       {5, 5, 8, 11, 18, 26}};
    SetIntl(t.mexico, cls, block, l1, l2);
}

void SetTV6Rules(SepTables& t)
{
    // 47 CFR 73.207(c): FM class against TV channel 6, zone I and zones II/III.
    struct Row {
        std::int16_t cls, zone1, other;
    };
    constexpr Row rows[] = {{A, 17, 22},  {B1, 19, 23}, {B, 22, 26},  {C3, 19, 23},
                            {C2, 22, 26}, {C1, 29, 33}, {C0, 36, 41}, {C, 36, 41}};
    for (const auto& r : rows) {
        t.tv6[static_cast<std::size_t>(TV6Index(r.cls, 0))] = r.zone1;
        t.tv6[static_cast<std::size_t>(TV6Index(r.cls, 1))] = r.other;
    }
    // Translators take the class A distances.
    for (int z = 0; z < 2; ++z)
        t.tv6[static_cast<std::size_t>(TV6Index(DX, z))] = t.tv6[static_cast<std::size_t>(TV6Index(A, z))];
}

void SetLPTV6Rules(SepTables& t)
{
    // Reserved-band FM channel against full-service TV channel 6: column 0 a
    // proposed L2, column 1 a proposed L1 (73.825(a)), column 2 any other
    // class (73.525(a)(1), the affected-station distance).
    constexpr std::int16_t l2[20] = {136, 134, 133, 133, 132, 131, 131, 131, 131, 131,
                                     131, 131, 131, 130, 130, 130, 130, 130, 130, 130};
    constexpr std::int16_t l1[20] = {140, 138, 137, 136, 135, 133, 133, 133, 133, 133,
                                     133, 132, 132, 132, 131, 131, 131, 131, 130, 130};
    constexpr std::int16_t other[20] = {265, 257, 246, 235, 225, 211, 196, 196, 196, 196,
                                        196, 195, 193, 187, 180, 177, 174, 166, 159, 154};
    for (int i = 0; i < 20; ++i) {
        const int ch = kReservedFirst + i;
        t.lptv6[static_cast<std::size_t>(LPTV6Index(0, ch))] = l2[i];
        t.lptv6[static_cast<std::size_t>(LPTV6Index(1, ch))] = l1[i];
        t.lptv6[static_cast<std::size_t>(LPTV6Index(2, ch))] = other[i];
    }
}

void SetLPLPTV6Rules(SepTables& t)
{
    // LPFM on a reserved-band channel against low-power TV, TV translator and
    // class A TV channel 6 (73.825(b) for L1).
    constexpr std::int16_t l2[20] = {93, 92, 91, 91, 90, 90, 89, 89, 89, 89,
                                     89, 89, 89, 89, 89, 89, 89, 89, 89, 88};
    constexpr std::int16_t l1[20] = {98, 97, 95, 94, 93, 91, 91, 91, 91, 91,
                                     91, 90, 90, 90, 90, 89, 89, 89, 89, 89};
    for (int i = 0; i < 20; ++i) {
        const int ch = kReservedFirst + i;
        t.lplptv6[static_cast<std::size_t>(LPLPTV6Index(0, ch))] = l2[i];
        t.lplptv6[static_cast<std::size_t>(LPLPTV6Index(1, ch))] = l1[i];
    }
}

void SetPRVIRules(SepTables& t)
{
    // 47 CFR 73.807(a)(1) and (b): LPFM in Puerto Rico and the Virgin Islands.
    constexpr std::int16_t cols[11] = {L2, L1, A, B1, B, C3, C2, C1, C0, C, D};
    // Rows: co-channel, first adjacent, second (= third) adjacent, IF.
    constexpr std::int16_t l2[4][11] = {{13, 16, 72, 84, 126, 69, 82, 103, 114, 122, 16},
                                        {8, 10, 66, 78, 118, 64, 77, 97, 99, 116, 10},
                                        {0, 0, 42, 53, 92, 39, 52, 73, 84, 92, 6},
                                        {0, 0, 8, 9, 18, 8, 11, 18, 21, 26, 2}};
    constexpr std::int16_t l1[4][11] = {{0, 24, 80, 95, 138, 78, 91, 111, 122, 130, 24},
                                        {0, 14, 70, 82, 123, 67, 80, 100, 111, 120, 13},
                                        {0, 0, 42, 53, 92, 40, 53, 73, 84, 93, 6},
                                        {0, 0, 9, 11, 19, 9, 12, 20, 22, 28, 3}};
    constexpr int relRow[5] = {0, 1, 2, 2, 3};
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 5; ++r)
            for (int j = 0; j < 11; ++j)
                t.prvi[static_cast<std::size_t>(PRVIIndex(p, cols[j], r))] =
                    (p == 0 ? l2 : l1)[relRow[r]][j];
}

void SetSearchDistances(SepTables& t)
{
    // NCE search distances, proposed (rows) against found (columns), classes
    // A, B1, B, C3, C2, C1, C0, C; relation 3 repeats relation 2; IF none.
    constexpr std::int16_t cls[8] = {A, B1, B, C3, C2, C1, C0, C};
    constexpr std::int16_t co[8][8] = {
        {222, 237, 246, 237, 246, 255, 255, 255}, {244, 259, 268, 259, 268, 277, 277, 277},
        {257, 272, 281, 272, 281, 290, 290, 290}, {244, 259, 268, 259, 268, 277, 277, 277},
        {257, 272, 281, 272, 281, 290, 290, 290}, {271, 286, 295, 286, 295, 304, 304, 304},
        {271, 286, 295, 286, 295, 304, 304, 304}, {271, 286, 295, 286, 295, 304, 304, 304}};
    constexpr std::int16_t first[8][8] = {
        {181, 196, 205, 196, 205, 214, 214, 214}, {200, 214, 223, 214, 223, 232, 232, 232},
        {208, 223, 232, 223, 232, 240, 240, 240}, {200, 214, 223, 214, 223, 232, 232, 232},
        {208, 223, 232, 223, 232, 240, 240, 240}, {217, 232, 240, 232, 240, 249, 249, 249},
        {217, 232, 240, 232, 240, 249, 249, 249}, {217, 232, 240, 232, 240, 249, 249, 249}};
    constexpr std::int16_t second[8][8] = {
        {89, 104, 112, 104, 112, 121, 121, 121}, {94, 109, 118, 109, 118, 126, 126, 126},
        {98, 113, 122, 113, 122, 130, 130, 130}, {94, 109, 118, 109, 118, 126, 126, 126},
        {98, 113, 122, 113, 122, 130, 130, 130}, {104, 119, 128, 119, 128, 137, 137, 137},
        {104, 119, 128, 119, 128, 137, 137, 137}, {104, 119, 128, 119, 128, 137, 137, 137}};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            Set5(t.nceSearch, cls[i], cls[j], {co[i][j], first[i][j], second[i][j], second[i][j], 0});
        }

    // Translator search distances by found class and relation.
    struct TxRow {
        std::int16_t cls;
        Five v;
    };
    const TxRow tx[] = {
        {L1, {123, 77, 0, 0, 0}},     {A, {164, 117, 42, 42, 10}},  {B1, {198, 151, 66, 66, 12}},
        {B, {227, 177, 84, 84, 15}},  {C3, {179, 132, 57, 57, 12}}, {C2, {188, 141, 66, 66, 15}},
        {C1, {188, 141, 66, 66, 22}}, {C0, {188, 141, 66, 66, 25}}, {C, {188, 141, 66, 66, 29}},
        {D, {31, 18, 9, 9, 0}},       {DM, {31, 18, 9, 9, 0}},      {DX, {31, 18, 9, 9, 0}},
        {DB, {31, 18, 9, 9, 0}},
    };
    for (const auto& row : tx)
        for (int r = 0; r < 5; ++r)
            t.txSearch[static_cast<std::size_t>(TxSearchIndex(row.cls, r))] = row.v[static_cast<std::size_t>(r)];
}

std::vector<bool> WriterSetMask(TableId id)
{
    // An entry is set by the writer when it ends the same whatever the file
    // held: run the writer over two different fillings and compare.
    std::function<void(SepTables&)> writer;
    switch (id) {
    case TableId::US207: writer = SetUS207Rules; break;
    case TableId::US215: writer = SetUS215Rules; break;
    case TableId::Canada: writer = SetCanadaRules; break;
    case TableId::Mexico: writer = SetMexicoRules; break;
    case TableId::PRVI: writer = SetPRVIRules; break;
    case TableId::TV6: writer = SetTV6Rules; break;
    case TableId::LPTV6: writer = SetLPTV6Rules; break;
    case TableId::LPLPTV6: writer = SetLPLPTV6Rules; break;
    case TableId::TV: writer = SetTVRules; break;
    case TableId::NCESearch:
    case TableId::TxSearch: writer = SetSearchDistances; break;
    }
    SepTables a, b;
    for (auto& v : a.get(id)) v = -30001;
    for (auto& v : b.get(id)) v = -30002;
    writer(a);
    writer(b);
    const Table& ta = a.get(id);
    const Table& tb = b.get(id);
    std::vector<bool> mask(ta.size());
    for (std::size_t i = 0; i < ta.size(); ++i)
        mask[i] = ta[i] == tb[i];
    return mask;
}

}  // namespace minsep
