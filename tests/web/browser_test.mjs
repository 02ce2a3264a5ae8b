// The web build played in Chromium headless: a whole standard-course game typed as key events
// and compared screen by screen with the headless game for the same keys, the key mapping,
// the tones of a refused key, the cursor, the screen in windows of several sizes, the ends of a
// run and the touch row.
//
// Usage: node browser_test.mjs --site <web build's site folder> --reference <veloran_web_reference>
//                              [--shots <folder for the intro and order sheet pictures>]
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";

import {
  LaunchBrowser, OpenGame, ScreenText, ServeSite, SiteOrSkip, WaitForDrawing, WaitForKeyRead,
} from "./harness.mjs";

const { values: options } = parseArgs({
  options: { site: { type: "string" }, reference: { type: "string" }, shots: { type: "string" } },
});
const site = SiteOrSkip(options.site);
const reference = JSON.parse(execFileSync(options.reference, { encoding: "utf8" }));
const randomReference = JSON.parse(execFileSync(options.reference, ["--random"],
                                                { encoding: "utf8" }));

const Extended = 0x10000;
const failures = [];

function Check(condition, message) {
  if (!condition) throw new Error(message);
}

async function Case(name, body) {
  try {
    await body();
    console.log(`ok    ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL  ${name}: ${error.stack || error}`);
  }
}

// A key of the headless script as puppeteer types it.
function KeyName([char, scan]) {
  const scans = { 59: "F1", 68: "F10", 72: "ArrowUp", 80: "ArrowDown", 73: "PageUp", 81: "PageDown" };
  const chars = { 13: "Enter", 27: "Escape", 8: "Backspace", 32: "Space" };
  const name = char === 0 ? scans[scan] : chars[char] || String.fromCharCode(char);
  Check(name !== undefined, `no browser key for [${char}, ${scan}]`);
  return name;
}

function FirstDifference(got, expected) {
  const a = got.split("\n");
  const b = expected.split("\n");
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) return `row ${i + 1}:\n  page:     ${a[i]}\n  headless: ${b[i]}`;
  }
  return "";
}

// A key, or modifiers and a key joined by "+", as puppeteer names them.
async function Press(page, combination) {
  const parts = combination.split("+");
  const key = parts.pop();
  for (const modifier of parts) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
}

async function Ended(page) {
  await page.waitForSelector("#ended:not([hidden])", { timeout: 10000 });
  return page.$eval("#ended-line", (line) => line.textContent);
}

// Types the headless game's keys into the page, each step's keys once the game waits for a
// key with the step's screen on it, and compares every such screen with the headless one;
// pictured(name) names the picture to take of a screen, if any. The names compared.
async function PlayAndCompare(page, script, pictured) {
  const compared = [];
  for (const step of script.steps) {
    await WaitForKeyRead(page);
    const text = await ScreenText(page);
    Check(text === step.screen,
          `the screen ${step.name} (step ${compared.length + 1}) differs, ` +
          FirstDifference(text, step.screen));
    compared.push(step.name);
    const picture = pictured(step.name);
    if (options.shots && picture) {
      await WaitForDrawing(page);
      await (await page.$("#display")).screenshot({ path: join(options.shots, picture) });
    }
    for (const key of step.keys) await page.keyboard.press(KeyName(key));
  }
  return compared;
}

const server = await ServeSite(site);
const chromium = await LaunchBrowser();
const browser = chromium.browser;
if (options.shots) mkdirSync(options.shots, { recursive: true });

await Case("a whole standard-course game shows the headless game's screens", async () => {
  const { page, errors } = await OpenGame(browser, server.url);
  // Once loaded the page needs the network no more, a new game included.
  await page.setOfflineMode(true);
  const requested = [];
  page.on("request", (request) => requested.push(request.url()));
  const compared = await PlayAndCompare(page, reference, (name) => ({
    intro: "web_intro.png", sheet2: "web_order_sheet.png" })[name]);
  for (const needed of ["sheet1", "sheet2", "wave"]) {
    Check(compared.includes(needed), `the script never reached ${needed}`);
  }
  Check(reference.exitCode === 0, `the headless game ended with ${reference.exitCode}`);
  Check((await Ended(page)) === "Konec hry.", "no end line after the credits");
  await page.click("#again");
  await WaitForKeyRead(page);
  Check((await ScreenText(page)).includes(" V E L O R A N "), "play again shows no intro");
  Check(errors.length === 0, `page errors: ${errors}`);
  Check(requested.length === 0, `requests while offline: ${requested}`);
  console.log(`      compared ${compared.length} screens: ${compared.join(" ")}`);
  await page.close();
});

