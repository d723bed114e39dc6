#pragma once
// An empty list says why in itself: one greyed line that nothing can select
// or pick, so no command of its window takes it for an entry ("No shape files
// registered"). The windows that refill a list as the view changes take the
// old line out before they refill it.

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QString;

namespace noneline {

// Appends the greyed line `why` to the list and returns it.
QListWidgetItem* Add(QListWidget* list, const QString& why);
// Appends `why` to the combo box's list, greyed so it is never chosen (a
// number can still be typed into an editable box).
void Add(QComboBox* box, const QString& why);
// Takes the list's greyed lines out (every item nothing can select); returns
// the number of items left.
int Remove(QListWidget* list);

}  // namespace noneline
