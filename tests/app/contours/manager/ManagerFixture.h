// Shared set-up of the contour manager tests: the contour engine fixture (job
// database, settings, scripted message boxes, flat terrain) with the engine's
// dialogue installed as in the program, a job map window
// counted as loaded, groups "Group_1", "A" and "Deleted", scripted input
// boxes and modal dialogs.
#pragma once

#include "app/contours/ContourDialogue.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/EngineDialogue.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/frmContour.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/VbColor.h"
#include "tests/app/contours/ContourFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>

#include <deque>

namespace mtest {

inline FMContourInfo Rec(const QString& name, int key, float dBu, std::int16_t visible = -1, std::int16_t tres = 1,
                         double lat = 40.0)
{
    FMContourInfo r;
    r.ID = MakeContourID(name, key);
    r.Site = GeoPlace::Nad83(lat, -100.0);
    r.dBu = dBu;
    r.Visible = visible;
    r.Tres = tres;
    r.Color = RGB(0, 128, 0);
    r.Adjacency = QStringLiteral("Protected");
    r.ant = QStringLiteral("Omni");
    r.mERP = 6;
    return r;
}

class ManagerTest : public ctest::ContourTest {
protected:
    void SetUp() override
    {
        ctest::ContourTest::SetUp();
        contourmgr::ResetForTests();
        // The engine's dialogue as the program answers it: message boxes and the processing window.
        InstallContourDialogue();
        contourmgr::Hooks().inputBox = [this](const QString& prompt, const QString& title,
                                              const QString& def) -> std::optional<QString> {
            asked.push_back({prompt, title, def});
            if (answers.empty())
                return std::nullopt;
            // Read as text and flag: copying the optional itself trips GCC's maybe-uninitialized check.
            const bool given = answers.front().has_value();
            const QString text = given ? *answers.front() : QString();
            answers.pop_front();
            return given ? std::optional<QString>(text) : std::nullopt;
        };
        modUtilForm::UpdateFormList("frmDispJobMap", "load");
        auto& s = ContourEngine();
        for (const char* name : {"A", "Deleted"}) {
            auto g = std::make_shared<ContourGroup>();
            g->Name = QString::fromLatin1(name);
            s.gContourGroups.Add(g, g->Name);
        }
    }
    void TearDown() override
    {
        if (frmContour* f = frmContour::Instance())
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        contourmgr::ModalDriverForTesting() = {};
        contourmgr::ResetForTests();
        modUtilForm::ResetForTests();
        ctest::ContourTest::TearDown();
    }
    std::shared_ptr<ContourGroup> Group(const char* name)
    {
        return ContourEngine().gContourGroups.Find(QString::fromLatin1(name));
    }
    void Fill(const char* group, const std::vector<FMContourInfo>& recs)
    {
        for (const auto& r : recs)
            Group(group)->PutInGroup(r);
    }
    QStringList Tabs(const frmContour& f) const;
    // From here on each batch of contour computations runs at once, the
    // name of each contour computed added to `names`.
    static void ListComputed(QStringList& names)
    {
        ContourDialogueHooks().runBatch = [&names](const ContourBatch& b) {
            for (int i = 1; i <= b.count; ++i) {
                names << b.nameOf(i);
                b.step(i);
            }
            return true;
        };
    }

    struct Asked {
        QString prompt, title, def;
    };
    std::vector<Asked> asked;
    std::deque<std::optional<QString>> answers;
};

}  // namespace mtest
