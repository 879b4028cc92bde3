#pragma once
#include <QSettings>

// What the program keeps for its user between starts: ~/.config/zendrik/window.conf, in the
// same folder as the store's configuration and the user's synonym table. Settings an earlier
// version kept in ~/.config/Zendrik/zendrik.conf move there at the first use.
QSettings userSettings();

// Moves the earlier file's settings into the new one (kept there when it already has some) and
// removes the earlier file; userSettings() does it once per program.
void moveEarlierUserSettings();
