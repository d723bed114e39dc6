#include "app/terrain/TerrainUi.h"

#include "app/core/modUtilForm.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <mutex>

QString gCallerTag;
std::array<std::int16_t, 12> gRadialDrawn{};

TerrainUiHooks& TerrainUi()
{
    static TerrainUiHooks hooks;
    return hooks;
}

namespace {

struct Notices {
    std::mutex mutex;
    QStringList pending;
    QSet<QString> given;
    QSet<QString> tilesTold;
};

Notices& TheNotices()
{
    static Notices n;
    return n;
}

}  // namespace

void ResetTerrainUi()
{
    TerrainUi() = TerrainUiHooks{};
    gCallerTag.clear();
    gRadialDrawn.fill(0);
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    n.pending.clear();
    n.given.clear();
    n.tilesTold.clear();
}

bool FirstTellingOfTiles(const QStringList& names)
{
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    bool fresh = false;
    for (const QString& name : names) {
        if (!n.tilesTold.contains(name)) {
            n.tilesTold.insert(name);
            fresh = true;
        }
    }
    return fresh;
}

void QueueTerrainNotice(const QString& text)
{
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    if (!n.given.contains(text)) {
        n.given.insert(text);
        n.pending.append(text);
    }
}

void FlushTerrainNotices()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return;
    QStringList texts;
    {
        Notices& n = TheNotices();
        std::lock_guard lock(n.mutex);
        texts.swap(n.pending);
    }
    const auto notice = TerrainUi().notice;
    if (!notice)
        return;
    for (const QString& t : texts)
        notice(t);
}

void LoadFormPlace(QWidget& form, const char* name)
{
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn(name, top, left, width, height);
    form.move(static_cast<int>(std::lround(left / 15.0)), static_cast<int>(std::lround(top / 15.0)));
    modUtilForm::UpdateFormList(name, "load");
}

void UnloadFormPlace(const QWidget& form, const char* name)
{
    modUtilForm::SaveScrnPosn(name, std::lround(form.y() * 15.0), std::lround(form.x() * 15.0), -1, -1);
    modUtilForm::UpdateFormList(name, "unload");
}
