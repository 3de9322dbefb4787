#pragma once
// Sound effects as the game plays them: one switch for all of them (the player's "sounds"
// setting turns it), and a play call that does nothing while the switch is off. Music is
// not affected: it has its own setting. Main thread only.
#include <string>

void ZuUtilsActivateSounds();
void ZuUtilsDeactivateSounds();
bool ZuUtilsSoundsActive();
// Plays the effect once, only while sounds are active.
void ZuUtilsPlaySound(const std::string& file);
