// The page's frame time in Chromium (Debian's, driven by playwright-core): serves the web
// build, opens it at 390x844, waits for the menu (or starts a game), and prints the mean of
// the program's own work a frame and of the time between frames (Module.crispFrames), with
// the renderer the page's WebGL really got. bench/web-frame.sh runs it beside the native game.
//
//   node frame-bench.mjs [--renderer llvmpipe|llvmpipe-headless|swiftshader] [--scene menu|play]
//                        [--quality low|medium|high|auto] [--seconds N] [--site build/web]
//                        [--desynchronized] [--context KEY=VALUE,...] [--vsync] [--shot FILE] [--trace FILE]
//                        [-- extra Chromium flags...]
//   llvmpipe            Chromium on the X display in DISPLAY, ANGLE on its desktop GL (Mesa's llvmpipe)
//   llvmpipe-headless   headless Chromium, ANGLE on Mesa's EGL without a display
//   swiftshader         headless Chromium on SwiftShader, as the browser test runs it
//   --desynchronized    the page's WebGL context is asked for with desynchronized: true
//   --context K=V,...   the page's WebGL context is asked for with these attributes over the game's own
//                       (true, false, numbers and words: --context alpha=true,powerPreference=low-power)
//   --vsync             Chromium paces the frames itself (60 a second); without it, on llvmpipe, it draws
//                       as fast as it can, as the native game's --no-vsync, but its compositor thread then
//                       polls without a pause and takes its share of the cores
//   --shot FILE         a screenshot of the page after the measured seconds
//   --trace FILE        a Chromium trace (gpu, viz, cc) of the measured seconds, for chrome://tracing
//   CRISP_CHROMIUM      the browser (default: chromium on PATH)
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { writeFile, rm, mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { serve, touch, webglRenderer } from "./page.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
const VIEW = { width: 390, height: 844 };

const opts = { renderer: "llvmpipe", scene: "menu", quality: "low", seconds: 5,
               site: path.join(here, "../../build/web"), desynchronized: false, context: "", vsync: false, trace: "", shot: "",
               extra: [] };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === "--") { opts.extra = process.argv.slice(i + 1); break; }
  if (a === "--desynchronized" || a === "--vsync") { opts[a.slice(2)] = true; continue; }
  const key = a.replace(/^--/, "");
  if (!(key in opts) || i + 1 >= process.argv.length) {
    console.error(`frame-bench: unknown option ${a}`);
    process.exit(2);
  }
  opts[key] = key === "seconds" ? Number(process.argv[++i]) : process.argv[++i];
}
const site = path.resolve(opts.site);

