#include "backend/desktop/GlProgram.h"

#include <vector>

#include "platform/log/Log.h"

namespace crisp {

namespace {
GLuint Compile(const std::string& name, GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> info(static_cast<std::size_t>(length) + 1);
        glGetShaderInfoLog(shader, length, nullptr, info.data());
        Log::Info("Shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                  " did not compile: " + info.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GlProgram::~GlProgram() {
    if (id_)
        glDeleteProgram(id_);
}

std::string GlProgram::Header(bool gles) {
    if (gles)
        return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

bool GlProgram::Build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool gles) {
    std::string header = Header(gles);
    GLuint vs = Compile(name, GL_VERTEX_SHADER, header + vertexBody);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, header + fragmentBody);
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> info(static_cast<std::size_t>(length) + 1);
        glGetProgramInfoLog(program, length, nullptr, info.data());
        Log::Info("Shader " + name + " did not link: " + info.data());
        glDeleteProgram(program);
        return false;
    }
    if (id_)
        glDeleteProgram(id_);
    id_ = program;
    uniforms_.clear();
    return true;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = uniforms_.find(std::string_view(name));
    if (it != uniforms_.end())
        return it->second;
    GLint location = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace crisp
