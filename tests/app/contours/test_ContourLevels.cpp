/*
 * Checks the level, label, curve, colour and order of the contour records built for a station, a
 * list of stations or the job's centre. A test first sets the job, and SetUpContourRequest then
 * derives the engine's values from it. The interfering choices are written as settings and taken
 * up by GCI_WhatContours, after which the GCI_Add functions fill the records. Much of this passes
 * through the shared ContourEngine(), so the order of these calls matters. In these records curve
 * 0 stands for F(50,50) and curve 1 for F(50,10).
 */
#include "ContourFixture.h"

#include "app/contours/StationRecord.h"

#include "app/contours/ContourChoice.h"
#include "app/contours/DistToContour.h"

#include <memory>

class LevelsTest : public ctest::ContourTest {
protected:
    // Only the interfering contours named by `flags` are chosen.
    void ChooseInterfering(const std::vector<const char*>& flags)
    {
        // Each choice is first set to 0, because a test calls this once per case and flags from
        // the case before would otherwise stay on.
        for (int i = 0; i < kIntChoiceCount; ++i)
            SaveContourSetting(QString::fromLatin1(IntChoiceKey(i)), QStringLiteral("0"));
        for (const char* f : flags)
            Contour(f, "1");
    }
};

TEST_F(LevelsTest, ProtectedLevelsOf73215)
{
    // 47 CFR 73.215(a)(1): protected F(50,50) contour 60 dBu; 57 dBu class B1,
    // 54 dBu class B; in the reserved band (channel 220 and below) 60 dBu.
    struct Case {
        int chan;
        const char* cls;
        int dBu;
    };
    // The channel is tested before the class: class B gets 54 on 221 but 60 on 220. The lower-case
    // b gets 60 on channel 250, so the class match is case-sensitive and an unmatched class falls
    // back to 60.
    const Case cases[] = {{250, "A", 60}, {250, "B1", 57}, {250, "B", 54}, {221, "B", 54},
                          {220, "B", 60}, {215, "B1", 60}, {250, "b", 60}, {250, "C", 60}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProtectedLevel(c.chan, QString::fromLatin1(c.cls)), c.dBu) << c.chan << c.cls;
        SetJob(c.chan, QString::fromLatin1(c.cls), 40, -100);
        // SetUpContourRequest has to follow SetJob, as both its result and gJobProtLevel depend on
        // the job's channel.
        EXPECT_FLOAT_EQ(SetUpContourRequest(), c.chan <= 220 ? 1.5f : 1.0f);
        EXPECT_EQ(ContourEngine().gJobProtLevel, c.dBu);
    }
}

TEST_F(LevelsTest, ProposedInterferingLevels)
{
    // 47 CFR 73.215(a)(2): interfering F(50,10) contours 40/34/37 co-channel,
    // 54/48/51 first adjacent, 100/94/97 second and third adjacent, for
    // protected stations of other classes / class B / class B1.
    struct Case {
        int group;
        float co, first, secondThird;
    };
    // Group 0 is class B, 1 is class B1 and 2 the other classes. Each row is the protected level
    // of that group with -20, -6 and +40 applied: for B1, 57 gives 37, 51 and 97.
    for (const Case c : {Case{2, 40, 54, 100}, Case{0, 34, 48, 94}, Case{1, 37, 51, 97}}) {
        // The three records must exist beforehand; the call fills them in the order co-channel,
        // first adjacent, second and third adjacent.
        std::vector<FMContourInfo> s(3);
        GCI_AddProposedIntCont(s, c.group, kDefaultContourColours);
        EXPECT_FLOAT_EQ(s[0].dBu, c.co);
        EXPECT_FLOAT_EQ(s[1].dBu, c.first);
        EXPECT_FLOAT_EQ(s[2].dBu, c.secondThird);
        for (const FMContourInfo& r : s) {
            EXPECT_EQ(r.Curve, 1);
            // The marker shows that setting the levels has not computed any terrain heights yet.
            EXPECT_EQ(r.Radial_HAT[0], kRadialsNotComputed);
        }
    }
}

