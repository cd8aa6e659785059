#include "backend/desktop/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#include <epoxy/gl.h>
#endif

namespace crisp::WebPage {

#ifdef __EMSCRIPTEN__
namespace {
// The frame loop stays the desktop's: it sleeps here (asyncify) until the browser's next
// animation frame, and the browser runs everything else in between.
// It also keeps what the page's test measures: the time of each frame's own work (from the
// last wake to this wait) and the time between frames, in Module.crispFrames.
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    var now = performance.now();
    var f = Module.crispFrames || (Module.crispFrames = {count : 0, workMs : 0, intervalMs : 0, last : 0, woke : 0});
    if (f.woke > 0) {
        f.count++;
        f.workMs += now - f.woke;
        f.intervalMs += now - f.last;
    }
    f.last = now;
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    f.woke = performance.now();
});

EM_JS(int, PageBoxWidth, (), { return Module.crispCanvasBox ? Module.crispCanvasBox()[0] : 0; });
EM_JS(int, PageBoxHeight, (), { return Module.crispCanvasBox ? Module.crispCanvasBox()[1] : 0; });
}  // namespace

bool InBrowser() {
    return true;
}

glm::ivec2 CanvasBox() {
    return {PageBoxWidth(), PageBoxHeight()};
}

void NextFrame() {
    WaitForAnimationFrame();
}

void FirstFrameShown() {
    EM_ASM({
        if (Module.crispFirstFrame)
            Module.crispFirstFrame();
    });
}
void Publish(const char* name, int value) {
    EM_ASM(
        {
            var key = UTF8ToString($0);
            Module.crisp = Module.crisp || {};
            Module.crisp[key] = $1;
            console.log("crisp: " + key + "=" + $1);
        },
        name, value);
}

std::string RendererName() {
    constexpr GLenum UNMASKED_RENDERER = 0x9246;  // WEBGL_debug_renderer_info's
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (!context || !emscripten_webgl_enable_extension(context, "WEBGL_debug_renderer_info"))
        return {};
    const auto* name = reinterpret_cast<const char*>(glGetString(UNMASKED_RENDERER));
    return name ? name : "";
}
#else
bool InBrowser() {
    return false;
}

glm::ivec2 CanvasBox() {
    return {0, 0};
}

void NextFrame() {}

void FirstFrameShown() {}

void Publish(const char*, int) {}

std::string RendererName() {
    return {};
}
#endif

}  // namespace crisp::WebPage
