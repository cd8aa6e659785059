#include "backend/desktop/TextLayout.h"

namespace crisp {

namespace {
struct Line {
    std::vector<std::uint32_t> chars;
    float width = 0;  // em
};

float Advance(FontAtlas& atlas, FontWeight weight, const std::vector<std::uint32_t>& chars, std::size_t from,
              std::size_t to) {
    float w = 0;
    for (std::size_t i = from; i < to; ++i) {
        w += atlas.Get(weight, chars[i]).advance;
        if (i + 1 < to)
            w += atlas.Kerning(weight, chars[i], chars[i + 1]);
    }
    return w;
}

std::vector<Line> BreakLines(FontAtlas& atlas, const std::vector<std::uint32_t>& chars, FontWeight weight,
                             float wrapEm) {
    std::vector<Line> lines(1);
    float space = atlas.Get(weight, ' ').advance;
    std::size_t i = 0;
    while (i < chars.size()) {
        if (chars[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        if (chars[i] == ' ') {  // spaces go where they are unless a break swallows them
            Line& line = lines.back();
            line.chars.push_back(' ');
            line.width += space;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < chars.size() && chars[end] != ' ' && chars[end] != '\n') ++end;
        float word = Advance(atlas, weight, chars, i, end);
        Line* line = &lines.back();
        if (wrapEm > 0 && line->width + word > wrapEm) {
            // Break before the word; the spaces before it vanish into the break.
            std::size_t kept = line->chars.size();
            float trailing = 0;
            while (kept > 0 && line->chars[kept - 1] == ' ') {
                --kept;
                trailing += space;
            }
            if (kept > 0) {
                line->chars.resize(kept);
                line->width -= trailing;
                lines.emplace_back();
                line = &lines.back();
            }
        }
        line->chars.insert(line->chars.end(), chars.begin() + static_cast<std::ptrdiff_t>(i),
                           chars.begin() + static_cast<std::ptrdiff_t>(end));
        line->width += word;
        i = end;
    }
    return lines;
}
}  // namespace

std::vector<TextLayout::Quad> TextLayout::Build(FontAtlas& atlas, std::string_view text, FontWeight weight,
                                                float emSize, float wrapWidth, TextAnchor alignment,
                                                const glm::vec2& box) {
    std::vector<Quad> quads;
    if (text.empty() || emSize <= 0)
        return quads;
    std::vector<std::uint32_t> chars = DecodeUtf8(text);
    std::vector<Line> lines = BreakLines(atlas, chars, weight, wrapWidth > 0 ? wrapWidth / emSize : 0.0f);
    const FontAtlas::Metrics& m = atlas.metrics(weight);
    float blockHeight = (m.ascent + m.descent + m.lineHeight * static_cast<float>(lines.size() - 1)) * emSize;
    float top = (box.y - blockHeight) * VerticalFraction(alignment);
    float across = HorizontalFraction(alignment);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        float x = (box.x - line.width * emSize) * across;
        float baseline = top + (m.ascent + m.lineHeight * static_cast<float>(n)) * emSize;
        for (std::size_t i = 0; i < line.chars.size(); ++i) {
            const FontAtlas::Glyph& g = atlas.Get(weight, line.chars[i]);
            if (g.visible) {
                quads.push_back({{x + g.x0 * emSize, baseline + g.y0 * emSize},
                                 {x + g.x1 * emSize, baseline + g.y1 * emSize},
                                 {g.u0, g.v0, g.u1, g.v1}});
            }
            x += g.advance * emSize;
            if (i + 1 < line.chars.size())
                x += atlas.Kerning(weight, line.chars[i], line.chars[i + 1]) * emSize;
        }
    }
    return quads;
}

}  // namespace crisp