TEST_F(LevelsTest, AffectedInterferingIsProtectedPlusStep)
{
    // Interfering = protected level -20 co-channel, -6 first adjacent, +40
    // second and third adjacent (Canadian second adjacent +20).
    SetJob(250, QStringLiteral("A"), 40, -100);
    SetUpContourRequest();
    struct Case {
        int chan;
        int rule;
        int prot;
        float expected;
    };
    // The step follows from the distance to the job's channel 250, on either side. 248 is two
    // channels away, so 60 + 40 = 100; 252 is too, but under rule 51 it gets 60 + 20 = 80. 254 is
    // four away and keeps 60 unchanged.
    const Case cases[] = {{250, 4, 60, 40}, {251, 4, 60, 54}, {248, 4, 60, 100}, {253, 4, 60, 100},
                          {252, 51, 60, 80}, {254, 4, 60, 60}, {250, 4, 54, 34}, {249, 4, 57, 51}};
    for (const Case& c : cases) {
        FMContourInfo r;
        r.Chan = static_cast<std::int16_t>(c.chan);
        r.Station_Rule = static_cast<std::int16_t>(c.rule);
        GCI_AddAffectedIntCont(r, c.prot, ContourEngine().gContourColors);
        EXPECT_FLOAT_EQ(r.dBu, c.expected) << c.chan << " " << c.rule;
        EXPECT_EQ(r.Adjacency, QStringLiteral("Interfering"));
        // For an affected station the interfering contour takes slot 3 and the protected one slot
        // 0, the reverse of a proposed set.
        EXPECT_EQ(r.Color, ContourEngine().gContourColors[3]);
    }
}

TEST_F(LevelsTest, AffectedProtectedByRule)
{
    SetJob(215, QStringLiteral("A"), 40, -100);
    SetUpContourRequest();
    struct Case {
        int chan;
        const char* cls;
        int rule;
        float dBu;
    };
    // The level follows the record's own channel, class and rule, not those of the job. On channel
    // 215 class B has 60 under rule 4 but 54 under rule 41, so the reserved band's 60 does not
    // carry over to that rule. Under rule 54 class C has 58, but C1 has 54.
    const Case cases[] = {{215, "B", 4, 60},  {215, "B1", 40, 57}, {260, "B", 4, 54}, {260, "C", 54, 58},
                          {260, "C1", 54, 54}, {215, "B", 41, 54}, {260, "A", 44, 60}};
    for (const Case& c : cases) {
        FMContourInfo r;
        r.Chan = static_cast<std::int16_t>(c.chan);
        r.StnClass = QString::fromLatin1(c.cls);
        r.Station_Rule = static_cast<std::int16_t>(c.rule);
        GCI_AddAffectedProtCont(r, kDefaultContourColours);
        EXPECT_FLOAT_EQ(r.dBu, c.dBu) << c.cls << " " << c.rule;
        EXPECT_EQ(r.Adjacency, QStringLiteral("Protected"));
        EXPECT_EQ(r.Curve, 0);
    }
}

TEST_F(LevelsTest, MexicanProtectedCircles)
{
    struct Case {
        const char* cls;
        int rule;
        float km;
        int visible;
    };
    // The class alone fixes the radius here. Class D has no circle of its own: it gets the 92 km
    // of class C, and its Visible changes from -1 to 10.
    const Case cases[] = {{"B", 41, 65, -1}, {"C2", 44, 65, -1}, {"B1", 40, 45, -1}, {"C3", 44, 45, -1},
                          {"A", 44, 24, -1}, {"AA", 44, 28, -1}, {"C1", 44, 72, -1}, {"C0", 44, 92, -1},
                          {"C", 44, 92, -1},  {"D", 44, 92, 10}};
    for (const Case& c : cases) {
        std::vector<FMContourInfo> r(1);
        r[0].StnClass = QString::fromLatin1(c.cls);
        r[0].Station_Rule = static_cast<std::int16_t>(c.rule);
        r[0].Adjacency = QStringLiteral("Protected");
        r[0].Visible = -1;
        r[0].mERP = 1000;   // neither power nor terrain matters
        GCI_DistToContour(1, true, r);
        // The first and last azimuths are both checked, since the distance has to be a full
        // circle.
        EXPECT_FLOAT_EQ(r[0].Dist_to_Cont[0], c.km) << c.cls;
        EXPECT_FLOAT_EQ(r[0].Dist_to_Cont[359], c.km) << c.cls;
        EXPECT_EQ(r[0].Visible, c.visible) << c.cls;
    }
}

