// GLSL ES 1.00 sources of the five programs. The vertex stage is the engine's standard one:
// the renderer supplies "u_mvp" (points to clip space) and "u_texture" (unit 0), and binds
// "a_position" to 0, "a_color" to 1 and "a_texCoord" to 2. Precision qualifiers only mean
// something under OpenGL ES, so they sit behind GL_ES.
#include "ui/ZuShaders.h"

namespace {

const char* const kVertexTexture = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = u_mvp * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kVertexTextureColor = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_mvp;
#ifdef GL_ES
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_color;
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentHeaderTexture = R"(#ifdef GL_ES
precision lowp float;
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
uniform sampler2D u_texture;
)";

const char* const kFragmentHeaderTextureColor = R"(#ifdef GL_ES
precision lowp float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_color;
varying vec2 v_texCoord;
#endif
uniform sampler2D u_texture;
)";

// The node's colour and opacity do not reach the picture.
const char* const kFragmentDefault = R"(void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const kFragmentColor = R"(void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Dark parts of the texture take the node's colour, light parts keep their lightness, and
// the opacity scales the texture's alpha. The result has the alpha form the renderer blends
// with ("u_premultiply" is 1 for a premultiplied texture): straight for file textures and
// labels, so a half-transparent white texel over black gives half grey, not a quarter.
const char* const kFragmentColorInverted = R"(uniform float u_premultiply;
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec3 own = t.rgb;
    if (u_premultiply > 0.5) own = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
    vec3 rgb = (vec3(1.0) - own) * v_color.rgb + own;
    float alpha = t.a * v_color.a;
    gl_FragColor = vec4(rgb * mix(1.0, alpha, u_premultiply), alpha);
}
)";

const char* const kFragmentGray = R"(void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    float grey = (t.r + t.g + t.b) / 3.0;
    gl_FragColor = vec4(grey, grey, grey, t.a);
}
)";

// Opacity 0 shows the texture, opacity 1 white wherever the texture is opaque; transparent
// texels stay transparent.
const char* const kFragmentBurn = R"(void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec3 rgb = (vec3(1.0) - t.rgb) * v_color.a * t.a + t.rgb;
    gl_FragColor = vec4(rgb, t.a);
}
)";

bool usesColor(int type) {
    return type == ZuShaderTypeColor || type == ZuShaderTypeColorInverted ||
           type == ZuShaderTypeBurn;
}

const char* fragmentBody(int type) {
    switch (type) {
        case ZuShaderTypeDefault:
            return kFragmentDefault;
        case ZuShaderTypeColor:
            return kFragmentColor;
        case ZuShaderTypeColorInverted:
            return kFragmentColorInverted;
        case ZuShaderTypeGray:
            return kFragmentGray;
        case ZuShaderTypeBurn:
            return kFragmentBurn;
        default:
            return nullptr;
    }
}

}  // namespace

std::string ZuShaderVertexSource(int type) {
    if (!fragmentBody(type)) return "";
    return usesColor(type) ? kVertexTextureColor : kVertexTexture;
}

std::string ZuShaderFragmentSource(int type) {
    const char* body = fragmentBody(type);
    if (!body) return "";
    return std::string(usesColor(type) ? kFragmentHeaderTextureColor : kFragmentHeaderTexture) +
           body;
}
