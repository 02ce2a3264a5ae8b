// The web build played in Chromium and Firefox headless. In each browser: whole games typed as
// key events, clicked with the mouse and tapped on a phone, compared screen by screen with the
// headless game for the same keys and mouse reports; the key mapping; the tones of a refused
// key; the cursor; the screen in windows of several sizes; the ends of a run; the text for
// screen readers; the page in another page's frame; and the hosting: every way the start can
// fail and what the page says then, a Content-Security-Policy of 'self', the bytes of the
// first load, and the service worker's offline play and update under a sub-path.
//
// Usage: node browser_test.mjs --site <web build's site folder> --reference <veloran_web_reference>
//          [--stage <the gathered files the site is made of, for the update; default: the
//           site's sibling stage/>] [--cmake <cmake>] [--browsers chromium,firefox]
//          [--shots <folder for the pictures: the README's, and one of every failure shown>]
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";

import {
  LaunchBrowser, OpenGame, ScreenText, ServeSite, ServeWithFaults, SiteFiles, SiteOrSkip,
  WaitForDrawing, WaitForKeyRead,
} from "./harness.mjs";

const { values: options } = parseArgs({
  options: {
    site: { type: "string" }, reference: { type: "string" }, shots: { type: "string" },
    stage: { type: "string" }, cmake: { type: "string", default: "cmake" },
    browsers: { type: "string", default: "chromium,firefox" },
  },
});
const site = SiteOrSkip(options.site);
const stage = options.stage || join(site, "..", "stage");
const here = dirname(fileURLToPath(import.meta.url));
const files = SiteFiles(site);
const Reference = (scenario) =>
  JSON.parse(execFileSync(options.reference, scenario ? [scenario] : [], { encoding: "utf8" }));
const reference = Reference();
const randomReference = Reference("--random");
const mouseReference = Reference("--mouse");

const Extended = 0x10000;
const ScanMouseClick = 0xf0;
const ScanWheelDown = 0xf2;
// The goal for everything the first visit loads, compressed as a web server would send it.
const FirstLoadGoal = 100000;
const failures = [];

function Check(condition, message) {
  if (!condition) throw new Error(message);
}

let prefix = "";
let browserName = "";
async function Case(name, body) {
  try {
    await body();
    console.log(`ok    ${prefix}${name}`);
  } catch (error) {
    failures.push(prefix + name);
    console.log(`FAIL  ${prefix}${name}: ${error.stack || error}`);
  }
}

const Wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A key of the headless script as puppeteer types it (" " rather than "Space": Firefox knows
// only the key's character).
function KeyName([char, scan]) {
  const scans = { 59: "F1", 68: "F10", 72: "ArrowUp", 80: "ArrowDown", 73: "PageUp", 81: "PageDown" };
  const chars = { 13: "Enter", 27: "Escape", 8: "Backspace", 32: " " };
  const name = char === 0 ? scans[scan] : chars[char] || String.fromCharCode(char);
  Check(name !== undefined, `no browser key for [${char}, ${scan}]`);
  return name;
}

// The same key as a button of the touch row.
function TouchLabel([char, scan]) {
  const label = char === 0 ? { 59: "F1", 68: "F10", 72: "\u2191", 80: "\u2193" }[scan]
    : { 13: "Enter", 27: "Esc", 8: "\u232b" }[char] || String.fromCharCode(char);
  Check(label !== undefined, `no touch key for [${char}, ${scan}]`);
  return label;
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

// The middle of a screen cell, in the page's coordinates.
async function CellCentre(page, column, row) {
  return page.evaluate((c, r) => {
    const box = document.getElementById("screen").getBoundingClientRect();
    return { x: box.left + ((c - 0.5) * box.width) / 80, y: box.top + ((r - 0.5) * box.height) / 25,
             row: box.height / 25 };
  }, column, row);
}

async function TapButton(page, label) {
  for (const button of await page.$$("#touch-keys button")) {
    if ((await button.evaluate((b) => b.textContent)) === label) return button.tap();
  }
  throw new Error(`no touch key ${label}`);
}

// Does what the headless script's key stands for: a key typed, or on a touch screen its
// button tapped; a mouse report clicked or tapped on its cell, a wheel step turned there or,
// with a finger, swiped over a row and a half.
async function Act(page, key, how) {
  if (key.length === 4) {
    const [, scan, column, row] = key;
    const point = await CellCentre(page, column, row);
    if (scan === ScanMouseClick) {
      if (how === "touch") await page.touchscreen.tap(point.x, point.y);
      else await page.mouse.click(point.x, point.y);
    } else if (how === "touch") {
      const towards = scan === ScanWheelDown ? -1.5 : 1.5;
      await page.touchscreen.touchStart(point.x, point.y);
      await page.touchscreen.touchMove(point.x, point.y + (towards * point.row) / 2);
      await page.touchscreen.touchMove(point.x, point.y + towards * point.row);
      await page.touchscreen.touchEnd();
    } else {
      await page.mouse.move(point.x, point.y);
      await page.mouse.wheel({ deltaY: scan === ScanWheelDown ? 100 : -100 });
    }
  } else if (how === "touch") {
    await TapButton(page, TouchLabel(key));
  } else {
    await page.keyboard.press(KeyName(key));
  }
}

// Plays the headless game's keys on the page, each step's keys once the game waits for a key
// with the step's screen on it, and compares every such screen with the headless one;
// pictured(name) names the picture to take of a screen, if any. The names compared.
async function PlayAndCompare(page, script, pictured = () => undefined, how = "keyboard") {
  const compared = [];
  for (const step of script.steps) {
    await WaitForKeyRead(page);
    const text = await ScreenText(page);
    Check(text === step.screen,
          `the screen ${step.name} (step ${compared.length + 1}) differs, ` +
          FirstDifference(text, step.screen));
    compared.push(step.name);
    const picture = pictured(step.name, compared.length);
    if (options.shots && picture) {
      await WaitForDrawing(page);
      await picture(page);
    }
    for (const key of step.keys) await Act(page, key, how);
  }
  return compared;
}

const ShotOf = (selector, name) => async (page) =>
  (await page.$(selector)).screenshot({ path: join(options.shots, name) });

// ---- the game ----

async function GameCases(browser, server, pictures) {
  await Case("a whole standard-course game shows the headless game's screens", async () => {
    const { page, errors } = await OpenGame(browser, server.url);
    Check(await page.$eval("#stuck", (note) => note.hidden), "the note for scripts that never ran shows");
    // Once loaded the page needs the network no more, a new game included.
    await page.setOfflineMode(true);
    const requested = [];
    page.on("request", (request) => requested.push(request.url()));
    const shots = pictures ? { intro: "web_intro.png", sheet2: "web_order_sheet.png" } : {};
    const compared = await PlayAndCompare(page, reference,
                                          (name) => shots[name] && ShotOf("#display", shots[name]));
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
    const compared = await PlayAndCompare(page, randomReference);
    Check(compared.includes("sheet2"), `the script never reached sheet2: ${compared}`);
    Check(randomReference.exitCode === 0, `the headless game ended with ${randomReference.exitCode}`);
    Check((await Ended(page)) === "Konec hry.", "no end line after the confirmed quit");
    Check(errors.length === 0, `page errors: ${errors}`);
    await page.close();
  });

  await Case("clicks on the hint row's names and the list's rows, and the wheel, play as in " +
             "the headless game", async () => {
    const { page, errors } = await OpenGame(browser, server.url);
    const compared = await PlayAndCompare(page, mouseReference);
    Check(compared.filter((name) => name === "sheet1").length === 6 && compared.includes("quit"),
          `the clicks did not reach all the sheet's steps: ${compared}`);
    Check((await Ended(page)) === "Konec hry.", "no end line after the quit");
    Check(errors.length === 0, `page errors: ${errors}`);
    await page.close();
  });

  await Case("the keys the game reads arrive as their DOS codes, the rest stay the browser's",
             async () => {
    const { page } = await OpenGame(browser, server.url);
    // Registered after the page's own listener: sees whether the page took the key.
    await page.evaluate(() => {
      window.taken = [];
      window.addEventListener("keydown", (event) =>
        window.taken.push({ key: event.key, taken: event.defaultPrevented }));
    });
    const keys = [
      [" ", 32], ["ArrowUp", Extended + 72], ["ArrowDown", Extended + 80],
      ["ArrowLeft", Extended + 75], ["ArrowRight", Extended + 77], ["Home", Extended + 71],
      ["End", Extended + 79], ["PageUp", Extended + 73], ["PageDown", Extended + 81],
      ["Insert", Extended + 82], ["Delete", Extended + 83], ["Backspace", 8], ["Tab", null],
      ["Control+KeyY", 25], ["F2", null], ["F3", null], ["F4", null], ["F5", null],
      ["F6", null], ["F7", null], ["F8", null], ["F9", null], ["Shift+F1", null],
      ["Digit7", 55], ["Shift+Digit7", 38], ["KeyX", 120], ["Shift+KeyN", 78],
      ["F12", null], ["Control+KeyR", null], ["F1", Extended + 59], ["Enter", 13],
      ["Escape", 27], ["F10", Extended + 68],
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

  await Case("the number row types digits on a Czech layout, in the points field", async () => {
    const { page } = await OpenGame(browser, server.url);
    await OpenPointsDialog(page);
    await page.evaluate(() => (window.veloranPage.keyLog.length = 0));
    // What a Czech keyboard reports for its number row, unshifted and shifted, the keypad,
    // and a US keyboard's shifted key, which stays its character.
    const typed = [
      [{ key: "\u011b", code: "Digit2" }, 50], [{ key: "\u0161", code: "Digit3" }, 51],
      [{ key: "\u00e9", code: "Digit0" }, 48], [{ key: "+", code: "Digit1" }, 49],
      [{ key: "5", code: "Digit5", shiftKey: true }, 53], [{ key: "7", code: "Numpad7" }, 55],
      [{ key: "%", code: "Digit5", shiftKey: true }, 37],
    ];
    const log = await page.evaluate((events) => {
      for (const init of events) {
        window.dispatchEvent(new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true }));
      }
      return window.veloranPage.keyLog.map((entry) => entry.code);
    }, typed.map(([init]) => init));
    Check(JSON.stringify(log) === JSON.stringify(typed.map(([, code]) => code)),
          `codes ${log}, expected ${typed.map(([, code]) => code)}`);
    await WaitForKeyRead(page);
    // The field holds four digits, the first four.
    const field = (await ScreenText(page)).split("\n").find((row) => row.includes("Pocet bodu:"));
    Check(/Pocet bodu: 2301 /.test(field), `the field shows ${field}`);
    await page.close();
  });

  await Case("a confirmed quit clears the screen under the end line; a new game starts " +
             "from the intro", async () => {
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
    await WaitForDrawing(page);
    const lit = await page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) ++count;
      return { count: count, cursor: document.getElementById("cursor").hidden };
    });
    Check(lit.count === 0 && lit.cursor, `the screen is not blank: ${JSON.stringify(lit)}`);
    if (options.shots) await page.screenshot({ path: join(options.shots, `ended-${browserName}.png`) });
    await page.click("#again");
    await WaitForKeyRead(page);
    Check((await ScreenText(page)) === intro, "play again shows no intro");
    await page.close();
  });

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
    Check(!normal.hidden && Math.abs(normal.height - 2 / 16) < 0.05, `no underline: ${what}`);
    Check(!block.hidden && Math.abs(block.height - 1) < 0.05 && block.column === normal.column,
          `no block in its place: ${what}`);
    Check(normal.colour === "rgb(0, 0, 0)", `not in the field's text colour: ${what}`);
    await page.close();
  });

  await Case("the screen spans the window's width or height at its own shape, in whole " +
             "device pixels and the DOS colours", async () => {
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
        (w, r) => window.innerWidth === w && window.devicePixelRatio === r &&
                  document.getElementById("screen").width > 0,
        {}, size.width, size.deviceScaleFactor);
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
          Math.floor((column - 0.5) * cell.width), Math.floor((row - 0.5) * cell.height), 1, 1)
          .data).slice(0, 3);
        const shade = new Set();
        const row1 = context.getImageData(0, 0, canvas.width, Math.floor(cell.height)).data;
        for (let i = 0; i < row1.length; i += 4) shade.add(`${row1[i]},${row1[i + 1]},${row1[i + 2]}`);
        return {
          canvas: [canvas.width, canvas.height], box: [box.width, box.height],
          window: [window.innerWidth, window.innerHeight], ratio: window.devicePixelRatio,
          blank: pixel(40, 13), shade: [...shade].sort(),
        };
      });
      const what = JSON.stringify(got);
      const [width, height] = got.canvas;
      const device = got.window.map((length) => Math.floor(length * got.ratio));
      Check(Math.abs(got.box[0] * got.ratio - width) < 0.5 &&
            Math.abs(got.box[1] * got.ratio - height) < 0.5, `one canvas pixel a device pixel: ${what}`);
      Check(Math.abs(height - width / 1.8) <= 1, `not the shape of 720 x 400: ${what}`);
      Check(width <= device[0] && height <= device[1], `does not fit the window: ${what}`);
      Check(width === device[0] || Math.abs(height - device[1]) <= 1,
            `spans neither the width nor the height: ${what}`);
      Check(JSON.stringify(got.blank) === "[170,170,170]", `light grey is not 0xAAAAAA: ${what}`);
      Check(JSON.stringify(got.shade) === JSON.stringify(["0,0,0", "170,170,170"]),
            `the backdrop's shade is not light grey on black: ${what}`);
    }
    await page.close();
  });

  await Case("a screen reader hears the screen, the bar's row and every message", async () => {
    const { page } = await OpenGame(browser, server.url);
    Check(await page.$eval("#reader", (region) => region.getAttribute("aria-live") === "polite"),
          "the region is not a polite live region");
    // Every announcement from here on, as a screen reader would take them.
    await page.evaluate(() => {
      const region = document.getElementById("reader");
      window.heard = [[...region.children].map((p) => p.textContent)];
      new MutationObserver(() => window.heard.push([...region.children].map((p) => p.textContent)))
        .observe(region, { childList: true });
    });
    // What was announced since the last key, once the game waits again.
    const heard = async (key) => {
      if (key) await Press(page, key);
      await WaitForKeyRead(page);
      return page.evaluate(() => window.heard.splice(0));
    };
    const hears = async (key, wanted, exactly) => {
      const all = await heard(key);
      const lines = all[all.length - 1] || [];
      const missing = wanted.filter((line) => !lines.includes(line));
      Check(missing.length === 0 && (!exactly || JSON.stringify(lines) === JSON.stringify(wanted)),
            `after ${key || "the start"} the region reads ${JSON.stringify(lines)}, ` +
            `not ${JSON.stringify(wanted)}`);
      return lines;
    };
    await hears(null, ["V E L O R A N",
                       "Tato hra nenahrazuje prirucku o kuponove privatizaci. Je urcena lidem,",
                       "F10,Esc konec, jina klavesa pokracovani"]);
    await hears(" ", ["Ekonomicke udaje o podnicich", "Banka 510200 250000 49 302172 112321 0 380"]);
    await hears("Escape", ["Vyberte si :", "STANDARTNI PRUBEH"]);
    // The bar moves: the new choice alone.
    await hears("ArrowDown", ["NAHODNY PRUBEH"], true);
    await hears("ArrowUp", ["STANDARTNI PRUBEH"], true);
    // A window at a time, the left one first, the bar last.
    const sheet = await hears("Enter", ["Zbyva", "1000", "Zaregistrovalo se 70448 ucastniku.",
                                        "Objednavka 1.kola", "Mlekarna 23/300 0"]);
    Check(sheet.indexOf("Zbyva") < sheet.indexOf("Objednavka 1.kola") &&
          sheet.indexOf("Objednavka 1.kola") < sheet.indexOf("Mlekarna 23/300 0") &&
          sheet[sheet.length - 1] === "Banka 23/300 0", `the sheet reads ${JSON.stringify(sheet)}`);
    await hears("ArrowDown", ["Mlekarna 23/300 0"], true);
    await hears("Enter", ["Objednavka", "Pocet bodu:"]);
    await hears("Digit1", ["Pocet bodu: 1"], true);
    // A refused amount: the message while it shows, then the field, and nothing of what the
    // message covered.
    const refusal = await heard("Enter");
    Check(JSON.stringify(refusal) === JSON.stringify([
      ["Chyba", "Pocet bodu neni nasobkem kurzu.", "Pocet bodu: 1"], ["Pocet bodu: 1"]]),
          `the refusal reads ${JSON.stringify(refusal)}`);
    for (const key of ["Backspace", "Digit3", "Digit0", "Digit0"]) await heard(key);
    // The order placed: what is left, and the bar's row with the order, nothing of the dialog.
    await hears("Enter", ["700", "Mlekarna 23/300 300"], true);
    await page.close();
  });

  await Case("in another page's frame the game waits for a click to take the keyboard",
             async () => {
    const host = await ServeWithFaults(site, {
      // The page's own field has the focus before the game in the frame has loaded.
      extra: { "parent.html": '<!DOCTYPE html><input id="name" autofocus><iframe src="./" ' +
                              'width="800" height="500"></iframe>' },
    });
    const page = await browser.newPage();
    await page.goto(host.url + "parent.html", { waitUntil: "load" });
    const frame = page.frames().find((f) => f !== page.mainFrame());
    await frame.waitForFunction(() => window.veloranPage && window.veloranPage.waitingForKey(),
                                { polling: 20, timeout: 10000 });
    await Wait(200);
    const focused = await page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    Check(focused === "name", `the frame took the focus from the page: ${focused}`);
    const box = await (await page.$("iframe")).boundingBox();
    await page.mouse.click(box.x + 400, box.y + 250);
    await page.keyboard.press(" ");
    await frame.waitForFunction(() => window.veloranPage.screenText().includes("Ekonomicke udaje"),
                                { polling: 20, timeout: 5000 });
    await page.close();
    await host.close();
  });
}

