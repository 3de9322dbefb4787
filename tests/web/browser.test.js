// The browser build in the system's Chromium, served by the game server on loopback:
//   node browser.test.js http://127.0.0.1:PORT/ GOLDEN_DIR [SERVER_LOG]
// The page loads behind its loading bar and reports its first frame; the start screen and
// the map look like the desktop's pictures of them (compared loosely: the same renderer on
// another GL, animations caught at another moment); a click on Play reaches the map; level
// 1, opened with a click, plays to its end dialog (the game's own player makes the moves
// and presses the dialogs' buttons) and its result reaches the server (its request log,
// when given, shows the uploads); sound stays silent until the first click and then plays;
// after a reload the progress is still there; a finger's tap works as a click, Escape as
// the back key, and a window turned wide shows the landscape layout; and the console shows
// no error at any point.
// Prints the figures it measured.
"use strict";
const fs = require("fs");
const path = require("path");
const { chromium } = require("playwright-core");

const [, , baseUrl, goldenDir, serverLog] = process.argv;
if (!baseUrl || !goldenDir) {
  console.error("usage: node browser.test.js URL GOLDEN_DIR");
  process.exit(2);
}

// The desktop's pictures are taken at this size; the page gets a window of the same.
const viewport = { width: 360, height: 640 };
// Loose likeness: the share of pixels differing by more than `far` in some channel. The
// same screens differ in well under 1% of their pixels (twinkling stars, a sparkle); the
// start screen still loading differs in about 11%, the map from the start screen in 90%.
const far = 64;
const likeShare = 0.03;

const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
  return ok;
}

// Compares two PNGs inside a blank page (the browser decodes them): the share of pixels
// that differ by more than `far` in any channel.
async function farShare(helper, pngA, pngB) {
  return helper.evaluate(async ([a, b, far]) => {
    const load = async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    const x = await load(a), y = await load(b);
    if (x.width !== y.width || x.height !== y.height) return 1;
    let off = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      if (Math.abs(x.data[i] - y.data[i]) > far || Math.abs(x.data[i + 1] - y.data[i + 1]) > far ||
          Math.abs(x.data[i + 2] - y.data[i + 2]) > far) {
        ++off;
      }
    }
    return off / (x.width * x.height);
  }, [pngA.toString("base64"), pngB.toString("base64"), far]);
}

function golden(name) {
  return fs.readFileSync(path.join(goldenDir, name + ".png"));
}

// Takes pictures until one is like the golden picture (the screen may still be on its way);
// the best share seen is reported.
async function waitForLikeness(page, helper, name, seconds) {
  const want = golden(name);
  let best = 1;
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const shot = await page.screenshot();
    const share = await farShare(helper, shot, want);
    best = Math.min(best, share);
    if (share <= likeShare) {
      fs.writeFileSync(path.join(outDir, name + ".png"), shot);
      return share;
    }
    await page.waitForTimeout(250);
  }
  return best;
}

const outDir = process.env.MORSELMAW_WEB_OUT || fs.mkdtempSync("/tmp/morselmaw-web-");

async function readSaved(page) {
  return page.evaluate(() => {
    try {
      return FS.readFile("/save/config.1.6.xml", { encoding: "utf8" });
    } catch (e) {
      return "";
    }
  });
}

function configValue(xml, name) {
  const m = new RegExp("<" + name + ">([^<]*)</" + name + ">").exec(xml);
  return m ? m[1] : null;
}

