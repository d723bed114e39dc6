#pragma once
// The polygon manager's group commands without widgets: checking a new group
// name, proposing one, adding a group before "Deleted" and renaming one.
// Each returns the text the window shows ("" when it went through).

#include <QString>

namespace modPolyMgr {

// The first rule a group name breaks, as the user reads it; "" when the name
// is good. A digit first, more than 32 characters, one of < > : " / \ | . ?
// * &, or a name that cannot name a group file.
QString GroupNameRefusal(const QString& name);

// "Group n" with the smallest n from 1 that no group's name uses.
QString ProposeGroupName();

// The name of the group the answer would clash with: names compare without
// regard to letter case, since the groups are keyed that way; "" when none.
QString ClashingGroup(const QString& answer);

// Adds an empty group just before "Deleted". Empty answer: nothing, "".
// "That Group already exists." or the refusal of GroupNameRefusal.
QString AddGroup(const QString& answer);
// Renames the group in place. Empty answer or unknown group: nothing, "".
// "Group <name> already exists." (also for the unchanged name) or the
// refusal of GroupNameRefusal.
QString RenameGroup(const QString& current, const QString& answer);

}  // namespace modPolyMgr