// Through the intro, the data screen and the course choice into the first order sheet's
// points dialog of the first enterprise.
async function OpenPointsDialog(page) {
  for (const key of [" ", "Escape", "Enter", "Enter"]) {
    await WaitForKeyRead(page);
    await page.keyboard.press(key);
  }
  await WaitForKeyRead(page);
  Check((await ScreenText(page)).includes("Pocet bodu:"), "no points dialog");
}

// ---- a phone ----

async function PhoneCases(browser, server, pictures) {
  await Case("on a phone upright the screen takes the width, the keys lie under it, taps " +
             "and swipes play as the headless game's clicks and wheel", async () => {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                             hasTouch: true });
    await page.goto(server.url, { waitUntil: "load" });
    await WaitForKeyRead(page);
    // A coarse pointer shows the key row at once; else the first touch does (below the screen,
    // where it is no click).
    if (await page.$eval("#touch-keys", (row) => row.hidden)) await page.touchscreen.tap(195, 800);
    await page.waitForFunction(() => !document.getElementById("touch-keys").hidden);
    const layout = await page.evaluate(() => {
      const keys = document.getElementById("touch-keys").getBoundingClientRect();
      const screen = document.getElementById("screen").getBoundingClientRect();
      return { screen: [screen.left, screen.top, screen.width, screen.height], keysTop: keys.top,
               keysBottom: keys.bottom, window: [innerWidth, innerHeight],
               viewport: document.querySelector("meta[name=viewport]").content };
    });
    const what = JSON.stringify(layout);
    Check(layout.screen[0] === 0 && layout.screen[1] === 0 && layout.screen[2] === 390,
          `the screen does not take the width at the top: ${what}`);
    Check(layout.keysTop >= layout.screen[1] + layout.screen[3] - 0.5 &&
          layout.keysBottom <= layout.window[1] + 0.5, `the keys are not under the screen: ${what}`);
    Check(!/user-scalable\s*=\s*(no|0)|maximum-scale/.test(layout.viewport),
          `the page forbids zooming: ${what}`);
    const compared = await PlayAndCompare(page, mouseReference, (step, count) => {
      if (!pictures || count !== 9) return undefined;
      // The order sheet once the bar has been tapped onto a row and an order placed.
      return async (shot) => {
        const keys = await (await shot.$("#touch-keys")).boundingBox();
        await shot.screenshot({ path: join(options.shots, "web_phone.png"),
                                clip: { x: 0, y: 0, width: 390, height: keys.y + keys.height } });
      };
    }, "touch");
    Check(compared.filter((step) => step === "sheet1").length === 6 && compared.includes("quit"),
          `the taps did not reach all the sheet's steps: ${compared}`);
    Check((await Ended(page)) === "Konec hry.", "no end line after the quit");
    Check(errors.length === 0, `page errors: ${errors}`);
    await page.close();
  });
}

