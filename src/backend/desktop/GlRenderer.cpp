#include "backend/desktop/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>
#include <string>

#include "backend/desktop/Shaders.h"
#include "backend/desktop/TextLayout.h"
#include "backend/desktop/WebPage.h"
#include "platform/log/Log.h"
#include "platform/object/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextMesh.h"

namespace crisp {

namespace {

// The layout of Mesh::Vertex in the bound vertex buffer, for the bound vertex array:
// position, normal and uv at attributes 0, 1 and 2.
void BindVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex),
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex),
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex),
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, uv)));
}
// The instance attributes: the model matrix's columns first, then the rest of the lit pass's
// instance. Each steps once an instance in every vertex array that has them.
constexpr GLuint MODEL_ATTRIBUTE = 3;
constexpr GLuint LAST_INSTANCE_ATTRIBUTE = 12;
void StepAnInstance() {
    for (GLuint a = MODEL_ATTRIBUTE; a <= LAST_INSTANCE_ATTRIBUTE; ++a) glVertexAttribDivisor(a, 1);
}
glm::vec3 Linear(const glm::vec4& srgb) {
    return glm::pow(glm::max(glm::vec3(srgb), glm::vec3(0.0f)), glm::vec3(2.2f));
}
glm::vec4 LinearA(const glm::vec4& srgb) {
    return {Linear(srgb), srgb.a};
}

// Whether a mesh at `model` lies wholly outside the view of `viewProjection`: all eight
// corners of its bounds beyond one and the same side of the clip volume.
bool OutOfView(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProjection) {
    glm::mat4 m = viewProjection * model;
    glm::vec3 a = mesh.boundsMin(), b = mesh.boundsMax();
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        glm::vec4 p = m * glm::vec4(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z, 1.0f);
        outside[0] += p.x < -p.w;
        outside[1] += p.x > p.w;
        outside[2] += p.y < -p.w;
        outside[3] += p.y > p.w;
        outside[4] += p.z < -p.w;
        outside[5] += p.z > p.w;
    }
    for (int side : outside) {
        if (side == 8)
            return true;
    }
    return false;
}

struct ParticleInstance {
    glm::vec4 centreSize;  // world position, diameter
    glm::vec4 color;       // linear
};

struct DynamicVertex {  // scene text: position, uv
    glm::vec3 position;
    glm::vec2 corner;
    glm::vec4 color;
};
}  // namespace

GlRenderer::GlRenderer(bool gles) : gles_(gles) {}

GlRenderer::~GlRenderer() {
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    DropTargets();
    for (Target* t : {&postSource_, &blurA_, &blurB_, &glowA_, &glowB_, &picture_}) {
        glDeleteFramebuffers(1, &t->fbo);
        glDeleteTextures(1, &t->texture);
    }
    glDeleteTextures(1, &lutTexture_);
    GLuint arrays[] = {emptyVao_, dynamicVao_, particleVao_, warmVao_};
    glDeleteVertexArrays(4, arrays);
    GLuint buffers[] = {dynamicVbo_, particleVbo_, warmVbo_, casterInstances_, sceneInstances_, warmInstances_};
    glDeleteBuffers(6, buffers);
}

bool GlRenderer::Init() {
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    if (const char* asked = std::getenv(ENV_SAMPLES))
        askedSamples_ = std::clamp(std::atoi(asked), 0, maxSamples_);
    if (const char* asked = std::getenv(ENV_SCALE))
        askedScale_ = std::clamp(std::strtof(asked, nullptr), 0.25f, 1.0f);
    std::string renderer = WebPage::RendererName();
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER)); renderer.empty() && name)
        renderer = name;
    if (!renderer.empty()) {
        Quality::ReportRenderer(renderer);
        shadeOnceAllowed_ = !gles_ && Quality::IsSoftwareRenderer(renderer);
    }
    if (const char* once = std::getenv(ENV_SHADE_ONCE); once && *once)
        shadeOnceAllowed_ = !gles_ && std::strcmp(once, "1") == 0;
    if (const char* target = std::getenv(ENV_FRAME_TARGET))
        Quality::SetFrameTarget(std::strtod(target, nullptr));
    if (const char* warm = std::getenv(ENV_WARM_UP))
        warmUp_ = std::strcmp(warm, "0") != 0;
    const char* whole = std::getenv(ENV_WHOLE_SHADOWS);
    wholeShadows_ = whole && std::strcmp(whole, "1") == 0;
    if (const char* split = std::getenv(ENV_FRAME_SPLIT))
        splitOn_ = std::strcmp(split, "1") == 0;
    if (const char* post = std::getenv(ENV_POST); post && *post) {
        postForced_ = true;
        postForcedSettings_ = ParsePost(post);
    }
    // A clear still pending when a draw first reads a freshly drawn shadow map is done by
    // Mesa's software driver on the calling thread, a few milliseconds for a large
    // multisampled image; cleared before the sun's pass, it is done with the rest of the
    // work. GLES drivers are mostly tilers, which want the clear at the start of the pass.
    clearBeforeShadows_ = !gles_;

    bool built = Lit(0, false, false) &&
                 shadow_.Build("shadow", shaders::SHADOW_VERTEX, shaders::SHADOW_FRAGMENT, gles_) &&
                 depthOnly_.Build("sample depth", shaders::DEPTH_VERTEX, shaders::SHADOW_FRAGMENT, gles_) &&
                 particle_.Build("particle", shaders::PARTICLE_VERTEX, shaders::PARTICLE_FRAGMENT, gles_) &&
                 worldText_.Build("scene text", shaders::WORLD_TEXT_VERTEX, shaders::WORLD_TEXT_FRAGMENT, gles_) &&
                 Final(0, 0, false) && blurPass_.Build("blur", shaders::FINAL_VERTEX, shaders::BLUR_FRAGMENT, gles_) &&
                 brightPass_.Build("glow", shaders::FINAL_VERTEX, shaders::BRIGHT_FRAGMENT, gles_) &&
                 upscale_.Build("upscale", shaders::UPSCALE_VERTEX, shaders::UPSCALE_FRAGMENT, gles_);
    if (!built)
        return false;
    if (!atlas_.Init())
        return false;
    ui_ = std::make_unique<UiRenderer>(atlas_, gles_);
    if (!ui_->Init())
        return false;

    // Half floats keep the scene's light above 1 for the tone curve (and later glow passes).
    if (gles_ && !epoxy_has_gl_extension("GL_EXT_color_buffer_float"))
        colorFormat_ = GL_RGBA8;

    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, corner)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
    glGenBuffers(1, &casterInstances_);
    glGenBuffers(1, &sceneInstances_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(offsetof(ParticleInstance, centreSize)));
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    ApplyQuality();
    ready_ = true;
    return true;
}

