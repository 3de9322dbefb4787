#pragma once
// What the host's renderer calls once its drawing surface exists, with the surface's size
// in pixels. The first call creates the engine's view with that frame, the application
// delegate, and runs the application. A later call means the host made a new drawing
// context: everything the old one held is gone, so the renderer forgets its objects
// (textures upload again from their pixels or files, programs link again), the game's
// shaders are rebuilt, the frame takes the new size and the application hears that it
// came back to the foreground. Main thread (the host's render thread).
#include <string>

// True when the application runs (after the first call: whether it could start).
bool ZuAppNativeInit(int width, int height, const std::string& serverHost = "");
// Whether a first call started the application.
bool ZuAppNativeRunning();
// Forgets the delegate and the running state (tests; the stage is reset by them).
void ZuAppNativeReset();
