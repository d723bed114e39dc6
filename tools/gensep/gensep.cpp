// gensep: builds the installed minimum-separation files (MS207US.DAT and the
// seven others the program reads at start-up) from the published rules, and a
// provenance listing that names, entry by entry, the rule behind each value.
//
//   gensep <output folder>
//
// How a file is made:
//   1. The program's own writer (SepRules.cpp) is run over an empty table: it
//      sets the entries whose values the program carries in code.
//   2. Every entry the writer leaves alone is filled here from the rules, by
//      the mapping of classes that the rule itself states or implies (the
//      functions Fill* below, each with its reason).
//   3. The writer is run again (it copies some entries from filled ones), and
//      the table is written in the program's separation-file layout.
// So the shipped file is exactly what the program writes back after a start,
// and a start changes no byte of it.

#include "app/allocation/SepRules.h"
#include "app/allocation/SepTables.h"

#include "platform/tools/FileTools.h"
#include "platform/tools/NumericLocale.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

using namespace minsep;

namespace {

std::string Name(int c) { return c >= 0 && c < kClassCount ? std::string(kClassText[static_cast<std::size_t>(c)]) : "?"; }

struct Filled {
    std::int16_t value = 0;
    std::string source;
};

// Where one entry's value comes from.
struct Provenance {
    std::map<int, std::string> byIndex;  // index -> source text
};

using WriterFn = void (*)(SepTables&);

bool IsFull(int c) { return c == A || c == B1 || c == B || c == C3 || c == C2 || c == C1 || c == C0 || c == C; }
bool IsTx(int c) { return c == DX || c == X2 || c == X3; }

// ---------------------------------------------------------------------------
// Notes for the entries the program's writers set (the writer's own rule).

std::string Note207Set(int p, int o)
{
    if (IsFull(p) && IsFull(o)) return "73.207(b)(1) Table 1";
    if (p == L2 || p == L1 || o == L2 || o == L1) {
        if (IsTx(o) || IsTx(p)) return "73.807(c) LPFM to translator (by translator 60 dBu contour); 3rd adj. not required";
        return "73.807(a)(1) LPFM (program values)";
    }
    if (IsTx(p)) return "74.1204(a) translators cleared by contours (0); 74.1204(g) IF as class A";
    if (p == A3 || o == A3 || p == D || o == D) return "A3 (class A at 3 kW) and D (73.207(a), (b)(3) secondary): program values";
    return "73.207: no distance to secondary stations";
}

// ---------------------------------------------------------------------------
// 73.207 table: entries the writer leaves to the installed file.

int Alias207(int c)
{
    switch (c) {
    case A1: case AA: return A;   // 73.207(b)(1) has one class A (6 kW); A1 and AA are not domestic classes
    case CStar: return C;         // C* is a class C designation
    case DM: return D;            // DM is a class D variant
    // Boosters: cleared by contours like translators (74.1204(a)); at IF
    // 74.1204(g) treats a booster as its primary station's class, which the
    // class DB does not tell, so the translator (class A) IF distance stands.
    case DB: return DX;
    default: return c;
    }
}

Filled Fill207(const SepTables& w, const std::vector<bool>& set, int p, int o, int r)
{
    if (IsTx(p) && IsTx(o) && p != o)
        return {0, "translators do not protect one another by distance: 74.1204(a) contour overlap"};
    const int ap = Alias207(p), ao = Alias207(o);
    const int i = FMIndex(ap, ao, r);
    if (IsTx(ap) && IsTx(ao) && ap != ao)
        return {0, "as " + Name(ap) + " to " + Name(ao) + ": 74.1204(a) contour overlap, no distance"};
    if (set[static_cast<std::size_t>(i)])
        return {w.us207[static_cast<std::size_t>(i)], "as " + Name(ap) + " to " + Name(ao) + " (" +
                                                           Note207Set(ap, ao) + "); " + Name(p) + "/" + Name(o) +
                                                           " mapped: A1, AA->A; C*->C; DM->D; DB->DX"};
    return {0, "no rule gives a distance"};
}

// ---------------------------------------------------------------------------
// 73.215 table.

int Alias215(int c)
{
    switch (c) {
    case A1: case AA: return A;
    case CStar: return C;
    case DM: return D;
    default: return c;
    }
}

Filled Fill215(const SepTables& w, const std::vector<bool>& set, const Table& final207, int p, int o, int r)
{
    const int i = FMIndex(Alias215(p), Alias215(o), r);
    if (p != L2 && p != L1 && set[static_cast<std::size_t>(i)])
        return {w.us215[static_cast<std::size_t>(i)], "as " + Name(Alias215(p)) + " to " + Name(Alias215(o)) +
                                                           " under 73.215(e) (A1, AA->A; C*->C; DM->D)"};
    const int j = FMIndex(p, o, r);
    return {final207[static_cast<std::size_t>(j)],
            "73.215(e) covers full-service classes only; the 73.207/73.807 distance applies (same entry of MS207US)"};
}

// ---------------------------------------------------------------------------
// Canada and Mexico tables.

int RowAliasBorder(int c, bool canada)
{
    switch (c) {
    case A3: return A;
    // AA is its own class of the Mexican agreement (73.207(b)(3)(ii), 6 kW):
    // taking it as A there would protect 3 kW distances only. Canada has no
    // AA: a 6 kW station is a Canadian class A.
    case AA: return canada ? A : AA;
    case A1: return canada ? A1 : A;
    case C3: return B1;   // 73.207(b)(2), (b)(3)(iii): C3 counts as B1
    case C2: return B;    // C2 counts as B
    case C0: return C;    // C0 counts as C
    case CStar: return C;
    case D: case DM: return L1;  // low power: the LPFM row of 73.807(g)
    case DB: case X2: case X3: return DX;
    default: return c;
    }
}

bool IsLowPower(int c) { return c == L2 || c == L1 || c == D || c == DM || c == DX || c == DB || c == X2 || c == X3; }

Filled FillBorder(const SepTables& w, const std::vector<bool>& set, bool canada, int p, int o, int r)
{
    const Table& t = canada ? w.canada : w.mexico;
    const int rp = RowAliasBorder(p, canada);
    if (rp == DX && r != IF)
        return {0, "translators near the borders are cleared by the agreements' contour limits (74.1204(h)), not by a distance"};
    int ro = o;
    std::string why;
    if (canada) {
        if (IsLowPower(o)) { ro = A1; why = "73.807(g)(1): A1 & low power"; }
        else if (o == A3 || o == AA) { ro = A; why = "class A"; }
        else if (o == C3) { ro = B1; why = "73.207(b)(2): C3 as B1"; }
        else if (o == C2) { ro = B; why = "73.207(b)(2): C2 as B"; }
        else if (o == C0 || o == CStar) { ro = C; why = "73.207(b)(2): C0 as C"; }
    } else {
        if (IsLowPower(o)) {
            if (rp == L2 || rp == L1) {
                constexpr std::int16_t lowPower[5] = {27, 17, 9, 9, 3};
                return {lowPower[r], "73.807(g)(2): LPFM to Mexican low power"};
            }
            ro = A;
            why = "Mexican low power protected as class A, the smallest class of 73.207(b)(3) Table 3";
        } else if (o == A1 || o == A3) { ro = A; why = "class A"; }
        else if (o == C3) { ro = B1; why = "73.207(b)(3)(iii): C3 as B1"; }
        else if (o == C2) { ro = B; why = "73.207(b)(3)(iv): C2 as B"; }
        else if (o == C0 || o == CStar) { ro = C; why = "73.207(b)(3)(vi): C0 as C"; }
    }
    const int i = FMIndex(rp, ro, r);
    if (set[static_cast<std::size_t>(i)])
        return {t[static_cast<std::size_t>(i)], "as " + Name(rp) + " to " + Name(ro) + " (" +
                                                     (canada ? "73.207(b)(2) Table 2" : "73.207(b)(3) Table 3") +
                                                     (why.empty() ? "" : "; " + why) + ")"};
    return {0, "no rule gives a distance"};
}

// ---------------------------------------------------------------------------
// Puerto Rico and Virgin Islands table.

Filled FillPRVI(const SepTables& w, const std::vector<bool>& set, const Table& final207, int p, int o, int r)
{
    int ao = o;
    if (o == A3 || o == A1 || o == AA) ao = A;
    else if (o == CStar) ao = C;
    else if (o == DM) ao = D;
    if (ao != o) {
        const int i = PRVIIndex(p, ao, r);
        if (set[static_cast<std::size_t>(i)])
            return {w.prvi[static_cast<std::size_t>(i)], "as " + Name(p) + " to " + Name(ao) + " (73.807(a)(1), (b))"};
    }
    // Translators and boosters: 73.807(c) applies in Puerto Rico and the
    // Virgin Islands as elsewhere; the 73.207 table carries those distances.
    const int src = o == DB ? DX : o;
    return {final207[static_cast<std::size_t>(FMIndex(p, src, r))],
            "73.807(c) LPFM to translator (same as MS207US " + Name(p) + " to " + Name(src) + ")"};
}

// ---------------------------------------------------------------------------
// TV channel 6 table (73.207(c)).

Filled FillTV6(const SepTables& w, int c, int z)
{
    int from = A;
    std::string why = "73.207(c) lists class A as its smallest class; smaller and secondary classes take its distance";
    if (c == CStar) { from = C; why = "C* is a class C designation"; }
    return {w.tv6[static_cast<std::size_t>(TV6Index(from, z))], "as " + Name(from) + ": " + why};
}

// ---------------------------------------------------------------------------

std::string Relations(const Table& t, int p, int o)
{
    std::ostringstream s;
    for (int r = 0; r < 5; ++r)
        s << (r ? " " : "") << t[static_cast<std::size_t>(FMIndex(p, o, r))];
    return s.str();
}

void Die(const std::string& what)
{
    std::cerr << "gensep: " << what << "\n";
    std::exit(1);
}


// Which entries each table's writer sets, and the rule that gave each entry this tool filled.
using SetMasks = std::map<TableId, std::vector<bool>>;
using FillNotes = std::map<TableId, std::map<int, std::string>>;

// The writers' own entries.
SepTables WriterTables()
{
    SepTables w;
    SetUS207Rules(w);
    SetUS215Rules(w);
    SetCanadaRules(w);
    SetMexicoRules(w);
    SetPRVIRules(w);
    SetTV6Rules(w);
    SetLPTV6Rules(w);
    SetLPLPTV6Rules(w);
    return w;
}

// The installed tables: the writers' entries, what no writer sets filled by rule (noted).
SepTables FillUnset(const SepTables& w, SetMasks& masks, FillNotes& notes)
{
    SepTables inst = w;
    // What no writer sets. 73.207 first: 73.215 and PR/VI use it.
    {
        const auto& set = masks[TableId::US207];
        for (int r = 0; r < 5; ++r)
            for (int o = 0; o < kClassCount; ++o)
                for (int p = 0; p < kClassCount; ++p) {
                    const int i = FMIndex(p, o, r);
                    if (set[static_cast<std::size_t>(i)]) continue;
                    Filled f = Fill207(w, set, p, o, r);
                    inst.us207[static_cast<std::size_t>(i)] = f.value;
                    notes[TableId::US207][i] = f.source;
                }
        SetUS207Rules(inst);  // recompute the copies the writer takes from filled entries
    }
    {
        const auto& set = masks[TableId::US215];
        for (int r = 0; r < 5; ++r)
            for (int o = 0; o < kClassCount; ++o)
                for (int p = 0; p < kClassCount; ++p) {
                    const int i = FMIndex(p, o, r);
                    if (set[static_cast<std::size_t>(i)]) continue;
                    Filled f = Fill215(w, set, inst.us207, p, o, r);
                    inst.us215[static_cast<std::size_t>(i)] = f.value;
                    notes[TableId::US215][i] = f.source;
                }
        SetUS215Rules(inst);
    }
    for (bool canada : {true, false}) {
        const TableId id = canada ? TableId::Canada : TableId::Mexico;
        const auto& set = masks[id];
        for (int r = 0; r < 5; ++r)
            for (int o = 0; o < kClassCount; ++o)
                for (int p = 0; p < kClassCount; ++p) {
                    const int i = FMIndex(p, o, r);
                    if (set[static_cast<std::size_t>(i)]) continue;
                    Filled f = FillBorder(w, set, canada, p, o, r);
                    inst.get(id)[static_cast<std::size_t>(i)] = f.value;
                    notes[id][i] = f.source;
                }
        if (canada) SetCanadaRules(inst); else SetMexicoRules(inst);
    }
    {
        const auto& set = masks[TableId::PRVI];
        for (int r = 0; r < 5; ++r)
            for (int o = 0; o < kClassCount; ++o)
                for (int p = 0; p < 2; ++p) {
                    const int i = PRVIIndex(p, o, r);
                    if (set[static_cast<std::size_t>(i)]) continue;
                    Filled f = FillPRVI(w, set, inst.us207, p, o, r);
                    inst.prvi[static_cast<std::size_t>(i)] = f.value;
                    notes[TableId::PRVI][i] = f.source;
                }
        SetPRVIRules(inst);
    }
    {
        const auto& set = masks[TableId::TV6];
        for (int z = 0; z < 2; ++z)
            for (int c = 0; c < kClassCount; ++c) {
                const int i = TV6Index(c, z);
                if (set[static_cast<std::size_t>(i)]) continue;
                Filled f = FillTV6(w, c, z);
                inst.tv6[static_cast<std::size_t>(i)] = f.value;
                notes[TableId::TV6][i] = f.source;
            }
        SetTV6Rules(inst);
    }

    return inst;
}

// The files, each read back to the table it holds.
void WriteFiles(const std::filesystem::path& out, const SepTables& inst)
{
    for (const auto& fileSpec : kReadFiles) {
        const auto path = out / std::string(fileSpec.name);
        WriteSepFile(fileSpec, inst.get(fileSpec.table), path);
        const SepReadResult back = ReadSepFile(fileSpec, path);
        if (back.status != SepReadStatus::Ok || back.body != inst.get(fileSpec.table))
            Die("read-back check failed for " + path.string());
    }

}

// The FM tables' part of the listing: one line per ordered pair, each relation's origin
// given once when they all share it.
void ListFMProvenance(std::ostringstream& list, const SepTables& inst, SetMasks& masks, FillNotes& notes)
{
    for (TableId id : {TableId::US207, TableId::US215, TableId::Canada, TableId::Mexico}) {
        const auto& fileSpec = FileSpecOf(id);
        const auto& set = masks[id];
        list << "\n== " << fileSpec.name << " ==\n";
        for (int p = 0; p < kClassCount; ++p)
            for (int o = 0; o < kClassCount; ++o) {
                std::string origin[5];
                for (int r = 0; r < 5; ++r) {
                    const int i = FMIndex(p, o, r);
                    if (set[static_cast<std::size_t>(i)]) {
                        origin[r] = "[program] ";
                        if (id == TableId::US207) origin[r] += Note207Set(p, o);
                        else if (id == TableId::US215) origin[r] += "73.215(e) extended (A3, D, L2, L1); IF per 73.207(b)(1)";
                        else origin[r] += (id == TableId::Canada ? "73.207(b)(2) Table 2 / 73.807(g)(1)" : "73.207(b)(3) Table 3 / 73.807(g)(2)");
                    } else {
                        auto it = notes[id].find(i);
                        origin[r] = "[installed] " + (it != notes[id].end() ? it->second : std::string("copied by the writer"));
                    }
                }
                list << Name(p) << " to " << Name(o) << ": " << Relations(inst.get(id), p, o);
                bool same = true;
                for (int r = 1; r < 5; ++r) same = same && origin[r] == origin[0];
                if (same) {
                    list << "  " << origin[0] << "\n";
                } else {
                    list << "\n";
                    for (int r = 0; r < 5; ++r) list << "    r" << r << " " << origin[r] << "\n";
                }
            }
    }
}

// The rest of the listing: the PR/VI and TV channel 6 entries one by one, the reserved-band
// tables (all the program's) by channel.
void ListOtherProvenance(std::ostringstream& list, const SepTables& inst, SetMasks& masks, FillNotes& notes)
{
    {
        const auto& set = masks[TableId::PRVI];
        list << "\n== MS207PRVI.DAT ==\n";
        for (int p = 0; p < 2; ++p)
            for (int o = 0; o < kClassCount; ++o)
                for (int r = 0; r < 5; ++r) {
                    const int i = PRVIIndex(p, o, r);
                    list << Name(p) << " to " << Name(o) << " r" << r << ": " << inst.prvi[static_cast<std::size_t>(i)] << " ";
                    if (set[static_cast<std::size_t>(i)]) list << "[program] 73.807(a)(1), (b)";
                    else list << "[installed] " << notes[TableId::PRVI][i];
                    list << "\n";
                }
    }
    {
        const auto& set = masks[TableId::TV6];
        list << "\n== MS207TV6.DAT ==\n";
        for (int z = 0; z < 2; ++z)
            for (int c = 0; c < kClassCount; ++c) {
                const int i = TV6Index(c, z);
                list << Name(c) << (z == 0 ? " zone I: " : " zones II/III: ") << inst.tv6[static_cast<std::size_t>(i)] << " ";
                if (set[static_cast<std::size_t>(i)]) list << "[program] 73.207(c)";
                else list << "[installed] " << notes[TableId::TV6][i];
                list << "\n";
            }
    }
    list << "\n== MS207LPTV6.DAT ==\nEvery entry [program]: L1 column 73.825(a); other-class column 73.525(a)(1);\n"
            "L2 column the former LP10 distances of the program.\n";
    for (int ch = kReservedFirst; ch <= kReservedLast; ++ch)
        list << "channel " << ch << ": " << inst.lptv6[static_cast<std::size_t>(LPTV6Index(0, ch))] << " "
             << inst.lptv6[static_cast<std::size_t>(LPTV6Index(1, ch))] << " "
             << inst.lptv6[static_cast<std::size_t>(LPTV6Index(2, ch))] << "\n";
    list << "\n== MS207LPLPTV6.DAT ==\nEvery entry [program]: L1 column 73.825(b); L2 column the former LP10 distances.\n";
    for (int ch = kReservedFirst; ch <= kReservedLast; ++ch)
        list << "channel " << ch << ": " << inst.lplptv6[static_cast<std::size_t>(LPLPTV6Index(0, ch))] << " "
             << inst.lplptv6[static_cast<std::size_t>(LPLPTV6Index(1, ch))] << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    FixNumericLocale();
    static const char* const kUsage = "usage: gensep <output folder>\n"
                                      "       gensep --help\n";
    // Asked for, the usage is the answer (and no folder named "--help" is made).
    const std::string first = argc == 2 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);

