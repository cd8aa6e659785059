#pragma once
// The web build's GL: WebGL 2 through emscripten's GLES 3 headers, under the name the
// desktop's loader (libepoxy) has, so that the renderer's files are the same on both. The
// one call of the loader's own that the renderer makes is answered from the context's list.
#include <GLES3/gl3.h>
// after gl3.h, whose types it uses
#include <GLES2/gl2ext.h>

#include <cstring>

inline bool epoxy_has_gl_extension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext && std::strcmp(ext, name) == 0)
            return true;
    }
    return false;
}

// Multisampled textures are GL 3.2's and GLES 3.1's: the renderer resolves its samples in
// the final pass only on the desktop's GL, never on GLES, so this is never called here.
#ifndef GL_TEXTURE_2D_MULTISAMPLE
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#endif
inline void glTexImage2DMultisample(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean) {}
