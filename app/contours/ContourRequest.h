// Contour requests: the one road by which a user action puts FM contours
// into the open job. A request is a value naming what is asked for and of
// what: one station's rows, the proposed site at the job centre, a list of
// stations or an edited contour. One builder per kind settles the contour
// kind, builds the records, drops those the current group already holds and
// has their distances computed in the processing runner
// ("ProcessFMContours"); the records it returns are stored in the current
// group (or put back in place of the edited record) in one place, which then
// refreshes the contour manager and the map.
#pragma once

#include "app/contours/ContourSets.h"
#include "app/contours/StationRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

// What a request asks for: one kind for each way the program asks.
enum class ContourRequestKind {
    Station,              // one station of the job
    JobCentre,            // the proposed site at the map centre ("Proposed")
    ShortSpaced,          // the stations short-spaced to the job ("Affected")
    Table,                // the FM stations of the station table ("Table")
    EditedContour,        // the record of the single-contour editor
    EditedMultiContour,   // a record changed in "Edit Multiple Contours"
};

// The contour under edit (gContours at gContourIndex when it was asked for)
// and the contour kind its distances are computed under (the engine's when
// the edit was asked for: a proposed site's record is a circle or smoothed by it).
struct EditedRecord {
    FMContourInfo record;
    int contourKind = 0;
};

// What the request is about; the kind says which alternative it holds.
using ContourSubject = std::variant<StationRecord, JobCentreSite, ShortsList, EditedRecord>;

// Made only by its kind's function, so a kind never lacks its subject (a
// station request without the station's rows cannot be made).
class ContourRequest {
public:
    static ContourRequest ForStation(StationRecord station);
    static ContourRequest ForJobCentre(JobCentreInput answers);
    // A list's request carries the rows of every station it uses (those the
    // list read, else read here, once each); throws the read's error.
    static ContourRequest ForShortSpaced(ShortsList list);
    static ContourRequest ForTable(ShortsList list);
    // The edited kinds carry the contour kind the record is computed under.
    static ContourRequest ForEditedContour(FMContourInfo record, int contourKind);
    static ContourRequest ForEditedMultiContour(FMContourInfo record, int contourKind);

    ContourRequestKind Kind() const { return kind_; }
    const ContourSubject& Subject() const { return subject_; }
    // The key the rest of the program knows the request by: the station's
    // application_id, or the kind's own key.
    std::int32_t Key() const;
    // The set builders' view of the subject; empty for the edited kinds.
    std::optional<ContourSource> Source() const;

private:
    // The subject is made in place (moving a whole subject between variants
    // draws a false "may be used uninitialized" from GCC for the other
    // alternatives' members).
    template <typename T>
    ContourRequest(ContourRequestKind kind, T&& subject)
        : kind_(kind), subject_(std::in_place_type<std::decay_t<T>>, std::forward<T>(subject))
    {
    }
    ContourRequestKind kind_;
    ContourSubject subject_;
};

// The kind of a request key: a station's application_id (above 0), -999 the
// proposed site, -9 the short-spaced stations, -50 the station table, -99 the
// single-contour editor, -98 "Edit Multiple Contours". Empty for any other key.
std::optional<ContourRequestKind> RequestKindOfKey(std::int32_t key);
// The key of a kind that needs no station (0 for Station, which a station's
// own key names).
std::int32_t KeyOfKind(ContourRequestKind kind);

// The request of a key, its subject read as the key's users expect: the
// station's rows, the job-centre dialogs' answers, the short-spaced or table
// list (its question shown), the record under edit. Empty when the request
// ends before it is built (the dialogs cancelled, no station in the list, the
// edit cancelled). Throws std::invalid_argument for
// a key no request answers to, and the read's error when the rows cannot be read.
std::optional<ContourRequest> ContourRequestOfKey(std::int32_t key);
// The same for a kind that needs no station (Station throws
// std::invalid_argument: a station's request needs its key).
std::optional<ContourRequest> ContourRequestOfKind(ContourRequestKind kind);

