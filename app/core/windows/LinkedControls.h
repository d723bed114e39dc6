#pragma once
// A control whose value the window sets from another control's, by design
// (a level in mV/m beside the same level in dB(uV), a frequency shown for the
// channel chosen), names those controls on itself: whoever gives the window
// one input at a time (a walk through every window) then tells a value that
// follows the control given the input from one that changed with it by
// mistake. The names are the controls' object names.

#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace linkedcontrols {

inline constexpr char kFollows[] = "orbalyxFollows";

inline void DeclareFollows(QWidget* follower, const QStringList& leaders)
{
    follower->setProperty(kFollows, leaders);
}

inline QStringList FollowsOf(const QWidget* follower)
{
    return follower->property(kFollows).toStringList();
}

}  // namespace linkedcontrols
