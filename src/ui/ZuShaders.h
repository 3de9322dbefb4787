#pragma once
// The game's five shader programs: grey for disabled buttons, a colour-inverting tint for
// outlined labels and flashes, a burn that whitens a sprite by its opacity, and two plain
// textured ones. Each program is made on first request and shared by every node using it.
//
// Each type keeps two slots, current and spare. When the drawing context comes back after
// the application was in the background, ZuShadersRebuild moves every node from a current
// program to a fresh spare one and then commits the spares, so later requests return the
// new programs. The sources are GLSL ES 1.00; the desktop backend compiles them, the
// headless one keeps the program objects only. Main thread only.
#include <string>

#include "engine/Node.h"
#include "engine/Render.h"

enum ZuShaderType : int {
    ZuShaderTypeDefault = 0,        // the texture as is
    ZuShaderTypeColor = 1,          // texture tinted by the vertex colour
    ZuShaderTypeColorInverted = 2,  // dark parts take the colour, light parts keep lightness
    ZuShaderTypeGray = 3,           // grey, node colour and opacity ignored
    ZuShaderTypeBurn = 4,           // opacity drives the picture towards white
};
constexpr int kZuShaderTypeCount = 5;

enum ZuShaderMode : int {
    ZuShaderModeCurrent = 0,
    ZuShaderModeSpare = 1,
    ZuShaderModeCommit = 2,  // the spare becomes current; returns none
};

// The program of a type through its slots; none for an unknown type or a commit.
eng::Ref<eng::Program> ZuGetShader(int type, int mode = ZuShaderModeCurrent);
eng::Ref<eng::Program> ZuUtilsGetShaderTextureDefault(int mode = ZuShaderModeCurrent);
eng::Ref<eng::Program> ZuUtilsGetShaderTextureColor(int mode = ZuShaderModeCurrent);
eng::Ref<eng::Program> ZuUtilsGetShaderTextureColorInverted(int mode = ZuShaderModeCurrent);
eng::Ref<eng::Program> ZuUtilsGetShaderTextureGray(int mode = ZuShaderModeCurrent);
eng::Ref<eng::Program> ZuUtilsGetShaderTextureBurn(int mode = ZuShaderModeCurrent);

// The GLSL ES 1.00 sources of a type ("" for an unknown type).
std::string ZuShaderVertexSource(int type);
std::string ZuShaderFragmentSource(int type);

// The type whose current program this is, or -1 (the engine's own programs, spares).
int ZuShaderTypeOfCurrent(const eng::Program* program);

// After the drawing context was recreated: every node under `root` (itself first) drawn
// with a current program switches to that type's spare, then every type commits.
void ZuShadersRebuild(eng::Node* root);

// Programs made since start or the last reset (a program is compiled once per slot).
int ZuShadersCreatedCount();
// Empties every slot (tests).
void ZuShadersReset();