TEST_F(LevelsTest, SetsForOneStation)
{
    ctest::FmRow row;
    row.key = 5;
    row.chan = 250;
    AddFm(row);
    SetUpContourRequest();
    struct Case {
        int kind;
        std::vector<const char*> flags;
        std::vector<QString> adjacency;
        std::vector<float> dBu;
    };
    // Records come as the protected contour, then the chosen groups in the order B, B1, other,
    // each from co-channel outwards. Kind 6 splits second and third adjacent into two records,
    // with levels based on a protected 58: 58 - 20 = 38, 58 - 6 = 52, 58 + 20 = 78 and 58 + 40 =
    // 98.
    const Case cases[] = {
        {2, {"Con_IntB", "Con_IntB1", "Con_IntOther"},
         {"Protected", "Int(B):CoChan", "Int(B):1st", "Int(B):2-3rd", "Int(B1):CoChan", "Int(B1):1st", "Int(B1):2-3rd",
          "Int:CoChan", "Int:1st", "Int:2-3rd"},
         {60, 34, 48, 94, 37, 51, 97, 40, 54, 100}},
        {8, {}, {"Protected"}, {60}},
        {0, {}, {"Protected", "Interfering"}, {60, 40}},
        {9, {}, {"Protected", "Interfering"}, {60, 40}},
        {7, {"Con_IncA_PR"}, {"Protected", "Int:CoChan", "Int:1st", "Int:2-3rd"}, {60, 40, 54, 100}},
        {6, {"Con_IntC_Can"}, {"Protected", "Int:CoChan", "Int:1st", "Int:2nd", "Int:3rd"}, {54, 38, 52, 78, 98}},
    };
    const StationRecord five = ReadStationRecord(5, jobDb);
    for (const Case& c : cases) {
        ChooseInterfering(c.flags);
        Contour("Con_Default", QByteArray::number(c.kind).constData());
        GCI_WhatContours(ContourRequest::ForStation(five));
        // Set after GCI_WhatContours, so that the case's kind is the one in force when
        // EngineKindChoice() is called.
        ContourEngine().gContourKind = c.kind;
        ContourRecords records;
        GCI_AddPIContour(five, records, EngineKindChoice());
        // A wrong count must stop the test here, because the loop below indexes the expected lists
        // by record number.
        ASSERT_EQ(records.size(), c.adjacency.size()) << c.kind;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Adjacency, c.adjacency[i]) << c.kind << " " << i;
            EXPECT_FLOAT_EQ(records[i].dBu, c.dBu[i]) << c.kind << " " << i;
            EXPECT_EQ(records[i].Curve, i == 0 ? 0 : 1) << c.kind << " " << i;
        }
    }
}

TEST_F(LevelsTest, JobCentreSets)
{
    JobCentre(6, 100);
    SetJob(250, QStringLiteral("A"), 40, -100);
    SetUpContourRequest();
    struct Case {
        int kind;
        std::vector<const char*> flags;
        std::vector<float> dBu;
    };
    // For the job's centre each interfering group runs the other way round, from the farthest
    // adjacency to co-channel: 100, 54, 40. Con_IntB adds nothing under kind 7, which has its own
    // flags, and kind 0 gives no contour at all for a centre.
    const Case cases[] = {
        {2, {"Con_IntOther"}, {60, 100, 54, 40}},
        {2, {}, {60}},
        {6, {"Con_IntC_Can", "Con_IntOther_Can"}, {60, 98, 78, 52, 38, 94, 74, 48, 34}},
        {7, {"Con_IncA_PR", "Con_IntB"}, {60, 100, 54, 40}},
        {0, {"Con_IntOther"}, {}},
    };
    for (const Case& c : cases) {
        ChooseInterfering(c.flags);
        GCI_WhatContours(ContourRequest::ForJobCentre({}));
        ContourEngine().gContourKind = c.kind;
        ContourRecords records;
        // jobCentre() is dereferenced here, so a centre must be held by the time the set is built.
        GCI_AddPIContour(JobCentreSite{*ContourEngine().questions.jobCentre()}, records, EngineKindChoice());
        ASSERT_EQ(records.size(), c.dBu.size()) << c.kind;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_FLOAT_EQ(records[i].dBu, c.dBu[i]) << c.kind << " " << i;
            // Rule 99 and the ending -000999 mark the records of the centre, which has no station
            // row of its own.
            EXPECT_EQ(records[i].Station_Rule, 99);
            EXPECT_TRUE(records[i].ID.endsWith(QStringLiteral("-000999")));
        }
    }
}