void GlRenderer::ApplyQuality() {
    int version = Quality::Version();
    if (version == qualityVersion_)
        return;
    bool first = qualityVersion_ < 0;
    qualityVersion_ = version;
    QualityLevel level = Quality::Level();
    float scale = askedScale_ > 0.0f ? askedScale_ : Quality::SceneScale();
    if (!first && level == level_ && scale == quality_.renderScale)
        return;
    level_ = level;
    quality_ = Quality::ProfileOf(level);
    quality_.renderScale = scale;
    samples_ = askedSamples_ >= 0 ? askedSamples_ : std::clamp(quality_.samples, 0, maxSamples_);
    // Desktop GL reads the samples in the final pass; GLES 3.0 cannot, and resolves by a
    // blit, as does a scene image smaller than the screen, which the final pass filters.
    // A software renderer shades every sample's block that a surface covers, hidden or not:
    // it shades a pixel once and rebuilds the samples from their depth instead.
    shadeOnce_ = shadeOnceAllowed_ && samples_ > 0;
    resolveInFinal_ = ResolvesInFinal(Quality::SceneImageSize(drawable_, scale));
    shadowSize_ = std::clamp(quality_.shadowMapSize, 64, SHADOW_MAP_SIZE);
    DropTargets();
    QueueWarmUps();
    char scaled[16];
    std::snprintf(scaled, sizeof scaled, "%.2f", static_cast<double>(scale));
    Log::Info("Graphics quality " + std::string(Quality::NameOf(level)) + " (" + Quality::Reason() + "), " +
              std::to_string(samples_) + "x multisampling, scene image at " + scaled + " of the screen");
}

bool GlRenderer::ResolvesInFinal(glm::ivec2 sceneSize) const {
    return !gles_ && !shadeOnce_ && samples_ > 0 && sceneSize == drawable_;
}

void GlRenderer::DropTargets() {
    GLuint framebuffers[] = {sceneFbo_, resolveFbo_, shadowFbo_, samplesFbo_};
    glDeleteFramebuffers(4, framebuffers);
    GLuint renderbuffers[] = {sceneColorBuffer_, sceneDepth_};
    glDeleteRenderbuffers(2, renderbuffers);
    GLuint textures[] = {sceneColor_, resolveColor_, shadowMap_, sceneDepthTexture_, samplesDepth_};
    glDeleteTextures(5, textures);
    sceneFbo_ = resolveFbo_ = shadowFbo_ = samplesFbo_ = 0;
    sceneColorBuffer_ = sceneDepth_ = sceneColor_ = resolveColor_ = shadowMap_ = 0;
    sceneDepthTexture_ = samplesDepth_ = 0;
    targetSize_ = glm::ivec2(0);
    shadowsDrawn_ = false;
    drawnCasters_.clear();
}

GlProgram* GlRenderer::Lit(int pointLights, bool fog, bool matte) {
    bool oneTap = quality_.shadowTaps <= 1;
    int key = pointLights * 4 + (fog ? 2 : 0) + (matte ? 1 : 0) + (oneTap ? 1 << 8 : 0);
    auto it = lit_.find(key);
    if (it == lit_.end()) {
        std::string defines = "#define POINT_LIGHTS " + std::to_string(pointLights) + "\n#define FOG " +
                              (fog ? "1" : "0") + "\n#define MATTE " + (matte ? "1" : "0") + "\n#define SHADOW_TAPS " +
                              (oneTap ? "1" : "4") + "\n";
        auto program = std::make_unique<GlProgram>();
        if (!program->Build("lit", shaders::LIT_VERTEX, (defines + shaders::LIT_FRAGMENT).c_str(), gles_))
            program.reset();
        it = lit_.emplace(key, std::move(program)).first;
    }
    return it->second.get();
}

GlRenderer::GpuMesh& GlRenderer::MeshFor(const Mesh& mesh) {
    auto it = meshes_.find(&mesh);
    if (it != meshes_.end())
        return it->second;
    keptMeshes_.push_back(Mesh::Of(mesh.shape()));
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Mesh::Vertex)),
                 mesh.vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    BindVertexLayout();
    StepAnInstance();
    glBindVertexArray(0);
    gpu.count = static_cast<GLsizei>(mesh.indices().size());
    return meshes_.emplace(&mesh, gpu).first->second;
}

