// The site served by python3 -m http.server on a free local port, and Debian's Chromium
// headless driven through puppeteer-core: what the browser test and the measurements share.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// A test run skipped, as ctest's SKIP_RETURN_CODE has it.
export const SkipCode = 77;

// The folder of the web build's static files, or a skip when it has not been built.
export function SiteOrSkip(site) {
  if (!site || !existsSync(join(site, "veloran.wasm")) || !existsSync(join(site, "index.html"))) {
    console.log(`no web build in ${site}: skipped (cmake --workflow --preset web builds it)`);
    process.exit(SkipCode);
  }
  return site;
}

export function FindChromium() {
  const named = process.env.VELORAN_CHROMIUM;
  if (named) return named;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not on PATH under this name
    }
  }
  throw new Error("no Chromium on PATH and VELORAN_CHROMIUM unset " +
                  "(bash tools/install_prerequisites.sh --tests installs it)");
}

export async function ServeSite(site) {
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                   "--directory", site],
                       { stdio: ["ignore", "pipe", "pipe"] });
  const port = await new Promise((resolve, reject) => {
    let seen = "";
    const timer = setTimeout(() => reject(new Error("the web server did not start")), 10000);
    server.stdout.on("data", (data) => {
      seen += data;
      const match = /port (\d+)/.exec(seen);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    server.on("exit", (code) => reject(new Error(`the web server ended with ${code}`)));
  });
  server.stderr.resume(); // the request log
  return { url: `http://127.0.0.1:${port}/`, close: () => server.kill() };
}

export async function LaunchBrowser() {
  let puppeteer;
  try {
    puppeteer = (await import("puppeteer-core")).default;
  } catch (error) {
    throw new Error(`puppeteer-core is missing (npm ci --prefix tests/web): ${error.message}`);
  }
  const profile = mkdtempSync(join(tmpdir(), "veloran-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: FindChromium(),
    headless: true,
    args: args,
    ignoreDefaultArgs: ["--headless=new"],
    defaultViewport: { width: 1280, height: 800, deviceScaleFactor: 1 },
  });
  return {
    browser: browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page and waits until the game reads its first key on the intro; prepare(page), if
// given, runs before the page loads.
export async function OpenGame(browser, url, prepare) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  if (prepare) await prepare(page);
  await page.goto(url, { waitUntil: "load" });
  await WaitForKeyRead(page);
  return { page: page, errors: errors };
}

// Until the game waits for a key with nothing typed ahead.
export async function WaitForKeyRead(page, timeout = 10000) {
  await page.waitForFunction(() => window.veloranPage && window.veloranPage.waitingForKey(),
                             { polling: 5, timeout: timeout });
}

// Until the page has drawn what the game last put on the screen: the drawing waits for the
// next animation frame, and a frame callback asked for after it runs after it.
export async function WaitForDrawing(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

export async function ScreenText(page) {
  return page.evaluate(() => window.veloranPage.screenText());
}