TEST_F(LevelsTest, StationListPairs)
{
    for (int key : {11, 12, 13}) {
        ctest::FmRow r;
        r.key = key;
        r.chan = 250 + (key - 11);
        r.cls = key == 13 ? QStringLiteral("DX") : QStringLiteral("A");
        AddFm(r);
    }
    ShortsList list(3);
    for (int i = 0; i < 3; ++i) {
        list[static_cast<std::size_t>(i)].Key = 11 + i;
        // The middle station is switched off, so only 11 and 13 may yield records.
        list[static_cast<std::size_t>(i)].Use = i != 1;
        // A list carries its stations' rows, as its request reads them.
        list[static_cast<std::size_t>(i)].Station = std::make_shared<const StationRecord>(ReadStationRecord(11 + i, jobDb));
    }
    SetUpContourRequest();
    ContourEngine().gContourKind = 0;
    ContourRecords records;
    GCI_AddPIContour(list, records, EngineKindChoice());
    // Two used stations with a protected and an interfering contour each make four; record 2
    // belonging to 000013 shows that 12 was passed over.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Adjacency, QStringLiteral("Protected"));
    EXPECT_EQ(records[1].Adjacency, QStringLiteral("Interfering"));
    EXPECT_TRUE(records[2].ID.contains(QStringLiteral("000013")));
    // A translator job: ordinary stations get their protected contour, a
    // translator its pair (never blank records).
    SetJob(250, QStringLiteral("DX"), 40, -100);
    records.clear();
    GCI_AddPIContour(list, records, EngineKindChoice());
    // Station 11 now gives one record and the translator 13 gives two, so the interfering contour
    // is the last of three.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].ID.contains(QStringLiteral("000011")));
    EXPECT_EQ(records[2].Adjacency, QStringLiteral("Interfering"));
    for (const FMContourInfo& r : records)
        EXPECT_FALSE(r.ID.isEmpty());
    for (ShortsListEntry& e : list)
        e.Use = false;
    records.clear();
    GCI_AddPIContour(list, records, EngineKindChoice());
    // A list with nothing in use is no error; it gives no records.
    EXPECT_TRUE(records.empty());
}

