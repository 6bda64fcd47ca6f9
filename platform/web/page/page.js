// The page around the MORVELIN module: draws the screen the program tells
// it to into #screen (25 rows of 80 cells, each cell's colours on the
// element that holds its glyph), turns the browser's keys into the
// console's, plays the speech through Web Audio and runs the program once
// the user has pressed a key or clicked, and again after it has ended.
"use strict";

(function () {
  // The loader has begun to fetch and compile the module (start_loading.js);
  // the module calls the page (its argument's page) only once a run has
  // begun.
  const loading =
      typeof morvelinLoading === "object" ? morvelinLoading : null;

  const COLUMNS = 80;
  const ROWS = 25;

  // The console's key codes (console/keyboard.h); a typed character goes
  // as kCharacter + 256 x its code point, and the module finds its CP437
  // byte (or refuses it).
  const KEY = {
    character: 0, enter: 1, backspace: 2, delete: 3, insert: 4, left: 5,
    right: 6, up: 7, down: 8, home: 9, end: 10, escape: 11, tab: 12,
    brk: 13, other: 15,
  };
  const NAMED_KEYS = {
    Enter: KEY.enter, Backspace: KEY.backspace, Delete: KEY.delete,
    Insert: KEY.insert, ArrowLeft: KEY.left, ArrowRight: KEY.right,
    ArrowUp: KEY.up, ArrowDown: KEY.down, Home: KEY.home, End: KEY.end,
    Escape: KEY.escape, Tab: KEY.tab, Pause: KEY.brk, Cancel: KEY.brk,
    PageUp: KEY.other, PageDown: KEY.other, F1: KEY.other, F2: KEY.other,
    F3: KEY.other, F4: KEY.other, F6: KEY.other, F7: KEY.other,
    F8: KEY.other, F9: KEY.other, F10: KEY.other,
  };
  // The editing keys of the terminal build: Ctrl and a letter.
  const CONTROL_KEYS = {
    a: KEY.home, b: KEY.left, c: KEY.brk, d: KEY.delete, e: KEY.end,
    f: KEY.right, u: KEY.escape,
  };

  const screenElement = document.getElementById("screen");
  const cursorElement = document.getElementById("cursor");
  const statusElement = document.getElementById("status");
  const frameElement = document.getElementById("frame");
  const keysElement = document.getElementById("keys");
  const params = new URLSearchParams(location.search);
  // Asked for at once: a browser may load its voices only when first asked.
  const wantsBrowserVoice =
      params.get("voice") === "browser" && "speechSynthesis" in window;
  if (wantsBrowserVoice) window.speechSynthesis.getVoices();

  // What the page tells tests and tools: the state of the run ("loading",
  // "gate", "running", "ended", "failed"), how many runs and beeps so far.
  const visible = { state: "loading", runs: 0, beeps: 0 };
  window.morvelin = visible;

  // ---------------------------------------------------------------------
  // The screen

  // Each cell's glyph as its Unicode code point, and its PC attribute.
  const glyphs = new Uint32Array(COLUMNS * ROWS).fill(0x20);
  const attributes = new Uint8Array(COLUMNS * ROWS);
  const dirtyRows = new Set();
  const cells = [];  // the span of each cell
  const shownGlyphs = new Uint32Array(COLUMNS * ROWS).fill(0x20);
  const shownAttributes = new Uint8Array(COLUMNS * ROWS).fill(0x07);
  for (let row = 0; row < ROWS; ++row) {
    const rowElement = document.createElement("div");
    rowElement.className = "row";
    for (let column = 0; column < COLUMNS; ++column) {
      const cell = document.createElement("span");
      cell.className = "f7 b0";
      cell.textContent = " ";
      rowElement.appendChild(cell);
      cells.push(cell);
    }
    screenElement.appendChild(rowElement);
  }

  function fill(first, count, glyph, attribute) {
    glyphs.fill(glyph, first, first + count);
    attributes.fill(attribute, first, first + count);
  }

  function paintCell(index) {
    const cell = cells[index];
    if (shownGlyphs[index] !== glyphs[index]) {
      cell.textContent = String.fromCodePoint(glyphs[index]);
      shownGlyphs[index] = glyphs[index];
    }
    if (shownAttributes[index] !== attributes[index]) {
      const attribute = attributes[index];
      cell.className = `f${attribute & 0x0f} b${(attribute >> 4) & 0x07}`;
      shownAttributes[index] = attribute;
    }
  }

  function paint() {
    for (const row of dirtyRows) {
      for (let index = row * COLUMNS; index < (row + 1) * COLUMNS; ++index) {
        paintCell(index);
      }
    }
    dirtyRows.clear();
    paintCursor();
  }

  // Everything painted again from the cells, as Ctrl-L asks.
  function repaint() {
    shownGlyphs.fill(0);
    shownAttributes.fill(0xff);
    for (let index = 0; index < cells.length; ++index) paintCell(index);
    paintCursor();
  }

  const cursor = { row: 1, column: 1, shape: "hidden" };

  function paintCursor() {
    const index = (cursor.row - 1) * COLUMNS + (cursor.column - 1);
    cursorElement.className = `${cursor.shape} f${attributes[index] & 0x0f}`;
    cursorElement.style.left = `calc(${cursor.column - 1} * var(--cell-width))`;
    cursorElement.style.top = `calc(${cursor.row - 1} * var(--row-height))`;
  }

  function clearScreen() {
    fill(0, COLUMNS * ROWS, 0x20, 0x07);
    for (let row = 0; row < ROWS; ++row) dirtyRows.add(row);
    cursor.shape = "hidden";
    paint();
  }

  // The largest font whose cells, in whole pixels, fit the window with the
  // status line below; the cell keeps the font's shape (0.6 x 1.15 em, a
  // little inside the glyphs of DejaVu Sans Mono, 0.602 x 1.164 em).
  function fitToWindow() {
    let size = 64;
    while (size > 6 && (COLUMNS * Math.floor(size * 0.6) > window.innerWidth ||
                        (ROWS + 1) * Math.floor(size * 1.15) > window.innerHeight)) {
      --size;
    }
    const cellWidth = Math.floor(size * 0.6);
    const rowHeight = Math.floor(size * 1.15);
    frameElement.style.fontSize = `${size}px`;
    frameElement.style.setProperty("--cell-width", `${cellWidth}px`);
    frameElement.style.setProperty("--row-height", `${rowHeight}px`);
    frameElement.style.left =
        `${Math.max(0, Math.floor((window.innerWidth - COLUMNS * cellWidth) / 2))}px`;
    frameElement.style.top =
        `${Math.max(0, Math.floor((window.innerHeight - (ROWS + 1) * rowHeight) / 2))}px`;
    paintCursor();
  }
  window.addEventListener("resize", fitToWindow);
  fitToWindow();

  function say(line, failed) {
    statusElement.textContent = line;
    statusElement.className = failed ? "failed" : "";
  }

  // ---------------------------------------------------------------------
  // Sound: the beep and the speech

  let audio = null;

  // Made, or woken, in the user's gesture: browsers play nothing before.
  function wakeAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (audio === null) {
      try {
        audio = new Context({ sampleRate: 11025 });
      } catch (error) {
        audio = new Context();
      }
    }
    if (audio.state === "suspended") audio.resume();
  }

  function audioRuns() {
    return audio !== null && audio.state === "running";
  }

  function beep() {
    ++visible.beeps;
    if (!audioRuns()) return;
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 880;
    volume.gain.value = 0.06;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  }

  // Speech in pieces, each scheduled right after the one before; a piece
  // is asked for once less than AHEAD seconds are left to play.
  const AHEAD = 0.5;
  const speech = {
    active: false, stopped: false, rate: 11025, end: 0, sources: [],
    wake: null,
  };

  function wakeSpeech() {
    if (speech.wake !== null) {
      const wake = speech.wake;
      speech.wake = null;
      wake();
    }
  }

  function sleepFor(seconds) {
    return new Promise((resolve) => {
      speech.wake = resolve;
      setTimeout(wakeSpeech, Math.max(0, seconds * 1000));
    });
  }

  function stopSpeech() {
    speech.stopped = true;
    for (const source of speech.sources) {
      try {
        source.stop();
      } catch (error) {
        // Not started yet: stopping it is all that was wanted.
      }
    }
    speech.sources = [];
    if (window.speechSynthesis) window.speechSynthesis.cancel();
    wakeSpeech();
  }

  const page = {
    putGlyphs(row, column, codePoints, attribute) {
      const first = (row - 1) * COLUMNS + (column - 1);
      glyphs.set(codePoints, first);
      attributes.fill(attribute, first, first + codePoints.length);
      dirtyRows.add(row - 1);
    },
    blankRows(top, bottom, attribute) {
      fill((top - 1) * COLUMNS, (bottom - top + 1) * COLUMNS, 0x20, attribute);
      for (let row = top - 1; row < bottom; ++row) dirtyRows.add(row);
    },
    scrollUp(top, bottom, attribute) {
      glyphs.copyWithin((top - 1) * COLUMNS, top * COLUMNS, bottom * COLUMNS);
      attributes.copyWithin((top - 1) * COLUMNS, top * COLUMNS,
                            bottom * COLUMNS);
      fill((bottom - 1) * COLUMNS, COLUMNS, 0x20, attribute);
      for (let row = top - 1; row < bottom; ++row) dirtyRows.add(row);
    },
    placeCursor(row, column) {
      cursor.row = row;
      cursor.column = column;
    },
    cursorShape(shape) {
      cursor.shape = shape < 0 ? "hidden" : shape === 1 ? "block" : "underline";
    },
    beep,
    flush: paint,

    nextKey() {
      if (typeAhead.length > 0) return Promise.resolve(typeAhead.shift());
      return new Promise((resolve) => { keyWaiter = resolve; });
    },
    dropTypeAhead() {
      typeAhead.length = 0;
    },

    // ?voice=browser, where the browser has a voice; else our own engine.
    usesBrowserVoice() {
      return wantsBrowserVoice &&
          window.speechSynthesis.getVoices().length > 0 ? 1 : 0;
    },
    speechBegin(rate) {
      speech.active = true;
      speech.stopped = false;
      speech.rate = rate;
      speech.sources = [];
      speech.end = audioRuns() ? audio.currentTime : 0;
    },
    // Schedules the piece; settles when the next is wanted: 1 once Ctrl-C
    // has stopped the speech.
    async queueSamples(bytes) {
      if (speech.stopped) return 1;
      if (!audioRuns()) return 0;
      const buffer = audio.createBuffer(1, bytes.length, speech.rate);
      const samples = buffer.getChannelData(0);
      for (let i = 0; i < bytes.length; ++i) samples[i] = (bytes[i] - 128) / 128;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      const at = Math.max(speech.end, audio.currentTime);
      source.start(at);
      speech.end = at + bytes.length / speech.rate;
      speech.sources.push(source);
      source.onended = () => {
        const index = speech.sources.indexOf(source);
        if (index >= 0) speech.sources.splice(index, 1);
        if (speech.sources.length === 0) wakeSpeech();
      };
      const left = speech.end - audio.currentTime;
      if (left > AHEAD) await sleepFor(left - AHEAD);
      return speech.stopped ? 1 : 0;
    },
    // Settles once the last sample has played, or Ctrl-C has stopped it;
    // from then on Ctrl-C is Break again.
    async speechDone() {
      while (!speech.stopped && audioRuns() && speech.sources.length > 0) {
        await sleepFor(speech.end - audio.currentTime + 0.05);
      }
      speech.active = false;
    },
    // A browser that never ends an utterance (no voice that works) would
    // hold the dialogue for good: it goes on after more time than any voice
    // takes for the text.
    async speakWithBrowser(text) {
      speech.active = true;
      speech.stopped = false;
      await new Promise((resolve) => {
        const utterance = new SpeechSynthesisUtterance(text);
        utterance.onend = resolve;
        utterance.onerror = resolve;
        speech.wake = resolve;
        setTimeout(resolve, 5000 + 250 * text.length);
        window.speechSynthesis.speak(utterance);
      });
      speech.wake = null;
      speech.active = false;
    },
  };

  // ---------------------------------------------------------------------
  // The keyboard

  const typeAhead = [];
  let keyWaiter = null;

  function pushKey(code, codePoint) {
    const key = code + 256 * (codePoint || 0);
    if (keyWaiter !== null) {
      const waiter = keyWaiter;
      keyWaiter = null;
      waiter(key);
    } else {
      typeAhead.push(key);
    }
  }

  function pushBreak() {
    // Ctrl-C while the reader speaks stops the speech, as it ends a
    // reader elsewhere; the dialogue goes on.
    if (speech.active) {
      stopSpeech();
      return;
    }
    pushKey(KEY.brk);
  }

  function pushCharacter(character) {
    pushKey(KEY.character, character.codePointAt(0));
  }

  // Text as typed keys: a line end is Enter, a tab Tab; other controls are
  // not keys of the text.
  function typeText(text) {
    const normalised = text.replace(/\r\n?/g, "\n");
    for (const character of normalised) {
      if (character === "\n") {
        pushKey(KEY.enter);
      } else if (character === "\t") {
        pushKey(KEY.tab);
      } else if (character >= " " && character !== "\u007f") {
        pushCharacter(character);
      }
    }
  }

  function onKeyDown(event) {
    if (event.isComposing || event.key === "Dead" || event.key === "Process") {
      return;
    }
    if (state !== "running") {
      if (event.ctrlKey || event.altKey || event.metaKey ||
          /^(F\d+|Control|Shift|Alt|Meta|AltGraph|CapsLock|Tab)$/.test(event.key)) {
        return;
      }
      event.preventDefault();
      if (state === "gate" || state === "ended") begin();
      return;
    }
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    if (event.key === "Pause" || event.key === "Cancel") {
      event.preventDefault();
      pushBreak();
      return;
    }
    if (event.ctrlKey && !event.altKey && !event.metaKey && !altGraph) {
      const letter = event.code.startsWith("Key")
          ? event.code.slice(3).toLowerCase() : event.key.toLowerCase();
      if (letter === "l") {
        event.preventDefault();
        repaint();
        return;
      }
      if (letter in CONTROL_KEYS && !event.shiftKey) {
        event.preventDefault();
        if (CONTROL_KEYS[letter] === KEY.brk) {
          pushBreak();
        } else {
          pushKey(CONTROL_KEYS[letter]);
        }
      }
      // Every other Ctrl key is the browser's (Ctrl-V pastes: see below).
      return;
    }
    if ((event.altKey && !altGraph) || event.metaKey) return;
    if (event.key in NAMED_KEYS) {
      event.preventDefault();
      pushKey(NAMED_KEYS[event.key]);
      return;
    }
    if ([...event.key].length === 1) {
      event.preventDefault();
      pushCharacter(event.key);
    }
  }

  // Text that arrives without a key of its own: an input method, a
  // composed character, a virtual keyboard. What an input method composes
  // is typed once it is done, not while it is being composed.
  let composing = false;
  function onInput(event) {
    if (composing || event.isComposing) return;
    if (state === "running" && event.data) typeText(event.data);
    keysElement.value = "";
  }
  keysElement.addEventListener("compositionstart", () => { composing = true; });
  keysElement.addEventListener("compositionend", (event) => {
    composing = false;
    if (state === "running" && event.data) typeText(event.data);
    keysElement.value = "";
  });

  function onPaste(event) {
    event.preventDefault();
    if (state !== "running") return;
    typeText(event.clipboardData.getData("text/plain"));
  }

  // Back to the text field after a click that selected nothing, so that an
  // input method's text reaches the program again.
  document.addEventListener("mouseup", () => {
    if (state === "running" && window.getSelection().isCollapsed) {
      keysElement.focus({ preventScroll: true });
    }
  });
  document.addEventListener("keydown", onKeyDown);
  keysElement.addEventListener("input", onInput);
  document.addEventListener("paste", onPaste);
  // A click starts a run; while one runs, a click leaves the screen's text
  // to be selected and copied. A right click with nothing selected puts the
  // text field under the pointer, so that the browser's menu there offers
  // to paste into it; with text selected, the menu offers to copy it.
  document.addEventListener("mousedown", (event) => {
    if (event.button === 2) {
      if (!window.getSelection().isCollapsed) return;
      keysElement.classList.add("under-pointer");
      keysElement.style.left = `${event.clientX - 10}px`;
      keysElement.style.top = `${event.clientY - 10}px`;
      keysElement.focus();
      return;
    }
    keysElement.classList.remove("under-pointer");
    if (state === "gate" || state === "ended") {
      event.preventDefault();
      keysElement.focus();
      begin();
    }
  });

  // ---------------------------------------------------------------------
  // The runs

  let state = "loading";
  let module = null;

  function setState(next) {
    state = next;
    visible.state = next;
  }

  function fail(message) {
    if (state === "failed") return;
    setState("failed");
    stopSpeech();
    say(`MORVELIN has stopped: ${message}`, true);
  }
  window.addEventListener("error", (event) => {
    fail(event.message || "an error in the page");
  });
  window.addEventListener("unhandledrejection", (event) => {
    fail(String(event.reason && event.reason.message || event.reason));
  });

  async function begin() {
    wakeAudio();
    keysElement.focus();
    if (module === null) return;
    say("");
    clearScreen();
    typeAhead.length = 0;
    setState("running");
    visible.runs += 1;
    await module.ccall("morvelin_run", "number", [], [], { async: true });
    if (state !== "running") return;
    cursor.shape = "hidden";
    paint();
    setState("ended");
    say("Press a key to run again");
  }

  if (loading === null) {
    fail("this browser has no WebAssembly");
    return;
  }
  morvelinModuleArgument.page = page;
  loading.then((instance) => {
    module = instance;
    if (typeof instance._morvelin_fail_next === "function") {
      const operations = { create: 0, write: 1, close: 2, delete: 3, reader: 4 };
      visible.failNext = (operation, failure) =>
        instance._morvelin_fail_next(operations[operation], failure || 5);
    }
    setState("gate");
    say("Press a key or click to start");
  }, (error) => fail(String(error && error.message || error)));
})();
