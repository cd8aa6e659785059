#include "backend/desktop/UiRenderer.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "backend/desktop/Shaders.h"
#include "backend/desktop/TextLayout.h"
#include "platform/object/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace crisp {

namespace {
constexpr float NO_CROP = 1e9f;
constexpr float PRESSED_SHADE = 0.82f;  // a held button darkens by this much
}  // namespace

UiRenderer::UiRenderer(FontAtlas& atlas, bool gles) : atlas_(atlas), gles_(gles) {}

UiRenderer::~UiRenderer() {
    if (vbo_)
        glDeleteBuffers(1, &vbo_);
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::Init() {
    if (!shapes_.Build("ui shapes", shaders::UI_VERTEX,
                       (std::string("#define TEXT 0\n") + shaders::UI_FRAGMENT).c_str(), gles_) ||
        !text_.Build("ui text", shaders::UI_VERTEX, (std::string("#define TEXT 1\n") + shaders::UI_FRAGMENT).c_str(),
                     gles_))
        return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    auto attribute = [](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, local));
    attribute(2, 4, offsetof(Vertex, shape));
    attribute(3, 4, offsetof(Vertex, color));
    attribute(4, 4, offsetof(Vertex, outline));
    attribute(5, 4, offsetof(Vertex, params));
    attribute(6, 4, offsetof(Vertex, crop));
    glBindVertexArray(0);
    return true;
}

void UiRenderer::AddQuad(const Vertex& prototype, const glm::vec2& min, const glm::vec2& max, const glm::vec2& localMin,
                         const glm::vec2& localMax, const glm::vec4& uv) {
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
        Vertex v = prototype;
        glm::vec2 t = corners[k];
        v.position = min + (max - min) * t;
        v.local = localMin + (localMax - localMin) * t;
        if (v.params.x > 0.5f)
            v.params = {v.params.x, v.params.y, uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y};
        vertices_.push_back(v);
    }
}

void UiRenderer::AddImage(const Rect& rect, const Image& image, float scale, bool pressed) {
    glm::vec2 half = 0.5f * rect.size();
    if (half.x <= 0 || half.y <= 0)
        return;
    // An invisible image (a hit area, a faded-out card) would still cost the shader over
    // all of its pixels: on a software renderer a full-screen tap area is a frame's worth.
    if (image.color.a <= 0.0f && (image.outlineColor.a <= 0.0f || image.outlineWidth <= 0.0f))
        return;
    glm::vec4 color = image.color;
    if (pressed)
        color = glm::vec4(glm::vec3(color) * PRESSED_SHADE, color.a);
    Vertex v{};
    float radius = std::min(image.cornerRadius * scale, std::min(half.x, half.y));
    v.shape = {half, radius, 1.0f};
    v.color = color;
    v.outline = image.outlineColor;
    v.params = {0.0f, image.outlineColor.a > 0 ? image.outlineWidth * scale : 0.0f, 0, 0};
    v.crop = {-NO_CROP, -NO_CROP, NO_CROP, NO_CROP};
    float fill = image.fillAmount();
    if (image.fillMethod != Image::FillMethod::None) {
        if (fill <= 0.0f)
            return;
        int axis = image.fillMethod == Image::FillMethod::Horizontal ? 0 : 1;
        float length = 2.0f * half[axis] * fill;
        if (image.fillOrigin == Image::FillOrigin::Start)
            v.crop[axis + 2] = -half[axis] + length;
        else
            v.crop[axis] = half[axis] - length;
    }
    // One pixel of margin gives the edge room to fade out smoothly.
    glm::vec2 margin(1.0f);
    AddQuad(v, rect.min - margin, rect.max + margin, -half - margin, half + margin, {});
}

