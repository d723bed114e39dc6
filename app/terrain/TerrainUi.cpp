#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QPointer>
#include <QTimer>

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
    // What each tile was last told to be ("missing", "damaged", "void"): a
    // tile is told again when it is found to be something else (a missing
    // tile put in the folder void, a damaged one replaced by a void one).
    QHash<QString, QString> tilesTold;
    // What a tile waiting to be told had been told before (empty: nothing),
    // for a tile forgotten before it is told.
    QHash<QString, QString> toldBefore;
    QStringList pendingTiles;
    QStringList damagedTiles;
    QStringList voidTiles;
};

Notices& TheNotices()
{
    static Notices n;
    return n;
}

}  // namespace

RadialPickState& RadialPick()
{
    static RadialPickState state;
    return state;
}

void ResetTerrainUi()
{
    TerrainUi() = TerrainUiHooks{};
    RadialPick() = RadialPickState{};
    gCallerTag.clear();
    gRadialDrawn.fill(0);
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    n.pending.clear();
    n.given.clear();
    n.tilesTold.clear();
    n.toldBefore.clear();
    n.pendingTiles.clear();
    n.damagedTiles.clear();
    n.voidTiles.clear();
}

namespace {

// A tile's name, once, in one of the notices' lists of tiles (by its upper-case name).
void NoteTileIn(QStringList Notices::*list, const QString& name)
{
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    const QString key = name.toUpper();
    if (!(n.*list).contains(key))
        (n.*list).append(key);
}

}  // namespace

void NoteDamagedTile(const QString& name) { NoteTileIn(&Notices::damagedTiles, name); }

void NoteVoidTile(const QString& name)
{
    NoteTileIn(&Notices::voidTiles, name);
    // Read, so no longer damaged (a good copy of the file that holds voids).
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    n.damagedTiles.removeAll(name.toUpper());
}

namespace {

// What a notice would call the tile now, as MissingTilesNotice words it.
QString TileStateNow(const Notices& n, const QString& name)
{
    const QString key = name.toUpper();
    if (n.damagedTiles.contains(key))
        return QStringLiteral("damaged");
    if (n.voidTiles.contains(key))
        return QStringLiteral("void");
    return QStringLiteral("missing");
}

}  // namespace

void NoteMissingTiles(const QStringList& names, const QStringList& voids)
{
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    for (const QString& name : names) {
        // A tile looked at for this site and found to have heights where it was void
        // before (or to be gone) is void no longer.
        if (!voids.contains(name, Qt::CaseInsensitive))
            n.voidTiles.removeAll(name.toUpper());
        const QString now = TileStateNow(n, name);
        const auto told = n.tilesTold.constFind(name);
        if (told != n.tilesTold.cend() && *told == now)
            continue;
        if (!n.pendingTiles.contains(name)) {
            n.toldBefore.insert(name, told == n.tilesTold.cend() ? QString() : *told);
            n.pendingTiles.append(name);
        }
        n.tilesTold.insert(name, now);
    }
}

void ForgetUntoldTiles(const QStringList& names)
{
    Notices& n = TheNotices();
    std::lock_guard lock(n.mutex);
    for (const QString& name : names) {
        if (n.pendingTiles.removeAll(name) == 0)
            continue;
        const QString before = n.toldBefore.take(name);
        if (before.isEmpty())
            n.tilesTold.remove(name);
        else
            n.tilesTold.insert(name, before);
    }
}

QString MissingTilesNotice(const QStringList& names, const QStringList& damaged, const QStringList& voids)
{
    QStringList missing, broken, empty;
    for (const QString& name : names) {
        if (damaged.contains(name, Qt::CaseInsensitive))
            broken.append(name);
        else if (voids.contains(name, Qt::CaseInsensitive))
            empty.append(name);
        else
            missing.append(name);
    }
    auto clause = [](const QStringList& list, const char* state) {
        const bool one = list.size() == 1;
        return QStringLiteral("the terrain %1 %2 %3")
            .arg(one ? QStringLiteral("tile ") + list.front() : QStringLiteral("tiles ") + list.join(QStringLiteral(", ")),
                 one ? QStringLiteral("is") : QStringLiteral("are"), QLatin1String(state));
    };
    QStringList clauses;
    if (!missing.isEmpty())
        clauses << clause(missing, "missing");
    if (!broken.isEmpty())
        clauses << clause(broken, "damaged");
    if (!empty.isEmpty())
        clauses << clause(empty, "void");
    const bool one = names.size() == 1;
    // Tiles are read plain or as distributed, zipped; the example names the
    // zipped form of the first tile.
    return QStringLiteral("No terrain data lies under the radials of the sites just computed: %1.\n\nPut %2SRTM 3 "
                          "arc-second tiles of %3, plain or zipped (%6), in\n%4\nor SRTM 1 arc-second tiles in\n%5\n"
                          "(sub-folders are searched) and compute again. Until then the height above average terrain "
                          "there is unknown: the contours of stations there are marked \"HAT ERROR\" and a proposed "
                          "site there gets no contour.")
        .arg(clauses.join(QStringLiteral("; ")),
             broken.isEmpty() && empty.isEmpty() ? QString() : QStringLiteral("good copies of "),
             one ? QStringLiteral("this name") : QStringLiteral("these names"),
             QString::fromStdString(modPropagation::TerrainFolderFor(2).string()),
             QString::fromStdString(modPropagation::TerrainFolderFor(9).string()), names.front() + QStringLiteral(".zip"));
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
    QStringList texts, tiles, damaged, voids;
    {
        Notices& n = TheNotices();
        std::lock_guard lock(n.mutex);
        texts.swap(n.pending);
        tiles.swap(n.pendingTiles);
        n.toldBefore.clear();
        damaged = n.damagedTiles;
        voids = n.voidTiles;
    }
    if (!tiles.isEmpty()) {
        tiles.sort();
        texts.append(MissingTilesNotice(tiles, damaged, voids));
    }
    const auto notice = TerrainUi().notice;
    if (!notice)
        return;
    for (const QString& t : texts)
        notice(t);
}

void ScheduleTerrainNotices()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        FlushTerrainNotices();
        return;
    }
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [] { ScheduleTerrainNotices(); }, Qt::QueuedConnection);
        return;
    }
    // One timer, restarted by every computation: it fires once the run of
    // computations is over (they yield to events as they go).
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(600);
        QObject::connect(timer, &QTimer::timeout, [] { FlushTerrainNotices(); });
    }
    timer->start();
}
