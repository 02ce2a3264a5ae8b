// What the browser test and the measurements share: the site served as the README serves it
// (python3 -m http.server on 127.0.0.1) or by a small server that can be told to fail the ways
// real hosts do, and Debian's Chromium and Firefox driven headless through puppeteer-core.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";

// A test run skipped, as ctest's SKIP_RETURN_CODE has it.
export const SkipCode = 77;

// The folder of the web build's static files, or a skip when it has not been built.
export function SiteOrSkip(site) {
  if (!site || !existsSync(join(site, "index.html")) ||
      !existsSync(join(site, "service_worker.js"))) {
    console.log(`no web build in ${site}: skipped (cmake --workflow --preset web builds it)`);
    process.exit(SkipCode);
  }
  return site;
}

// The files of the site by what they are, their names carrying a hash of their content.
export function SiteFiles(site) {
  const html = readFileSync(join(site, "index.html"), "utf8");
  const named = (pattern) => {
    const match = pattern.exec(html);
    if (!match) throw new Error(`index.html names no file for ${pattern}`);
    return match[1];
  };
  return {
    page: named(/<script src="([^"]+)" data-program/),
    program: named(/data-program="([^"]+)"/),
    wasm: named(/data-wasm="([^"]+)"/),
    font: named(/data-font="([^"]+)"/),
    style: named(/rel="stylesheet" href="([^"]+)"/),
    icon: named(/rel="icon" href="([^"]+)"/),
  };
}

const Browsers = {
  chromium: { setting: "VELORAN_CHROMIUM", names: ["chromium", "chromium-browser"] },
  firefox: { setting: "VELORAN_FIREFOX", names: ["firefox-esr", "firefox"] },
};

export function FindBrowser(name) {
  const { setting, names } = Browsers[name];
  if (process.env[setting]) return process.env[setting];
  for (const command of names) {
    try {
      return execFileSync("sh", ["-c", `command -v ${command}`], { encoding: "utf8" }).trim();
    } catch {
      // not on PATH under this name
    }
  }
  throw new Error(`no ${name} on PATH and ${setting} unset ` +
                  "(bash tools/install_prerequisites.sh --tests installs it)");
}

// The site as the README serves it.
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

const Types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".woff2": "font/woff2", ".svg": "image/svg+xml",
  ".txt": "text/plain; charset=utf-8",
};

// The site under a folder of the server (base, "/" or "/a/b/"), with the faults asked for:
//   missing(name)  a file the server answers 404 for
//   types          content types by extension in place of the right ones
//   type(name)     a content type in place of the right one, or undefined
//   headers        more headers on every answer (a Content-Security-Policy, say)
//   noSlash        the folder's address without its slash gets the page instead of a redirect
//   down           every connection dropped unanswered, as when the network is gone
//   extra          more files by name, their text given
// set() changes the site folder or the faults while the server runs. requests lists what was
// asked for: the name, the status and the bytes of the body sent.
export async function ServeWithFaults(site, faults = {}) {
  const state = { site: site, base: "/", missing: () => false, type: () => undefined,
                  headers: {}, noSlash: false, down: false, extra: {}, ...faults };
  const requests = [];
  const server = createServer((request, response) => {
    if (state.down) {
      request.socket.destroy();
      return;
    }
    const path = decodeURIComponent(new URL(request.url, "http://host").pathname);
    const base = state.base;
    let name = null;
    if (path.startsWith(base)) name = path.slice(base.length) || "index.html";
    if (path + "/" === base) {
      if (!state.noSlash) {
        response.writeHead(301, { Location: base });
        response.end();
        return;
      }
      name = "index.html";
    }
    const asked = { name: name === null ? path : name, method: request.method, status: 404,
                    bytes: 0 };
    requests.push(asked);
    const file = name === null ? null : join(state.site, name);
    const known = file !== null && !state.missing(name) &&
                  (name in state.extra || (existsSync(file) && statSync(file).isFile()));
    if (!known) {
      response.writeHead(404, { "Content-Type": "text/html", ...state.headers });
      response.end("<h1>404 Not Found</h1>");
      return;
    }
    const body = name in state.extra ? Buffer.from(state.extra[name]) : readFileSync(file);
    // Answers as ordinary servers do to a browser that asks whether its copy is still good.
    const modified = name in state.extra ? new Date(0) : statSync(file).mtime;
    modified.setMilliseconds(0);
    const since = Date.parse(request.headers["if-modified-since"] || "");
    const headers = {
      "Content-Type": state.type(name) || Types[extname(name)] || "application/octet-stream",
      "Last-Modified": modified.toUTCString(), "Cache-Control": "no-cache", ...state.headers,
    };
    if (since >= modified.getTime()) {
      asked.status = 304;
      response.writeHead(304, headers);
      response.end();
      return;
    }
    asked.status = 200;
    asked.bytes = request.method === "HEAD" ? 0 : body.length;
    response.writeHead(200, { ...headers, "Content-Length": body.length });
    response.end(request.method === "HEAD" ? undefined : body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin: origin,
    url: origin + state.base,
    requests: requests,
    set: (changes) => Object.assign(state, changes),
    // Stops the server, its open connections too.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// Chromium unless named otherwise ("firefox").
export async function LaunchBrowser(name = "chromium") {
  let puppeteer;
  try {
    puppeteer = (await import("puppeteer-core")).default;
  } catch (error) {
    throw new Error(`puppeteer-core is missing (npm ci --prefix tests/web): ${error.message}`);
  }
  const profile = mkdtempSync(join(tmpdir(), `veloran-${name}-`));
  const viewport = { width: 1280, height: 800, deviceScaleFactor: 1 };
  let browser;
  if (name === "firefox") {
    // Without a sound device (CI has none) Firefox keeps an audio clock stopped; its mock
    // device lets it run as with speakers, which the tones' timing needs.
    browser = await puppeteer.launch({
      browser: "firefox", executablePath: FindBrowser(name), headless: true,
      userDataDir: profile, defaultViewport: viewport,
      extraPrefsFirefox: { "media.cubeb.force_mock_context": true },
    });
  } else {
    const args = [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox refuses to run as root; anyone else keeps it.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    browser = await puppeteer.launch({
      executablePath: FindBrowser(name), headless: true, args: args,
      ignoreDefaultArgs: ["--headless=new"], defaultViewport: viewport,
    });
  }
  return {
    name: name,
    browser: browser,
    version: await browser.version(),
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
