// Runs the page of the browser build's engine tests (Google Test compiled to WebAssembly)
// in the system's Chromium and passes on its report and its exit status:
//   node engine.test.js http://127.0.0.1:PORT/
"use strict";
const { chromium } = require("playwright-core");

const url = process.argv[2];
if (!url) {
  console.error("usage: node engine.test.js URL");
  process.exit(2);
}

(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.MORSELMAW_CHROMIUM || "/usr/bin/chromium",
  });
  let status = 1;
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("console", (m) => {
      console.log(m.text());
      if (m.type() === "error") errors.push(m.text());
    });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(url);
    await page.waitForFunction(() => window.testsExit !== undefined, null, { timeout: 180000 });
    const exit = await page.evaluate(() => window.testsExit);
    status = exit === 0 && errors.length === 0 ? 0 : 1;
    if (exit !== 0) console.log("the tests ended with " + exit);
    if (errors.length) console.log("errors on the console: " + errors.join(" | "));
  } catch (e) {
    console.log("FAIL " + e);
  } finally {
    await browser.close();
  }
  process.exit(status);
})();
