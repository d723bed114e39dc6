// The user's home folder where the environment does not name it (cron,
// `env -i`, a service started with HOME unset or set to "/"): the settings,
// the data and the error log are all kept under it, and without it they would
// land under "/".
#pragma once

#include <string>

namespace AccountHome {

// Puts the home folder of the account the program runs as (the system's user
// table) into HOME where HOME is unset, empty or "/". "" when HOME then names
// a folder of the user's; else the reason the program cannot start, naming
// HOME, in the user's words.
std::string Settle();

}  // namespace AccountHome