void UiRenderer::AddText(const Rect& rect, const Text& text, float scale) {
    if (text.text.empty())
        return;
    float em = text.fontSize * scale;
    std::vector<TextLayout::Quad> quads = TextLayout::Build(
        atlas_, text.text, text.weight, em, text.wrap ? rect.size().x : 0.0f, text.alignment, rect.size());
    if (quads.empty())
        return;
    float fieldPerScreenPixel = FontAtlas::FIELD_PER_PIXEL * FontAtlas::BAKE_EM / std::max(em, 1e-3f);
    auto pass = [&](const glm::vec4& color, const glm::vec2& offset, float outlineField, float blur) {
        Vertex v{};
        v.shape = {0, 0, 0, blur};
        v.color = color;
        v.outline = text.outlineColor;
        v.params = {1.0f, outlineField, 0, 0};
        v.crop = {-NO_CROP, -NO_CROP, NO_CROP, NO_CROP};
        // A glyph's quad holds its whole field, but the shader shows it only as far out as the
        // outline, the blur and the edge's smoothing reach (0.75 of the field's change across
        // a screen pixel on both axes, at most 1.1 times its change along the steepest way;
        // 1.5 is allowed): the rest of the margin would be shaded for nothing, a large share
        // of the pixels of small text. One atlas pixel is kept for the filtering.
        float reach = (outlineField + blur + 1.5f * fieldPerScreenPixel) / FontAtlas::FIELD_PER_PIXEL + 1.0f;
        float trim = std::max(static_cast<float>(FontAtlas::PADDING) - reach, 0.0f);
        glm::vec2 inset(trim * em / FontAtlas::BAKE_EM);
        glm::vec4 uvInset = glm::vec4(1.0f, 1.0f, -1.0f, -1.0f) * (trim / FontAtlas::SIZE);
        for (const TextLayout::Quad& q : quads) {
            AddQuad(v, rect.min + offset + q.min + inset, rect.min + offset + q.max - inset, {}, {}, q.uv + uvInset);
        }
    };
    float outline = text.outlineColor.a > 0 ? std::min(text.outlineWidth * scale * fieldPerScreenPixel, 0.45f) : 0.0f;
    if (text.shadowColor.a > 0) {
        glm::vec4 shadow = text.shadowColor;
        pass(shadow, text.shadowOffset * scale, 0.0f, std::min(3.0f * scale * fieldPerScreenPixel, 0.3f));
    }
    pass(text.color, glm::vec2(0), outline, 0.0f);
}

void UiRenderer::Draw(World& world, const glm::ivec2& screen) {
    vertices_.clear();
    for (Canvas* canvas : Canvas::InDrawOrder(world)) {
        float scale = canvas->ScaleFactor();
        canvas->ForEachInDrawOrder([&](Object& o) {
            const Image* image = o.GetComponent<Image>();
            const Text* text = o.GetComponent<Text>();
            if (!(image && image->enabled()) && !(text && text->enabled()))
                return;
            Rect rect = RectTransform::ScreenRectOf(o);
            if (image && image->enabled()) {
                const Button* button = o.GetComponent<Button>();
                AddImage(rect, *image, scale, button && button->pressed());
            }
            if (text && text->enabled())
                AddText(rect, *text, scale);
        });
    }
    if (vertices_.empty())
        return;
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour as straight alpha, coverage kept so the back buffer reads back opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (GlProgram* p : {&shapes_, &text_}) {
        p->Use();
        glUniform2f(p->Uniform("uScreen"), static_cast<float>(screen.x), static_cast<float>(screen.y));
        glUniform1i(p->Uniform("uAtlas"), 0);
    }
    atlas_.Bind(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    // Each run of quads of one kind in one draw, in order.
    std::size_t start = 0;
    while (start < vertices_.size()) {
        bool text = vertices_[start].params.x > 0.5f;
        std::size_t end = start;
        while (end < vertices_.size() && (vertices_[end].params.x > 0.5f) == text) end += 6;
        (text ? text_ : shapes_).Use();
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(end - start));
        start = end;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace crisp
