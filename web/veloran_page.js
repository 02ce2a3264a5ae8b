// The page around the WebAssembly game: draws the screen memory into the canvas, turns
// keyboard events into the game's key codes, plays the tones, and offers a new game when a run
// has ended. The program calls the methods of Module.page (platform/web_backend.cpp).
// The program's module object, filled in by the Emscripten output loaded after this file.
var Module = {};

(function () {
  "use strict";
  const Columns = 80;
  const Rows = 25;
  // A DOS text cell is 9 x 16 pixels of the 720 x 400 text mode; the screen keeps that shape.
  const CellAspect = 9 / 16;
  // The extended keys reach the program as this flag plus their scan code.
  const Extended = 0x10000;
  const CursorBlock = 1;
  const CursorHidden = 2;
  // At 70 frames a second the cursor changes every 8 frames, blinking text every 16.
  const CursorBlinkMs = 8000 / 70;
  // The PC speaker's bell: 1193182 / 1331 Hz for 31/64 s.
  const BellHertz = 1193182 / 1331;
  const BellSeconds = 31 / 64;
  const Volume = 0.08;

  const canvas = document.getElementById("screen");
  const cursorBox = document.getElementById("cursor");
  const context = canvas.getContext("2d", { alpha: false });
  const touchKeys = document.getElementById("touch-keys");
  const endPanel = document.getElementById("ended");
  const endLine = document.getElementById("ended-line");
  const againButton = document.getElementById("again");

  const page = {
    // What the tests read back.
    keyLog: [],
    toneLog: [],
    drawLog: [],
    introDrawnAt: null,
    running: false,
  };

  // ---- the screen ----

  let palette = [];
  let glyphs = [];
  const cells = new Uint8Array(Columns * Rows * 2);
  const drawn = new Int32Array(Columns * Rows).fill(-1); // character | attribute << 8 as drawn
  let cursor = { column: 1, row: 1, shape: CursorHidden };
  let cellWidth = 9;
  let cellHeight = 16;
  let ratio = 1;
  let fontCss = "";
  let glyphScale = 1;
  let glyphBaseline = 12;
  let drawPending = false;
  let blinkTimer = null;
  let cursorOn = true;
  let textOn = true;
  let shadePatterns = new Map();
  // The glyphs as drawn once in each colour, 16 x 16 cells a colour, copied from there.
  let atlases = [];

  function Layout() {
    ratio = window.devicePixelRatio || 1;
    const keysHeight = touchKeys.hidden ? 0 : touchKeys.offsetHeight;
    const width = window.innerWidth * ratio;
    const height = Math.max(0, window.innerHeight - keysHeight) * ratio;
    // Whole device pixels per cell keep every edge sharp; a cell stays 9 : 16 to the pixel.
    cellHeight = Math.floor(height / Rows);
    while (cellHeight > 8 && Math.round(cellHeight * CellAspect) * Columns > width) --cellHeight;
    cellHeight = Math.max(8, cellHeight);
    cellWidth = Math.round(cellHeight * CellAspect);
    canvas.width = cellWidth * Columns;
    canvas.height = cellHeight * Rows;
    canvas.style.width = canvas.width / ratio + "px";
    canvas.style.height = canvas.height / ratio + "px";
    // The font's ascent and descent fill the cell's height and its advance the width, so that
    // lines and frames meet from cell to cell.
    const probe = 100;
    context.font = probe + "px VeloranMono";
    const metrics = context.measureText("\u2550");
    const fontHeight = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    const fontSize = (probe * cellHeight) / fontHeight;
    fontCss = fontSize + "px VeloranMono";
    context.font = fontCss;
    glyphBaseline = (metrics.fontBoundingBoxAscent * fontSize) / probe;
    glyphScale = cellWidth / context.measureText("\u2550").width;
    shadePatterns = new Map();
    atlases = [];
    drawn.fill(-1);
    Draw();
  }

  function Glyph(code, fg) {
    let atlas = atlases[fg];
    if (!atlas) {
      const sheet = document.createElement("canvas");
      sheet.width = 16 * cellWidth;
      sheet.height = 16 * cellHeight;
      const ink = sheet.getContext("2d");
      ink.font = fontCss;
      ink.fillStyle = palette[fg];
      atlas = { sheet: sheet, ink: ink, ready: new Uint8Array(256) };
      atlases[fg] = atlas;
    }
    const x = (code % 16) * cellWidth;
    const y = Math.floor(code / 16) * cellHeight;
    if (!atlas.ready[code]) {
      const ink = atlas.ink;
      ink.save();
      ink.beginPath();
      ink.rect(x, y, cellWidth, cellHeight);
      ink.clip();
      ink.translate(x, y + glyphBaseline);
      ink.scale(glyphScale, 1);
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
    const dot = Math.max(1, Math.round(cellWidth / 9));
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
    const x = (index % Columns) * cellWidth;
    const y = Math.floor(index / Columns) * cellHeight;
    const fg = attr & 0x0f;
    const bg = (attr >> 4) & 0x07;
    const hidden = (attr & 0x80) !== 0 && !textOn;
    context.fillStyle = palette[bg];
    context.fillRect(x, y, cellWidth, cellHeight);
    if (hidden || code === 0 || code === 32 || code === 255) {
      // nothing but the background
    } else if (code in ShadeRows) {
      context.fillStyle = ShadePattern(code, fg, bg);
      context.fillRect(x, y, cellWidth, cellHeight);
    } else if (code in Blocks) {
      const [left, top, width, height] = Blocks[code];
      const x0 = x + Math.round((left * cellWidth) / 8);
      const y0 = y + Math.round((top * cellHeight) / 8);
      context.fillStyle = palette[fg];
      context.fillRect(x0, y0, x + Math.round(((left + width) * cellWidth) / 8) - x0,
                       y + Math.round(((top + height) * cellHeight) / 8) - y0);
    } else {
      const glyph = Glyph(code, fg);
      context.drawImage(glyph.sheet, glyph.x, glyph.y, cellWidth, cellHeight, x, y, cellWidth,
                        cellHeight);
    }
    drawn[index] = code | (attr << 8);
  }

  // The cursor is an element over the canvas, so that its blinking redraws nothing: scan
  // lines 6 and 7 of 8 for the underline, the whole cell for the block, in the colour of the
  // cell's text, as the display draws it.
  function PlaceCursor() {
    const c = cursor;
    const inside = c.column >= 1 && c.column <= Columns && c.row >= 1 && c.row <= Rows;
    if (c.shape === CursorHidden || !inside) {
      cursorBox.hidden = true;
      return false;
    }
    const top = c.shape === CursorBlock ? 0 : Math.round((cellHeight * 13) / 16);
    const bottom = c.shape === CursorBlock ? cellHeight : Math.round((cellHeight * 15) / 16);
    const attr = cells[2 * ((c.row - 1) * Columns + (c.column - 1)) + 1];
    const style = cursorBox.style;
    style.left = ((c.column - 1) * cellWidth) / ratio + "px";
    style.top = ((c.row - 1) * cellHeight + top) / ratio + "px";
    style.width = cellWidth / ratio + "px";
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
  };
  page.screenText = ScreenText;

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

  const Scan = {
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
    ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  const ShiftF1 = 84;
  const Control = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  // The game's code for a keyboard event, or null for a key that stays the browser's (F11,
  // F12, shortcuts with Ctrl other than Ctrl+C and Ctrl+Y, anything with Alt or Meta).
  function KeyCode(event) {
    if (event.altKey || event.metaKey) return null;
    const name = event.key;
    if (name in Scan) {
      if (event.ctrlKey) return null;
      const scan = Scan[name];
      return Extended + (event.shiftKey && scan <= Scan.F10 ? scan - Scan.F1 + ShiftF1 : scan);
    }
    if (name in Control) return event.ctrlKey ? null : Control[name];
    if (event.ctrlKey) {
      const letter = name.length === 1 ? name.toLowerCase() : "";
      if (letter === "c" || letter === "y") return letter.charCodeAt(0) - 96;
      return null;
    }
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
    if (touchKeys.hidden === !show) return;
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

  page.ended = function (exitCode, failure) {
    page.running = false;
    if (oscillator !== null) page.toneOff();
    endLine.textContent = failure
      ? "Chyba programu: " + failure
      : exitCode === 130 ? "Hra byla prerusena (Ctrl+C)." : "Konec hry.";
    endPanel.hidden = false;
    againButton.focus();
  };

  function Play() {
    endPanel.hidden = true;
    page.running = true;
    keys.length = 0;
    canvas.focus();
    Module.ccall("veloran_play", null, [], [], { async: true });
  }
  againButton.addEventListener("click", Play);

  // The program may start once both the WebAssembly and the font are there.
  const fontReady = new FontFace("VeloranMono", "url(DejaVuSansMono.ttf)")
    .load()
    .then((font) => document.fonts.add(font));
  const programReady = new Promise((resolve) => (Module.onRuntimeInitialized = resolve));
  Promise.all([fontReady, programReady]).then(() => {
    const rgb = Module.HEAPU8.subarray(Module._veloran_palette(), Module._veloran_palette() + 48);
    palette = [];
    for (let i = 0; i < 16; ++i) {
      const hex = (n) => n.toString(16).padStart(2, "0");
      palette.push("#" + hex(rgb[3 * i]) + hex(rgb[3 * i + 1]) + hex(rgb[3 * i + 2]));
    }
    const table = Module._veloran_glyphs() >> 2;
    glyphs = Array.from(Module.HEAPU32.subarray(table, table + 256), (u) =>
      String.fromCodePoint(u));
    ShowTouchKeys(coarse.matches);
    Layout();
    window.addEventListener("resize", Layout);
    Play();
  });

  Module.page = page;
  window.veloranPage = page;
})();
