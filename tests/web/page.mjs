// What the browser test and the frame benchmark share: the local server of the web build,
// a finger on the page, and the renderer behind the page's WebGL.
import { createServer, request as httpRequest } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
                ".json": "application/json", ".mp3": "audio/mpeg", ".data": "application/octet-stream" };

// Serves the folder `site` on a free port of 127.0.0.1; resolves to the server. With
// `boardPort`, /v1/ goes to the leaderboard server on that port, as the deployment's nginx
// proxies it.
export function serve(site, boardPort) {
  const root = site.endsWith(path.sep) ? site : site + path.sep;
  const server = createServer(async (req, res) => {
    if (boardPort && req.url.startsWith("/v1/")) {
      const ahead = httpRequest({ host: "127.0.0.1", port: boardPort, path: req.url, method: req.method,
                                  headers: req.headers }, (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
      ahead.on("error", () => res.writeHead(502).end());
      req.pipe(ahead);
      return;
    }
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                           "Content-Length": body.length, "Cache-Control": "no-store" });
      res.end(body);
    } catch { res.writeHead(404).end(); }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// A finger held on the page at (x, y) for `ms`.
export async function touch(page, x, y, ms = 300) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
  await page.waitForTimeout(ms);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// The renderer behind the page's WebGL 2, as the page itself is told it.
export const webglRenderer = (page) => page.evaluate(() => {
  const gl = document.createElement("canvas").getContext("webgl2");
  if (!gl) return "no WebGL 2";
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  // The question's context would stay in the GPU process beside the game's.
  const lose = gl.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();
  return name;
});
