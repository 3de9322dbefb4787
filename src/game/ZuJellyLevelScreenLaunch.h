#pragma once
// What a host with a resizable window (the desktop) adds around the game's level screen,
// as engine systems run every frame: the screens laid out again whenever the window's size
// changes (portrait when it is taller than wide), a level opened directly once the game
// has read its world file (there is no world map to open it from yet), and a player that
// makes the hinted move whenever the board is idle and presses the buttons of the level's
// dialogs (a demonstration that keeps cascades running, for figures and pictures).
//
// Main thread only. The systems act on the application of gZuApp when there is one; the
// stage's reset removes the resize listener.

// Installs the stage's resize listener: the device orientation follows the visible
// size's aspect and the application lays out its whole tree again. Applies the current
// size at once.
void ZuJellyAppFollowStageSize();

// Opens level n (its start dialog) on the first frame at which the application has finished
// starting and its world file declares the level; once. False when n is no level number.
bool ZuJellyAppOpenLevelWhenReady(long n);

// With `on`, every frame on which the level can take a move plays the hinted one (or, on a
// reshuffled board that holds no hint yet, a valid move of its own), and a
// level dialog that has been up for `dialogSeconds` has its main button pressed.
void ZuJellyAppAutoplay(bool on, double dialogSeconds = 1.0);