    // Step 1: the writers' own entries.
    const SepTables w = WriterTables();
    SetMasks masks;
    for (const auto& fileSpec : kReadFiles)
        masks[fileSpec.table] = WriterSetMask(fileSpec.table);
    FillNotes notes;
    // Step 2: fill what no writer sets.
    const SepTables inst = FillUnset(w, masks, notes);
    // Step 3: the files.
    WriteFiles(out, inst);

    // The provenance listing.
    std::ostringstream list;
    list << "Provenance of every entry of the installed separation files (made by tools/gensep).\n"
            "[program] = set by the program's writer at every start (app/allocation/SepRules.cpp);\n"
            "[installed] = supplied by this file, with the rule that gives the value.\n"
            "FM tables: one line per ordered pair, proposed class then other class,\n"
            "values co-channel, 1st, 2nd, 3rd adjacent, IF in km.\n";
    ListFMProvenance(list, inst, masks, notes);
    ListOtherProvenance(list, inst, masks, notes);
    try {
        const std::string text = list.str();
        FileTools::WriteFileAtomic(QString::fromStdString((out / "PROVENANCE.txt").string()),
                                   QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const std::exception& e) {
        Die(std::string("cannot write the provenance listing: ") + e.what());
    }
    std::cout << "gensep: wrote 8 separation files and PROVENANCE.txt to " << out.string() << "\n";
    return 0;
}
