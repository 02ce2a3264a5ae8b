// Timed figures of the web build, printed, not judged: what the site weighs, how long the page
// takes from the start of loading to the drawn intro (also on a slow line, and when its first
// text shows there), how many frames pass between a key and
// its drawing, and the CPU the idle page uses over 10 s, beside an empty page in the same
// browser as the reference.
//
// Usage: node measure.mjs --site <web build's site folder> [--seconds 10]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";

import { LaunchBrowser, OpenGame, ServeSite, SiteOrSkip, WaitForKeyRead } from "./harness.mjs";

const { values: options } = parseArgs({
  options: { site: { type: "string" }, seconds: { type: "string", default: "10" } },
});
const site = SiteOrSkip(options.site);
const seconds = Number(options.seconds);

console.log("== the site");
let total = 0;
let totalGzip = 0;
let fontGzip = 0;
for (const name of readdirSync(site).sort()) {
  const bytes = readFileSync(join(site, name));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  total += statSync(join(site, name)).size;
  totalGzip += gzip;
  if (name.endsWith(".woff2")) fontGzip += gzip;
  console.log(`${name.padEnd(30)} ${String(bytes.length).padStart(8)} bytes ${String(gzip).padStart(8)} gzip -9`);
}
console.log(`${"all".padEnd(30)} ${String(total).padStart(8)} bytes ${String(totalGzip).padStart(8)} gzip -9` +
            ` (${totalGzip - fontGzip} without the font)`);

const server = await ServeSite(site);
const chromium = await LaunchBrowser("chromium");
const browser = chromium.browser;

console.log("== load to intro (5 fresh loads)");
const loads = [];
for (let i = 0; i < 5; ++i) {
  const context = await browser.createBrowserContext(); // an empty cache each time
  const { page } = await OpenGame(context, server.url);
  loads.push(await page.evaluate(() => window.veloranPage.introDrawnAt));
  await context.close();
}
console.log(`intro drawn after ${loads.map((ms) => ms.toFixed(0)).join(", ")} ms from the start of navigation`);

// A school's slow line: 1.5 Mbit/s and 80 ms from a request to its answer, the files as
// python's server sends them (uncompressed).
console.log("== load at 1.5 Mbit/s (3 fresh loads)");
for (let i = 0; i < 3; ++i) {
  const context = await browser.createBrowserContext();
  const { page } = await OpenGame(context, server.url, async (fresh) => {
    const client = await fresh.createCDPSession();
    await client.send("Network.emulateNetworkConditions", {
      offline: false, latency: 80, downloadThroughput: 1.5e6 / 8, uploadThroughput: 1.5e6 / 8 });
  });
  const times = await page.evaluate(() => ({
    text: performance.getEntriesByName("first-contentful-paint")[0].startTime,
    intro: window.veloranPage.introDrawnAt,
  }));
  console.log(`first text (the loading line) after ${times.text.toFixed(0)} ms, ` +
              `the intro after ${times.intro.toFixed(0)} ms`);
  await context.close();
}

console.log("== key to drawing");
{
  const { page } = await OpenGame(browser, server.url);
  const frames = [];
  for (const key of ["Space", "PageDown", "PageUp", "Escape", "Enter", "ArrowDown", "ArrowDown", "Enter"]) {
    await WaitForKeyRead(page);
    await page.evaluate(() => {
      // Counts the animation frames from the key to the frame that draws its effect.
      window.keyProbe = { frames: 0, drawsBefore: window.veloranPage.drawLog.length };
      // The probe of this key alone: a count of the key before may still have a frame to go.
      const probe = window.keyProbe;
      window.addEventListener("keydown", () => {
        probe.at = performance.now();
        const count = () => {
          if (window.veloranPage.drawLog.length > probe.drawsBefore) return;
          ++probe.frames;
          requestAnimationFrame(count);
        };
        requestAnimationFrame(count);
      }, { once: true, capture: true });
    });
    await page.keyboard.press(key);
    await page.waitForFunction(() => window.veloranPage.drawLog.length > window.keyProbe.drawsBefore);
    frames.push(await page.evaluate(() => {
      const draw = window.veloranPage.drawLog[window.keyProbe.drawsBefore];
      return { frames: window.keyProbe.frames, ms: draw.at - window.keyProbe.at, cells: draw.cells,
               game: draw.presented - window.keyProbe.at, draw: draw.ms };
    }));
  }
  // The intro to the data screen, its pages, the course choice, the first order sheet, its bar
  // moved twice and the points dialog.
  for (const f of frames) {
    console.log(`drawn in frame ${f.frames} after the key, ${f.ms.toFixed(1)} ms after it ` +
                `(the game's work to its last present ${f.game.toFixed(1)} ms, ` +
                `drawing ${f.cells} cells ${f.draw.toFixed(1)} ms)`);
  }
  await page.close();
}

// CPU ticks (1/100 s) of each process of the browser, by process id, from /proc.
function BrowserCpuTicks(rootPid) {
  const parent = new Map();
  const ticks = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // the process ended meanwhile
    }
  }
  const mine = new Map();
  for (const [pid, used] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === rootPid) {
        mine.set(pid, used);
        break;
      }
    }
  }
  return mine;
}

// The CPU seconds the browser's processes used between two readings; a process that started
// meanwhile counts whole, one that ended is not seen.
function CpuSecondsBetween(before, after) {
  let sum = 0;
  for (const [pid, used] of after) sum += used - (before.get(pid) || 0);
  return sum / 100;
}

async function Idle(page, label) {
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const metric = async () => Object.fromEntries(
    (await client.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const before = await metric();
  const cpuBefore = BrowserCpuTicks(browser.process().pid);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await metric();
  const cpu = CpuSecondsBetween(cpuBefore, BrowserCpuTicks(browser.process().pid));
  console.log(`${label.padEnd(44)} page tasks ${((after.TaskDuration - before.TaskDuration) * 1000).toFixed(1)} ms, ` +
              `script ${((after.ScriptDuration - before.ScriptDuration) * 1000).toFixed(1)} ms, ` +
              `all browser processes ${(cpu * 1000).toFixed(0)} ms CPU in ${seconds} s`);
}

console.log(`== idle for ${seconds} s`);
{
  const blank = await browser.newPage();
  await blank.goto("about:blank");
  await Idle(blank, "reference: an empty page");
  await blank.close();
  const { page } = await OpenGame(browser, server.url);
  await Idle(page, "the intro (no cursor, nothing blinks)");
  for (const key of ["Space", "Escape", "Enter", "Enter"]) {
    await WaitForKeyRead(page);
    await page.keyboard.press(key);
  }
  await WaitForKeyRead(page);
  await Idle(page, "the points dialog, its first seconds (blinking)");
  await Idle(page, "the points dialog, later (the blinking rests)");
  await page.close();
}

await chromium.close();
server.close();
