#include "backend/desktop/Shaders.h"

namespace crisp::shaders {

// One instance an object: its pose and its surface come with it, so that every object of a
// mesh and variant is drawn in one call.
const char* const LIT_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;     // linear
layout(location = 11) in vec4 aEmission;  // linear, flicker included; w: whether it takes the sun's shadows
layout(location = 12) in vec4 aSurface;   // highlight exponent and strength, gloss, unlit
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec3 vShadowPosition;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vSurface;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vec3 normal = normalize(aNormalMatrix * aNormal);
    vWorldPosition = world.xyz;
    vNormal = normal;
    // Looking the shadow up a little off the surface keeps it from shadowing itself.
    vShadowPosition = (uShadowMatrix * vec4(world.xyz + normal * uNormalOffset, 1.0)).xyz;
    vColor = aColor;
    vEmission = aEmission;
    vSurface = aSurface;
    gl_Position = uViewProjection * world;
}
)";

// Compiled with POINT_LIGHTS (how many, 0..8), FOG and MATTE (0 or 1) and SHADOW_TAPS (4 or
// 1) defined, so that each variant does only the work its scene and surface ask for: a
// software rasterizer runs both sides of every branch. MATTE leaves out the highlights and
// the mirrored room.
const char* const LIT_FRAGMENT = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec3 vShadowPosition;  // the sun's projection is orthographic: no divide by w
flat in vec4 vColor;      // linear
flat in vec4 vEmission;   // linear, flicker included; w: whether it takes the sun's shadows
flat in vec4 vSurface;    // highlight exponent and strength, how much of the room it mirrors, unlit
uniform vec3 uCameraPosition;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;      // linear, times intensity
#if POINT_LIGHTS > 0
uniform vec4 uPointPositionRange[POINT_LIGHTS];
uniform vec3 uPointColor[POINT_LIGHTS];
#endif
uniform sampler2DShadow uShadowMap;
uniform float uShadowRadius;  // in shadow-map uv
#if FOG
uniform vec4 uFog;            // start, end
uniform vec3 uFogColor;
#endif
out vec4 fragColor;

float SunLight() {
    vec3 p = vShadowPosition;
    if (vEmission.w < 0.5 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
    // One filtered tap: the sampler's own 2x2 filter softens the edge a little.
    return textureLod(uShadowMap, p, 0.0);
#else
    // Four filtered taps a quarter turn apart, the set turned per pixel by interleaved
    // gradient noise: fine grain instead of banding, which the resolve and dither soften.
    float turn = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    vec2 a = normalize(vec2(1.0 - turn, turn)) * uShadowRadius;
    vec2 b = vec2(-a.y, a.x);
    vec2 c = 0.8 * a + 0.35 * b, d = 0.8 * b - 0.35 * a;
    // The map has one level: naming it spares working out the derivatives for each tap.
    float lit = textureLod(uShadowMap, vec3(p.xy + c, p.z), 0.0) + textureLod(uShadowMap, vec3(p.xy - c, p.z), 0.0) +
                textureLod(uShadowMap, vec3(p.xy + d, p.z), 0.0) + textureLod(uShadowMap, vec3(p.xy - d, p.z), 0.0);
    return lit * 0.25;
#endif
}

vec3 Reflected(vec3 n, vec3 v, vec3 l, vec3 albedo, vec3 light, float wrap) {
    float ndl = dot(n, l);
    // A little wrap-around softens the terminator, as on a matte ceramic.
    float diffuse = max((ndl + wrap) / (1.0 + wrap), 0.0);
#if MATTE
    return albedo * diffuse * light;
#else
    vec3 h = normalize(l + v);
    float shine = ndl > 0.0 ? pow(max(dot(n, h), 0.0), vSurface.x) * vSurface.y : 0.0;
    return (albedo * diffuse + vec3(shine)) * light;
#endif
}

void main() {
    vec3 albedo = vColor.rgb;
    vec3 color;
    if (vSurface.w > 0.5) {
        color = albedo + vEmission.rgb;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 v = normalize(uCameraPosition - vWorldPosition);
        // Sky from above, a warmer bounce from below.
        vec3 ambient = uAmbient * mix(vec3(0.85, 0.78, 0.72), vec3(1.05, 1.03, 1.0), n.y * 0.5 + 0.5);
        color = albedo * ambient;
        color += Reflected(n, v, -uSunDirection, albedo, uSunColor, 0.25) * SunLight();
#if POINT_LIGHTS > 0
        for (int i = 0; i < POINT_LIGHTS; ++i) {
            vec3 toLight = uPointPositionRange[i].xyz - vWorldPosition;
            float d2 = dot(toLight, toLight);
            float r2 = d2 / (uPointPositionRange[i].w * uPointPositionRange[i].w);
            float window = clamp(1.0 - r2 * r2, 0.0, 1.0);
            float falloff = window * window / (1.0 + d2);
            color += Reflected(n, v, toLight * inversesqrt(max(d2, 1e-8)), albedo, uPointColor[i] * falloff, 0.1);
        }
#endif
#if !MATTE
        // Glossy surfaces mirror a soft room: bright above, the warm table below, strongest
        // at grazing angles.
        vec3 r = reflect(-v, n);
        vec3 room = mix(uAmbient * vec3(0.75, 0.62, 0.5), uAmbient * 1.6, smoothstep(-0.25, 0.35, r.y));
        float f = 1.0 - max(dot(n, v), 0.0);
        float f2 = f * f;
        float fresnel = 0.04 + 0.96 * f2 * f2 * f;
        color += room * fresnel * vSurface.z;
#endif
        color += vEmission.rgb;
    }
#if FOG
    float fog = clamp((length(uCameraPosition - vWorldPosition) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
#endif
    fragColor = vec4(color, vColor.a);
}
)";

const char* const SHADOW_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightMatrix;
void main() { gl_Position = uLightMatrix * aModel * vec4(aPosition, 1.0); }
)";

// The samples' depth of a surface: the lit vertex's position, worked out the same way.
const char* const DEPTH_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
}
)";