// What the builders of the set kinds take besides their subject: the contour
// kind the user chose (Con_Default after the kind question), the interfering
// groups chosen with it, the job's protected level, the colours of the slots
// (Con_Color0..4), the level (dBu) and curve of the user kind, and the records
// the current group holds (a set drops those it would add again). A builder reads these and its subject only.
struct ContourSetChoice {
    int contourKind = 0;
    std::array<bool, 14> intChoice{};
    int protLevel = 60;
    ContourColours colours = kDefaultContourColours;
    float userLevel = 70;
    int userCurve = 0;
    std::span<const FMContourInfo> held;
};

// The kind question of a set request, asked when Con_Ask says so; the choice,
// or empty when the user cancelled. Sets the engine's contour kind too (the
// edited kinds' requests and the contour manager read it).
std::optional<ContourSetChoice> AskContourSet(const ContourRequest& request);

// One builder per kind, each given its subject: the records with their
// distances, or empty when the request ended on the way (nothing built, the
// computation stopped). A builder stores nothing; on the way the set
// builders set the request's own state in the engine (the interfering
// choices, the request record).
std::optional<ContourRecords> BuildStationContours(const StationRecord& station, const ContourSetChoice& choice);
std::optional<ContourRecords> BuildJobCentreContours(const JobCentreSite& site, const ContourSetChoice& choice);
std::optional<ContourRecords> BuildShortSpacedContours(const ShortsList& list, const ContourSetChoice& choice);
std::optional<ContourRecords> BuildTableContours(const ShortsList& list, const ContourSetChoice& choice);
// The editor's record is computed over terrain when its radials were never
// computed (an antenna HAAT outside kContourHaat_m, or a channel the curves
// hold no band for, throws std::out_of_range naming the contour); a record of
// the multiple editor keeps the terrain it has.
std::optional<ContourRecords> BuildEditedContour(const EditedRecord& edited);
std::optional<ContourRecords> BuildEditedMultiContour(const EditedRecord& edited);

// The request's builder, after the request's set-up (protected level and
// colours from the job, a fresh request record) and, for the set kinds, the
// kind question.
std::optional<ContourRecords> BuildContours(const ContourRequest& request);

// Puts the built records into the engine: the edited record back in its
// place, any other records into the current group; then refreshes.
void StoreContours(const ContourRequest& request, const ContourRecords& records);

// Builds and stores a request; a failure goes to the error trap.
void RunContourRequest(const ContourRequest& request);

// The request of a key (ContourRequestOfKey), built and stored.
void GetContourInfo(std::int32_t key);
// The request of a kind that needs no station (the job centre, the
// short-spaced stations, the station table, the contours under edit).
void GetContourInfo(ContourRequestKind kind);
// The contours of a TV channel 6 station of the open job, from its rows
// (kinds 3, 4 and 5 only).
void GetTV6ContourInfo(const StationRecord& station);
// The station table's "Add to Contour List" on a station of the open FM
// job, of the station's rows read once for its rule and its contours: an FM
// station's request, a TV channel 6 station's contours
// (refused with a message when the job has no tv6x_data), "Database Seek
// Error!" for a key no table holds, nothing for a key below 1 (no row
// picked). False, with nothing done, for an AM station, whose contours come
// from the AM station database.
bool AddFMJobStationContours(std::int32_t key);

// The name of the next proposed-site contour of the current group:
// "Proposed-", "Canadian-", "PuertoRican-", "Mexican-" or "Prop-" by the
// contour kind (without one, the engine's), followed by one more than the
// highest number in use.
QString NextPropID();
QString NextPropID(int contourKind);

// Computes the records' distances one by one (terrain first with
// terrainFlag) as a batch of the processing display (ContourDialogue), under
// the contour kind given (without one, the engine's). False, with the records
// as they were, when the batch did not run to its end.
bool ProcessFMContours(ContourRecords& records, bool terrainFlag);
bool ProcessFMContours(ContourRecords& records, bool terrainFlag, int contourKind);
