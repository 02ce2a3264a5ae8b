// The web page's market against the double yardstick: the wave benchmark (bench/wave_speed.cpp)
// built into the web build as WebAssembly, without the vector unit the page's build leaves out,
// and run by node, whose engine is the browser's. It prints the model's and the yardstick's time
// a wave and their ratio. A timing, not a test: ctest does not run it.
//   node tests/web/wave_speed.mjs [web-build-folder]     (default build/web)
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { SkipCode } from "./harness.mjs";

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
process.stdout.write(execFileSync(process.execPath, [program], { encoding: "utf8" }));