// Multisampling rebuilt from a scene shaded once a pixel: each of the SAMPLES samples takes
// the colour of the pixel, of this one and its four neighbours, whose depth is nearest the
// sample's own, so that a sample on the far side of an edge takes the colour of that side.
// Inside a surface every sample takes the pixel's own colour.
const char* const REBUILD_FRAGMENT = R"(
uniform sampler2D uColor;
uniform highp sampler2D uDepth;
uniform highp sampler2DMS uSamples;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uColor, 0) - 1;
    ivec2 at[5] = ivec2[](p, min(p + ivec2(1, 0), last), max(p - ivec2(1, 0), ivec2(0)), min(p + ivec2(0, 1), last),
                          max(p - ivec2(0, 1), ivec2(0)));
    float depth[5];
    vec3 color[5];
    for (int k = 0; k < 5; ++k) {
        depth[k] = texelFetch(uDepth, at[k], 0).r;
        color[k] = texelFetch(uColor, at[k], 0).rgb;
    }
    vec3 sum = vec3(0.0);
    for (int s = 0; s < SAMPLES; ++s) {
        float d = texelFetch(uSamples, p, s).r;
        float best = abs(d - depth[0]);
        vec3 c = color[0];
        for (int k = 1; k < 5; ++k) {
            float e = abs(d - depth[k]);
            if (e < best) {
                best = e;
                c = color[k];
            }
        }
        sum += c;
    }
    fragColor = vec4(sum / float(SAMPLES), 1.0);
}
)";

const char* const SHADOW_FRAGMENT = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// One instance a particle: the quad's corners are made here from the vertex number, turned
// to the camera by its right and up axes.
const char* const PARTICLE_VERTEX = R"(
layout(location = 0) in vec4 aCentreSize;  // world position, diameter
layout(location = 1) in vec4 aColor;       // linear
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    int k = gl_VertexID;
    // Two triangles: (-1,-1) (1,-1) (1,1) and (-1,-1) (1,1) (-1,1).
    vec2 corner = k == 0 || k == 3 ? vec2(-1.0, -1.0) : k == 1 ? vec2(1.0, -1.0) : k == 5 ? vec2(-1.0, 1.0) : vec2(1.0, 1.0);
    vCorner = corner;
    vColor = aColor;
    vec3 p = aCentreSize.xyz + (uRight * corner.x + uUp * corner.y) * (0.5 * aCentreSize.w);
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* const PARTICLE_FRAGMENT = R"(
in vec2 vCorner;
in vec4 vColor;
uniform float uAdditive;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
    if (a <= 0.001) discard;
    // Additive specks brighten towards their middle, like sparks.
    vec3 c = vColor.rgb * (1.0 + uAdditive * (1.0 - r) * 1.5);
    fragColor = uAdditive > 0.5 ? vec4(c * a, 0.0) : vec4(c, a);
}
)";