TEST_F(LevelsTest, EveryKindsLevelsLabelsAndCurves)
{
    // One class A station, co-channel with a class A job on channel 250.
    // Published levels: 47 CFR 73.215(a) protected 60 dBu F(50,50), interfering
    // F(50,10) 40/54/100 dBu; 73.315(a) 70 dBu and 73.215(a) 60/54 dBu on
    // F(50,50); 73.683(a) TV Grade A 68 dBu and Grade B 47 dBu on F(50,50);
    // the US-Canada agreement: class C protected 58 dBu, others 54, second
    // adjacent interfering +20 dB.
    ctest::FmRow row;
    row.key = 5;
    AddFm(row);
    // These two settings repeat the 65 and curve 1 that the kind 3 case hands straight to
    // GCI_AddServiceContour.
    Contour("Con_UserValue", "65");
    Contour("Con_UserCurve", "1");
    SetUpContourRequest();
    struct Level {
        float dBu;
        const char* label;
        int curve;
    };
    struct Case {
        int kind;
        std::vector<const char*> flags;
        std::vector<Level> levels;
    };
    // Kinds 0, 1, 9 and 10 give the same pair, while 2, 6, 7 and 8 add one record per adjacency
    // for each chosen group. Con_IntOther_Can is based on a protected 54, so its levels are 34,
    // 48, 74 and 94, and it carries the Int(B) labels.
    const Case cases[] = {
        {0, {}, {{60, "Protected", 0}, {40, "Interfering", 1}}},
        {1, {}, {{60, "Protected", 0}, {40, "Interfering", 1}}},
        {2, {"Con_IntOther"}, {{60, "Protected", 0}, {40, "Int:CoChan", 1}, {54, "Int:1st", 1}, {100, "Int:2-3rd", 1}}},
        {3, {}, {{65, "User", 1}}},
        {4, {}, {{70, "70 dBu", 0}, {60, "60 dBu", 0}, {54, "54 dBu", 0}}},
        {5, {}, {{68, "Grade A", 0}, {47, "Grade B", 0}}},
        {6, {"Con_IntOther_Can"},
         {{54, "Protected", 0}, {34, "Int(B):CoChan", 1}, {48, "Int(B):1st", 1}, {74, "Int(B):2nd", 1},
          {94, "Int(B):3rd", 1}}},
        {7, {"Con_IncB1_PR"},
         {{60, "Protected", 0}, {37, "Int(B1):CoChan", 1}, {51, "Int(B1):1st", 1}, {97, "Int(B1):2-3rd", 1}}},
        {8, {"Con_IntB_Mex"},
         {{60, "Protected", 0}, {34, "Int(B):CoChan", 1}, {48, "Int(B):1st", 1}, {94, "Int(B):2-3rd", 1}}},
        {9, {}, {{60, "Protected", 0}, {40, "Interfering", 1}}},
        {10, {}, {{60, "Protected", 0}, {40, "Interfering", 1}}},
    };
    const StationRecord five = ReadStationRecord(5, jobDb);
    for (const Case& c : cases) {
        ChooseInterfering(c.flags);
        Contour("Con_Default", QByteArray::number(c.kind).constData());
        GCI_WhatContours(ContourRequest::ForStation(five));
        ContourEngine().gContourKind = c.kind;
        ContourRecords records;
        // Kinds 3, 4 and 5 each have a builder of their own; the rest share GCI_AddPIContour.
        if (c.kind == 3)
            GCI_AddServiceContour(five, records, 65, 1, EngineKindChoice());
        else if (c.kind == 4)
            GCI_Add70_60_54Contour(five, records, EngineKindChoice());
        else if (c.kind == 5)
            GCI_Add68_47Contour(five, records, EngineKindChoice());
        else
            GCI_AddPIContour(five, records, EngineKindChoice());
        ASSERT_EQ(records.size(), c.levels.size()) << "kind " << c.kind;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_FLOAT_EQ(records[i].dBu, c.levels[i].dBu) << "kind " << c.kind << " #" << i;
            EXPECT_EQ(records[i].Adjacency, QString::fromLatin1(c.levels[i].label)) << "kind " << c.kind << " #" << i;
            EXPECT_EQ(records[i].Curve, c.levels[i].curve) << "kind " << c.kind << " #" << i;
        }
    }
}

