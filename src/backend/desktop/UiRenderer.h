#pragma once
// Draws the canvases over the finished scene: rounded rectangles with fills and outlines,
// and text from the glyph atlas, from one buffer in the canvases' draw order. Shapes and
// text each have a program of their own, drawn in runs: a software rasterizer would
// otherwise shade every pixel both ways.
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <vector>

#include "backend/desktop/FontAtlas.h"
#include "backend/desktop/GlProgram.h"
#include "platform/scene/World.h"
#include "platform/ui/Rect.h"

namespace crisp {

class Image;
class Text;

class UiRenderer {
public:
    UiRenderer(FontAtlas& atlas, bool gles);
    ~UiRenderer();
    bool Init();
    void Draw(World& world, const glm::ivec2& screen);

private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 local;
        glm::vec4 shape;
        glm::vec4 color;
        glm::vec4 outline;
        glm::vec4 params;
        glm::vec4 crop;
    };
    void AddImage(const Rect& rect, const Image& image, float scale, bool pressed);
    void AddText(const Rect& rect, const Text& text, float scale);
    void AddQuad(const Vertex& prototype, const glm::vec2& min, const glm::vec2& max, const glm::vec2& localMin,
                 const glm::vec2& localMax, const glm::vec4& uv);

    FontAtlas& atlas_;
    bool gles_;
    GlProgram shapes_, text_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
};

}  // namespace crisp
