#pragma once
// The renderer's shader sources, without their version header (see GlProgram::Header).
namespace crisp::shaders {

// Lit meshes: sun with shadows, point lights, ambient, Blinn-Phong, emission, fog. Every
// vertex pass of a mesh takes its objects as instances: the model matrix at attributes 3-6,
// and for the lit pass the normal matrix at 7-9 and the surface at 10-12.
extern const char* const LIT_VERTEX;
extern const char* const LIT_FRAGMENT;
// Depth only, from the sun.
extern const char* const SHADOW_VERTEX;
extern const char* const SHADOW_FRAGMENT;
// Depth only, from the camera, for the samples of a scene shaded once a pixel; drawn with
// SHADOW_FRAGMENT. The rebuild of those samples, drawn with FINAL_VERTEX.
extern const char* const DEPTH_VERTEX;
extern const char* const REBUILD_FRAGMENT;
// Soft round particles: camera-facing quads, one instance a particle.
extern const char* const PARTICLE_VERTEX;
extern const char* const PARTICLE_FRAGMENT;
// Text in the scene from the signed-distance glyph atlas.
extern const char* const WORLD_TEXT_VERTEX;
extern const char* const WORLD_TEXT_FRAGMENT;
// The scene image onto the screen: exposure, tone curve, display gamma.
extern const char* const FINAL_VERTEX;
extern const char* const FINAL_FRAGMENT;
// The post chain's own passes, drawn with FINAL_VERTEX.
extern const char* const UPSCALE_VERTEX;
extern const char* const UPSCALE_FRAGMENT;
extern const char* const BLUR_FRAGMENT;
extern const char* const BRIGHT_FRAGMENT;
// Screen overlay: rounded rectangles and text, in pixels.
extern const char* const UI_VERTEX;
extern const char* const UI_FRAGMENT;

}  // namespace crisp::shaders
