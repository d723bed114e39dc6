/*
 * Checks, proposes, adds and renames polygon groups in the shared collection gPolyGroups(),
 * without touching a window. Adding and renaming both trim the answer, look for a clash, apply the
 * name rules and only then alter the collection, so a refused name leaves it as it was. A change
 * that goes through ends by raising the shared changed flag and calling the host's hook if one is
 * set.
 */
#include "app/draw/modPolyMgr.h"

#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonGroups.h"

#include <QSet>

namespace modPolyMgr {

QString GroupNameRefusal(const QString& name)
{
    if (!name.isEmpty() && name[0].isDigit())
        return QStringLiteral("The first character of the Group Name may not be a number.");
    // Exactly 32 characters still pass; 33 are refused.
    if (name.size() > 32)
        return QStringLiteral("That name is too long.  32 characters maximum.");
    static const QString forbidden = QStringLiteral("<>:\"/\\|.?*&");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return QStringLiteral("' ") + c + QStringLiteral(" ' is an invalid charater in a Group Name");
    if (!modPolygon::PolyGroupNameProblem(name).isEmpty())
        return QStringLiteral("Bad Group Name.");
    return QString();
}

QString ProposeGroupName()
{
    QSet<QString> used;
    const PolyGroupCollection& groups = gPolyGroups();
    for (int i = 1; i <= groups.Count(); ++i)
        used.insert(groups.Item(i)->Name.toCaseFolded());
    // Ends because the set is finite. With "group 1" and "Group 3" taken, n = 1 is found through
    // case folding and the answer is "Group 2".
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Group %1").arg(n);
        if (!used.contains(name.toCaseFolded()))
            return name;
    }
}

QString ClashingGroup(const QString& answer)
{
    const PolyGroupCollection& groups = gPolyGroups();
    for (int i = 1; i <= groups.Count(); ++i)
        if (groups.Item(i)->Name.compare(answer, Qt::CaseInsensitive) == 0)
            return groups.Item(i)->Name;
    return QString();
}

namespace {

void Changed()
{
    gPolysChanged() = true;
    if (DrawHost().setJobChanged)
        DrawHost().setJobChanged();
}

}  // namespace

QString AddGroup(const QString& answerIn)
{
    const QString answer = answerIn.trimmed();
    if (!ClashingGroup(answer).isEmpty() && !answer.isEmpty())
        return QStringLiteral("That Group already exists.");
    if (answer.isEmpty())
        return QString();
    const QString refusal = GroupNameRefusal(answer);
    if (!refusal.isEmpty())
        return refusal;
    PolyGroupCollection& groups = gPolyGroups();
    const int deleted = groups.IndexOfKey(QStringLiteral("Deleted"));
    groups.Add(std::make_shared<PolyGroup>(answer), answer, deleted);
    Changed();
    return QString();
}

QString RenameGroup(const QString& current, const QString& answerIn)
{
    const QString answer = answerIn.trimmed();
    // Compared with the group being renamed too, so changing only the case of a name, "roads" to
    // "Roads", is answered as a clash.
    const QString clash = answer.isEmpty() ? QString() : ClashingGroup(answer);
    if (!clash.isEmpty())
        return QStringLiteral("Group ") + clash + QStringLiteral(" already exists.");
    PolyGroupCollection& groups = gPolyGroups();
    const int at = groups.IndexOfKey(current);
    if (answer.isEmpty() || at == 0)
        return QString();
    const QString refusal = GroupNameRefusal(answer);
    if (!refusal.isEmpty())
        return refusal;
    // The collection has no key rename: take the group out and put it back
    // at the same place under its new name.
    std::shared_ptr<PolyGroup> group = groups.Item(at);
    groups.Remove(at);
    group->Name = answer;
    // Remove has already shortened the list. Of four groups, renaming the third leaves three and
    // inserts before place 3; renaming the fourth gives 4 > 3, so 0 puts it at the end.
    groups.Add(group, answer, at <= groups.Count() ? at : 0);
    Changed();
    return QString();
}

}  // namespace modPolyMgr
