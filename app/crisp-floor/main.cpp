// crisp-floor: about 200 lit boxes and one full-screen pass, drawn the plainest way, in the
// window and with the driver crisp uses: a 4x multisampled half-float image resolved and
// put on the screen. Nothing else: no engine, no shadows, no text. It prints the same
// figures as `crisp --stats`, so the two can be set side by side.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "platform/backend/desktop/FrameStats.h"

namespace {

constexpr int BOXES = 200;

const char* const BOX_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";
const char* const BOX_FRAGMENT = R"(#version 330 core
in vec3 vNormal;
uniform vec3 uColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float sun = max(dot(n, normalize(vec3(0.4, 0.8, 0.5))), 0.0);
    fragColor = vec4(uColor * (0.25 + sun), 1.0);
}
)";
const char* const SCREEN_VERTEX = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const SCREEN_FRAGMENT = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = vec4(pow(texture(uImage, vUv).rgb, vec3(1.0 / 2.2)), 1.0); }
)";

GLuint Program(const char* vs, const char* fs) {
    auto compile = [](GLenum kind, const char* source) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    return p;
}

// A unit cube: 6 faces of 2 triangles, position and normal.
std::vector<float> Cube() {
    std::vector<float> v;
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : faces) {
        glm::vec3 n(f[0], f[1], f[2]);
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 w = glm::cross(n, u);
        glm::vec3 c[4] = {n - u - w, n + u - w, n + u + w, n - u + w};
        for (int k : {0, 1, 2, 0, 2, 3}) {
            glm::vec3 p = 0.5f * c[k];
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
    }
    return v;
}

struct Options {
    int width = 540, height = 960, frames = 0;
    bool stats = false;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--stats") {
            o.stats = true;
        } else if (a == "--frames" && i + 1 < argc) {
            o.frames = std::atoi(argv[++i]);
        } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) == 2) {
        } else {
            std::fprintf(stderr,
                         "crisp-floor: unknown option '%s'\nusage: crisp-floor [--size WxH] [--frames N] [--stats]\n",
                         argv[i]);
            return false;
        }
    }
    return o.width > 0 && o.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    crisp::FrameStats stats(std::chrono::steady_clock::now());
    Options o;
    if (!Parse(argc, argv, o))
        return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "crisp-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* window =
        SDL_CreateWindow("crisp-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "crisp-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);

    GLuint box = Program(BOX_VERTEX, BOX_FRAGMENT), screen = Program(SCREEN_VERTEX, SCREEN_FRAGMENT);
    std::vector<float> cube = Cube();
    GLuint vao, vbo, empty;
    glGenVertexArrays(1, &vao);
    glGenVertexArrays(1, &empty);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)), cube.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));

    GLuint msaa, color, depth, resolve, image;
    glGenFramebuffers(1, &msaa);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA16F, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenTextures(1, &image);
    glBindTexture(GL_TEXTURE_2D, image);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolve);
    glBindFramebuffer(GL_FRAMEBUFFER, resolve);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image, 0);

    glm::mat4 viewProjection = glm::perspective(glm::radians(40.0f), float(w) / float(h), 0.1f, 50.0f) *
                               glm::lookAt(glm::vec3(0, 6, 14), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    bool running = true;
    for (int frame = 0; running && (o.frames == 0 || frame < o.frames); ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        }
        float t = static_cast<float>(frame) / 60.0f;
        glBindFramebuffer(GL_FRAMEBUFFER, msaa);
        glViewport(0, 0, w, h);
        glClearColor(0.2f, 0.16f, 0.13f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glUseProgram(box);
        glUniformMatrix4fv(glGetUniformLocation(box, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glBindVertexArray(vao);
        for (int i = 0; i < BOXES; ++i) {
            glm::vec3 at(float(i % 10) - 4.5f, float((i / 10) % 4) - 1.5f, -float(i / 40) * 2.0f);
            glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1.0f), at), t + float(i), glm::vec3(0.3f, 1, 0.2f));
            model = glm::scale(model, glm::vec3(0.6f));
            glUniformMatrix4fv(glGetUniformLocation(box, "uModel"), 1, GL_FALSE, glm::value_ptr(model));
            glUniform3f(glGetUniformLocation(box, "uColor"), 0.9f, 0.6f - 0.002f * float(i), 0.3f);
            glDrawArrays(GL_TRIANGLES, 0, 36);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(screen);
        glBindTexture(GL_TEXTURE_2D, image);
        glBindVertexArray(empty);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
        if (frame == 0)
            glFinish();
        stats.FramePresented();
    }
    if (o.stats)
        std::printf("%s\n", stats.Line().c_str());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