await Case("the random course is seeded from the browser's local time", async () => {
  // 13:45:12.34 in a time zone far from UTC, so that a clock read in UTC would seed another
  // course than the headless game's.
  const { page, errors } = await OpenGame(browser, server.url, async (fresh) => {
    await fresh.emulateTimezone("Asia/Kathmandu");
    await fresh.evaluateOnNewDocument(() => {
      const RealDate = Date;
      const fixed = new RealDate(2026, 0, 5, 13, 45, 12, 345).getTime();
      window.Date = class extends RealDate {
        constructor(...given) {
          if (given.length === 0) super(fixed);
          else super(...given);
        }
        static now() { return fixed; }
      };
    });
  });
  const compared = await PlayAndCompare(page, randomReference, () => undefined);
  Check(compared.includes("sheet2"), `the script never reached sheet2: ${compared}`);
  Check(randomReference.exitCode === 0, `the headless game ended with ${randomReference.exitCode}`);
  Check((await Ended(page)) === "Konec hry.", "no end line after the confirmed quit");
  Check(errors.length === 0, `page errors: ${errors}`);
  await page.close();
});

await Case("every key the game reads arrives as its DOS code, kept from the browser", async () => {
  const { page } = await OpenGame(browser, server.url);
  // Registered after the page's own listener: sees whether the page took the key.
  await page.evaluate(() => {
    window.taken = [];
    window.addEventListener("keydown", (event) =>
      window.taken.push({ key: event.key, taken: event.defaultPrevented }));
  });
  const keys = [
    ["Space", 32], ["ArrowUp", Extended + 72], ["ArrowDown", Extended + 80],
    ["ArrowLeft", Extended + 75], ["ArrowRight", Extended + 77], ["Home", Extended + 71],
    ["End", Extended + 79], ["PageUp", Extended + 73], ["PageDown", Extended + 81],
    ["Insert", Extended + 82], ["Delete", Extended + 83], ["Backspace", 8], ["Tab", 9],
    ["Control+KeyY", 25], ["F2", Extended + 60], ["F3", Extended + 61], ["F4", Extended + 62],
    ["F5", Extended + 63], ["F6", Extended + 64], ["F7", Extended + 65], ["F8", Extended + 66],
    ["F9", Extended + 67], ["Shift+F1", Extended + 84], ["Digit7", 55], ["KeyX", 120],
    ["Shift+KeyN", 78], ["F12", null], ["F1", Extended + 59],
    ["Enter", 13], ["Escape", 27], ["F10", Extended + 68],
  ];
  for (const [combination] of keys) await Press(page, combination);
  const modifier = (entry) => ["Control", "Shift"].includes(entry.key);
  const log = (await page.evaluate(() => window.veloranPage.keyLog)).filter((e) => !modifier(e));
  const taken = (await page.evaluate(() => window.taken)).filter((e) => !modifier(e));
  const wrong = [];
  keys.forEach(([combination, code], i) => {
    if (!log[i] || log[i].code !== code || !taken[i] || taken[i].taken !== (code !== null)) {
      wrong.push(`${combination}: got ${JSON.stringify(log[i])} ${JSON.stringify(taken[i])}, ` +
                 `expected ${code}`);
    }
  });
  Check(wrong.length === 0, wrong.join("; "));
  // Ctrl+C breaks in and ends the run.
  await WaitForKeyRead(page);
  await Press(page, "Control+KeyC");
  const line = await Ended(page);
  Check(line.includes("Ctrl+C"), `the end line says ${line}`);
  await page.close();
});

await Case("a confirmed quit ends the run, a new game starts from the intro", async () => {
  const { page } = await OpenGame(browser, server.url);
  const intro = await ScreenText(page);
  await page.keyboard.press("F10");
  await WaitForKeyRead(page);
  Check((await ScreenText(page)).includes("Opravdu chcete ukoncit hru ? (A/N)"), "no quit prompt");
  await page.keyboard.press("KeyN");
  await WaitForKeyRead(page);
  Check((await ScreenText(page)) === intro, "declining the quit does not bring back the intro");
  await page.keyboard.press("F10");
  await WaitForKeyRead(page);
  await page.keyboard.press("KeyA");
  Check((await Ended(page)) === "Konec hry.", "no end line after a confirmed quit");
  await page.click("#again");
  await WaitForKeyRead(page);
  Check((await ScreenText(page)) === intro, "play again shows no intro");
  await page.close();
});

