#pragma once
// Draws a world with GL 3.3 core or GLES 3.0 in its render phase: the camera that draws,
// the sun's shadow map, lit meshes, particles and scene text into a multisampled HDR
// image, that image onto the screen through the final pass, then the canvases on top.
// When the camera carries post effects (or the scene grades its colours), the final pass
// runs them: blur and the bloom's glow in passes of their own first, then sharpening, the
// tone curve, the saturation, the colour table and the vignette in one go. Scene text that
// faces the camera (labels, the multiplier) is drawn over the scene, never behind it.
// The graphics quality level sets the multisampling, the shadow map's size and taps and
// which costly post passes may run, and the quality's step the scene image's scale against
// the screen (the canvases are drawn at the screen's size whatever the scale); a new level or
// scale drops the images, which the next frame makes again. Each frame's time goes to the
// quality, whose auto setting steps by it.
// The picture stays in the back buffer until the loop swaps it, so it can be read back.
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/desktop/FontAtlas.h"
#include "backend/desktop/GlProgram.h"
#include "backend/desktop/UiRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/PostProcess.h"
#include "platform/render/Quality.h"
#include "platform/scene/World.h"

namespace crisp {

class Camera;
class Light;
class MeshRenderer;

class GlRenderer : public WorldSystem {
public:
    static constexpr int SHADOW_MAP_SIZE = 1024;  // texels, on high; the quality level may take fewer
    static constexpr int MAX_POINT_LIGHTS = 8;
    // Below this smoothness a surface's highlight and mirrored room are a few percent of
    // its light at most; it is shaded without them.
    static constexpr float MATTE_BELOW = 0.1f;
    static constexpr const char* ENV_SAMPLES = "CRISP_MSAA";  // samples per pixel instead of the level's (0: none)
    static constexpr const char* ENV_SCALE = "CRISP_RENDER_SCALE";  // the scene image's scale instead of the level's
    // "1": multisampling shades a pixel once and rebuilds its samples from their depth, as on
    // a software renderer; "0": real multisampling, as on a GPU.
    static constexpr const char* ENV_SHADE_ONCE = "CRISP_SHADE_ONCE";
    // The frame auto quality holds, in milliseconds, instead of 16.7 (trying it on a busy machine).
    static constexpr const char* ENV_FRAME_TARGET = "CRISP_FRAME_TARGET_MS";
    // "0": nothing is compiled or baked ahead of the frame that first wants it.
    static constexpr const char* ENV_WARM_UP = "CRISP_WARM_UP";
    // "1": the whole shadow map is drawn every frame, the reference for drawing only what changed.
    static constexpr const char* ENV_WHOLE_SHADOWS = "CRISP_WHOLE_SHADOWS";
    // Post effects forced for looking and testing, instead of the camera's own:
    // "blur=0.01,bloom=0.5,threshold=0,lut=swap|identity|warm,lutamount=1,sharpen,vignette=0.2,saturation=-1";
    // "none" runs the chain with nothing in it.
    static constexpr const char* ENV_POST = "CRISP_POST";
    // "1": each part of the frame is finished (glFinish) before the next begins and timed,
    // so that --stats can say where a frame goes; the frames themselves get slower.
    static constexpr const char* ENV_FRAME_SPLIT = "CRISP_FRAME_SPLIT";

    // Milliseconds spent in each part of the frames drawn since the start, with ENV_FRAME_SPLIT.
    struct FrameSplit {
        double sceneMs = 0;   // the shadows, the scene image and its resolve
        double finalMs = 0;   // the post passes and the final pass onto the screen
        double uiMs = 0;      // the canvases
        double renderMs = 0;  // the whole of Render, the three above and what the CPU does for them
        int frames = 0;
    };