// The colours of a set are those of its choice, slot by slot, whatever the
// engine holds when it is built.
TEST_F(LevelsTest, ASetTakesTheColoursOfItsChoice)
{
    ctest::FmRow row;
    row.key = 5;
    AddFm(row);
    SetUpContourRequest();
    // Zeroed after the set-up, so a record coloured from the engine and not from the choice would
    // show up as 0.
    ContourEngine().gContourColors.fill(0);
    ContourKindChoice choice;
    // Five different values, so each colour in a result tells which slot it came from.
    choice.colours = {101, 102, 103, 104, 105};
    // Without a chosen group the proposed set would hold only its protected contour, and slots 0
    // to 2 would go untested.
    choice.intChoice[IntOther] = true;
    struct Case {
        int kind;
        std::vector<std::int32_t> colours;   // slot 0 co-channel .. 3 protected, 4 service
    };
    // The 70, 60 and 54 dBu contours take slots 4, 3 and 0. In the proposed set the protected
    // contour has slot 3 and the interfering ones 0 to 2, while the affected pair has slot 0 for
    // protected and slot 3 for interfering.
    const Case cases[] = {{ContourKind::kUser, {105}},
                          {ContourKind::k70_60_54, {105, 104, 101}},
                          {ContourKind::kGradeAB, {105, 104}},
                          {ContourKind::kProposed, {104, 101, 102, 103}},
                          {ContourKind::kAffected, {101, 104}}};
    const StationRecord five = ReadStationRecord(5, jobDb);
    for (const Case& c : cases) {
        choice.kind = c.kind;
        ContourRecords records;
        if (c.kind == ContourKind::kUser)
            GCI_AddServiceContour(five, records, 65, 1, choice);
        else if (c.kind == ContourKind::k70_60_54)
            GCI_Add70_60_54Contour(five, records, choice);
        else if (c.kind == ContourKind::kGradeAB)
            GCI_Add68_47Contour(five, records, choice);
        else
            GCI_AddPIContour(five, records, choice);
        std::vector<std::int32_t> colours;
        for (const FMContourInfo& r : records)
            colours.push_back(r.Color);
        EXPECT_EQ(colours, c.colours) << "kind " << c.kind;
    }
}

TEST_F(LevelsTest, ATV6ShortIsProtectedAtItsGradeBNotAtAnFMLevel)
{
    // KWNB-TV as the job's tv6_data holds it: channel 6, no antenna number.
    {
        // The block closes this database handle before the station records are read from the same
        // file.
        db::Database d(jobDb);
        // Coordinates are stored as whole quarter seconds of arc, 14400 to the degree, so 40.55
        // becomes about 583920. The longitude goes in as a positive number.
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon, antenna_id, fac_callsign)"
                                 " VALUES (66, ?1, ?2, NULL, 'KWNB-TV')"),
                  static_cast<qint64>(40.55 * 14400), static_cast<qint64>(100.2 * 14400));
        // The second table holds the power and height for the same application_id, so the station
        // needs both rows.
        d.Execute(QStringLiteral("INSERT INTO tv6x_data (application_id, ant_rotation, haat_rc_mtr, rcamsl_horiz_mtr,"
                                 " effective_erp, vsd_service) VALUES (66, NULL, 300, 1100, 15, 'DT')"));
    }
    ctest::FmRow fm;
    fm.key = 11;
    AddFm(fm);
    ShortsList list(2);
    list[0].Key = 11;
    list[1].Key = 66;
    for (ShortsListEntry& e : list) {
        e.Use = true;
        // Key 66 was added only to the TV tables and key 11 as an FM row, yet both are read
        // through the same call.
        e.Station = std::make_shared<const StationRecord>(ReadStationRecord(e.Key, jobDb));
    }
    SetUpContourRequest();
    ContourEngine().gContourKind = 0;
    ContourRecords records;
    GCI_AddPIContour(list, records, EngineKindChoice());
    // The FM station's pair, then the TV station's Grade B alone: 47 CFR
    // 73.525 protects a channel 6 station's Grade B contour (47 dBu, F(50,50),
    // 73.683(a)) from FM; it gives the TV station no interfering contour.
    ASSERT_EQ(records.size(), 3u);
    // Records 0 and 1 are the FM station's pair, which puts the TV station at index 2.
    const FMContourInfo& tv = records[2];
    EXPECT_EQ(tv.Station_Rule, 70);
    EXPECT_EQ(tv.Chan, 6);
    EXPECT_TRUE(tv.ID.contains(QStringLiteral("KWNB"))) << tv.ID.toStdString();
    EXPECT_FLOAT_EQ(tv.dBu, 47.0f);
    EXPECT_EQ(tv.Curve, 0);
    EXPECT_EQ(tv.Adjacency, QStringLiteral("Protected"));
    // No antenna number: a non-directional antenna, drawn.
    EXPECT_EQ(tv.ant, QStringLiteral("Omni"));
    EXPECT_EQ(tv.Visible, ContourVisible::kShown);
    // The power is the stored effective_erp of 15, taken over without a change of unit.
    EXPECT_FLOAT_EQ(tv.mERP, 15.0f);
}
