#pragma once
// The writable directory of the browser build lives in the browser's persistent storage
// (IndexedDB, mounted at kWritableDir before the game starts, its saved content loaded
// first). Files are written as on the desktop, to a temporary file renamed over the old
// one, in memory; after every frame in which a file was written the whole directory is
// saved in one storage transaction, so a reload finds the old or the new configuration,
// never half of one. Hiding the page saves at once too. Main thread only.
namespace eng::web {

inline constexpr const char* kWritableDir = "/save";

// Starts saving after written frames (a per-frame ticker system).
void keepWritableDirSaved();
// Saves now unless a save is under way (then one more follows it).
void saveWritableDir();
// Saves done since the page started (tests).
int writableDirSaves();

}  // namespace eng::web