// ---- hosting ----

// The ways the start can fail, each with what the page must say. Cases with stuck look at the
// note the page shows when none of its scripts runs.
function FailureModes(url) {
  const js = (name) => name.endsWith(".js");
  return [
    { name: "opened from the disk", url: "file://" + resolve(site, "index.html"),
      says: ["otevrena primo ze souboru", "opened from the disk",
             `python3 -m http.server --bind 127.0.0.1 --directory "${resolve(site)}/" 8000`] },
    { name: "the font missing", faults: { missing: (n) => n === files.font },
      says: [`Soubor ${files.font} se nepodarilo nacist: server odpovida 404`,
             `The file ${files.font} could not be loaded: the server answers 404 (not found)`] },
    { name: "the WebAssembly missing", faults: { missing: (n) => n === files.wasm },
      says: [`Soubor ${files.wasm} se nepodarilo nacist`, "404 (not found)"] },
    { name: "the program's script missing", faults: { missing: (n) => n === files.program },
      says: [`Soubor ${files.program} se nepodarilo nacist`, "404 (not found)"] },
    { name: "the style sheet missing", faults: { missing: (n) => n === files.style },
      says: [`Soubor ${files.style} se nepodarilo nacist`, "404 (not found)"] },
    { name: "the program's script as text/plain with nosniff",
      faults: { type: (n) => (n === files.program ? "text/plain" : undefined),
                headers: { "X-Content-Type-Options": "nosniff" } },
      says: [`Server poslal soubor ${files.program} jako text/plain`,
             "must send .js files as text/javascript"] },
    { name: "every .js as text/plain with nosniff", stuck: true,
      faults: { type: (n) => (js(n) ? "text/plain" : undefined),
                headers: { "X-Content-Type-Options": "nosniff" } },
      says: ["Pokud tento text nezmizi", "sends .js files as text/javascript"] },
    { name: "the folder served without its slash", stuck: true,
      faults: { base: "/skola/veloran/", noSlash: true }, path: url => url.replace(/\/$/, ""),
      says: ["s lomitkem na konci", "with a slash at the end of the address"] },
    { name: "a policy default-src 'self'",
      faults: { headers: { "Content-Security-Policy": "default-src 'self'" } },
      says: ["nedovoluji spustit WebAssembly", "'wasm-unsafe-eval'",
             "Content-Security-Policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"] },
    { name: "a browser without WebAssembly",
      prepare: (page) => page.evaluateOnNewDocument(() => delete window.WebAssembly),
      says: ["neumi spustit WebAssembly", "cannot run WebAssembly"] },
  ];
}