(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.MORSELMAW_CHROMIUM || "/usr/bin/chromium",
    // WebGL on the CPU: no GPU is needed and every machine draws the same.
    // The driver lets pages sound without a gesture: the silence before the first click
    // is the game's own doing.
    args: ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, hasTouch: true });
  const helper = await context.newPage();
  const page = await context.newPage();
  const errors = [];
  const analytics = [];
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
    const a = /^morselmaw analytics: (.*)$/.exec(m.text());
    if (a) analytics.push(JSON.parse(a[1])[0]);
  });
  page.on("pageerror", (e) => errors.push(String(e)));

  try {
    // ---- loading and the first frame ----
    // The game plays the hinted moves itself and presses the level dialogs' buttons.
    const url = baseUrl + "?autoplay=1&seed=7";
    await page.goto(url);
    check(await page.isVisible("#loading"), "the loading bar shows while the package downloads");
    await page.waitForFunction(() => window.morselmawStats && window.morselmawStats.frames > 0,
                               null, { timeout: 90000 });
    const first = await page.evaluate(() => window.morselmawStats.firstFrameMs);
    check(first > 0, "the engine reports its first frame");
    check(await page.evaluate(() => parseFloat(document.getElementById("fill").style.width)) === 100,
          "the loading bar followed the download to its end");
    check(!(await page.isVisible("#loading")), "the loading bar is gone once the game draws");
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return [c.width, c.height];
    });
    check(canvas[0] === viewport.width && canvas[1] === viewport.height,
          "the canvas fills the window (" + canvas.join("x") + ")");

    // ---- the start screen, Play, the map ----
    const start = await waitForLikeness(page, helper, "start-portrait", 30);
    check(start <= likeShare, "the start screen looks like the desktop's (" +
          (100 * start).toFixed(1) + "% of pixels far off)");
    const map = golden("map-portrait");
    check(await farShare(helper, await page.screenshot(), map) > likeShare,
          "the likeness test tells the start screen from the map");
    const audioState = () => page.evaluate(() => {
      const a = window.morselmawAudio;
      return a ? { state: a.ctx.state, decoded: a.buffers.size, song: a.song && a.song.path,
                   loops: !!(a.song && a.song.loop) } : null;
    });
    const before = await audioState();
    check(before !== null && before.state === "suspended" && before.song !== null,
          "the music is asked for but silent before the first click (" + JSON.stringify(before) + ")");
    // The Play button of the start screen.
    await page.mouse.click(180, 436);
    const onMap = await waitForLikeness(page, helper, "map-portrait", 20);
    check(onMap <= likeShare, "a click on Play reaches the map (" + (100 * onMap).toFixed(1) +
          "% of pixels far off)");
    check(analytics.includes("playAction"), "the analytics event of Play reaches the console");
    const after = await audioState();
    check(after.state === "running" && after.loops, "after the click the looping music sounds (" +
          JSON.stringify(after) + ")");

    // ---- a level to its end dialog ----
    const savesBefore = await page.evaluate(() => (window.morselmawStorage || {}).saves || 0);
    await page.mouse.click(177, 290);  // level 1 on the map
    let fps = [];
    const levelEnd = Date.now() + 150000;
    while (Date.now() < levelEnd && !analytics.includes("levelEnd")) {
      await page.waitForTimeout(1000);
      if (analytics.includes("levelStart")) fps.push(await page.evaluate(() => window.morselmawStats.fps));
    }
    check(analytics.includes("levelStart"), "the click on level 1 starts it");
    check(analytics.includes("levelEnd"), "the level is played to its end");
    // The end dialog stands until the player presses its button (here the game's player,
    // after a second): the level's result is then stored.
    const won = analytics.includes("levelWon");
    await page.waitForFunction((n) => window.morselmawStorage && window.morselmawStorage.saves > n,
                               savesBefore, { timeout: 30000 });
    await page.waitForTimeout(3000);
    const saved = await readSaved(page);
    check(saved.length > 0, "the configuration is in the writable directory");
    const maxLevel = configValue(saved, "max_level");
    const sounds = await audioState();
    check(sounds.decoded >= 3, "the level's effects were decoded and played (" + sounds.decoded +
          " sounds)");
    if (serverLog) {
      // The game registered and uploaded the level's result through the page's fetch.
      const waitLog = Date.now() + 20000;
      let log = "";
      while (Date.now() < waitLog) {
        log = fs.readFileSync(serverLog, "utf8");
        if (/POST \/m\/flush\.php 200/.test(log)) break;
        await page.waitForTimeout(500);
      }
      check(/GET \/m\/app_open\.php 200/.test(log), "the game registered with the server");
      check(/POST \/m\/flush\.php 200/.test(log), "the level's result reached the server");
    }
    check(won, "the game's player wins level 1");
    check(maxLevel === "2", "winning level 1 opens level 2 (max_level " + maxLevel + ")");

    // ---- reload: the progress is still there ----
    await page.waitForFunction(() => !window.morselmawStorage.busy, null, { timeout: 30000 });
    await page.reload();
    await page.waitForFunction(() => window.morselmawStats && window.morselmawStats.frames > 0,
                               null, { timeout: 90000 });
    const again = await readSaved(page);
    check(configValue(again, "max_level") === maxLevel && maxLevel !== null,
          "after a reload the saved progress is read back (max_level " +
          configValue(again, "max_level") + ")");
    check(await page.evaluate((xml) => new DOMParser().parseFromString(xml, "application/xml")
                                          .getElementsByTagName("parsererror").length === 0, again),
          "after a reload the configuration is a whole document");

    // ---- a finger, the back key, a turned window ----
    const startAgain = await waitForLikeness(page, helper, "start-portrait", 30);
    check(startAgain <= likeShare, "after the reload the start screen is back");
    await page.touchscreen.tap(180, 436);
    const tapped = await waitForLikeness(page, helper, "map-portrait", 20);
    check(tapped <= likeShare, "a tap of a finger on Play reaches the map (" +
          (100 * tapped).toFixed(1) + "% of pixels far off)");
    await page.keyboard.press("Escape");
    const back = await waitForLikeness(page, helper, "start-portrait", 20);
    check(back <= likeShare, "Escape, the back key, goes from the map to the start screen (" +
          (100 * back).toFixed(1) + "% of pixels far off)");
    await page.setViewportSize({ width: viewport.height, height: viewport.width });
    const turned = await waitForLikeness(page, helper, "start-landscape", 20);
    check(turned <= likeShare, "a window turned wide lays the start screen out in landscape (" +
          (100 * turned).toFixed(1) + "% of pixels far off)");
    const wide = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return [c.width, c.height];
    });
    check(wide[0] === viewport.height && wide[1] === viewport.width,
          "the canvas follows the window (" + wide.join("x") + ")");

    check(errors.length === 0, "no errors on the console" +
          (errors.length ? ": " + errors.slice(0, 5).join(" | ") : ""));
    fps = fps.filter((f) => f > 0);
    const mean = fps.length ? fps.reduce((a, b) => a + b, 0) / fps.length : 0;
    console.log("figures: first frame " + Math.round(first) + " ms after navigation; " +
                "fps during the level mean " + mean.toFixed(1) + ", lowest " +
                (fps.length ? Math.min(...fps).toFixed(1) : "-") + " (" + fps.length + " samples); " +
                "level " + (won ? "won" : "lost") + "; pictures in " + outDir);
  } catch (e) {
    failures.push(String(e && e.stack ? e.stack : e));
    console.log("FAIL " + e);
  } finally {
    await browser.close();
  }
  if (failures.length) {
    console.log(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("all checks passed");
})();