// Through the intro, the data screen and the course choice into the first order sheet's
// points dialog of the first enterprise.
async function OpenPointsDialog(page) {
  for (const key of ["Space", "Escape", "Enter", "Enter"]) {
    await WaitForKeyRead(page);
    await page.keyboard.press(key);
  }
  await WaitForKeyRead(page);
  Check((await ScreenText(page)).includes("Pocet bodu:"), "no points dialog");
}

await Case("a refused key sounds the warble, a refused amount the bell", async () => {
  const { page } = await OpenGame(browser, server.url);
  await OpenPointsDialog(page);
  // Digits until the field is full: the one too many is refused.
  await page.evaluate(() => (window.veloranPage.toneLog.length = 0));
  let tones = [];
  for (let typed = 0; typed < 12 && tones.length === 0; ++typed) {
    await page.keyboard.press("Digit9");
    await WaitForKeyRead(page);
    tones = await page.evaluate(() => window.veloranPage.toneLog);
  }
  const on = tones.filter((tone) => tone.hertz !== undefined);
  Check(on.length === 6 && on.every((tone) => !tone.silent),
        `expected six sounding tones, got ${JSON.stringify(tones)}`);
  Check(JSON.stringify(on.map((tone) => tone.hertz)) ===
        JSON.stringify([1100, 100, 1100, 100, 1100, 100]), "not the warble's pitches");
  const off = tones[tones.length - 1];
  Check(off.off === true, "the warble does not end");
  const edges = [...on.map((tone) => tone.at), off.at];
  for (let i = 1; i < edges.length; ++i) {
    const length = edges[i] - edges[i - 1];
    Check(Math.abs(length - 0.02) < 0.0005, `tone ${i} lasts ${length} s, not 20 ms`);
  }
  const state = await page.evaluate(async () => {
    const before = window.veloranPage.audioTime();
    await new Promise((resolve) => setTimeout(resolve, 100));
    return { state: window.veloranPage.audioState(), moved: window.veloranPage.audioTime() - before };
  });
  Check(state.state === "running" && state.moved > 0.05,
        `the audio clock does not run: ${JSON.stringify(state)}`);

  for (let i = 0; i < 12; ++i) await page.keyboard.press("Backspace");
  await page.evaluate(() => (window.veloranPage.toneLog.length = 0));
  await page.keyboard.press("Digit1");
  await page.keyboard.press("Enter");
  await WaitForKeyRead(page);
  const bells = (await page.evaluate(() => window.veloranPage.toneLog)).filter((t) => t.bell);
  Check(bells.length === 1 && Math.abs(bells[0].hertz - 896.4) < 0.1 &&
        Math.abs(bells[0].until - bells[0].at - 31 / 64) < 1e-6,
        `expected one bell of 896 Hz for 31/64 s, got ${JSON.stringify(bells)}`);
  await page.close();
});

await Case("the cursor is the editor's: an underline, a block in insert mode", async () => {
  const { page } = await OpenGame(browser, server.url);
  await OpenPointsDialog(page);
  // Where the cursor element stands, in cells of the screen, once the frame is drawn.
  const cursor = async () => {
    await WaitForDrawing(page);
    return page.evaluate(() => {
      const box = document.getElementById("cursor");
      const screen = document.getElementById("screen").getBoundingClientRect();
      const shown = box.getBoundingClientRect();
      return { hidden: box.hidden, height: shown.height / (screen.height / 25),
               column: Math.round((shown.left - screen.left) / (screen.width / 80)) + 1,
               colour: getComputedStyle(box).backgroundColor };
    });
  };
  const normal = await cursor();
  await page.keyboard.press("Insert");
  await WaitForKeyRead(page);
  const block = await cursor();
  const what = JSON.stringify({ normal: normal, block: block });
  Check(!normal.hidden && Math.abs(normal.height - 2 / 16) < 0.04, `no underline: ${what}`);
  Check(!block.hidden && Math.abs(block.height - 1) < 0.01 && block.column === normal.column,
        `no block in its place: ${what}`);
  Check(normal.colour === "rgb(0, 0, 0)", `not in the field's text colour: ${what}`);
  await page.close();
});