const char* const WORLD_TEXT_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uViewProjection;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const WORLD_TEXT_FRAGMENT = R"(
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;         // linear
uniform vec4 uOutlineColor;  // linear
uniform float uOutline;      // in distance units of the atlas
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.75, 1e-4);
    float body = smoothstep(0.5 - w, 0.5 + w, d);
    float outer = smoothstep(0.5 - uOutline - w, 0.5 - uOutline + w, d);
    vec4 c = mix(vec4(uOutlineColor.rgb, uOutlineColor.a * outer), uColor, body);
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

const char* const FINAL_VERTEX = R"(
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Compiled with SAMPLES defined: above 0, the scene is a multisample texture whose samples
// are averaged here, which spares a resolve pass of its own; 0, a plain texture. SCALED: the
// scene image is smaller than the screen and is filtered up to it. Post effects each have a
// name to define (BLOOM, SHARPEN, GRADE, LUT, VIGNETTE); without them this is the plain
// final pass.
const char* const FINAL_FRAGMENT = R"(
#if SAMPLES > 0
uniform highp sampler2DMS uScene;
#else
uniform sampler2D uScene;
#endif
uniform float uExposure;
#if defined(BLOOM)
uniform sampler2D uGlow;
uniform vec3 uGlowColor;     // linear, times the amount
#endif
#if defined(SHARPEN)
uniform float uSharpen;
#endif
#if defined(GRADE)
uniform float uSaturation;   // 0 unchanged, -1 grey
#endif
#if defined(LUT)
uniform highp sampler3D uLut;
uniform vec2 uLutScaleOffset;  // from colour to the texel centres
uniform float uLutAmount;
#endif
#if defined(VIGNETTE)
uniform float uVignette;
#endif
#if defined(BLOOM) || defined(VIGNETTE) || defined(SCALED)
uniform vec2 uScreen;
#endif
out vec4 fragColor;
vec3 ToneCurve(vec3 x) {
    // A filmic shoulder: highlights roll off instead of clipping.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
#if defined(BLOOM) || defined(VIGNETTE) || defined(SCALED)
    vec2 uv = gl_FragCoord.xy / uScreen;
#endif
#if SAMPLES > 0
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < SAMPLES; ++i) sum += texelFetch(uScene, texel, i).rgb;
    vec3 linear = sum * (uExposure / float(SAMPLES));
#elif defined(SCALED)
    ivec2 texel = ivec2(uv * vec2(textureSize(uScene, 0)));
    vec3 linear = texture(uScene, uv).rgb * uExposure;
#else
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 linear = texelFetch(uScene, texel, 0).rgb * uExposure;
#endif
#if defined(SHARPEN)
    ivec2 last = textureSize(uScene, 0) - 1;
    vec3 around = texelFetch(uScene, clamp(texel + ivec2(1, 0), ivec2(0), last), 0).rgb +
                  texelFetch(uScene, clamp(texel - ivec2(1, 0), ivec2(0), last), 0).rgb +
                  texelFetch(uScene, clamp(texel + ivec2(0, 1), ivec2(0), last), 0).rgb +
                  texelFetch(uScene, clamp(texel - ivec2(0, 1), ivec2(0), last), 0).rgb;
    linear = max(linear + (linear - around * 0.25) * uSharpen * 4.0, vec3(0.0));
#endif
#if defined(BLOOM)
    linear += texture(uGlow, uv).rgb * uGlowColor;
#endif
    vec3 toned = ToneCurve(linear);
#if defined(GRADE)
    float luma = dot(toned, vec3(0.2126, 0.7152, 0.0722));
    toned = clamp(mix(vec3(luma), toned, 1.0 + uSaturation), 0.0, 1.0);
#endif
    vec3 display = pow(toned, vec3(1.0 / 2.2));
#if defined(LUT)
    vec3 graded = texture(uLut, display * uLutScaleOffset.x + uLutScaleOffset.y).rgb;
    display = mix(display, graded, uLutAmount);
#endif
#if defined(VIGNETTE)
    // Untouched in the middle, darkest in the corners.
    vec2 d = (uv - 0.5) * 2.0;
    float r = length(d) * 0.7071;
    display *= 1.0 - clamp(uVignette * 2.0, 0.0, 1.0) * smoothstep(0.25, 1.0, r);
#endif
    // Dither away banding in the soft gradients of walls and shadows.
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    fragColor = vec4(display + (noise - 0.5) / 255.0, 1.0);
}
)";

