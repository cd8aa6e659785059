// The web build in headless Chromium (Debian's, driven by playwright-core): the page loads
// and draws, a touch starts a game and taps until one scores, the game ends, and after a
// reload the high score is still there (the browser's storage). The page plays on a
// crisp-leaderboard server of its own (a fresh SQLite store, reached through this test's
// server at the page's own origin, as nginx serves the page and proxies /v1/): the game's
// score must reach that server's table. Screenshots of the start, the game and its end must
// not be blank. Prints the figures the build is held to: the time to the first frame and
// the frame times.
//
//   node browser-test.mjs [build/web folder]
//   CRISP_CHROMIUM   the browser (default: chromium on PATH)
//   CRISP_SHOTS      where the screenshots go (default: /tmp/web-shots)
//   CRISP_LEADERBOARD_SERVER  the native server (default: the release build's)
import { chromium } from "playwright-core";
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, rm, mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { request as httpRequest } from "node:http";
import assert from "node:assert/strict";
import { serve, touch, webglRenderer } from "./page.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
const site = path.resolve(process.argv[2] || path.join(here, "../../build/web"));
const shots = process.env.CRISP_SHOTS || "/tmp/web-shots";
const browserPath = process.env.CRISP_CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const VIEW = { width: 390, height: 844 };
const boardServer = process.env.CRISP_LEADERBOARD_SERVER ||
  path.resolve(here, "../../build/release/app/crisp-leaderboard/crisp-leaderboard");

// The leaderboard server on a free port with a fresh store; resolves to its port.
function startBoard(folder) {
  const child = spawn(boardServer, ["--listen", "127.0.0.1:0", "--db", path.join(folder, "board.sqlite"),
                                    "--threads", "0", "--loops", "1"], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    child.on("error", reject);
    child.on("exit", (code) => reject(new Error(`crisp-leaderboard ended (${code}) before it listened`)));
    child.stdout.on("data", (d) => {
      out += d;
      const m = /listening on [^:\s]+:(\d+)/.exec(out);
      if (m) resolve({ child, port: Number(m[1]) });
    });
  });
}

// A GET of the leaderboard server's own, its JSON body.
function askBoard(port, target) {
  return new Promise((resolve, reject) => {
    httpRequest({ host: "127.0.0.1", port, path: target }, (res) => {
      let body = "";
      res.on("data", (d) => { body += d; });
      res.on("end", () => { try { resolve(JSON.parse(body)); } catch (e) { reject(e); } });
    }).on("error", reject).end();
  });
}

// A screenshot's spread of brightness, worked out by the page itself from the PNG: a blank or
// one-coloured picture has next to none.
async function brightnessSpread(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width; c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let n = 0, sum = 0, sq = 0;
    for (let i = 0; i < d.length; i += 16) {
      const y = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
      n++; sum += y; sq += y * y;
    }
    const mean = sum / n;
    return Math.sqrt(sq / n - mean * mean);
  }, png.toString("base64"));
}

async function shot(page, name) {
  const file = path.join(shots, name + ".png");
  const png = await page.screenshot({ path: file });
  const spread = await brightnessSpread(page, png);
  console.log(`shot ${file} spread=${spread.toFixed(1)}`);
  assert.ok(spread > 8, `${name}: the picture is blank (brightness spread ${spread.toFixed(1)})`);
  return spread;
}

const figures = (page) => page.evaluate(() => Object.assign({}, window.Module && Module.crisp));
const firstFrame = (page) => page.waitForFunction(() => window.Module && Module.crisp && Module.crisp.firstFrameMs > 0,
                                                  null, { timeout: 60000 });
async function frameTimes(page, ms) {
  await page.evaluate(() => { if (Module.crispFrames) Object.assign(Module.crispFrames, { count: 0, workMs: 0, intervalMs: 0 }); });
  await page.waitForTimeout(ms);
  return page.evaluate(() => { const f = Module.crispFrames; return { frames: f.count, workMs: f.workMs / f.count, intervalMs: f.intervalMs / f.count }; });
}

