#pragma once
// The page the web build runs in (web/index.html, web/shell.js), as the window sees it.
// Natively there is no page: InBrowser() is false and the rest does nothing.
#include <string>

#include <glm/glm.hpp>

namespace crisp::WebPage {

bool InBrowser();
// The box the page gives the canvas, in CSS pixels (the window's points): the whole
// screen of a phone, a portrait box on a wide one. Zero natively.
glm::ivec2 CanvasBox();
// Hands the frame to the browser and returns at its next animation frame: the browser
// presents and paces the frames, as vsync does on the desktop.
void NextFrame();
// Tells the page that the first frame is on screen: the loading bar goes.
void FirstFrameShown();
// Tells the page a figure of the game (the score, the high score): the page keeps the last
// of each in Module.crisp for whoever looks (its test) and says it on the console.
void Publish(const char* name, int value);
// The renderer behind the page's WebGL as the browser names it ("ANGLE (Mesa/X.org, llvmpipe
// ...)"), where GL_RENDERER says only "WebKit WebGL". Empty natively, and where the browser
// keeps it to itself. Asked with the page's context current.
std::string RendererName();

}  // namespace crisp::WebPage
