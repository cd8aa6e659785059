// The page around the game's program (crisp.js, crisp.wasm, crisp.data): it checks for
// WebGL 2, shows the download's progress, gives the canvas its box, turns the music back
// into the WAV files the game reads, and keeps the user folder in the browser's storage.
(function () {
  "use strict";
  var USER_DIR = "/crisp";
  var canvas = document.getElementById("canvas");
  var fill = document.getElementById("fill");
  var statusLine = document.getElementById("status");
  var loading = document.getElementById("loading");

  function problem(text) {
    loading.hidden = true;
    document.getElementById("problem-text").textContent = text;
    document.getElementById("problem").hidden = false;
  }

  // Nothing is downloaded without WebGL 2: the game draws with nothing else.
  var probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    problem("This game needs WebGL 2, which this browser does not offer. " +
            "A recent Chrome, Firefox, Safari or Edge has it.");
    return;
  }
  // The probe's context would live beside the game's in the browser's GPU process.
  var lose = probe.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();
  if (typeof WebAssembly !== "object") {
    problem("This game needs WebAssembly, which this browser does not offer.");
    return;
  }

  // The canvas's box in CSS pixels: the whole screen of a phone (or any tall window), a
  // portrait box as tall as a wide screen otherwise.
  function canvasBox() {
    var w = window.innerWidth, h = window.innerHeight;
    if (w > h * 0.75) w = Math.round(h * 0.5625);
    return [Math.max(120, w), Math.max(200, h)];
  }

  // Parts of the download: the program, its data, the music. Each reports its own bytes.
  var parts = {};
  function progress(name, done, total) {
    parts[name] = [done, total];
    var d = 0, t = 0;
    for (var k in parts) { d += parts[k][0]; t += parts[k][1]; }
    if (t > 0) fill.style.width = Math.min(100, Math.round(100 * d / t)) + "%";
    statusLine.textContent = t > 0 ? "Loading… " + Math.round(d / 1048576 * 10) / 10 + " of " +
                                     Math.round(t / 1048576 * 10) / 10 + " MB" : "Loading…";
  }

  function fetchWithProgress(url, name) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ": " + response.status);
      var total = Number(response.headers.get("Content-Length")) || 0;
      if (!response.body || !total) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var out = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            return out.buffer;
          }
          chunks.push(r.value);
          got += r.value.length;
          progress(name, got, total);
          return pump();
        });
      }
      progress(name, 0, total);
      return pump();
    });
  }

  // The music arrives as MP3 and is decoded by the browser at the game's own rate, mono,
  // into the 16-bit WAV files the game's sound reads (the effects come as WAV already).
  function wavOf(samples, rate) {
    var bytes = new ArrayBuffer(44 + samples.length * 2), v = new DataView(bytes);
    function tag(at, s) { for (var i = 0; i < 4; i++) v.setUint8(at + i, s.charCodeAt(i)); }
    tag(0, "RIFF"); v.setUint32(4, 36 + samples.length * 2, true); tag(8, "WAVE");
    tag(12, "fmt "); v.setUint32(16, 16, true); v.setUint16(20, 1, true); v.setUint16(22, 1, true);
    v.setUint32(24, rate, true); v.setUint32(28, rate * 2, true); v.setUint16(32, 2, true);
    v.setUint16(34, 16, true); tag(36, "data"); v.setUint32(40, samples.length * 2, true);
    for (var i = 0; i < samples.length; i++) {
      var s = Math.max(-1, Math.min(1, samples[i]));
      v.setInt16(44 + i * 2, s < 0 ? s * 32768 : s * 32767, true);
    }
    return new Uint8Array(bytes);
  }
  var MUSIC_RATE = 24000;
  var music = fetch("music.json").then(function (r) { return r.json(); }).then(function (names) {
    return Promise.all(names.map(function (name) {
      return fetchWithProgress("music/" + name + ".mp3", name).then(function (mp3) {
        var context = new OfflineAudioContext(1, MUSIC_RATE, MUSIC_RATE);
        return new Promise(function (resolve, reject) { context.decodeAudioData(mp3, resolve, reject); });
      }).then(function (buffer) {
        return { name: name, wav: wavOf(buffer.getChannelData(0), buffer.sampleRate) };
      }).catch(function (e) {
        console.warn("crisp: the music " + name + " could not be decoded (" + e + "); playing without it");
        return null;
      });
    }));
  });

  // A sync asked for while one runs follows it, so the last write always reaches the storage.
  var syncing = false, again = false;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      // A file renamed by the game while the sync ran fails it: the next one finds it.
      if (err) again = true;
      if (again) { again = false; setTimeout(sync, err ? 50 : 0); }
    });
  }

  // ?quality=low|medium|high|auto picks the graphics quality of this visit (for measuring;
  // the settings panel keeps the player's own choice).
  var args = [];
  var query = new URLSearchParams(location.search);
  var quality = query.get("quality");
  if (quality && /^(low|medium|high|auto)$/.test(quality)) args.push("--quality", quality);
  // ?leaderboard=https://HOST[:PORT] (or http://) plays this visit on that crisp-leaderboard
  // server (the settings keep the player's own). The page's own origin needs nothing more;
  // another origin must allow this one, and a page served over https can reach only an
  // https server. Anything else is left out, as the game would refuse it.
  var leaderboard = query.get("leaderboard");
  if (leaderboard && /^https?:\/\/[A-Za-z0-9.-]+(:[0-9]{1,5})?\/?$/.test(leaderboard)) {
    args.push("--leaderboard", leaderboard);
  } else if (leaderboard) {
    console.warn("crisp: ?leaderboard= takes https://HOST[:PORT] or http://; playing on the leaderboard of the settings");
  }

  var startedAt = performance.now();
  window.Module = {
    arguments: args,
    canvas: canvas,
    crisp: {},
    crispCanvasBox: canvasBox,
    crispStorageChanged: sync,
    crispFirstFrame: function () {
      Module.crisp.firstFrameMs = performance.now() - startedAt;
      console.log("crisp: first frame at " + Math.round(Module.crisp.firstFrameMs) + " ms");
      loading.classList.add("gone");
      setTimeout(function () { loading.hidden = true; }, 300);
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) progress("data", Number(m[1]), Number(m[2]));
    },
    instantiateWasm: function (imports, done) {
      fetchWithProgress("crisp.wasm", "wasm").then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
      }).then(function (result) { done(result.instance, result.module); }, function (e) {
        problem("The game could not be loaded (" + e + "). Reloading the page may help.");
      });
      return {};
    },
    preRun: [function () {
      ENV.CRISP_USER_DIR = USER_DIR + "/";
      ENV.CRISP_ASSETS_DIR = "/assets";
      // The save and the preferences live in IndexedDB: loaded before the game starts.
      FS.mkdir(USER_DIR);
      FS.mount(IDBFS, {}, USER_DIR);
      addRunDependency("crisp-storage");
      FS.syncfs(true, function (err) {
        if (err) console.warn("crisp: the browser's storage could not be read: " + err);
        removeRunDependency("crisp-storage");
      });
      addRunDependency("crisp-music");
      music.then(function (tracks) {
        FS.mkdirTree("/assets/audio");
        tracks.forEach(function (t) { if (t) FS.writeFile("/assets/audio/" + t.name + ".wav", t.wav); });
        removeRunDependency("crisp-music");
      });
    }],
    onAbort: function (what) {
      problem("The game stopped (" + what + "). Reloading the page starts it again.");
    }
  };
  // A closed or hidden tab has nothing left unwritten.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && window.FS) sync();
  });

  var script = document.createElement("script");
  script.src = "crisp.js";
  script.onerror = function () { problem("The game could not be loaded. Reloading the page may help."); };
  document.body.appendChild(script);
})();
