#pragma once
// Lays text out in lines for drawing: breaks at '\n' and, given a width, between words;
// places each line by the alignment within a box.
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "backend/desktop/FontAtlas.h"
#include "platform/ui/TextAnchor.h"

namespace crisp {

class TextLayout {
public:
    struct Quad {
        glm::vec2 min, max;  // pixels from the box's top-left corner, y down
        glm::vec4 uv;        // u0, v0, u1, v1
    };

    // `emSize`: pixels per em. `wrapWidth` <= 0: lines break only at '\n'. A box of size 0
    // puts the alignment's point of the text at the origin.
    static std::vector<Quad> Build(FontAtlas& atlas, std::string_view text, FontWeight weight, float emSize,
                                   float wrapWidth, TextAnchor alignment, const glm::vec2& box);
};

}  // namespace crisp