async function HostingCases(browser, name) {
  const probe = await ServeWithFaults(site);
  const modes = FailureModes(probe.url);
  await probe.close();
  for (const mode of modes) {
    await Case(`says why it cannot start: ${mode.name}`, async () => {
      const host = mode.url ? null : await ServeWithFaults(site, mode.faults);
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      if (mode.prepare) await mode.prepare(page);
      const url = mode.url || (mode.path ? mode.path(host.url) : host.url);
      await page.goto(url, { waitUntil: "load" });
      const selector = mode.stuck ? "#stuck" : "#problem";
      // The note of a page whose scripts never ran shows after a few seconds.
      await page.waitForFunction((s) => {
        const box = document.querySelector(s);
        return box && !box.hidden && getComputedStyle(box).visibility === "visible" &&
               box.getBoundingClientRect().height > 0;
      }, { polling: 50, timeout: 15000 }, selector);
      const shown = await page.$eval(selector, (box) => box.innerText.replace(/\s+/g, " "));
      const missing = mode.says.filter((text) => !shown.includes(text));
      Check(missing.length === 0, `the page says "${shown}", lacking ${JSON.stringify(missing)}`);
      if (!mode.stuck) {
        Check(await page.$eval("#loading", (line) => line.hidden), "the loading line stays");
      }
      if (options.shots) {
        const slug = mode.name.replace(/[^a-z0-9]+/gi, "-").replace(/^-|-$/g, "");
        await page.screenshot({ path: join(options.shots, `failure-${name}-${slug}.png`) });
      }
      await context.close();
      if (host) await host.close();
    });
  }

  await Case("plays under a policy of 'self' with 'wasm-unsafe-eval', the whole screen shown",
             async () => {
    const host = await ServeWithFaults(site, { headers: {
      "Content-Security-Policy": "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" } });
    const context = await browser.createBrowserContext();
    const { page, errors } = await OpenGame(context, host.url, (fresh) =>
      fresh.evaluateOnNewDocument(() => {
        window.violations = [];
        document.addEventListener("securitypolicyviolation", (event) =>
          window.violations.push(`${event.effectiveDirective} ${event.blockedURI}`));
      }));
    await page.keyboard.press(" ");
    await WaitForKeyRead(page);
    Check((await ScreenText(page)).includes("Ekonomicke udaje"), "the game does not go on");
    const seen = await page.evaluate(() => {
      const box = document.getElementById("screen").getBoundingClientRect();
      return { violations: window.violations, right: box.right, width: innerWidth,
               columns: document.getElementById("screen").width * 1 };
    });
    Check(seen.violations.length === 0, `the policy refused ${seen.violations}`);
    Check(seen.right <= seen.width, `the screen is cut off: ${JSON.stringify(seen)}`);
    Check(errors.length === 0, `page errors: ${errors}`);
    await context.close();
    await host.close();
  });

  await Case(`the first load fetches each file once, at most ${FirstLoadGoal} bytes gzipped`,
             async () => {
    const host = await ServeWithFaults(site);
    const context = await browser.createBrowserContext();
    const { page } = await OpenGame(context, host.url);
    await WaitForOffline(page);
    const sent = new Map();
    for (const asked of host.requests.filter((r) => r.status === 200 && r.method === "GET")) {
      const file = asked.name === "" ? "index.html" : asked.name;
      sent.set(file, (sent.get(file) || []).concat(asked.bytes));
    }
    const twice = [...sent].filter(([, times]) => times.length > 1).map(([file]) => file);
    Check(twice.length === 0, `fetched more than once: ${twice}`);
    let total = 0;
    const table = [];
    for (const file of [...sent.keys()].sort()) {
      const gzip = gzipSync(readFileSync(join(site, file)), { level: 9 }).length;
      total += gzip;
      table.push(`${file} ${gzip}`);
    }
    console.log(`      first load, gzip -9: ${table.join(", ")}; all ${total}`);
    for (const needed of Object.values(files)) {
      Check(sent.has(needed), `${needed} was not loaded`);
    }
    Check(total <= FirstLoadGoal, `the first load weighs ${total} bytes gzipped`);
    await context.close();
    await host.close();
  });

  await Case("under a sub-path a reload without the network plays, and a new build " +
             "replaces the old one", async () => {
    const host = await ServeWithFaults(site, { base: "/skola/hry/veloran/" });
    const later = mkdtempSync(join(tmpdir(), "veloran-later-"));
    const context = await browser.createBrowserContext();
    try {
      const { page } = await OpenGame(context, host.url);
      const first = await WaitForOffline(page);
      Check(first.scope === host.url, `the service worker's scope is ${first.scope}`);
      host.set({ down: true });
      await page.reload({ waitUntil: "load" });
      await WaitForKeyRead(page);
      await page.keyboard.press(" ");
      await WaitForKeyRead(page);
      Check((await ScreenText(page)).includes("Ekonomicke udaje"), "offline, the game does not play");

      // A later build: the page's script changed, so its name and the version change.
      cpSync(stage, join(later, "stage"), { recursive: true });
      appendFileSync(join(later, "stage", "veloran_page.js"), "\n// a later build\n");
      execFileSync(options.cmake, [`-DSTAGE=${join(later, "stage")}`, `-DSITE=${join(later, "site")}`,
                                   "-P", join(here, "..", "..", "web", "make_site.cmake")]);
      const newer = SiteFiles(join(later, "site"));
      Check(newer.page !== files.page && newer.wasm === files.wasm,
            `the later build's names: ${JSON.stringify(newer)}`);
      host.set({ down: false, site: join(later, "site") });
      await page.reload({ waitUntil: "load" });
      await WaitForKeyRead(page);
      const script = await page.$eval("script[data-program]", (s) => s.getAttribute("src"));
      Check(script === newer.page, `online, the page runs ${script}, not ${newer.page}`);
      const second = await WaitForOffline(page, first.cache);
      Check(second.caches.length === 1 && second.cache !== first.cache,
            `the caches after the update: ${JSON.stringify(second)}`);
      host.set({ down: true });
      await page.reload({ waitUntil: "load" });
      await WaitForKeyRead(page);
      const offline = await page.$eval("script[data-program]", (s) => s.getAttribute("src"));
      Check(offline === newer.page, `offline after the update the page runs ${offline}`);
    } finally {
      await context.close();
      await host.close();
      rmSync(later, { recursive: true, force: true });
    }
  });
}