const profile = await mkdtemp(path.join(tmpdir(), "crisp-chromium-"));
let board = null;
if (existsSync(boardServer)) board = await startBoard(profile);
else console.log(`leaderboard: skipped, no server at ${boardServer} (build the release build, or set CRISP_LEADERBOARD_SERVER)`);
const server = await serve(site, board && board.port);
const origin = `http://127.0.0.1:${server.address().port}`;
// The page asks its own origin for the leaderboard: no other origin, so no CORS.
const url = board ? `${origin}/?leaderboard=${encodeURIComponent(origin)}` : `${origin}/`;
await mkdir(shots, { recursive: true });
const context = await chromium.launchPersistentContext(profile, {
  executablePath: browserPath,
  headless: true,
  viewport: VIEW, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  // The page's WebGL goes through ANGLE to Mesa's EGL, headless: llvmpipe, the software
  // renderer the native game draws on, ten times faster here than Chromium's SwiftShader,
  // which stays the fallback where Mesa's EGL is missing.
  args: ["--headless", "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist", "--enable-unsafe-swiftshader",
         "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
});
const failures = [];
const page = context.pages()[0] || await context.newPage();
try {
  page.on("console", (m) => { if (process.env.CRISP_WEB_VERBOSE) console.log("[page]", m.text()); });
  page.on("pageerror", (e) => failures.push("page error: " + (e.stack || e.message)));

  // The first load: a fresh storage, the menu.
  const began = Date.now();
  await page.goto(url);
  await firstFrame(page);
  const start = await figures(page);
  console.log(`first_frame_ms=${start.firstFrameMs.toFixed(0)} (page load to the first frame shown; wall ${Date.now() - began} ms)`);
  console.log("webgl renderer: " + await webglRenderer(page));
  assert.equal(start.highScore, 0, "a fresh storage starts with no high score");
  await page.waitForTimeout(1500);
  await shot(page, "start");
  const menu = await frameTimes(page, 4000);
  console.log(`menu frames=${menu.frames} work_ms=${menu.workMs.toFixed(2)} interval_ms=${menu.intervalMs.toFixed(2)}`);

  // The play button, then one-touch taps until a tap scores. The lever reaches the green
  // about 1.5 s after a toast goes in, so the taps come between 0.9 and 2 s apart.
  await touch(page, VIEW.width / 2, VIEW.height * 0.755);
  await page.waitForTimeout(2500);
  // A first game opens with how to play; its button sits where a tap in the game lands too.
  await touch(page, VIEW.width / 2, VIEW.height * 0.7);
  await page.waitForTimeout(1500);
  let scored = 0;
  for (let i = 0; i < 60 && !scored; i++) {
    await touch(page, VIEW.width / 2, VIEW.height * 0.6, 150);
    await page.waitForTimeout(750 + (i % 7) * 180);
    scored = (await figures(page)).score || 0;
  }
  assert.ok(scored > 0, "no tap scored in 60 taps");
  console.log(`scored ${scored}`);
  const play = await frameTimes(page, 3000);
  console.log(`play frames=${play.frames} work_ms=${play.workMs.toFixed(2)} interval_ms=${play.intervalMs.toFixed(2)}`);
  await shot(page, "play");

  // Quick taps, most of them off the green: one burns the toast and the game ends.
  for (let i = 0; i < 40 && (await figures(page)).gameOverScore === undefined; i++) {
    await touch(page, VIEW.width / 2, VIEW.height * 0.6, 120);
    await page.waitForTimeout(250);
  }
  await page.waitForFunction(() => Module.crisp.gameOverScore !== undefined, null, { timeout: 10000 });
  const over = await figures(page);
  console.log(`game over: score ${over.gameOverScore}, high score ${over.highScore}`);
  assert.ok(over.highScore >= scored, "the high score takes the game's score");
  if (board) {
    // The page's fetch signed in and sent the score: the server's own table has it.
    let rows = [];
    for (let i = 0; i < 40 && !rows.some((r) => r.score === over.highScore); i++) {
      if (i) await page.waitForTimeout(250);
      rows = (await askBoard(board.port, "/v1/top?board=alltime&n=10")).rows || [];
    }
    console.log(`leaderboard: the server's table ${JSON.stringify(rows)}`);
    assert.ok(rows.some((r) => r.score === over.highScore),
              `the high score ${over.highScore} did not reach the leaderboard server`);
  }
  await page.waitForTimeout(2000);
  await shot(page, "gameover");

  // Reloaded, the game finds its high score in the browser's storage.
  await page.reload();
  await firstFrame(page);
  const again = await figures(page);
  console.log(`after reload: high score ${again.highScore}, first_frame_ms=${again.firstFrameMs.toFixed(0)}`);
  assert.equal(again.highScore, over.highScore, "the high score is kept across a reload");
  await page.waitForTimeout(1500);
  await shot(page, "reloaded");
} catch (e) {
  failures.push(e.message);
  await page.screenshot({ path: path.join(shots, "failure.png") }).catch(() => {});
  console.error(`the page as it was: ${path.join(shots, "failure.png")}`);
} finally {
  await context.close();
  server.close();
  if (board) board.child.kill();
  await rm(profile, { recursive: true, force: true });
}
if (failures.length) {
  for (const f of failures) console.error("FAIL: " + f);
  process.exit(1);
}
console.log("web test: passed");