await Case("the screen fills the window at its own shape, in the DOS colours", async () => {
  const { page } = await OpenGame(browser, server.url);
  const sizes = [
    { width: 1280, height: 800, deviceScaleFactor: 1 },
    { width: 640, height: 480, deviceScaleFactor: 1 },
    { width: 1920, height: 1080, deviceScaleFactor: 2 },
    { width: 420, height: 900, deviceScaleFactor: 3 },
  ];
  for (const size of sizes) {
    await page.setViewport(size);
    await page.waitForFunction(
      (w) => window.innerWidth === w && document.getElementById("screen").width > 0,
      {}, size.width);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
      requestAnimationFrame(resolve))));
    const got = await page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const box = canvas.getBoundingClientRect();
      const context = canvas.getContext("2d");
      const cell = { width: canvas.width / 80, height: canvas.height / 25 };
      // Row 13 of the intro is the window's empty line: light grey; row 1 is the backdrop's
      // shade, grey dots on black.
      const pixel = (column, row) => Array.from(context.getImageData(
        Math.floor((column - 0.5) * cell.width), Math.floor((row - 0.5) * cell.height), 1, 1).data)
        .slice(0, 3);
      const shade = new Set();
      const row1 = context.getImageData(0, 0, canvas.width, Math.floor(cell.height)).data;
      for (let i = 0; i < row1.length; i += 4) shade.add(`${row1[i]},${row1[i + 1]},${row1[i + 2]}`);
      return {
        canvas: [canvas.width, canvas.height], box: [box.width, box.height],
        window: [window.innerWidth, window.innerHeight], ratio: window.devicePixelRatio,
        cell: cell, blank: pixel(40, 13), shade: [...shade].sort(),
      };
    });
    const what = JSON.stringify(got);
    Check(Number.isInteger(got.cell.width) && Number.isInteger(got.cell.height),
          `cells of whole pixels: ${what}`);
    Check(Math.abs(got.cell.width - (got.cell.height * 9) / 16) <= 0.5, `cells of 9 : 16: ${what}`);
    Check(Math.abs(got.box[0] * got.ratio - got.canvas[0]) < 0.5, `one canvas pixel a device pixel: ${what}`);
    Check(got.box[0] <= got.window[0] && got.box[1] <= got.window[1], `fits the window: ${what}`);
    // Whole-pixel cells: the next larger cell would not fit.
    const larger = got.cell.height + 1;
    Check(Math.round((larger * 9) / 16) * 80 > got.window[0] * got.ratio ||
          larger * 25 > got.window[1] * got.ratio, `the screen could be larger: ${what}`);
    Check(JSON.stringify(got.blank) === "[170,170,170]", `light grey is not 0xAAAAAA: ${what}`);
    Check(JSON.stringify(got.shade) === JSON.stringify(["0,0,0", "170,170,170"]),
          `the backdrop's shade is not light grey on black: ${what}`);
  }
  await page.close();
});

await Case("a touch screen gets a row of keys that play the game", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2, isMobile: true,
                           hasTouch: true });
  await page.goto(server.url, { waitUntil: "load" });
  await WaitForKeyRead(page);
  // A coarse pointer shows the row at once; else the first touch does.
  if (await page.$eval("#touch-keys", (row) => row.hidden)) await page.touchscreen.tap(200, 300);
  const layout = await page.evaluate(() => {
    const row = document.getElementById("touch-keys").getBoundingClientRect();
    const screen = document.getElementById("screen").getBoundingClientRect();
    return { row: row.height, bottom: Math.max(row.bottom, screen.bottom), window: innerHeight,
             labels: [...document.querySelectorAll("#touch-keys button")].map((b) => b.textContent) };
  });
  Check(layout.row > 0 && layout.bottom <= layout.window + 0.5,
        `the row and the screen do not both fit: ${JSON.stringify(layout)}`);
  for (const label of ["Enter", "Esc", "F1", "F10", "\u2191", "\u2193", "0", "9", "A", "N"]) {
    Check(layout.labels.includes(label), `no ${label} key in ${layout.labels}`);
  }
  const tap = async (label) => {
    const buttons = await page.$$("#touch-keys button");
    for (const button of buttons) {
      if ((await button.evaluate((b) => b.textContent)) === label) return button.tap();
    }
    throw new Error(`no button ${label}`);
  };
  await tap("Enter");
  await WaitForKeyRead(page);
  Check((await ScreenText(page)).includes(" Ekonomicke udaje o podnicich "),
        "Enter on the intro did not lead to the enterprise data");
  await tap("Esc");
  await WaitForKeyRead(page);
  Check((await ScreenText(page)).includes(" Vyberte si : "), "Esc did not leave the data screen");
  await page.close();
});

await chromium.close();
server.close();
if (failures.length > 0) {
  console.log(`${failures.length} failed: ${failures.join("; ")}`);
  process.exit(1);
}
