// The page around the WebAssembly game: starts it, or says in the page why it cannot; draws the
// screen memory into the canvas and mirrors its text for screen readers; turns keyboard,
// mouse and touch events into the game's key codes; plays the tones; and offers a new game
// when a run has ended. The program calls the methods of Module.page
// (platform/web_backend.cpp).
// The program's module object, filled in by the Emscripten output loaded after this file.
var Module = {};

(function () {
  "use strict";
  const Columns = 80;
  const Rows = 25;
  // The DOS text mode's 720 x 400 pixels: the screen keeps that shape.
  const ScreenAspect = 720 / 400;
  // The extended keys reach the program as this flag plus their scan code; a mouse report as
  // the other flag, its row, its column and its scan code, a byte each.
  const Extended = 0x10000;
  const Mouse = 0x1000000;
  const ScanMouseClick = 0xf0;
  const ScanWheelUp = 0xf1;
  const ScanWheelDown = 0xf2;
  const CursorBlock = 1;
  const CursorHidden = 2;
  // At 70 frames a second the cursor changes every 8 frames, blinking text every 16.
  const CursorBlinkMs = 8000 / 70;
  // The PC speaker's bell: 1193182 / 1331 Hz for 31/64 s.
  const BellHertz = 1193182 / 1331;
  const BellSeconds = 31 / 64;
  const Volume = 0.08;

  const files = document.currentScript.dataset;
  const loading = document.getElementById("loading");
  const problem = document.getElementById("problem");
  const display = document.getElementById("display");
  const canvas = document.getElementById("screen");
  const cursorBox = document.getElementById("cursor");
  const context = canvas.getContext("2d", { alpha: false });
  const touchKeys = document.getElementById("touch-keys");
  const endPanel = document.getElementById("ended");
  const endLine = document.getElementById("ended-line");
  const againButton = document.getElementById("again");
  const reader = document.getElementById("reader");
  // The script runs: the note for a page whose scripts never came is not needed.
  document.getElementById("stuck").hidden = true;

  // In another page's frame the page waits for a click before it takes the keyboard.
  let embedded = true;
  try {
    embedded = window.self !== window.top;
  } catch {
    // a frame of another site
  }

  const page = {
    // What the tests read back.
    keyLog: [],
    toneLog: [],
    drawLog: [],
    introDrawnAt: null,
    running: false,
    failure: null,
  };

  // ---- what keeps the game from starting ----

  // The policy violations reported so far: a file refused by the page's Content-Security-Policy
  // shows up here before its load fails.
  const violations = [];
  document.addEventListener("securitypolicyviolation", (event) => violations.push(event));

  const FileName = (url) => decodeURIComponent(new URL(url, document.baseURI).pathname.split("/").pop());

  // What the page shows instead of the game: Czech first, then English for whoever set up the
  // page, and a command or header to copy between them where one helps.
  function Fail(czech, english, code) {
    if (page.failure !== null) return;
    page.failure = english;
    page.running = false;
    const paragraph = (text, language) => {
      const p = document.createElement("p");
      p.textContent = text;
      if (language) p.lang = language;
      return p;
    };
    const parts = [paragraph("VELORAN se nepodarilo spustit."), paragraph(czech)];
    if (code) {
      const pre = document.createElement("pre");
      pre.textContent = code;
      parts.push(pre);
    }
    parts.push(paragraph(english, "en"));
    problem.replaceChildren(...parts);
    problem.hidden = false;
    loading.hidden = true;
    display.hidden = true;
    touchKeys.hidden = true;
  }

  const Failures = {
    disk(folder) {
      const command = `python3 -m http.server --bind 127.0.0.1 --directory "${folder}" 8000`;
      Fail("Stranka je otevrena primo ze souboru (file://) a odtud ji prohlizec nedovoli " +
           "nacist program hry. Otevrete ji pres webovy server: spustte tento prikaz a " +
           "v prohlizeci otevrete http://127.0.0.1:8000/",
           "The page was opened from the disk (file://), where the browser lets it load none " +
           "of the game's program. Open it through a web server: run the command above and " +
           "open http://127.0.0.1:8000/ in the browser.",
           command);
    },
    noWebAssembly() {
      Fail("Tento prohlizec neumi spustit WebAssembly, nebo ho ma vypnute. Hra potrebuje " +
           "soucasny prohlizec se zapnutym WebAssembly.",
           "This browser cannot run WebAssembly, or has it turned off. The game needs a " +
           "current browser with WebAssembly on.");
    },
    wasmPolicy() {
      Fail("Bezpecnostni pravidla stranky (Content-Security-Policy) nedovoluji spustit " +
           "WebAssembly. Spravce webu musi v script-src povolit 'wasm-unsafe-eval', napriklad:",
           "The page's Content-Security-Policy forbids WebAssembly. Whoever runs the site must " +
           "allow 'wasm-unsafe-eval' in script-src, for example as above.",
           "Content-Security-Policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval'");
    },
    blocked(file, directive) {
      Fail(`Soubor ${file} zablokovala bezpecnostni pravidla stranky ` +
           `(Content-Security-Policy, ${directive}). Soubory hry musi byt povolene ze ` +
           "stejneho serveru ('self').",
           `The page's Content-Security-Policy (${directive}) blocked the file ${file}. The ` +
           "game's files must be allowed from the same server ('self').");
    },
    missing(file, status) {
      const found = status === 404 ? " (soubor nenalezen)" : "";
      const notFound = status === 404 ? " (not found)" : "";
      Fail(`Soubor ${file} se nepodarilo nacist: server odpovida ${status}${found}. ` +
           "Na serveru musi byt vsechny soubory ze slozky hry, vedle index.html.",
           `The file ${file} could not be loaded: the server answers ${status}${notFound}. ` +
           "Every file of the game's folder must be on the server, beside index.html.");
    },
    unreachable(file) {
      Fail(`Soubor ${file} se nepodarilo nacist: server neodpovida nebo chybi sit.`,
           `The file ${file} could not be loaded: the server does not answer or the network ` +
           "is down.");
    },
    wrongType(file, type) {
      Fail(`Server poslal soubor ${file} jako ${type}, a ten prohlizec nespusti. Server ` +
           "musi posilat soubory .js jako text/javascript.",
           `The server sent the file ${file} as ${type}, which the browser will not run. The ` +
           "server must send .js files as text/javascript.");
    },
    broken(file, detail) {
      Fail(`Soubor ${file} se nepodarilo spustit: ${detail}`,
           `The file ${file} could not be run: ${detail}`);
    },
  };

  // Why a file of the page did not load, as far as the browser and the server tell.
  async function FailedFile(url, kind, detail) {
    const file = FileName(url);
    const absolute = new URL(url, document.baseURI).href;
    const violation = violations.find((v) => v.blockedURI === absolute);
    if (violation) return Failures.blocked(file, violation.effectiveDirective);
    let response;
    try {
      response = await fetch(url, { method: "HEAD", cache: "no-store" });
    } catch {
      return Failures.unreachable(file);
    }
    if (!response.ok) return Failures.missing(file, response.status);
    const type = (response.headers.get("Content-Type") || "").split(";")[0].trim();
    if (kind === "script" && !/javascript|ecmascript/i.test(type)) {
      return Failures.wrongType(file, type || "(bez typu / no type)");
    }
    return Failures.broken(file, detail || "?");
  }

  // ---- the screen ----

  let palette = [];
  let glyphs = [];
  const cells = new Uint8Array(Columns * Rows * 2);
  const drawn = new Int32Array(Columns * Rows).fill(-1); // character | attribute << 8 as drawn
  let cursor = { column: 1, row: 1, shape: CursorHidden };
  // The screen spans the window's width or height to the device pixel; the cells split it in
  // whole device pixels, a pixel wider or taller here and there: the edges of column c and
  // of row r lie at columnEdges[c] and rowEdges[r].
  let columnEdges = [];
  let rowEdges = [];
  let ratio = 1;
  let fontMetrics = null;
  let drawPending = false;
  let blinkTimer = null;
  let cursorOn = true;
  let textOn = true;
  let shadePatterns = new Map();
  // The glyphs as drawn once in each colour and cell size, 16 x 16 cells a sheet, copied from
  // there.
  let atlases = new Map();

  function Edges(length, parts) {
    return Array.from({ length: parts + 1 }, (_, i) => Math.round((i * length) / parts));
  }

  function Layout() {
    // The window's size without the screen in it: a phone's browser widens the page to
    // whatever overflows it, and a screen sized for the last window would overflow this one.
    canvas.style.width = canvas.style.height = "0";
    ratio = window.devicePixelRatio || 1;
    const keysHeight = touchKeys.hidden ? 0 : touchKeys.offsetHeight;
    const width = Math.floor(window.innerWidth * ratio);
    const height = Math.floor(Math.max(0, window.innerHeight - keysHeight) * ratio);
    const screenWidth = Math.max(4 * Columns, Math.min(width, Math.floor(height * ScreenAspect)));
    const screenHeight = Math.round(screenWidth / ScreenAspect);
    columnEdges = Edges(screenWidth, Columns);
    rowEdges = Edges(screenHeight, Rows);
    canvas.width = screenWidth;
    canvas.height = screenHeight;
    canvas.style.width = screenWidth / ratio + "px";
    canvas.style.height = screenHeight / ratio + "px";
    // The font's ascent and descent fill a cell's height and its advance the width, so that
    // lines and frames meet from cell to cell.
    const probe = 100;
    context.font = probe + "px VeloranMono";
    const metrics = context.measureText("\u2550");
    fontMetrics = {
      probe: probe,
      ascent: metrics.fontBoundingBoxAscent,
      height: metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent,
      advance: metrics.width,
    };
    shadePatterns = new Map();
    atlases = new Map();
    drawn.fill(-1);
    Draw();
  }

  function Glyph(code, fg, width, height) {
    const key = fg + ":" + width + ":" + height;
    let atlas = atlases.get(key);
    if (!atlas) {
      const sheet = document.createElement("canvas");
      sheet.width = 16 * width;
      sheet.height = 16 * height;
      const ink = sheet.getContext("2d");
      const m = fontMetrics;
      const size = (m.probe * height) / m.height;
      ink.font = size + "px VeloranMono";
      ink.fillStyle = palette[fg];
      atlas = {
        sheet: sheet, ink: ink, ready: new Uint8Array(256),
        baseline: (m.ascent * size) / m.probe, scale: (width * m.probe) / (m.advance * size),
      };
      atlases.set(key, atlas);
    }
    const x = (code % 16) * width;
    const y = Math.floor(code / 16) * height;
    if (!atlas.ready[code]) {
      const ink = atlas.ink;
      ink.save();
      ink.beginPath();
      ink.rect(x, y, width, height);
      ink.clip();
      ink.translate(x, y + atlas.baseline);
      ink.scale(atlas.scale, 1);
      ink.fillText(glyphs[code], 0, 0);
      ink.restore();
      atlas.ready[code] = 1;
    }
    return { sheet: atlas.sheet, x: x, y: y };
  }

  // The three shades as the VGA font has them: two rows of four dots repeated, one dot per
  // ninth of a cell, anchored to the canvas so that neighbouring cells continue the pattern.
  const ShadeRows = { 176: [0x2, 0x8], 177: [0x5, 0xa], 178: [0xd, 0x7] };

  function ShadePattern(code, fg, bg) {
    const key = code + ":" + fg + ":" + bg;
    let pattern = shadePatterns.get(key);
    if (pattern) return pattern;
    const dot = Math.max(1, Math.round(canvas.width / Columns / 9));
    const tile = document.createElement("canvas");
    tile.width = 4 * dot;
    tile.height = 2 * dot;
    const t = tile.getContext("2d");
    t.fillStyle = palette[bg];
    t.fillRect(0, 0, tile.width, tile.height);
    t.fillStyle = palette[fg];
    ShadeRows[code].forEach((bits, y) => {
      for (let x = 0; x < 4; ++x) {
        if (bits & (8 >> x)) t.fillRect(x * dot, y * dot, dot, dot);
      }
    });
    pattern = context.createPattern(tile, "repeat");
    shadePatterns.set(key, pattern);
    return pattern;
  }

  // The block characters as rectangles of the cell: left, top, width, height in eighths.
  const Blocks = {
    219: [0, 0, 8, 8],
    220: [0, 4, 8, 4],
    221: [0, 0, 4, 8],
    222: [4, 0, 4, 8],
    223: [0, 0, 8, 4],
  };

  function DrawCell(index) {
    const code = cells[2 * index];
    const attr = cells[2 * index + 1];
    const column = index % Columns;
    const row = Math.floor(index / Columns);
    const x = columnEdges[column];
    const y = rowEdges[row];
    const width = columnEdges[column + 1] - x;
    const height = rowEdges[row + 1] - y;
    const fg = attr & 0x0f;
    const bg = (attr >> 4) & 0x07;
    const hidden = (attr & 0x80) !== 0 && !textOn;
    context.fillStyle = palette[bg];
    context.fillRect(x, y, width, height);
    if (hidden || code === 0 || code === 32 || code === 255) {
      // nothing but the background
    } else if (code in ShadeRows) {
      context.fillStyle = ShadePattern(code, fg, bg);
      context.fillRect(x, y, width, height);
    } else if (code in Blocks) {
      const [left, top, w, h] = Blocks[code];
      const x0 = x + Math.round((left * width) / 8);
      const y0 = y + Math.round((top * height) / 8);
      context.fillStyle = palette[fg];
      context.fillRect(x0, y0, x + Math.round(((left + w) * width) / 8) - x0,
                       y + Math.round(((top + h) * height) / 8) - y0);
    } else {
      const glyph = Glyph(code, fg, width, height);
      context.drawImage(glyph.sheet, glyph.x, glyph.y, width, height, x, y, width, height);
    }
    drawn[index] = code | (attr << 8);
  }

  // The cursor is an element over the canvas, so that its blinking redraws nothing: scan
  // lines 6 and 7 of 8 for the underline, the whole cell for the block, in the colour of the
  // cell's text, as the display draws it.
  function PlaceCursor() {
    const c = cursor;
    const inside = c.column >= 1 && c.column <= Columns && c.row >= 1 && c.row <= Rows;
    if (c.shape === CursorHidden || !inside || display.hidden) {
      cursorBox.hidden = true;
      return false;
    }
    const x = columnEdges[c.column - 1];
    const y = rowEdges[c.row - 1];
    const height = rowEdges[c.row] - y;
    const top = c.shape === CursorBlock ? 0 : Math.round((height * 13) / 16);
    const bottom = c.shape === CursorBlock ? height : Math.round((height * 15) / 16);
    const attr = cells[2 * ((c.row - 1) * Columns + (c.column - 1)) + 1];
    const style = cursorBox.style;
    style.left = x / ratio + "px";
    style.top = (y + top) / ratio + "px";
    style.width = (columnEdges[c.column] - x) / ratio + "px";
    style.height = (bottom - top) / ratio + "px";
    style.background = palette[attr & 0x0f];
    cursorBox.hidden = false;
    style.opacity = cursorOn ? "1" : "0";
    return true;
  }

  // Draws the cells that changed since the last frame.
  function Draw() {
    drawPending = false;
    if (palette.length === 0) return;
    const start = performance.now();
    let blinking = false;
    let count = 0;
    for (let i = 0; i < Columns * Rows; ++i) {
      const attr = cells[2 * i + 1];
      if (attr & 0x80) blinking = true;
      if ((cells[2 * i] | (attr << 8)) !== drawn[i]) {
        DrawCell(i);
        ++count;
      }
    }
    const cursorShown = PlaceCursor();
    const end = performance.now();
    page.drawLog.push({ at: end, cells: count, ms: end - start, presented: lastPresent });
    if (page.drawLog.length > 1000) page.drawLog.splice(0, 500);
    if (page.introDrawnAt === null && ScreenText().includes(" V E L O R A N ")) {
      page.introDrawnAt = performance.now();
    }
    KeepBlinking(blinking || cursorShown, blinking);
  }

  function RequestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(Draw);
  }

  // A timer runs only while something on the screen blinks, and like many terminals the
  // blinking rests, cursor and text shown, once nothing has happened for a while: a page left
  // alone costs no CPU at all.
  const BlinkRestMs = 10000;
  let blinkingText = false;
  function KeepBlinking(needed, text) {
    blinkingText = text;
    if (needed && blinkTimer === null && !document.hidden) {
      let ticks = 0;
      blinkTimer = setInterval(() => {
        if (performance.now() - lastPresent > BlinkRestMs) {
          KeepBlinking(false, false);
          return;
        }
        ++ticks;
        cursorOn = !cursorOn;
        cursorBox.style.opacity = cursorOn ? "1" : "0";
        if (ticks % 2 === 0 && blinkingText) {
          textOn = !textOn;
          for (let i = 0; i < Columns * Rows; ++i) {
            if (cells[2 * i + 1] & 0x80) drawn[i] = -1;
          }
          RequestDraw();
        }
      }, CursorBlinkMs);
    } else if ((!needed || document.hidden) && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
      cursorOn = true;
      cursorBox.style.opacity = "1";
      if (!textOn) {
        textOn = true;
        for (let i = 0; i < Columns * Rows; ++i) {
          if (cells[2 * i + 1] & 0x80) drawn[i] = -1;
        }
        RequestDraw();
      }
    }
  }
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) KeepBlinking(false, false);
    drawn.fill(-1);
    RequestDraw();
  });

  function ScreenText() {
    return Module.UTF8ToString(Module._veloran_screen_text());
  }

  let lastPresent = 0;
  page.present = function (pointer, column, row, shape) {
    lastPresent = performance.now();
    cells.set(Module.HEAPU8.subarray(pointer, pointer + cells.length));
    cursor = { column: column, row: row, shape: shape };
    RequestDraw();
    Mirror();
  };
  page.screenText = ScreenText;

  // ---- the screen read aloud ----

  // The rows as last mirrored, and for each row what it showed before each change still on
  // it, the latest last: a row that goes back to that is a window closing over it, which
  // needs no new reading.
  const mirrored = new Array(Rows).fill(null);
  const mirroredCells = new Array(Rows).fill(null);
  const under = Array.from({ length: Rows }, () => []);
  const UnderDepth = 8;
  let mirroredCursorRow = -1;
  let mirroredBar = null;

  // Frames, the list's arrows in them, shades and blocks say nothing read aloud; the lines
  // of a frame are no border between parts of a row, its corners and sides are.
  const Silent = /[\u0000\u00a0\u2500-\u259f\u25b2\u25bc]/g;
  const Speakable = (text) => text.replace(Silent, " ").replace(/\s+/g, " ").trim();
  const IsFrame = (ch) => (ch > "\u2501" && ch < "\u2550") || (ch > "\u2551" && ch <= "\u257f") ||
    ch === "\u2502" || ch === "\u2551" || ch === "\u25b2" || ch === "\u25bc";
  const Attribute = (row, column) => cells[2 * (row * Columns + column) + 1];

  function RowText(row) {
    const text = [];
    for (let column = 0; column < Columns; ++column) text.push(glyphs[cells[2 * (row * Columns + column)]]);
    return text;
  }

  // The part of a row between the frames around a column.
  function PartAround(text, column) {
    let first = column;
    while (first > 0 && !IsFrame(text[first - 1])) --first;
    let last = column;
    while (last < Columns - 1 && !IsFrame(text[last + 1])) ++last;
    return [first, last];
  }

  // The columns of a row that changed, widened to the frames around them: a typed digit
  // reads as its whole field, a window opened over the row as the window's part of it.
  function ChangedColumns(old, now) {
    if (old === null) return [0, Columns - 1];
    let first = 0;
    while (old[first] === now[first]) ++first;
    let last = Columns - 1;
    while (old[last] === now[last]) --last;
    if (!IsFrame(now[first])) first = PartAround(now, first)[0];
    if (!IsFrame(now[last])) last = PartAround(now, last)[1];
    return [first, last];
  }

  // The highlight bar of a list or a choice: a run of cells in bright text on a colour that
  // neither the row above nor the row below has there.
  function Bar() {
    for (let row = 1; row < Rows - 1; ++row) {
      let start = 0;
      while (start < Columns) {
        const attr = Attribute(row, start);
        let end = start;
        while (end + 1 < Columns && Attribute(row, end + 1) === attr) ++end;
        let stripe = end - start >= 7 && (attr & 0x08) !== 0;
        for (let column = start; stripe && column <= end; ++column) {
          stripe = Attribute(row - 1, column) !== attr && Attribute(row + 1, column) !== attr;
        }
        const text = stripe ? Speakable(RowText(row).slice(start, end + 1).join("")) : "";
        if (text !== "") return { row: row, text: text };
        start = end + 1;
      }
    }
    return null;
  }

  // Puts into the live region what a screen reader should announce of the screen just
  // presented: what changed in each row's text, except rows a closing window gave back; in
  // the text cursor's row, the field it is in; window by window from the left, each top down;
  // then the hint row, then the bar when it moved or its text changed.
  function Mirror() {
    if (glyphs.length === 0) return;
    const pieces = [];
    const bar = Bar();
    for (let row = 0; row < Rows; ++row) {
      const text = RowText(row);
      const key = text.join("");
      if (key === mirrored[row]) continue;
      const cursorRow = cursor.shape !== CursorHidden && cursor.row === row + 1 &&
                        cursor.column >= 1 && cursor.column <= Columns;
      // Typing in a field lays nothing over the row.
      const stack = under[row];
      const restored = stack.length > 0 && stack[stack.length - 1] === key;
      if (restored) stack.pop();
      else if (mirrored[row] !== null && !(cursorRow && row === mirroredCursorRow)) stack.push(mirrored[row]);
      if (stack.length > UnderDepth) stack.shift();
      let [first, last] = cursorRow ? PartAround(text, cursor.column - 1)
        : ChangedColumns(mirroredCells[row], text);
      if ((restored && !cursorRow) || (bar && bar.row === row)) last = -1;
      // Between frames, each part on its own.
      for (let start = first; start <= last;) {
        let end = start;
        while (end <= last && !IsFrame(text[end])) ++end;
        const part = Speakable(text.slice(start, end).join(""));
        if (part !== "") pieces.push({ row: row, column: start, text: part });
        start = end + 1;
      }
      mirrored[row] = key;
      mirroredCells[row] = text;
    }
    mirroredCursorRow = cursor.shape !== CursorHidden ? cursor.row - 1 : -1;
    const order = (piece) => (piece.row === Rows - 1 ? 1e6 : 0) + piece.column * Rows + piece.row;
    const lines = pieces.sort((a, b) => order(a) - order(b)).map((piece) => piece.text);
    const barKey = bar ? bar.row + ":" + bar.text : null;
    if (bar && barKey !== mirroredBar) lines.push(bar.text);
    mirroredBar = barKey;
    if (lines.length > 0) Say(lines);
  }

  function Say(lines) {
    reader.replaceChildren(...lines.map((line) => {
      const p = document.createElement("p");
      p.textContent = line;
      return p;
    }));
  }

  // ---- keys ----

  const keys = [];
  let keyWaiter = null;

  function Deliver(code) {
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake(code);
    } else {
      keys.push(code);
    }
  }

  page.takeKey = () => (keys.length > 0 ? keys.shift() : -1);
  page.waitKey = () => new Promise((resolve) => (keyWaiter = resolve));
  page.drainKeys = () => (keys.length = 0);
  // Whether the program waits for a key with none typed ahead: the tests type on from there.
  page.waitingForKey = () => keyWaiter !== null && keys.length === 0;

  // The extended keys the game reads; the other function keys stay the browser's.
  const Scan = {
    F1: 59, F10: 68, Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
    ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  const Control = { Enter: 13, Escape: 27, Backspace: 8 };

  // The game's code for a keyboard event, or null for a key that stays the browser's (Tab,
  // F2 to F9, F11, F12, Shift with a function key, shortcuts with Ctrl other than Ctrl+C and
  // Ctrl+Y, anything with Alt or Meta).
  function KeyCode(event) {
    if (event.altKey || event.metaKey) return null;
    const name = event.key;
    if (name in Scan) {
      if (event.ctrlKey || (event.shiftKey && name.startsWith("F"))) return null;
      return Extended + Scan[name];
    }
    if (name in Control) return event.ctrlKey ? null : Control[name];
    if (event.ctrlKey) {
      const letter = name.length === 1 ? name.toLowerCase() : "";
      if (letter === "c" || letter === "y") return letter.charCodeAt(0) - 96;
      return null;
    }
    // The number row types its digits whatever the layout puts there unshifted (the Czech
    // one puts + e s c r z y a i e): the game's fields take numbers only.
    const digit = /^Digit([0-9])$/.exec(event.code);
    if (digit && !event.shiftKey) return digit[1].charCodeAt(0);
    if ([...name].length === 1) return name.codePointAt(0);
    return null;
  }

  function Key(code) {
    if (code === 3) {
      // Ctrl+C breaks in at once, past whatever is typed ahead.
      keys.length = 0;
    }
    Deliver(code);
    UnlockAudioSoon();
  }

  window.addEventListener("keydown", (event) => {
    if (!page.running) return;
    const code = KeyCode(event);
    page.keyLog.push({ key: event.key, code: code });
    if (code === null) return;
    event.preventDefault();
    Key(code);
  });
  // Some browsers act on the release of F10 or Backspace.
  window.addEventListener("keyup", (event) => {
    if (page.running && KeyCode(event) !== null) event.preventDefault();
  });

  // ---- the mouse and touch ----

  // The screen cell under a point of the window, 1-based, or null off the screen.
  function CellAt(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    const x = ((clientX - box.left) * canvas.width) / box.width;
    const y = ((clientY - box.top) * canvas.height) / box.height;
    const column = columnEdges.findIndex((edge) => edge > x);
    const row = rowEdges.findIndex((edge) => edge > y);
    if (x < 0 || y < 0 || column < 1 || row < 1) return null;
    return { column: column, row: row };
  }

  // As the terminal reports its mouse: a press of the first button or a step of the wheel,
  // with the cell it came from; the game makes of it a click on a list row or on a key's name.
  function Report(scan, cell) {
    if (!page.running) return;
    const column = cell ? cell.column : 0;
    const row = cell ? cell.row : 0;
    Key(Mouse + (row << 16) + (column << 8) + scan);
  }

  // A wheel's notch is one step, a touchpad's small movements add up to steps.
  const WheelStepPixels = 48;
  let wheelSum = 0;
  canvas.addEventListener("wheel", (event) => {
    if (!page.running) return;
    event.preventDefault();
    const unit = [1, 16, window.innerHeight][event.deltaMode] || 1;
    const delta = event.deltaY * unit;
    if (Math.abs(delta) >= WheelStepPixels) wheelSum = Math.sign(delta) * WheelStepPixels;
    else wheelSum += delta;
    if (Math.abs(wheelSum) < WheelStepPixels) return;
    Report(wheelSum > 0 ? ScanWheelDown : ScanWheelUp, CellAt(event.clientX, event.clientY));
    wheelSum = 0;
  }, { passive: false });

  // A finger or a pen: a tap is the click, where the touch began; a swipe up or down moves
  // the list a row for every row of the screen it covers, as the wheel would.
  let touch = null;
  canvas.addEventListener("pointerdown", (event) => {
    if (!page.running || !event.isPrimary) return;
    const cell = CellAt(event.clientX, event.clientY);
    if (event.pointerType === "mouse") {
      if (event.button === 0 && cell) Report(ScanMouseClick, cell);
      return;
    }
    touch = { id: event.pointerId, x: event.clientX, y: event.clientY, cell: cell, steps: 0,
              moved: false };
  });
  canvas.addEventListener("pointermove", (event) => {
    if (touch === null || event.pointerId !== touch.id) return;
    const rowHeight = canvas.getBoundingClientRect().height / Rows;
    const dx = event.clientX - touch.x;
    const dy = event.clientY - touch.y;
    if (Math.hypot(dx, dy) > rowHeight / 2) touch.moved = true;
    const steps = Math.trunc(-dy / rowHeight);
    for (; touch.steps < steps; ++touch.steps) Report(ScanWheelDown, touch.cell);
    for (; touch.steps > steps; --touch.steps) Report(ScanWheelUp, touch.cell);
  });
  canvas.addEventListener("pointerup", (event) => {
    if (touch === null || event.pointerId !== touch.id) return;
    if (!touch.moved && touch.cell) Report(ScanMouseClick, touch.cell);
    touch = null;
  });
  // The browser took the touch over, for zooming or panning.
  canvas.addEventListener("pointercancel", () => (touch = null));
  // Zoomed in, a swipe pans the page as usual; at the page's own size it scrolls the list.
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", () =>
      canvas.classList.toggle("zoomed", window.visualViewport.scale > 1.01));
  }

  // On a touch screen: a row of the keys the game needs.
  const TouchRow = [
    ["\u2190", Extended + Scan.ArrowLeft], ["\u2191", Extended + Scan.ArrowUp],
    ["\u2193", Extended + Scan.ArrowDown], ["\u2192", Extended + Scan.ArrowRight],
    ["PgUp", Extended + Scan.PageUp], ["PgDn", Extended + Scan.PageDown],
    ["Enter", 13], ["Esc", 27], ["\u232b", 8], ["F1", Extended + Scan.F1],
    ["F10", Extended + Scan.F10], ["A", 65], ["N", 78],
    ..."0123456789".split("").map((d) => [d, d.charCodeAt(0)]),
  ];
  for (const [label, code] of TouchRow) {
    const button = document.createElement("button");
    button.textContent = label;
    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      if (page.running) Key(code);
    });
    touchKeys.appendChild(button);
  }
  function ShowTouchKeys(show) {
    if (page.failure !== null || touchKeys.hidden === !show) return;
    touchKeys.hidden = !show;
    Layout();
  }
  const coarse = window.matchMedia("(pointer: coarse)");
  coarse.addEventListener("change", () => ShowTouchKeys(coarse.matches));
  window.addEventListener("touchstart", () => ShowTouchKeys(true), { once: true, passive: true });

  // ---- sound ----

  // Tones are laid out on the audio clock, a little ahead of it: a pause while a tone sounds
  // moves the tones' time on by exactly its length and waits for the audio clock to follow,
  // so every tone lasts what the program asked however late the timers run.
  const Lead = 0.05;
  let audio = null;
  let oscillator = null;
  let toneTime = 0;

  // The browser lets a page sound only after the player's first key or touch. Opening the
  // audio takes a browser tens of milliseconds, so it waits until the first key's effect is
  // drawn; the key still counts as the player's gesture then.
  let audioAsked = false;
  function UnlockAudioSoon() {
    if (audioAsked) return;
    audioAsked = true;
    requestAnimationFrame(() => setTimeout(UnlockAudio, 0));
  }

  function UnlockAudio() {
    if (audio !== null) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    audio = new AudioContext();
    audio.resume();
    AwakeUntil(0);
  }

  // A running audio clock costs CPU even in silence: it stops a second after the last sound
  // and starts again with the next.
  let restTimer = null;
  function AwakeUntil(end) {
    clearTimeout(restTimer);
    if (audio.state === "suspended") audio.resume();
    restTimer = setTimeout(() => {
      if (oscillator !== null) AwakeUntil(toneTime);
      else audio.suspend();
    }, Math.max(0, end - audio.currentTime) * 1000 + 1000);
  }

  function Speaker(hertz, at) {
    const gain = audio.createGain();
    gain.gain.value = Volume;
    gain.connect(audio.destination);
    const wave = audio.createOscillator();
    wave.type = "square";
    wave.frequency.setValueAtTime(hertz, at);
    wave.connect(gain);
    wave.start(at);
    return wave;
  }

  page.toneOn = function (hertz) {
    if (audio === null) {
      page.toneLog.push({ hertz: hertz, silent: true });
      return;
    }
    if (oscillator === null) {
      toneTime = Math.max(toneTime, audio.currentTime + Lead);
      oscillator = Speaker(hertz, toneTime);
    } else {
      oscillator.frequency.setValueAtTime(hertz, toneTime);
    }
    page.toneLog.push({ hertz: hertz, at: toneTime });
    AwakeUntil(toneTime);
  };
  page.toneOff = function () {
    if (oscillator === null) return;
    oscillator.stop(toneTime);
    oscillator = null;
    page.toneLog.push({ off: true, at: toneTime });
    AwakeUntil(toneTime);
  };
  page.bell = function () {
    if (audio === null) {
      page.toneLog.push({ bell: true, silent: true });
      return;
    }
    const at = audio.currentTime;
    Speaker(BellHertz, at).stop(at + BellSeconds);
    AwakeUntil(at + BellSeconds);
    page.toneLog.push({ bell: true, hertz: BellHertz, at: at, until: at + BellSeconds });
  };
  page.audioTime = () => (audio ? audio.currentTime : 0);
  page.audioState = () => (audio ? audio.state : "none");
  page.sleep = function (milliseconds) {
    let wait = milliseconds;
    if (oscillator !== null) {
      toneTime += milliseconds / 1000;
      wait = Math.max(0, (toneTime - Lead - audio.currentTime) * 1000);
    }
    return new Promise((resolve) => setTimeout(resolve, wait));
  };

  // ---- runs of the game ----

  // A run ends on a blank screen, as the terminal is left, under the end line.
  page.ended = function (exitCode, failure) {
    page.running = false;
    if (oscillator !== null) page.toneOff();
    cells.fill(0);
    cursor = { column: 1, row: 1, shape: CursorHidden };
    RequestDraw();
    endLine.textContent = failure
      ? "Chyba programu: " + failure
      : exitCode === 130 ? "Hra byla prerusena (Ctrl+C)." : "Konec hry.";
    endPanel.hidden = false;
    Say([endLine.textContent]);
    if (!embedded || document.hasFocus()) againButton.focus();
  };

  function Play() {
    endPanel.hidden = true;
    page.running = true;
    keys.length = 0;
    mirrored.fill(null);
    mirroredCells.fill(null);
    for (const stack of under) stack.length = 0;
    mirroredCursorRow = -1;
    mirroredBar = null;
    if (!embedded) canvas.focus();
    Module.ccall("veloran_play", null, [], [], { async: true });
  }
  againButton.addEventListener("click", Play);

  // ---- starting ----

  if (location.protocol === "file:") {
    // On Windows the path starts with the drive's letter, /C:/...
    const folder = decodeURIComponent(location.pathname).replace(/[^/]*$/, "")
      .replace(/^\/([A-Za-z]:)/, "$1");
    Failures.disk(folder);
  } else if (typeof WebAssembly !== "object") {
    Failures.noWebAssembly();
  } else if (getComputedStyle(reader).position !== "absolute") {
    // The page's style sheet did not come: the page would work, but not look, as it should.
    FailedFile(document.querySelector("link[rel=stylesheet]").href, "style");
  }
  // A script of the page that does not load: resource errors reach the window only on their
  // way down.
  window.addEventListener("error", (event) => {
    const element = event.target;
    if (element instanceof HTMLScriptElement) FailedFile(element.src, "script");
  }, true);

  // The program's WebAssembly, fetched and started here rather than by the Emscripten script,
  // so that every way it can fail is told apart.
  Module.instantiateWasm = function (imports, receive) {
    if (page.failure !== null) return {};
    const url = files.wasm;
    const compile = async (response) => {
      try {
        return await WebAssembly.instantiateStreaming(response.clone(), imports);
      } catch {
        // served as other than application/wasm, say: from the bytes themselves, then
        return WebAssembly.instantiate(await response.arrayBuffer(), imports);
      }
    };
    fetch(url, { credentials: "same-origin" }).then(async (response) => {
      if (!response.ok) return Failures.missing(FileName(url), response.status);
      try {
        receive((await compile(response)).instance);
      } catch (error) {
        const policy = violations.some((v) => v.blockedURI === "wasm-eval" || v.blockedURI === "eval");
        if (policy || /Content.Security.Policy|CSP|unsafe-eval/i.test(String(error))) {
          Failures.wasmPolicy();
        } else {
          Failures.broken(FileName(url), String(error));
        }
      }
    }, () => FailedFile(url, "wasm"));
    return {};
  };
  Module.onAbort = (what) => {
    if (page.failure === null) Failures.broken(FileName(files.program), String(what));
  };

  // The service worker keeps the site for a reload without the network; where the browser has
  // none (plain http from another machine, say) the page plays as well, online.
  if (page.failure === null && "serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("service_worker.js").catch(() => {});
  }

  // The program may start once both the WebAssembly and the font are there.
  const fontReady = page.failure !== null ? Promise.reject() :
    new FontFace("VeloranMono", `url(${files.font})`).load().then(
      (font) => document.fonts.add(font),
      (error) => {
        FailedFile(files.font, "font", String(error));
        throw error;
      });
  const programReady = new Promise((resolve) => (Module.onRuntimeInitialized = resolve));
  Promise.all([fontReady, programReady]).then(() => {
    if (page.failure !== null) return;
    const rgb = Module.HEAPU8.subarray(Module._veloran_palette(), Module._veloran_palette() + 48);
    palette = [];
    for (let i = 0; i < 16; ++i) {
      const hex = (n) => n.toString(16).padStart(2, "0");
      palette.push("#" + hex(rgb[3 * i]) + hex(rgb[3 * i + 1]) + hex(rgb[3 * i + 2]));
    }
    const table = Module._veloran_glyphs() >> 2;
    glyphs = Array.from(Module.HEAPU32.subarray(table, table + 256), (u) =>
      String.fromCodePoint(u));
    loading.hidden = true;
    display.hidden = false;
    ShowTouchKeys(coarse.matches);
    Layout();
    window.addEventListener("resize", Layout);
    Play();
  }, () => {});

  Module.page = page;
  window.veloranPage = page;
})();