// The finished picture, drawn at the scene image's size, filtered up to the screen: two
// triangles over the screen, reading the picture as plainly as a shader can, which a software
// renderer draws as a copy of scaled rows rather than shading each pixel.
const char* const UPSCALE_VERTEX = R"(
out vec2 vUv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                    vec2(0.0, 1.0));
    vUv = corners[gl_VertexID];
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const UPSCALE_FRAGMENT = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
    fragColor = texture(uPicture, vUv);
}
)";

// Nine taps of a Gaussian along one axis, the source read between texels so that its own
// filtering adds to the width.
const char* const BLUR_FRAGMENT = R"(
uniform sampler2D uSource;
uniform vec2 uStep;    // uv between taps
uniform vec2 uTarget;  // pixels of the image drawn into
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uTarget;
    vec3 c = texture(uSource, uv).rgb * 0.2270270;
    c += (texture(uSource, uv + uStep).rgb + texture(uSource, uv - uStep).rgb) * 0.1945946;
    c += (texture(uSource, uv + 2.0 * uStep).rgb + texture(uSource, uv - 2.0 * uStep).rgb) * 0.1216216;
    c += (texture(uSource, uv + 3.0 * uStep).rgb + texture(uSource, uv - 3.0 * uStep).rgb) * 0.0540541;
    c += (texture(uSource, uv + 4.0 * uStep).rgb + texture(uSource, uv - 4.0 * uStep).rgb) * 0.0162162;
    fragColor = vec4(c, 1.0);
}
)";

// What glows: the light above the threshold, averaged over the texels a smaller image
// pixel covers.
const char* const BRIGHT_FRAGMENT = R"(
uniform sampler2D uSource;
uniform vec2 uTexel;   // uv of one source texel
uniform vec2 uTarget;  // pixels of the image drawn into
uniform float uThreshold;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uTarget;
    vec3 c = texture(uSource, uv + uTexel * vec2(-1.0, -1.0)).rgb + texture(uSource, uv + uTexel * vec2(1.0, -1.0)).rgb +
             texture(uSource, uv + uTexel * vec2(-1.0, 1.0)).rgb + texture(uSource, uv + uTexel * vec2(1.0, 1.0)).rgb;
    c = min(c * 0.25, vec3(16.0));  // a lone speck of sun must not flood the picture
    float bright = max(c.r, max(c.g, c.b));
    float over = max(bright - uThreshold, 0.0) / max(bright, 1e-4);
    fragColor = vec4(c * over, 1.0);
}
)";

const char* const UI_VERTEX = R"(
layout(location = 0) in vec2 aPosition;  // pixels, y down
layout(location = 1) in vec2 aLocal;     // pixels from the shape's centre
layout(location = 2) in vec4 aShape;     // half width, half height, corner radius, edge softness
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aOutline;   // colour
layout(location = 5) in vec4 aParams;    // mode (0 shape, 1 text), outline width, glyph u, glyph v
layout(location = 6) in vec4 aCrop;      // visible part, in the same space as aLocal
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vShape;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
out vec4 vCrop;
void main() {
    vLocal = aLocal;
    vShape = aShape;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    vCrop = aCrop;
    vec2 ndc = aPosition / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

const char* const UI_FRAGMENT = R"(
in vec2 vLocal;
in vec4 vShape;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
in vec4 vCrop;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    vec4 c;
#if TEXT
    float d = texture(uAtlas, vParams.zw).r;
    float w = max(fwidth(d) * 0.75, 1e-4) + vShape.w;
    float body = smoothstep(0.5 - w, 0.5 + w, d);
    float outer = smoothstep(0.5 - vParams.y - w, 0.5 - vParams.y + w, d);
    c = mix(vec4(vOutline.rgb, vOutline.a * outer), vColor, body);
#else
    vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;  // < 0 inside
    float soft = max(vShape.w, 1.0);
    float inside = clamp(0.5 - dist / soft, 0.0, 1.0);
    float fill = clamp(0.5 - (dist + vParams.y) / soft, 0.0, 1.0);
    c = mix(vOutline, vColor, vParams.y > 0.0 ? fill : 1.0);
    c.a *= inside;
#endif
    vec2 crop = min(vLocal - vCrop.xy, vCrop.zw - vLocal);
    c.a *= clamp(min(crop.x, crop.y) + 0.5, 0.0, 1.0);
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

}  // namespace crisp::shaders
