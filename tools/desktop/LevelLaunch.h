#pragma once
// The desktop host's level options: a level opened directly (there is no world map to
// open it from yet), a player that plays the hinted moves by itself (figures and pictures
// of a level in play), a fixed seed for the boards, and a folder of data files tried before
// the packaged ones. For the game, the screens follow the window's size as it is resized.
//
//   --level N      opens level N's start dialog once the game has started
//   --autoplay     plays the hinted move whenever the board is idle and presses the main
//                  button of the level's dialogs after a second
//   --seed S       the boards' randomness starts from S
//   --data DIR     world, level and shop files looked up in DIR first
#include <string>

namespace levellaunch {

// Takes the option at argv[i] when it is one of these (i then points at its last word);
// false for any other word. `bad` is set when the option's value is not valid.
bool parseOption(int argc, char** argv, int& i, bool& bad);

// Applies the options before the game launches: the data folder, the seed, the window's
// size followed by the screens (the game only), the level to open and the autoplay. In a
// screenshot run the game's clock advances with the frames, so the same frames always give
// the same picture.
void attach(bool game, bool screenshot);

void usage();

}  // namespace levellaunch