void GlRenderer::EnsureTargets(const glm::ivec2& size) {
    if (size == targetSize_ && sceneFbo_)
        return;
    targetSize_ = size;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenRenderbuffers(1, &sceneDepth_);
        glGenTextures(1, &sceneColor_);
        if (samples_ > 0 && !resolveInFinal_) {
            glGenRenderbuffers(1, &sceneColorBuffer_);
            glGenFramebuffers(1, &resolveFbo_);
            glGenTextures(1, &resolveColor_);
        }
        if (shadeOnce_) {
            glGenTextures(1, &sceneDepthTexture_);
            glGenFramebuffers(1, &samplesFbo_);
            glGenTextures(1, &samplesDepth_);
        }
    }
    auto allocate = [&](GLuint texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        bool half = colorFormat_ == GL_RGBA16F;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colorFormat_), size.x, size.y, 0, GL_RGBA,
                     half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        // The final pass reads whole texels, or filters a smaller image up to the screen.
        GLint filter = size == drawable_ ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    if (shadeOnce_) {
        // Shaded once a pixel into plain images, colour and depth, which the rebuild reads;
        // the samples' depth beside them, drawn in a pass of its own.
        allocate(sceneColor_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
        glBindTexture(GL_TEXTURE_2D, sceneDepthTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepthTexture_, 0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, samplesDepth_);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples_, GL_DEPTH_COMPONENT24, size.x, size.y, GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE, samplesDepth_, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        allocate(resolveColor_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    } else {
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        if (resolveInFinal_) {
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sceneColor_);
            glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples_, colorFormat_, size.x, size.y, GL_TRUE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, sceneColor_, 0);
        } else if (samples_ > 0) {
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColorBuffer_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, colorFormat_, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColorBuffer_);
            allocate(resolveColor_);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
        } else {
            allocate(sceneColor_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
        }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Info("The scene image could not be made; drawing straight to the screen instead");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::RebuildSamples(const glm::mat4& viewProjection) {
    // The samples' depth of every opaque surface, without shading: what the samples would
    // have seen.
    glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
    glViewport(0, 0, targetSize_.x, targetSize_.y);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    depthOnly_.Use();
    glUniformMatrix4fv(depthOnly_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The opaque batches of the colour pass, from the instances it streamed.
    for (const Batch& b : opaqueBatches_) {
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        DrawBatch(b, sceneInstances_, sizeof(LitInstance), false);
    }
    glFrontFace(GL_CCW);
    // Each sample takes the colour of the pixel around it whose surface it lies on.
    auto it = rebuilds_.find(samples_);
    if (it == rebuilds_.end()) {
        auto program = std::make_unique<GlProgram>();
        std::string defines = "#define SAMPLES " + std::to_string(samples_) + "\n";
        if (!program->Build("sample rebuild", shaders::FINAL_VERTEX, (defines + shaders::REBUILD_FRAGMENT).c_str(),
                            gles_))
            program.reset();
        it = rebuilds_.emplace(samples_, std::move(program)).first;
    }
    GlProgram* rebuild = it->second.get();
    if (!rebuild)
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    rebuild->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneDepthTexture_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, samplesDepth_);
    glUniform1i(rebuild->Uniform("uColor"), 0);
    glUniform1i(rebuild->Uniform("uDepth"), 1);
    glUniform1i(rebuild->Uniform("uSamples"), 2);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::EnsureShadowMap() {
    if (shadowFbo_)
        return;
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlRenderer::SunSetup GlRenderer::SetUpSun(const Light* sun, const Camera& camera) {
    SunSetup s;
    if (!sun)
        return s;
    s.on = true;
    s.direction = glm::normalize(sun->gameObject().forward());
    s.color = Linear(sun->color) * sun->intensity;
    s.shadows = sun->shadows;
    if (!s.shadows)
        return s;
    // A fixed-size square that follows the camera, moved in whole texels so that shadow
    // edges stand still while the camera moves or shakes.
    float radius = 0.5f * std::max(sun->shadowDistance, 0.5f);
    const Object& eye = camera.gameObject();
    glm::vec3 centre = eye.position() + glm::normalize(eye.forward()) * radius;
    glm::vec3 up = std::abs(s.direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 turn = glm::lookAt(glm::vec3(0.0f), s.direction, up);
    glm::vec3 c = glm::vec3(turn * glm::vec4(centre, 1.0f));
    float texel = 2.0f * radius / static_cast<float>(shadowSize_);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    float reach = radius + 20.0f;  // casters between the sun and the square still cast
    glm::mat4 projection =
        glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -(c.z + reach), -(c.z - radius));
    s.lightMatrix = projection * turn;
    s.normalOffset = texel * 1.5f;
    s.radius = std::max(sun->shadowSoftness, 0.0f) / SHADOW_MAP_SIZE;
    return s;
}

// Below this many pixels (or shadow texels) across, a mesh is drawn in its coarse form: the
// pile's toast is mostly a few pixels each, where the full outline only costs triangles.
constexpr float COARSE_BELOW = 64.0f;

// The mesh to draw at `clipFromModel` into an image of `pixels`: its coarse form when its
// bounds cover less than COARSE_BELOW pixels either way, and it lies wholly before the eye.
const Mesh& ForSize(const Mesh& mesh, const glm::mat4& clipFromModel, const glm::vec2& pixels) {
    const Mesh& coarse = mesh.Coarse();
    if (&coarse == &mesh)
        return mesh;
    glm::vec3 a = mesh.boundsMin(), b = mesh.boundsMax();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int k = 0; k < 8; ++k) {
        glm::vec4 p = clipFromModel * glm::vec4(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z, 1.0f);
        if (p.w <= 1e-6f)
            return mesh;
        glm::vec2 ndc = glm::vec2(p) / p.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    glm::vec2 across = 0.5f * (hi - lo) * pixels;
    return std::max(across.x, across.y) < COARSE_BELOW ? coarse : mesh;
}

void GlRenderer::DrawShadows(World& world, const SunSetup& sun) {
    EnsureShadowMap();
    casters_.clear();
    for (MeshRenderer* r : world.ComponentsOfType<MeshRenderer>()) {
        if (!r->enabled() || !r->mesh || !r->castShadows || r->material.color.a < 1.0f)
            continue;
        glm::mat4 model = r->gameObject().localToWorld();
        if (!OutOfView(*r->mesh, model, sun.lightMatrix)) {
            glm::mat4 lightModel = sun.lightMatrix * model;
            const Mesh& mesh = ForSize(*r->mesh, lightModel, glm::vec2(static_cast<float>(shadowSize_)));
            casters_.push_back({r, &mesh, model, TexelsCovered(mesh, lightModel, shadowSize_)});
        }
    }
    // Only the part of the map under what moved, appeared or went is drawn again: a toast
    // in flight costs its own shadow, not the table's, and a still scene costs nothing.
    TexelRect dirty = ChangedTexels(sun.lightMatrix);
    shadowsDrawn_ = true;
    drawnLightMatrix_ = sun.lightMatrix;
    std::swap(casters_, drawnCasters_);
    if (dirty.Empty())
        return;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(dirty.min.x, dirty.min.y, dirty.max.x - dirty.min.x, dirty.max.y - dirty.min.y);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    // The casters over the dirty part, every one of a mesh and winding in one draw: depth
    // alone comes out the same in any order.
    shadowBatches_.clear();
    castersDrawn_.clear();
    batchOf_.clear();
    for (const Caster& c : drawnCasters_) {
        if (!c.texels.Overlaps(dirty))
            continue;
        Batch key;
        key.mesh = c.mesh;
        key.mirrored = glm::determinant(glm::mat3(c.model)) < 0;
        batchOf_.push_back(BatchOf(shadowBatches_, key));
        castersDrawn_.push_back(&c);
    }
    PlaceBatches(shadowBatches_);
    casterModels_.resize(castersDrawn_.size());
    for (std::size_t k = 0; k < castersDrawn_.size(); ++k) casterModels_[places_[k]] = castersDrawn_[k]->model;
    glBindBuffer(GL_ARRAY_BUFFER, casterInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(casterModels_.size() * sizeof(glm::mat4)),
                 casterModels_.data(), GL_STREAM_DRAW);
    shadow_.Use();
    glUniformMatrix4fv(shadow_.Uniform("uLightMatrix"), 1, GL_FALSE, glm::value_ptr(sun.lightMatrix));
    // What is nearest the sun on a closed mesh faces it, so its far side is left out (half
    // the triangles to fill); a plane, open, casts from both sides.
    const bool sunFlips = glm::determinant(glm::mat3(sun.lightMatrix)) < 0;
    glCullFace(GL_BACK);
    for (const Batch& b : shadowBatches_) {
        if (b.mesh->shape().kind == MeshShape::Kind::Plane) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(sunFlips != b.mirrored ? GL_CCW : GL_CW);
        }
        DrawBatch(b, casterInstances_, sizeof(glm::mat4), false);
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

GlRenderer::TexelRect GlRenderer::TexelsCovered(const Mesh& mesh, const glm::mat4& lightModel, int mapSize) {
    glm::vec3 a = mesh.boundsMin(), b = mesh.boundsMax();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int k = 0; k < 8; ++k) {
        // The sun's projection is orthographic: w stays 1.
        glm::vec4 p = lightModel * glm::vec4(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z, 1.0f);
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    // A texel of margin for rasterization rules.
    auto texel = [mapSize](float ndc) { return (ndc * 0.5f + 0.5f) * static_cast<float>(mapSize); };
    glm::ivec2 min(std::floor(texel(lo.x)) - 1, std::floor(texel(lo.y)) - 1);
    glm::ivec2 max(std::ceil(texel(hi.x)) + 1, std::ceil(texel(hi.y)) + 1);
    return {glm::clamp(min, 0, mapSize), glm::clamp(max, 0, mapSize)};
}

GlRenderer::TexelRect GlRenderer::ChangedTexels(const glm::mat4& lightMatrix) {
    const TexelRect whole{glm::ivec2(0), glm::ivec2(shadowSize_)};
    if (wholeShadows_ || !shadowsDrawn_ || lightMatrix != drawnLightMatrix_)
        return whole;
    TexelRect dirty;
    drawnBy_.clear();
    for (const Caster& c : drawnCasters_) drawnBy_[c.renderer] = &c;
    for (const Caster& c : casters_) {
        auto it = drawnBy_.find(c.renderer);
        if (it == drawnBy_.end()) {
            dirty.Add(c.texels);
            continue;
        }
        if (!(*it->second == c)) {
            dirty.Add(c.texels);
            dirty.Add(it->second->texels);
        }
        drawnBy_.erase(it);
    }
    for (const auto& [renderer, gone] : drawnBy_) dirty.Add(gone->texels);
    return dirty;
}

std::size_t GlRenderer::BatchOf(std::vector<Batch>& batches, const Batch& key) {
    for (std::size_t i = 0; i < batches.size(); ++i) {
        if (batches[i].SameDraw(key))
            return i;
    }
    batches.push_back(key);
    batches.back().count = 0;
    return batches.size() - 1;
}

void GlRenderer::PlaceBatches(std::vector<Batch>& batches) {
    for (Batch& b : batches) b.count = 0;
    for (std::size_t k : batchOf_) ++batches[k].count;
    GLsizei next = 0;
    for (Batch& b : batches) {
        b.first = next;
        next += b.count;
        b.count = 0;
    }
    places_.resize(batchOf_.size());
    for (std::size_t k = 0; k < batchOf_.size(); ++k) {
        Batch& b = batches[batchOf_[k]];
        places_[k] = static_cast<std::size_t>(b.first) + static_cast<std::size_t>(b.count++);
    }
}

void GlRenderer::PointInstances(GLuint buffer, GLsizei stride, std::size_t offset, bool surface) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    auto at = [&](std::size_t field) { return reinterpret_cast<void*>(offset + field); };
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(MODEL_ATTRIBUTE + c);
        glVertexAttribPointer(MODEL_ATTRIBUTE + c, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(LitInstance, model) + c * sizeof(glm::vec4)));
    }
    struct Field {
        GLint size;
        std::size_t offset;
    };
    const Field fields[] = {{3, offsetof(LitInstance, normalMatrix)},
                            {3, offsetof(LitInstance, normalMatrix) + sizeof(glm::vec3)},
                            {3, offsetof(LitInstance, normalMatrix) + 2 * sizeof(glm::vec3)},
                            {4, offsetof(LitInstance, color)},
                            {4, offsetof(LitInstance, emission)},
                            {4, offsetof(LitInstance, surface)}};
    GLuint a = MODEL_ATTRIBUTE + 4;
    for (const Field& f : fields) {
        // Arrays a pass's program does not read stay off, so that none is read past the buffer.
        if (surface) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, f.size, GL_FLOAT, GL_FALSE, stride, at(f.offset));
        } else {
            glDisableVertexAttribArray(a);
        }
        ++a;
    }
}

