/*
 * Creates the study state on first use and keeps it.
 */
#include "app/coverage/modWhiteGrayState.h"

namespace modWhiteGray {

WGState& State()
{
    static WGState state;
    return state;
}

void ResetStateForTesting() { State() = WGState{}; }

}  // namespace modWhiteGray
