#pragma once
// A linked GL shader program. Sources are written once, in the common subset of GLSL 3.30
// and GLSL ES 3.00, and get their version header when they are compiled.
#include <epoxy/gl.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace crisp {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // The version line (and default precisions) for desktop GL or GLES.
    static std::string Header(bool gles);

    // Compiles and links; a failure is logged with the compiler's words and returns false.
    bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool gles);
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name);  // -1 when the program has no such uniform
    GLuint id() const { return id_; }

private:
    // Looked up by the caller's own text, so that asking for a location every draw costs no copy.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    GLuint id_ = 0;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> uniforms_;
};

}  // namespace crisp