void GlRenderer::DrawBatch(const Batch& batch, GLuint instances, GLsizei stride, bool surface) {
    GpuMesh& gpu = MeshFor(*batch.mesh);
    glBindVertexArray(gpu.vao);
    PointInstances(instances, stride, static_cast<std::size_t>(batch.first) * static_cast<std::size_t>(stride),
                   surface);
    glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr, batch.count);
}

void GlRenderer::ClearScene(const Camera& camera) {
    glm::vec3 clear = Linear(camera.clearColor);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::DrawScene(World& world, const Camera& camera, const SunSetup& sun) {
    glm::vec2 size(targetSize_);
    glm::mat4 view = camera.ViewMatrix();
    glm::mat4 viewProjection = camera.ProjectionMatrix(size.x / size.y) * view;
    glm::vec3 eye = camera.gameObject().position();
    RenderSettings& settings = RenderSettings::Of(world);

    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, targetSize_.x, targetSize_.y);
    if (!clearBeforeShadows_)
        ClearScene(camera);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // The point lights nearest the camera.
    std::vector<const Light*> points;
    for (const Light* l : world.ComponentsOfType<Light>()) {
        if (l->enabled() && l->kind == Light::Kind::Point && l->intensity > 0 && l->range > 0)
            points.push_back(l);
    }
    std::sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
        return glm::distance(a->gameObject().position(), eye) < glm::distance(b->gameObject().position(), eye);
    });
    int count = std::min(static_cast<int>(points.size()), MAX_POINT_LIGHTS);
    glm::vec4 positionRange[MAX_POINT_LIGHTS];
    glm::vec3 colors[MAX_POINT_LIGHTS];
    for (int i = 0; i < count; ++i) {
        positionRange[i] = glm::vec4(points[i]->gameObject().position(), points[i]->range);
        colors[i] = Linear(points[i]->color) * points[i]->intensity;
    }
    glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    glm::mat4 shadowMatrix = bias * sun.lightMatrix;
    glm::vec3 sunColor = sun.on ? sun.color : glm::vec3(0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);

    // Each variant takes the frame's light and camera when a draw first uses it.
    GlProgram* current = nullptr;
    GlProgram* prepared[2] = {nullptr, nullptr};  // a frame's objects use at most two variants
    auto use = [&](GlProgram* lit) {
        if (lit == current)
            return;
        current = lit;
        lit->Use();
        if (prepared[0] == lit || prepared[1] == lit)
            return;
        prepared[prepared[0] ? 1 : 0] = lit;
        if (count > 0) {
            glUniform4fv(lit->Uniform("uPointPositionRange"), count, glm::value_ptr(positionRange[0]));
            glUniform3fv(lit->Uniform("uPointColor"), count, glm::value_ptr(colors[0]));
        }
        glUniformMatrix4fv(lit->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(lit->Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(lit->Uniform("uNormalOffset"), sun.normalOffset);
        glUniform3fv(lit->Uniform("uCameraPosition"), 1, glm::value_ptr(eye));
        glUniform3fv(lit->Uniform("uAmbient"), 1, glm::value_ptr(Linear(settings.ambientColor)));
        glUniform3fv(lit->Uniform("uSunDirection"), 1, glm::value_ptr(sun.direction));
        glUniform3fv(lit->Uniform("uSunColor"), 1, glm::value_ptr(sunColor));
        glUniform1f(lit->Uniform("uShadowRadius"), sun.radius);
        if (settings.fog) {
            glUniform4f(lit->Uniform("uFog"), settings.fogStart, settings.fogEnd, 0.0f, 0.0f);
            glUniform3fv(lit->Uniform("uFogColor"), 1, glm::value_ptr(Linear(settings.fogColor)));
        }
        glUniform1i(lit->Uniform("uShadowMap"), 1);
    };

    struct Draw {
        MeshRenderer* renderer;
        const Mesh* mesh;
        glm::mat4 model;
        float distance;
    };
    std::vector<Draw> opaque, blended;
    for (MeshRenderer* r : world.ComponentsOfType<MeshRenderer>()) {
        if (!r->enabled() || !r->mesh)
            continue;
        glm::mat4 model = r->gameObject().localToWorld();
        if (OutOfView(*r->mesh, model, viewProjection))
            continue;
        float d = glm::distance(glm::vec3(model[3]), eye);
        const Mesh& mesh = ForSize(*r->mesh, viewProjection * model, size);
        (r->EffectiveMaterial().color.a < 1.0f ? blended : opaque).push_back({r, &mesh, model, d});
    }
    // Near to far, so that the depth test spares the shading of what is hidden; blended
    // surfaces far to near, so that each covers what is behind it.
    std::sort(opaque.begin(), opaque.end(), [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
    std::sort(blended.begin(), blended.end(), [](const Draw& a, const Draw& b) { return a.distance > b.distance; });

    // An object's instance, and the batch it is drawn in.
    auto instance = [&](const Draw& d, Batch& key) {
        const MeshRenderer& r = *d.renderer;
        Material m = r.EffectiveMaterial();
        float smoothness = std::clamp(m.smoothness, 0.0f, 1.0f);
        key.mesh = d.mesh;
        key.program = Lit(count, settings.fog, smoothness < MATTE_BELOW && !m.unlit);
        // The view mirrors z, so faces seen from outside wind clockwise; a mirrored object flips that again.
        key.mirrored = glm::determinant(glm::mat3(d.model)) < 0;
        float exponent = std::exp2(2.0f + smoothness * 9.0f);
        // Energy roughly kept as the highlight narrows.
        float strength = (0.03f + 0.87f * smoothness) * (exponent + 8.0f) / 48.0f;
        float seed = r.overrides().GetFloat("_TimingSeed").value_or(0.0f);
        float glow = 1.0f + m.emissionFlicker * (0.18f * std::sin(time_ * 11.0f + seed) +
                                                 0.12f * std::sin(time_ * 23.0f + seed * 1.7f));
        LitInstance in;
        in.model = d.model;
        in.normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        in.color = LinearA(m.color);
        in.emission = glm::vec4(Linear(m.emission) * glow, sun.shadows && r.receiveShadows ? 1.0f : 0.0f);
        in.surface = glm::vec4(exponent, strength, smoothness * smoothness, m.unlit ? 1.0f : 0.0f);
        return in;
    };
    // Every opaque object of a mesh, variant and winding in one batch, near to far within it,
    // the batches in the order of their nearest objects. The blended ones keep their order
    // exactly: only neighbours of the same kind share a draw.
    opaqueBatches_.clear();
    batchOf_.clear();
    unplaced_.clear();
    for (const Draw& d : opaque) {
        Batch key;
        unplaced_.push_back(instance(d, key));
        batchOf_.push_back(BatchOf(opaqueBatches_, key));
    }
    PlaceBatches(opaqueBatches_);
    litInstances_.resize(unplaced_.size());
    for (std::size_t k = 0; k < unplaced_.size(); ++k) litInstances_[places_[k]] = unplaced_[k];
    blendedBatches_.clear();
    for (const Draw& d : blended) {
        Batch key;
        litInstances_.push_back(instance(d, key));
        if (blendedBatches_.empty() || !blendedBatches_.back().SameDraw(key)) {
            key.first = static_cast<GLsizei>(litInstances_.size() - 1);
            blendedBatches_.push_back(key);
        }
        ++blendedBatches_.back().count;
    }
    glBindBuffer(GL_ARRAY_BUFFER, sceneInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(litInstances_.size() * sizeof(LitInstance)),
                 litInstances_.data(), GL_STREAM_DRAW);

    auto draw = [&](const Batch& b) {
        if (!b.program)
            return;
        use(b.program);
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        DrawBatch(b, sceneInstances_, sizeof(LitInstance), true);
    };
    for (const Batch& b : opaqueBatches_) draw(b);
    if (!blendedBatches_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Batch& b : blendedBatches_) draw(b);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glFrontFace(GL_CCW);
    DrawParticles(world, camera, viewProjection);
    DrawWorldText(world, camera, viewProjection);
}

void GlRenderer::DrawParticles(World& world, const Camera& camera, const glm::mat4& viewProjection) {
    std::vector<ParticleEffect::Particle> particles;
    std::vector<ParticleInstance> instances;
    glm::vec3 right = camera.gameObject().right(), up = camera.gameObject().up();
    bool any = false;
    // All effects of one blend in one instanced draw.
    for (bool additive : {false, true}) {
        instances.clear();
        for (ParticleEffect* fx : world.ComponentsOfType<ParticleEffect>()) {
            if (!fx->enabled() || fx->additive != additive)
                continue;
            particles.clear();
            fx->Collect(particles);
            for (const auto& p : particles) instances.push_back({glm::vec4(p.position, p.size), LinearA(p.color)});
        }
        if (instances.empty())
            continue;
        if (!any) {
            particle_.Use();
            glUniformMatrix4fv(particle_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
            glUniform3fv(particle_.Uniform("uRight"), 1, glm::value_ptr(right));
            glUniform3fv(particle_.Uniform("uUp"), 1, glm::value_ptr(up));
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            any = true;
        }
        glUniform1f(particle_.Uniform("uAdditive"), additive ? 1.0f : 0.0f);
        if (additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(ParticleInstance)),
                     instances.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(instances.size()));
    }
    if (any) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void GlRenderer::DrawWorldText(World& world, const Camera& camera, const glm::mat4& viewProjection) {
    std::vector<TextMesh*> texts;
    for (TextMesh* t : world.ComponentsOfType<TextMesh>()) {
        if (t->enabled() && !t->text.empty() && t->color.a > 0)
            texts.push_back(t);
    }
    // Text that turns to the camera is a label or a pop-up: it is drawn last and over
    // everything, so that toast flying past never hides the multiplier.
    std::stable_partition(texts.begin(), texts.end(), [](const TextMesh* t) { return !t->faceCamera; });
    if (texts.empty())
        return;
    worldText_.Use();
    glUniformMatrix4fv(worldText_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(worldText_.Uniform("uAtlas"), 0);
    atlas_.Bind(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    std::vector<DynamicVertex> vertices;
    for (TextMesh* t : texts) {
        if (t->faceCamera)
            glDisable(GL_DEPTH_TEST);
        const Object& o = t->gameObject();
        glm::mat4 model = o.localToWorld();
        if (t->faceCamera) {
            glm::vec3 s = o.lossyScale();
            const Object& cam = camera.gameObject();
            model = glm::mat4(glm::vec4(cam.right() * s.x, 0), glm::vec4(cam.up() * s.y, 0),
                              glm::vec4(cam.forward() * s.z, 0), glm::vec4(o.position(), 1));
        }
        std::vector<TextLayout::Quad> quads =
            TextLayout::Build(atlas_, t->text, t->weight, 1.0f, 0.0f, t->anchor, glm::vec2(0.0f));
        vertices.clear();
        for (const TextLayout::Quad& q : quads) {
            // Layout runs y down in em; the scene's text plane has y up.
            glm::vec2 corner[4] = {{q.min.x, q.min.y}, {q.max.x, q.min.y}, {q.max.x, q.max.y}, {q.min.x, q.max.y}};
            glm::vec2 uv[4] = {{q.uv.x, q.uv.y}, {q.uv.z, q.uv.y}, {q.uv.z, q.uv.w}, {q.uv.x, q.uv.w}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                glm::vec4 p = model * glm::vec4(corner[k].x * t->size, -corner[k].y * t->size, 0.0f, 1.0f);
                vertices.push_back({glm::vec3(p), uv[k], glm::vec4(0)});
            }
        }
        if (vertices.empty())
            continue;
        float outline = t->outlineColor.a > 0
                            ? std::min(t->outlineWidth * FontAtlas::BAKE_EM * FontAtlas::FIELD_PER_PIXEL, 0.45f)
                            : 0.0f;
        glUniform4fv(worldText_.Uniform("uColor"), 1, glm::value_ptr(LinearA(t->color)));
        glUniform4fv(worldText_.Uniform("uOutlineColor"), 1, glm::value_ptr(LinearA(t->outlineColor)));
        glUniform1f(worldText_.Uniform("uOutline"), outline);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DynamicVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::BindFinalTarget() {
    if (PictureScaled()) {
        EnsureTarget(picture_, targetSize_, GL_RGBA8);
        glBindFramebuffer(GL_FRAMEBUFFER, picture_.fbo);
        glViewport(0, 0, targetSize_.x, targetSize_.y);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, drawable_.x, drawable_.y);
    }
}

void GlRenderer::Upscale() {
    if (!PictureScaled())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable_.x, drawable_.y);
    upscale_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture_.texture);
    glUniform1i(upscale_.Uniform("uPicture"), 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void GlRenderer::DrawFinal() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    GlProgram* plain = Final(0, resolveInFinal_ ? samples_ : 0, false);
    if (!plain)
        return;
    BindFinalTarget();
    plain->Use();
    glActiveTexture(GL_TEXTURE0);
    if (resolveInFinal_)
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sceneColor_);
    else
        glBindTexture(GL_TEXTURE_2D, resolveColor_ ? resolveColor_ : sceneColor_);
    glUniform1i(plain->Uniform("uScene"), 0);
    glUniform1f(plain->Uniform("uExposure"), 1.0f);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    Upscale();
}

GlRenderer::PostSettings GlRenderer::ParsePost(const char* text) {
    PostSettings p;
    p.forced = true;
    std::stringstream in(text ? text : "");
    std::string item;
    while (std::getline(in, item, ',')) {
        std::string name = item.substr(0, item.find('='));
        std::string value = item.find('=') == std::string::npos ? "" : item.substr(item.find('=') + 1);
        float number = value.empty() ? 0.0f : std::strtof(value.c_str(), nullptr);
        // As from the camera: a pass at a value of nothing is not run.
        if (name == "blur") {
            p.blur = number > 0;
            p.blurAmount = number;
        } else if (name == "bloom") {
            p.bloom = number > 0;
            p.bloomAmount = number;
        } else if (name == "threshold") {
            p.bloomThreshold = number;
        } else if (name == "lut") {
            p.lutAmount = p.lutAmount > 0 ? p.lutAmount : 1.0f;
            if (value == "swap")
                p.lut = ColorLut::FromFunction([](glm::vec3 c) { return glm::vec3(c.b, c.g, c.r); });
            else if (value == "identity")
                p.lut = ColorLut::Identity();
            else
                p.lut = ColorLut::FromFunction([](glm::vec3 c) { return glm::vec3(c.r, c.g * 0.95f, c.b * 0.8f); });
        } else if (name == "lutamount") {
            p.lutAmount = number;
        } else if (name == "sharpen") {
            p.sharpen = true;
            p.sharpenStrength = value.empty() ? 0.6f : number;
        } else if (name == "vignette") {
            p.vignette = number > 0;
            p.vignetteValue = number;
        } else if (name == "saturation") {
            p.grade = number != 0;
            p.saturation = number;
        }
    }
    if (p.lutAmount <= 0)
        p.lut.reset();
    return p;
}

GlRenderer::PostSettings GlRenderer::GatherPost(World& world, const Camera& camera) const {
    PostSettings p;
    const PostProcessEffect* fx = camera.GetComponent<PostProcessEffect>();
    if (fx && fx->enabled() && !fx->removed()) {
        // A blur of under half a pixel cannot be seen: its two full-size passes are spared.
        p.blur = fx->blur && fx->blurAmount * static_cast<float>(targetSize_.y) >= 0.5f;
        p.blurAmount = fx->blurAmount;
        p.bloom = fx->bloom && fx->bloomAmount > 0;
        p.bloomAmount = fx->bloomAmount;
        p.bloomColor = Linear(fx->bloomColor);
        p.bloomThreshold = fx->bloomThreshold;
        if (fx->lut && fx->lutAmount > 0 && fx->lutTexture) {
            p.lut = fx->lutTexture;
            p.lutAmount = std::min(fx->lutAmount, 1.0f);
        }
        p.sharpen = fx->imageFiltering && fx->sharpenStrength > 0;
        p.sharpenStrength = fx->sharpenStrength;
        p.vignette = fx->vignette && fx->vignetteValue > 0;
        p.vignetteValue = fx->vignetteValue;
    }
    if (const PostProcessVolume::ColorGrading* grading = PostProcessVolume::Active(world)) {
        p.grade = grading->saturation != 0.0f;
        p.saturation = std::max(grading->saturation, -1.0f);
    }
    return p;
}

void GlRenderer::EnsureTarget(Target& target, const glm::ivec2& size, GLenum format) {
    if (!format)
        format = colorFormat_;
    if (target.fbo && target.size == size && target.format == format)
        return;
    if (!target.fbo) {
        glGenFramebuffers(1, &target.fbo);
        glGenTextures(1, &target.texture);
    }
    target.size = size;
    target.format = format;
    glBindTexture(GL_TEXTURE_2D, target.texture);
    bool half = format == GL_RGBA16F;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), size.x, size.y, 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
}

void GlRenderer::FullScreen(GlProgram& program, Target* into, const glm::ivec2& size) {
    glBindFramebuffer(GL_FRAMEBUFFER, into ? into->fbo : 0);
    glViewport(0, 0, size.x, size.y);
    program.Use();
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::UploadLut(const ColorLut& lut) {
    if (lutUploaded_ == &lut && lutTexture_)
        return;
    if (!lutTexture_)
        glGenTextures(1, &lutTexture_);
    glBindTexture(GL_TEXTURE_3D, lutTexture_);
    std::vector<std::uint8_t> texels;
    texels.reserve(lut.entries().size() * 4);
    for (const glm::vec3& c : lut.entries()) {
        for (int k = 0; k < 3; ++k) texels.push_back(static_cast<std::uint8_t>(std::lround(c[k] * 255.0f)));
        texels.push_back(255);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, lut.size(), lut.size(), lut.size(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    lutUploaded_ = &lut;
}

GlProgram* GlRenderer::Final(int variant, int samples, bool scaled) {
    int key = variant | (samples << 5) | (scaled ? 1 << 12 : 0);
    auto it = finals_.find(key);
    if (it == finals_.end()) {
        std::string defines = "#define SAMPLES " + std::to_string(samples) + "\n";
        if (scaled)
            defines += "#define SCALED 1\n";
        const char* names[] = {"BLOOM", "SHARPEN", "GRADE", "LUT", "VIGNETTE"};
        for (int bit = 0; bit < 5; ++bit) {
            if (variant & (1 << bit))
                defines += std::string("#define ") + names[bit] + " 1\n";
        }
        auto program = std::make_unique<GlProgram>();
        if (!program->Build(variant ? "post" : "final", shaders::FINAL_VERTEX,
                            (defines + shaders::FINAL_FRAGMENT).c_str(), gles_))
            program.reset();
        it = finals_.emplace(key, std::move(program)).first;
    }
    return it->second.get();
}

void GlRenderer::DrawPost(const PostSettings& post) {
    int variant = (post.bloom ? 1 : 0) | (post.sharpen ? 2 : 0) | (post.grade ? 4 : 0) | (post.lut ? 8 : 0) |
                  (post.vignette ? 16 : 0);
    // A blur at least this wide (in pixels) hides the half size it is worked out at, which
    // has a quarter of the pixels to blur.
    constexpr float HALF_SIZE_BLUR = 2.0f;
    glm::ivec2 sourceSize = targetSize_;
    if (post.blur && post.blurAmount * static_cast<float>(targetSize_.y) >= HALF_SIZE_BLUR)
        sourceSize = glm::max(targetSize_ / 2, glm::ivec2(1));
    glm::ivec2 pictureSize = PictureScaled() ? targetSize_ : drawable_;
    GlProgram* final = Final(variant, 0, sourceSize != pictureSize);
    if (!final) {
        DrawFinal();
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (PictureScaled())
        EnsureTarget(picture_, targetSize_, GL_RGBA8);
    glm::ivec2 size = targetSize_;
    // The passes read the scene filtered, so it must be one plain image first.
    GLuint source = resolveColor_ ? resolveColor_ : sceneColor_;
    if (resolveInFinal_) {
        EnsureTarget(postSource_, size);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, postSource_.fbo);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = postSource_.texture;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    auto blur = [&](GLuint from, Target& via, Target& into, const glm::ivec2& at, float radiusPixels) {
        // Four steps each side of the middle tap: the taps sit a quarter of the radius apart.
        float step = std::max(radiusPixels / 4.0f, 0.5f);
        blurPass_.Use();
        glUniform1i(blurPass_.Uniform("uSource"), 0);
        glUniform2f(blurPass_.Uniform("uTarget"), static_cast<float>(at.x), static_cast<float>(at.y));
        glBindTexture(GL_TEXTURE_2D, from);
        glUniform2f(blurPass_.Uniform("uStep"), step / static_cast<float>(at.x), 0.0f);
        FullScreen(blurPass_, &via, at);
        glBindTexture(GL_TEXTURE_2D, via.texture);
        glUniform2f(blurPass_.Uniform("uStep"), 0.0f, step / static_cast<float>(at.y));
        FullScreen(blurPass_, &into, at);
    };
    if (post.blur) {
        // The first pass reads the scene between texels: at half size, that averages 2x2.
        EnsureTarget(blurA_, sourceSize);
        EnsureTarget(blurB_, sourceSize);
        blur(source, blurA_, blurB_, sourceSize, post.blurAmount * static_cast<float>(sourceSize.y));
        source = blurB_.texture;
    }
    if (post.bloom) {
        // The glow is worked out at a quarter of the size: wide and cheap.
        glm::ivec2 quarter = glm::max(size / 4, glm::ivec2(1));
        EnsureTarget(glowA_, quarter);
        EnsureTarget(glowB_, quarter);
        brightPass_.Use();
        glUniform1i(brightPass_.Uniform("uSource"), 0);
        glUniform2f(brightPass_.Uniform("uTexel"), 1.0f / static_cast<float>(size.x),
                    1.0f / static_cast<float>(size.y));
        glUniform2f(brightPass_.Uniform("uTarget"), static_cast<float>(quarter.x), static_cast<float>(quarter.y));
        glUniform1f(brightPass_.Uniform("uThreshold"), post.bloomThreshold);
        glBindTexture(GL_TEXTURE_2D, source);
        FullScreen(brightPass_, &glowA_, quarter);
        blur(glowA_.texture, glowB_, glowA_, quarter, 0.02f * static_cast<float>(quarter.y) * 4.0f);
    }

    final->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(final->Uniform("uScene"), 0);
    glUniform1f(final->Uniform("uExposure"), 1.0f);
    glUniform2f(final->Uniform("uScreen"), static_cast<float>(pictureSize.x), static_cast<float>(pictureSize.y));
    if (post.bloom) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, glowA_.texture);
        glUniform1i(final->Uniform("uGlow"), 1);
        glUniform3fv(final->Uniform("uGlowColor"), 1, glm::value_ptr(post.bloomColor * post.bloomAmount));
    }
    if (post.sharpen)
        glUniform1f(final->Uniform("uSharpen"), post.sharpenStrength);
    if (post.grade)
        glUniform1f(final->Uniform("uSaturation"), post.saturation);
    if (post.lut) {
        glActiveTexture(GL_TEXTURE2);
        UploadLut(*post.lut);
        lutKept_ = post.lut;
        glBindTexture(GL_TEXTURE_3D, lutTexture_);
        glUniform1i(final->Uniform("uLut"), 2);
        float n = static_cast<float>(post.lut->size());
        glUniform2f(final->Uniform("uLutScaleOffset"), (n - 1.0f) / n, 0.5f / n);
        glUniform1f(final->Uniform("uLutAmount"), std::clamp(post.lutAmount, 0.0f, 1.0f));
    }
    if (post.vignette)
        glUniform1f(final->Uniform("uVignette"), post.vignetteValue);
    FullScreen(*final, PictureScaled() ? &picture_ : nullptr, pictureSize);
    glBindVertexArray(0);
    Upscale();
    glActiveTexture(GL_TEXTURE0);
    // The scene image is read whole texels by the plain pass, unless it is scaled up.
    if (!resolveInFinal_ && targetSize_ == drawable_) {
        glBindTexture(GL_TEXTURE_2D, resolveColor_ ? resolveColor_ : sceneColor_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}

void GlRenderer::QueueWarmUps() {
    // The variants a scene may want that it has not drawn yet, the likeliest first: few point
    // lights before many, then the final pass with the post passes the level allows, the
    // rest of the point lights, and last the same with fog. Each is drawn once, into one
    // pixel, in the state a scene draws it in, so that the driver compiles it there and then
    // instead of in a scene's first frame.
    warmQueue_.clear();
    auto lit = [&](int points, int fog) {
        for (int matte = 0; matte < 2; ++matte) warmQueue_.push_back({false, points * 4 + fog * 2 + matte});
    };
    for (int points = 0; points <= 4; ++points) lit(points, 0);
    int allowed = 4 | 16 | (quality_.sharpen ? 2 : 0);  // grading and the vignette may ride along at any level
    for (int count = 1; count <= 3; ++count) {
        for (int bits = 1; bits < 32; ++bits) {
            if ((bits & ~allowed) == 0 && __builtin_popcount(static_cast<unsigned>(bits)) == count)
                warmQueue_.push_back({true, bits});
        }
    }
    for (int points = 5; points <= MAX_POINT_LIGHTS; ++points) lit(points, 0);
    for (int points = 0; points <= MAX_POINT_LIGHTS; ++points) lit(points, 1);
    std::reverse(warmQueue_.begin(), warmQueue_.end());  // taken from the back
}

void GlRenderer::WarmNext() {
    // Not in the first scene, which loads the next (the intro the menu: the player waits on
    // it), nor in a scene's first frames; then one variant and a few milliseconds of glyphs
    // a frame.
    if (!warmUp_ || scenesShown_ < 2 || framesInScene_ < WARM_AFTER_FRAMES || (warmQueue_.empty() && !glyphsAhead_))
        return;
    glyphsAhead_ = atlas_.BakeAhead(GLYPH_MS_A_FRAME);
    while (!warmQueue_.empty()) {
        Warm item = warmQueue_.back();
        warmQueue_.pop_back();
        if (WarmOne(item))
            break;
    }
    Quality::ReportRestart();  // a frame that compiles says nothing of the steady frame
}

bool GlRenderer::WarmOne(const Warm& item) {
    if (!warmVao_) {
        // One triangle over the whole target in the mesh's own vertex layout.
        Mesh::Vertex corners[3]{};
        corners[0].position = {-1, -1, 0};
        corners[1].position = {3, -1, 0};
        corners[2].position = {-1, 3, 0};
        for (Mesh::Vertex& v : corners) v.normal = {0, 0, 1};
        glGenVertexArrays(1, &warmVao_);
        glGenBuffers(1, &warmVbo_);
        glBindVertexArray(warmVao_);
        glBindBuffer(GL_ARRAY_BUFFER, warmVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        BindVertexLayout();
        // One instance, laid out as every lit draw's, so that the driver builds the vertex
        // fetch a scene's draws use.
        LitInstance one{};
        one.model = glm::mat4(1.0f);
        one.normalMatrix = glm::mat3(1.0f);
        one.color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        one.surface = glm::vec4(4.0f, 0.0f, 0.0f, 0.0f);
        glGenBuffers(1, &warmInstances_);
        glBindBuffer(GL_ARRAY_BUFFER, warmInstances_);
        glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STATIC_DRAW);
        StepAnInstance();
        PointInstances(warmInstances_, sizeof(LitInstance), 0, true);
    }
    const glm::mat4 identity(1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    bool drawn = false;
    if (!item.final) {
        int points = item.key / 4;
        bool fog = item.key & 2, matte = item.key & 1;
        int key = points * 4 + (fog ? 2 : 0) + (matte ? 1 : 0) + (quality_.shadowTaps <= 1 ? 1 << 8 : 0);
        GlProgram* lit = lit_.count(key) ? nullptr : Lit(points, fog, matte);
        if (lit) {
            EnsureShadowMap();
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
            glViewport(0, 0, targetSize_.x, targetSize_.y);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowMap_);
            lit->Use();
            glUniform1i(lit->Uniform("uShadowMap"), 1);
            glUniformMatrix4fv(lit->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(identity));
            glBindVertexArray(warmVao_);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 1);
            if (!matte) {  // see-through surfaces draw with this variant too, blended
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 1);
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
            }
            glActiveTexture(GL_TEXTURE0);
            drawn = true;
        }
    } else {
        // As Final makes it for a picture of the scene image's own size, without samples.
        GlProgram* final = finals_.count(item.key) ? nullptr : Final(item.key, 0, false);
        GLuint scene = resolveColor_ ? resolveColor_ : sceneColor_;
        if (final && !resolveInFinal_ && scene) {
            BindFinalTarget();
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            final->Use();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, scene);
            glUniform1i(final->Uniform("uScene"), 0);
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            drawn = true;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    return drawn;
}

void GlRenderer::ReportFrame(World& world) {
    // From the last frame drawn to this one: the whole frame, the world's step and the swap
    // included. A new scene's first frames and the frame after a pause start afresh.
    auto now = std::chrono::steady_clock::now();
    if (world.sceneName() != lastScene_ || !framed_) {
        lastScene_ = world.sceneName();
        ++scenesShown_;
        framesInScene_ = 0;
    }
    ++framesInScene_;
    if (framesInScene_ == 1 || world.applicationPaused()) {
        Quality::ReportRestart();
    } else {
        Quality::ReportFrame(std::chrono::duration<double, std::milli>(now - lastFrame_).count());
    }
    framed_ = true;
    lastFrame_ = now;
}

bool GlRenderer::SceneCovered(World& world) const {
    // An opaque image over the whole screen (the veil of a scene change) hides the scene: the
    // frame that loads the next scene need not draw the one it leaves.
    const glm::vec2 screen(drawable_);
    bool covered = false;
    for (Canvas* canvas : Canvas::InDrawOrder(world)) {
        canvas->ForEachInDrawOrder([&](Object& o) {
            const Image* image = o.GetComponent<Image>();
            if (covered || !image || !image->enabled() || image->color.a < 1.0f || image->cornerRadius > 0.0f ||
                image->fillMethod != Image::FillMethod::None)
                return;
            Rect r = RectTransform::ScreenRectOf(o);
            covered = r.min.x <= 0.0f && r.min.y <= 0.0f && r.max.x >= screen.x && r.max.y >= screen.y;
        });
        if (covered)
            return true;
    }
    return false;
}

void GlRenderer::SplitMark(double& into) {
    if (!splitOn_)
        return;
    glFinish();
    auto now = std::chrono::steady_clock::now();
    into += std::chrono::duration<double, std::milli>(now - splitMark_).count();
    splitMark_ = now;
}

void GlRenderer::Render(World& world) {
    if (!ready_ || drawable_.x <= 0 || drawable_.y <= 0)
        return;
    auto began = std::chrono::steady_clock::now();
    splitMark_ = began;
    time_ = static_cast<float>(world.time().time);
    Camera* camera = Camera::Main(world);
    if (camera && SceneCovered(world))
        camera = nullptr;
    ReportFrame(world);
    ApplyQuality();
    if (camera) {
        bool kept = false;
        glm::ivec2 size = Quality::SceneImageSize(drawable_, quality_.renderScale, &kept);
        if (kept && !saidKept_) {
            saidKept_ = true;
            Log::Info("The screen is " + std::to_string(drawable_.x) + "x" + std::to_string(drawable_.y) +
                      " pixels: the scene image is drawn as for one of at most " +
                      std::to_string(Quality::MAX_SCENE_SIDE) + " on its longer side (" + std::to_string(size.x) + "x" +
                      std::to_string(size.y) + " now), the UI at full size");
        }
        // A window resized across the bound changes how the samples are resolved.
        if (ResolvesInFinal(size) != resolveInFinal_) {
            resolveInFinal_ = !resolveInFinal_;
            DropTargets();
        }
        EnsureTargets(size);
        const Light* sun = nullptr;
        for (const Light* l : world.ComponentsOfType<Light>()) {
            if (l->enabled() && l->kind == Light::Kind::Sun && (!sun || l->intensity > sun->intensity))
                sun = l;
        }
        SunSetup setup = SetUpSun(sun, *camera);
        WarmNext();
        if (clearBeforeShadows_) {
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
            ClearScene(*camera);
        }
        if (setup.shadows)
            DrawShadows(world, setup);
        else
            EnsureShadowMap();  // the lit shader samples it either way
        DrawScene(world, *camera, setup);
        PostSettings post = postForced_ ? postForcedSettings_ : GatherPost(world, *camera);
        if (!postForced_) {  // what the level cannot afford is left out; the forced chain is for looking
            post.blur = post.blur && quality_.blur;
            post.bloom = post.bloom && quality_.bloom;
            post.sharpen = post.sharpen && quality_.sharpen;
        }
        if (shadeOnce_) {
            glm::vec2 size(targetSize_);
            RebuildSamples(camera->ProjectionMatrix(size.x / size.y) * camera->ViewMatrix());
        } else if (resolveFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, 0, 0, targetSize_.x, targetSize_.y,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        SplitMark(split_.sceneMs);
        if (post.Any())
            DrawPost(post);
        else
            DrawFinal();
        SplitMark(split_.finalMs);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, drawable_.x, drawable_.y);
        glClearColor(0.08f, 0.07f, 0.06f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ui_->Draw(world, drawable_);
    if (splitOn_) {
        SplitMark(split_.uiMs);
        split_.renderMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        ++split_.frames;
    }
}

std::vector<std::uint8_t> GlRenderer::ReadPixels(glm::ivec2& size) const {
    size = drawable_;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x) * size.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads from the bottom row up.
    std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> line(row);
    for (int y = 0; y < size.y / 2; ++y) {
        std::uint8_t* a = &pixels[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &pixels[static_cast<std::size_t>(size.y - 1 - y) * row];
        std::copy(a, a + row, line.begin());
        std::copy(b, b + row, a);
        std::copy(line.begin(), line.end(), b);
    }
    return pixels;
}

}  // namespace crisp