// Until the service worker runs and its cache holds every file the page names (and the cache
// named old is gone, if given): the scope, the caches and the one in use.
async function WaitForOffline(page, old) {
  const got = await page.evaluate(async (previous) => {
    const deadline = Date.now() + 15000;
    const registration = await Promise.race([
      navigator.serviceWorker.ready, new Promise((resolve) => setTimeout(resolve, 15000))]);
    if (!registration) return "no service worker runs";
    const wanted = ["./", ...[...document.querySelectorAll("script[src], link[href]")]
      .map((element) => element.getAttribute("src") || element.getAttribute("href"))];
    while (Date.now() < deadline) {
      const names = (await caches.keys()).filter((n) => n.startsWith("veloran " + registration.scope));
      const current = names.find((n) => n !== previous);
      if (current && !names.includes(previous)) {
        const cache = await caches.open(current);
        const held = await Promise.all(wanted.map((file) => cache.match(file)));
        if (held.every(Boolean)) return { scope: registration.scope, caches: names, cache: current };
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return `the caches hold ${JSON.stringify(await caches.keys())}, not the site whole`;
  }, old || null);
  Check(typeof got === "object", got);
  return got;
}

// ---- every browser ----

const server = await ServeSite(site);
if (options.shots) mkdirSync(options.shots, { recursive: true });
const versions = [];
for (const name of options.browsers.split(",")) {
  prefix = `${name}: `;
  browserName = name;
  let launched;
  try {
    launched = await LaunchBrowser(name);
  } catch (error) {
    failures.push(`${name} did not start`);
    console.log(`FAIL  ${name} did not start: ${error.message}`);
    continue;
  }
  versions.push(launched.version);
  console.log(`== ${launched.version}`);
  // The README's pictures come from Chromium.
  const pictures = name === "chromium" && Boolean(options.shots);
  await GameCases(launched.browser, server, pictures);
  await PhoneCases(launched.browser, server, pictures);
  await HostingCases(launched.browser, name);
  await launched.close();
}
server.close();
console.log(`browsers: ${versions.join(", ")}`);
if (failures.length > 0) {
  console.log(`${failures.length} failed: ${failures.join("; ")}`);
  process.exit(1);
}