// Chromium's flags for each renderer. The GPU process stays on (no --disable-gpu): it is
// the one that runs ANGLE, whatever ANGLE draws with.
const UNPACED = ["--disable-gpu-vsync", "--disable-frame-rate-limit"];
const COMMON = ["--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--autoplay-policy=no-user-gesture-required"];
const RENDERERS = {
  llvmpipe: { headless: false,
              args: ["--ozone-platform=x11", "--use-gl=angle", "--use-angle=gl", "--ignore-gpu-blocklist"] },
  "llvmpipe-headless": { headless: true,
                         args: ["--headless", "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist"] },
  swiftshader: { headless: true,
                 args: ["--headless", "--disable-gpu", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"] },
};
const renderer = RENDERERS[opts.renderer];
if (!renderer) {
  console.error(`frame-bench: no renderer ${opts.renderer} (${Object.keys(RENDERERS).join(", ")})`);
  process.exit(2);
}

const browserPath = process.env.CRISP_CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const server = await serve(site);
const profile = await mkdtemp(path.join(tmpdir(), "crisp-frame-bench-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: browserPath,
  headless: renderer.headless,
  viewport: VIEW, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  args: [...COMMON, ...renderer.args, ...(opts.vsync || opts.renderer === "swiftshader" ? [] : UNPACED), `--window-size=${VIEW.width},${VIEW.height}`, ...opts.extra],
});
let status = 0;
try {
  const page = context.pages()[0] || await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  let quality = "";
  page.on("console", (m) => {
    if (/^Graphics quality/.test(m.text())) quality = m.text();
    if (process.env.CRISP_WEB_VERBOSE) console.log("[page]", m.text());
  });
  const asked = {};
  if (opts.desynchronized) asked.desynchronized = true;
  for (const pair of opts.context.split(",").filter(Boolean)) {
    const [key, value] = pair.split("=");
    asked[key] = value === "true" ? true : value === "false" ? false : isNaN(Number(value)) ? value : Number(value);
  }
  if (Object.keys(asked).length) {
    await page.addInitScript((over) => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, attrs) {
        if (type === "webgl2") attrs = Object.assign({}, attrs, over);
        return getContext.call(this, type, attrs);
      };
    }, asked);
  }
  await page.goto(`http://127.0.0.1:${server.address().port}/?quality=${opts.quality}`);
  await page.waitForFunction(() => window.Module && Module.crisp && Module.crisp.firstFrameMs > 0, null,
                             { timeout: 120000 });
  const gpu = await webglRenderer(page);
  // What the game's canvas got: its context's attributes, and its backing store beside its box on the page.
  const canvas = await page.evaluate(() => {
    const c = Module.canvas, box = c.getBoundingClientRect();
    return { attributes: c.getContext("webgl2").getContextAttributes(), backing: `${c.width}x${c.height}`,
             css: `${box.width}x${box.height}` };
  });
  // The intro hands over to the menu and the quality auto settles in the first seconds.
  await page.waitForTimeout(3000);
  if (opts.scene === "play") {
    await touch(page, VIEW.width / 2, VIEW.height * 0.755);
    await page.waitForTimeout(2500);
    await touch(page, VIEW.width / 2, VIEW.height * 0.7);
    await page.waitForTimeout(1500);
  }
  let tracing = null;
  if (opts.trace) {
    tracing = await page.context().newCDPSession(page);
    await tracing.send("Tracing.start", {
      transferMode: "ReturnAsStream",
      traceConfig: { includedCategories: ["gpu", "viz", "cc", "benchmark", "toplevel", "blink", "v8", "disabled-by-default-devtools.timeline"] },
    });
  }
  await page.evaluate(() => { Object.assign(Module.crispFrames, { count: 0, workMs: 0, intervalMs: 0 }); });
  await page.waitForTimeout(opts.seconds * 1000);
  const f = await page.evaluate(() => Object.assign({}, Module.crispFrames));
  if (opts.shot) await page.screenshot({ path: opts.shot });
  if (tracing) {
    const done = new Promise((resolve) => tracing.once("Tracing.tracingComplete", resolve));
    await tracing.send("Tracing.end");
    const { stream } = await done;
    let text = "";
    for (;;) {
      const chunk = await tracing.send("IO.read", { handle: stream });
      text += chunk.base64Encoded ? Buffer.from(chunk.data, "base64").toString() : chunk.data;
      if (chunk.eof) break;
    }
    await writeFile(opts.trace, text);
    console.log(`trace ${opts.trace}`);
  }
  console.log(`renderer ${opts.renderer}: ${gpu}`);
  if (quality) console.log(`page: ${quality}`);
  console.log(`canvas: ${canvas.backing} in a box of ${canvas.css} CSS pixels, context ${JSON.stringify(canvas.attributes)}`);
  console.log(`page ${opts.scene} quality=${opts.quality} ` +
              `frames=${f.count} work_ms=${(f.workMs / f.count).toFixed(2)} interval_ms=${(f.intervalMs / f.count).toFixed(2)}`);
  if (errors.length) { console.error("page errors:\n" + errors.join("\n")); status = 1; }
} catch (e) {
  console.error("frame-bench: " + e.message);
  status = 1;
} finally {
  await context.close();
  server.close();
  await rm(profile, { recursive: true, force: true });
}
process.exit(status);
