#pragma once
// A work-area window's frame has keys of its own (its system menu's: Close
// is Ctrl+F4 and Ctrl+W). Where a main-menu item holds one of them, the key
// would be ambiguous inside that window and neither would run; the menu's
// item is what the user asked for, so the frame gives the key up.

class QMainWindow;
class QMdiArea;

namespace menukeys {

// Takes off every frame of the area each key an item of the window's menu
// bar holds; done again as a frame becomes active (new frames are), so items
// added after the frames were made are met too.
void KeepMenuKeysOverFrames(QMainWindow& window, QMdiArea& area);

// Once, now: what KeepMenuKeysOverFrames does on each activation.
void GiveMenuKeysBack(QMainWindow& window, QMdiArea& area);

}  // namespace menukeys
