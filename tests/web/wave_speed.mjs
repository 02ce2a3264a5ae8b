// The web page's market against the double yardstick: the wave benchmark (bench/wave_speed.cpp)
// built into the web build as WebAssembly, without the vector unit the page's build leaves out,
// and run by node and then in Chromium and Firefox through the browser tests' harness. Each
// prints the model's and the yardstick's time a wave and their ratio. A timing, not a test:
// ctest does not run it.
//   node tests/web/wave_speed.mjs [web-build-folder]     (default build/web)
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { LaunchBrowser, ServeSite, SkipCode } from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const build = resolve(process.argv[2] ?? join(root, "build/web"));
if (!existsSync(join(build, "CMakeCache.txt"))) {
  console.log(`no web build in ${build}: skipped (cmake --workflow --preset web makes one)`);
  process.exit(SkipCode);
}
// Emscripten's optimiser loads Debian's acorn, which node finds through NODE_PATH: the web
// preset sets it for the builds it runs, and this build is not one of them.
const env = { ...process.env, NODE_PATH: process.env.NODE_PATH ?? "/usr/share/nodejs" };
execFileSync("cmake", ["--build", build, "--target", "veloran_wave_speed"], { stdio: "inherit", env });
const program = join(build, "bench", "veloran_wave_speed.js");
process.stdout.write("node:     " +
                     execFileSync(process.execPath, [program], { encoding: "utf8" }));

// In the browsers: a page of its own that runs the program and shows what it prints.
const site = mkdtempSync(join(tmpdir(), "veloran-wave-speed-"));
copyFileSync(program, join(site, "wave_speed.js"));
writeFileSync(join(site, "print.js"), "var Module = { print: (line) => console.log(line) };\n");
writeFileSync(join(site, "index.html"), '<!doctype html><script src="print.js"></script>' +
                                        '<script src="wave_speed.js"></script>\n');
const server = await ServeSite(site);
try {
  for (const name of ["chromium", "firefox"]) {
    const browser = await LaunchBrowser(name);
    try {
      const page = await browser.browser.newPage();
      const printed = new Promise((done) => {
        page.on("console", (message) => {
          if (message.text().includes("ratio")) done(message.text());
        });
      });
      await page.goto(server.url, { waitUntil: "load" });
      const late = new Promise((_, fail) => {
        setTimeout(() => fail(new Error(`${name}: no result in 300 s`)), 300000).unref();
      });
      const line = await Promise.race([printed, late]);
      console.log(`${name.padEnd(9)} ${line}   (${browser.version})`);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
  rmSync(site, { recursive: true, force: true });
}