    // What the post chain does this frame, gathered from the camera and the scene.
    struct PostSettings {
        bool blur = false;
        float blurAmount = 0;
        bool bloom = false;
        float bloomAmount = 0;
        glm::vec3 bloomColor{1.0f};  // linear
        float bloomThreshold = 0.9f;
        std::shared_ptr<const ColorLut> lut;
        float lutAmount = 0;
        bool sharpen = false;
        float sharpenStrength = 0;
        bool vignette = false;
        float vignetteValue = 0;
        bool grade = false;
        float saturation = 0;
        bool forced = false;  // from ENV_POST: the chain runs even with nothing on
        bool Any() const { return blur || bloom || lut || sharpen || vignette || grade || forced; }
    };
    static PostSettings ParsePost(const char* text);

    explicit GlRenderer(bool gles);
    ~GlRenderer() override;

    bool Init();  // false (logged) when the GL context cannot run the renderer
    void SetDrawableSize(const glm::ivec2& pixels) { drawable_ = pixels; }
    void Render(World& world) override;

    // The last picture, RGBA rows from the top, before it is swapped away.
    std::vector<std::uint8_t> ReadPixels(glm::ivec2& size) const;
    int samples() const { return samples_; }
    QualityLevel quality() const { return level_; }
    glm::ivec2 sceneSize() const { return targetSize_; }  // the scene image, before it is scaled to the screen
    float sceneScale() const { return quality_.renderScale; }
    const FrameSplit* split() const { return splitOn_ ? &split_ : nullptr; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    // An object of the lit pass as its instance carries it (LIT_VERTEX's attributes 3-12).
    struct LitInstance {
        glm::mat4 model;
        glm::mat3 normalMatrix;
        glm::vec4 color;     // linear
        glm::vec4 emission;  // linear, flicker included; w: 1 where it takes the sun's shadows
        glm::vec4 surface;   // highlight exponent and strength, gloss, 1 where unlit
    };
    // Objects drawn in one call: one mesh, program and winding, `count` instances from
    // `first` of the pass's instance buffer. A pile of toast is a few draws a pass, whatever
    // its size, and no object sets a uniform of its own.
    struct Batch {
        const Mesh* mesh = nullptr;
        GlProgram* program = nullptr;  // of the colour pass; none in the depth passes
        bool mirrored = false;
        GLsizei first = 0, count = 0;
        bool SameDraw(const Batch& o) const { return mesh == o.mesh && program == o.program && mirrored == o.mirrored; }
    };
    // The batch of `key` in `batches`, a new one (of no instances yet) when none is.
    static std::size_t BatchOf(std::vector<Batch>& batches, const Batch& key);
    // Gives each batch its place in the instance buffer, one after the other, and each item
    // (of the batch batchOf_ names) its place within its batch, in the items' order, into places_.
    void PlaceBatches(std::vector<Batch>& batches);
    // Points the bound vertex array's instance attributes at `buffer` from `offset`: the
    // model matrix, and with `surface` the rest of a LitInstance.
    static void PointInstances(GLuint buffer, GLsizei stride, std::size_t offset, bool surface);
    void DrawBatch(const Batch& batch, GLuint instances, GLsizei stride, bool surface);
    struct TexelRect {  // of the shadow map; max exclusive
        glm::ivec2 min{0}, max{0};
        bool Empty() const { return max.x <= min.x || max.y <= min.y; }
        bool Overlaps(const TexelRect& o) const {
            return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
        }
        void Add(const TexelRect& o) {
            if (o.Empty())
                return;
            *this = Empty() ? o : TexelRect{glm::min(min, o.min), glm::max(max, o.max)};
        }
    };
    struct Caster {
        const MeshRenderer* renderer;  // compared, never followed
        const Mesh* mesh;
        glm::mat4 model;
        TexelRect texels;  // what it may cover in the map
        bool operator==(const Caster& o) const { return renderer == o.renderer && mesh == o.mesh && model == o.model; }
    };
    struct SunSetup {
        bool on = false;
        glm::vec3 direction{0, -1, 0};
        glm::vec3 color{0};
        bool shadows = false;
        glm::mat4 lightMatrix{1};
        float normalOffset = 0;
        float radius = 0;  // shadow blur in map uv
    };

    void ReportFrame(World& world);
    bool SceneCovered(World& world) const;
    // Compiling a variant in a scene's first frame makes that frame late: the variants a scene
    // may want are drawn once each ahead of time, one a frame, while a scene stands.
    struct Warm {
        bool final;  // the final pass by post pass bits, else a lit variant by point lights * 4 + fog * 2 + matte
        int key;
    };
    static constexpr int WARM_AFTER_FRAMES = 3;
    static constexpr double GLYPH_MS_A_FRAME = 6.0;
    void QueueWarmUps();
    void WarmNext();
    bool WarmOne(const Warm& item);  // false when there was nothing to do for it
    GpuMesh& MeshFor(const Mesh& mesh);
    GlProgram* Lit(int pointLights, bool fog, bool matte);  // null when that variant does not build
    // Takes the quality level that holds now; a new level drops the scene images and the
    // shadow map, which the frame then makes again at their new sizes.
    void ApplyQuality();
    void DropTargets();
    bool ResolvesInFinal(glm::ivec2 sceneSize) const;  // the final pass reads the samples itself
    void EnsureTargets(const glm::ivec2& size);
    void EnsureShadowMap();
    SunSetup SetUpSun(const Light* sun, const Camera& camera);
    void DrawShadows(World& world, const SunSetup& sun);
    static TexelRect TexelsCovered(const Mesh& mesh, const glm::mat4& lightModel, int mapSize);
    TexelRect ChangedTexels(const glm::mat4& lightMatrix);  // casters_ against drawnCasters_
    void ClearScene(const Camera& camera);                  // the bound scene image, to the camera's colour
    void DrawScene(World& world, const Camera& camera, const SunSetup& sun);
    void DrawParticles(World& world, const Camera& camera, const glm::mat4& viewProjection);
    void DrawWorldText(World& world, const Camera& camera, const glm::mat4& viewProjection);
    void DrawFinal();
    // The samples' depth of the opaque surfaces drawn, and each sample's colour taken from the
    // pixel around it that shows its surface, into resolveColor_.
    void RebuildSamples(const glm::mat4& viewProjection);
    PostSettings GatherPost(World& world, const Camera& camera) const;
    void DrawPost(const PostSettings& post);
    // The final pass by post pass bits, for a scene image with `samples` to average in it and
    // drawn `scaled` to the screen; null when that variant does not build.
    GlProgram* Final(int variant, int samples, bool scaled);
    struct Target {
        GLuint fbo = 0, texture = 0;
        glm::ivec2 size{0};
        GLenum format = 0;
    };
    void EnsureTarget(Target& target, const glm::ivec2& size, GLenum format = 0);  // 0: the scene's format
    // Where the final pass draws: the screen, or picture_ when the scene image is smaller,
    // which Upscale then filters up to the screen. Tone curve, grading and dither run on the
    // scene's own pixels, and the screen's pixels only take a filtered read.
    bool PictureScaled() const { return targetSize_ != drawable_; }
    void BindFinalTarget();
    void Upscale();
    void FullScreen(GlProgram& program, Target* into, const glm::ivec2& size);
    void UploadLut(const ColorLut& lut);

    bool gles_;
    bool ready_ = false;
    glm::ivec2 drawable_{540, 960};
    GlProgram shadow_, particle_, worldText_, blurPass_, brightPass_, depthOnly_, upscale_;
    std::map<int, std::unique_ptr<GlProgram>> rebuilds_;  // by samples
    std::map<int, std::unique_ptr<GlProgram>> finals_;    // the final pass, by Final's arguments
    std::map<int, std::unique_ptr<GlProgram>> lit_;       // by point lights, fog and matte, built when first needed
    FontAtlas atlas_;
    std::unique_ptr<UiRenderer> ui_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::vector<std::shared_ptr<const Mesh>> keptMeshes_;  // what meshes_ points at stays alive

    // The scene image: multisampled colour and depth. On desktop GL the colour is a
    // multisample texture that the final pass averages as it reads it; on GLES 3.0 it is a
    // renderbuffer blitted into resolveColor_ first. Without multisampling the scene is
    // drawn straight into the texture sceneColor_.
    glm::ivec2 targetSize_{0};
    int samples_ = 0;
    int maxSamples_ = 0;
    int askedSamples_ = -1;     // from ENV_SAMPLES, over the quality level's; -1: none asked
    float askedScale_ = -1.0f;  // from ENV_SCALE, likewise
    int qualityVersion_ = -1;
    std::string lastScene_;
    int scenesShown_ = 0, framesInScene_ = 0;
    bool glyphsAhead_ = true;  // glyphs left to bake ahead
    bool warmUp_ = true;
    std::vector<Warm> warmQueue_;  // taken from the back
    GLuint warmVao_ = 0, warmVbo_ = 0;
    bool framed_ = false;
    std::chrono::steady_clock::time_point lastFrame_{};
    QualityLevel level_ = QualityLevel::High;
    QualityProfile quality_;
    int shadowSize_ = SHADOW_MAP_SIZE;
    bool resolveInFinal_ = false;
    bool saidKept_ = false;  // the log has said the scene image is kept smaller than a huge screen
    // Multisampling on a software renderer: the scene is shaded once a pixel into sceneColor_
    // and sceneDepthTexture_, the samples' depth drawn into samplesDepth_, and the two
    // rebuilt into resolveColor_.
    bool shadeOnceAllowed_ = false;
    bool shadeOnce_ = false;
    GLuint sceneDepthTexture_ = 0, samplesFbo_ = 0, samplesDepth_ = 0;
    std::vector<Batch> opaqueBatches_;  // of this frame's sceneInstances_, for the samples' depth
    bool clearBeforeShadows_ = false;
    GLenum colorFormat_ = GL_RGBA16F;
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneColorBuffer_ = 0, sceneDepth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    // What the shadow map holds, so that only what changed is drawn into it again.
    bool wholeShadows_ = false;
    bool shadowsDrawn_ = false;
    glm::mat4 drawnLightMatrix_{0};
    std::vector<Caster> casters_, drawnCasters_;
    std::unordered_map<const MeshRenderer*, const Caster*> drawnBy_;

    // The frame's instances, each pass's streamed into its buffer once, and what the batches
    // are made with (kept between frames for their room).
    GLuint casterInstances_ = 0, sceneInstances_ = 0, warmInstances_ = 0;
    std::vector<glm::mat4> casterModels_;
    std::vector<LitInstance> litInstances_, unplaced_;
    std::vector<Batch> shadowBatches_, blendedBatches_;
    std::vector<const Caster*> castersDrawn_;
    std::vector<std::size_t> batchOf_, places_;

    GLuint emptyVao_ = 0;                       // for the full-screen triangle
    GLuint dynamicVao_ = 0, dynamicVbo_ = 0;    // scene text, rebuilt each frame
    GLuint particleVao_ = 0, particleVbo_ = 0;  // one instance a particle, rebuilt each frame
    float time_ = 0;

    // The post chain's images: the resolved scene, the blurred scene, the glow at a quarter;
    // and the finished picture at the scene image's size, in display colours.
    Target postSource_, blurA_, blurB_, glowA_, glowB_, picture_;
    GLuint lutTexture_ = 0;
    const ColorLut* lutUploaded_ = nullptr;  // compared, never followed
    std::shared_ptr<const ColorLut> lutKept_;
    bool postForced_ = false;
    PostSettings postForcedSettings_;
    bool splitOn_ = false;
    FrameSplit split_;
    std::chrono::steady_clock::time_point splitMark_{};
    void SplitMark(double& into);  // finishes what was asked since the last mark and counts it
};

}  // namespace crisp
