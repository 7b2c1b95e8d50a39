// The game core for JavaScript: loads the WebAssembly module and wraps its
// exported calls. docs/web.md describes every call.
//
//   import { loadKestrel } from './kestrel.mjs';
//   const kestrel = await loadKestrel();
//   kestrel.newGame();
//   kestrel.mouse(1200, 'press', 'left', 103, 380);
//   kestrel.advance(1300);
//   if (kestrel.refresh()) context.putImageData(kestrel.roadImageData(), 40, 112);
//   const shown = kestrel.display();

import createKestrelCore from './kestrel_core.mjs';

// The codes of mouse events and buttons that cross into the module.
export const KINDS = Object.freeze({ press: 0, dblclick: 1, release: 2 });
export const BUTTONS = Object.freeze({ left: 0, right: 1, middle: 2 });
// The comparison's two courses.
export const SLOTS = Object.freeze({ race: 0, other: 1 });

// Every argument is checked here, before anything crosses into the module:
// the C calls would coerce what they are given (NaN to 0, 2^32 + 105 to
// 105), so a bad argument throws and changes nothing.
const LAST_MS = 2 ** 53;
const INT_MIN = -(2 ** 31);
const INT_MAX = 2 ** 31 - 1;

function shown(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  if (typeof value === 'string') return `'${value.length > 40 ? `${value.slice(0, 40)}...` : value}'`;
  if (typeof value === 'number') return String(value);
  return `a ${typeof value}`;
}

function whole(value, what, low, high) {
  if (typeof value !== 'number') throw new TypeError(`${what} must be a number, not ${shown(value)}`);
  if (!Number.isInteger(value) || value < low || value > high)
    throw new RangeError(`${what} must be a whole number from ${low} to ${high}, not ${shown(value)}`);
  return value;
}

function code(table, value, what) {
  if (typeof value === 'string' && Object.hasOwn(table, value)) return table[value];
  if (typeof value === 'number' && Object.values(table).includes(value)) return value;
  if (typeof value !== 'string' && typeof value !== 'number')
    throw new TypeError(`a ${what} must be a name or a number, not ${shown(value)}`);
  throw new RangeError(`unknown ${what} ${shown(value)}`);
}

function flag(value, what) {
  if (typeof value !== 'boolean') throw new TypeError(`${what} must be true or false, not ${shown(value)}`);
  return value;
}

function text(value, what) {
  if (typeof value !== 'string') throw new TypeError(`${what} must be a string, not ${shown(value)}`);
  return value;
}

function options(value, what) {
  if (value === null || typeof value !== 'object' || Array.isArray(value))
    throw new TypeError(`${what} must be an object, not ${shown(value)}`);
  return value;
}

// Under node the module finds neither `require` nor `__dirname` in an ES
// module, and cannot fetch a file: it is handed both, and the .wasm's bytes.
async function nodeOptions() {
  if (typeof process !== 'object' || !process.versions?.node) return {};
  const { createRequire } = await import('node:module');
  const { fileURLToPath } = await import('node:url');
  const { readFile } = await import('node:fs/promises');
  const path = await import('node:path');
  const wasm = new URL('./kestrel_core.wasm', import.meta.url);
  globalThis.require ??= createRequire(wasm);
  globalThis.__dirname ??= path.dirname(fileURLToPath(wasm));
  return { wasmBinary: await readFile(wasm) };
}

export async function loadKestrel(moduleOptions = {}) {
  const core = await createKestrelCore({ ...(await nodeOptions()), ...moduleOptions });
  return new Kestrel(core);
}

export class Kestrel {
  constructor(core) {
    this.core = core;
    const fn = (name, result, args) => core.cwrap(name, result, args);
    this.c = {
      newGame: fn('kestrel_new_game', null, ['number']),
      now: fn('kestrel_now', 'number', []),
      mouse: fn('kestrel_mouse', 'number', ['number', 'number', 'number', 'number', 'number']),
      advance: fn('kestrel_advance', 'number', ['number']),
      hasWork: fn('kestrel_has_work', 'number', []),
      refreshPending: fn('kestrel_refresh_pending', 'number', []),
      refresh: fn('kestrel_refresh', 'number', []),
      roadSerial: fn('kestrel_road_serial', 'number', []),
      roadPixels: fn('kestrel_road_pixels', 'number', []),
      latestRoadPixels: fn('kestrel_latest_road_pixels', 'number', []),
      display: fn('kestrel_display_json', 'string', []),
      displaySerial: fn('kestrel_display_serial', 'number', []),
      takeRows: fn('kestrel_take_rows', 'string', []),
      csvHeader: fn('kestrel_csv_header', 'string', []),
      layout: fn('kestrel_layout_json', 'string', []),
      handScript: fn('kestrel_hand_script', 'string', ['number']),
      scriptBuffer: fn('kestrel_script_buffer', 'number', []),
      scriptCapacity: fn('kestrel_script_capacity', 'number', []),
      parse: fn('kestrel_parse_script', 'string', ['string', 'number', 'number']),
      replay: fn('kestrel_replay_script', 'string', ['string', 'number', 'number']),
      // The comparison's.
      course: fn('kestrel_course', 'string', ['number', 'string', 'number', 'number']),
      courseSeries: fn('kestrel_course_series', 'string', ['number']),
      splits: fn('kestrel_splits_json', 'string', []),
      liveDelta: fn('kestrel_live_delta', 'string', []),
    };
    this.layout = JSON.parse(this.c.layout());
    this.csvHeader = this.c.csvHeader();
    this.transport = new Transport(this);
  }

  newGame(settings = {}) {
    const { recordRows = false } = options(settings, 'newGame\'s settings');
    this.c.newGame(flag(recordRows, 'recordRows') ? 1 : 0);
  }

  now() {
    return this.c.now();
  }

  mouse(ms, kind, button, x, y) {
    whole(ms, 'the millisecond', 0, LAST_MS);
    const k = code(KINDS, kind, 'mouse event');
    const b = code(BUTTONS, button, 'button');
    whole(x, 'x', INT_MIN, INT_MAX);
    whole(y, 'y', INT_MIN, INT_MAX);
    if (this.c.mouse(ms, k, b, x, y) !== 0) throw new RangeError(`bad mouse event at ${ms} ms`);
  }

  advance(ms) {
    whole(ms, 'the millisecond', 0, LAST_MS);
    if (this.c.advance(ms) !== 0) throw new RangeError(`bad millisecond ${ms}`);
  }

  hasWork() {
    return this.c.hasWork() !== 0;
  }

  refreshPending() {
    return this.c.refreshPending() !== 0;
  }

  refresh() {
    return this.c.refresh() !== 0;
  }

  // A number that changes exactly when the road pixels do: a refresh may
  // paint a frame like the one shown.
  roadSerial() {
    return this.c.roadSerial();
  }

  // Views into the module's memory, which never moves: the shown frame
  // changes at a refresh that returns true, the latest at each call.
  roadPixels() {
    return this.pixels(this.c.roadPixels());
  }

  latestRoadPixels() {
    return this.pixels(this.c.latestRoadPixels());
  }

  roadImageData() {
    const size = this.layout.roadSize;
    return new ImageData(new Uint8ClampedArray(this.roadPixels()), size, size);
  }

  pixels(pointer) {
    return new Uint8ClampedArray(this.core.HEAPU8.buffer, pointer, this.layout.roadSize ** 2 * 4);
  }

  display() {
    return JSON.parse(this.c.display());
  }

  // A number that changes when display() differs from what the last call
  // saw, in anything but its clock and its count of road paints: a page
  // need read and show the display only then.
  displaySerial() {
    return this.c.displaySerial();
  }

  takeRows() {
    return this.c.takeRows();
  }

  // The race played so far as a script that replays it, written up to `end`
  // by racesim's own writer; null once it has outgrown a script's bounds.
  handScript(end) {
    whole(end, 'the millisecond', 0, LAST_MS);
    return this.c.handScript(end) || null;
  }

  parseScript(script, settings = {}) {
    const [label, snaps] = scriptSettings(settings);
    return JSON.parse(this.withScript(text(script, 'the script'), (bytes) => this.c.parse(label, bytes, snaps)));
  }

  // racesim's output for the script, header and rows, as { ok: true, csv },
  // or the parser's error as parseScript gives it.
  replay(script, settings = {}) {
    const [label, snaps] = scriptSettings(settings);
    const out = this.withScript(text(script, 'the script'), (bytes) => this.c.replay(label, bytes, snaps));
    return out.startsWith('{') ? JSON.parse(out) : { ok: true, csv: out };
  }

  // ---- The comparison: "the race" and "the other race", each the course of
  // a script as racesim plays it, kept until replaced.

  // Keeps the script's course in `slot` ('race' or 'other'): { ok: true,
  // ticks, outcome, finishTime }, or the parser's error as parseScript gives it.
  keepCourse(slot, script, settings = {}) {
    const s = code(SLOTS, slot, 'course');
    const [label, snaps] = scriptSettings(settings);
    return JSON.parse(this.withScript(text(script, 'the script'), (bytes) => this.c.course(s, label, bytes, snaps)));
  }

  // The kept course per race tick, for a chart: { ticks, dist, speed, rpm,
  // heat }, each a Float64Array of `ticks` numbers.
  courseSeries(slot) {
    const { ticks, series } = JSON.parse(this.c.courseSeries(code(SLOTS, slot, 'course')));
    const column = (k) => Float64Array.from({ length: ticks }, (_, i) => series[4 * i + k]);
    return { ticks, dist: column(0), speed: column(1), rpm: column(2), heat: column(3) };
  }

  // The race against the other every 100 m to the finish: { rows: [{
  // metres, race, other, delta, deltaText, gained, gainedText }] }, `race`
  // and `other` each { ms, ticks, clock } or null where it never got there,
  // deltas in hundredths (null where either did not).
  splits() {
    return JSON.parse(this.c.splits());
  }

  // The page's game against the other race at its present distance:
  // { raceOn, metres, ticks, delta, deltaText }, delta null while the race
  // is not on or where the other never got that far.
  liveDelta() {
    return JSON.parse(this.c.liveDelta());
  }

  // The script's UTF-8 goes into the module's fixed buffer; a longer one is
  // not copied, and its length alone has the module refuse it. A string of
  // more UTF-16 units than the buffer's bytes cannot fit, and is not encoded.
  withScript(text, call) {
    const capacity = this.c.scriptCapacity();
    if (text.length > capacity) return call(capacity + 1);
    const bytes = new TextEncoder().encode(text);
    if (bytes.length > capacity) return call(bytes.length);
    this.core.HEAPU8.set(bytes, this.c.scriptBuffer());
    return call(bytes.length);
  }
}

// A script's name, as the module is given it, and whether it may snap. A
// lone surrogate becomes U+FFFD, as TextEncoder makes it: the module's own
// string copy would join it with the next unit into another character.
function scriptSettings(settings) {
  const { name = 'script', snaps = false } = options(settings, 'the script\'s settings');
  return [text(name, 'the script\'s name').slice(0, 200).toWellFormed(), flag(snaps, 'snaps') ? 1 : 0];
}

// The replay to study: a script's race at any millisecond, as its video
// shows it, stepped a frame at a time or played at a speed
// (tools/replay/transport.h). One at a time; every call but load throws
// until a script has loaded.
export const SPEEDS = Object.freeze(['1/4', '1/2', '1', '2', '4']);

export class Transport {
  constructor(kestrel) {
    this.kestrel = kestrel;
    const fn = (name, result, args) => kestrel.core.cwrap(`kestrel_transport_${name}`, result, args);
    this.c = {
      load: fn('load', 'string', ['string', 'number', 'number']),
      seek: fn('seek', 'number', ['number']),
      step: fn('step', 'number', ['number']),
      play: fn('play', 'number', ['number']),
      playing: fn('playing', 'number', []),
      setSpeed: fn('set_speed', 'number', ['number']),
      speed: fn('speed', 'number', []),
      elapse: fn('elapse', 'number', ['number']),
      position: fn('position', 'number', []),
      end: fn('end', 'number', []),
      frame: fn('frame', 'number', []),
      frameMoment: fn('frame_moment', 'number', []),
      serial: fn('serial', 'number', []),
      distance: fn('distance', 'number', []),
      display: fn('display_json', 'string', []),
      roadPixels: fn('road_pixels', 'number', []),
      latestRoadPixels: fn('latest_road_pixels', 'number', []),
    };
    this.loaded = false;
  }

  // Reads the script with racesim's parser within the page's bounds and
  // shows its first frame, paused at normal speed: { ok: true, end, frames,
  // clicks: [[ms, key or null], ...], raceStart, raceZero, raceOver }, or the parser's
  // error as parseScript gives it, the replay before kept.
  load(script, settings = {}) {
    const [label, snaps] = scriptSettings(settings);
    const k = this.kestrel;
    const out = JSON.parse(k.withScript(text(script, 'the script'), (bytes) => this.c.load(label, bytes, snaps)));
    if (out.ok) this.loaded = true;
    return out;
  }

  // A number from the module: -1 only before a load.
  ask(call) {
    if (!this.loaded) throw new Error('no replay is loaded');
    return call();
  }

  seek(ms) {
    whole(ms, 'the millisecond', 0, LAST_MS);
    this.ask(() => this.c.seek(ms));
  }

  // Frames on (back when below 0) from the one shown, paused there.
  step(frames) {
    whole(frames, 'the frames', INT_MIN, INT_MAX);
    this.ask(() => this.c.step(frames));
  }

  play(on = true) {
    flag(on, 'play');
    this.ask(() => this.c.play(on ? 1 : 0));
  }

  pause() {
    this.play(false);
  }

  playing() {
    return this.ask(() => this.c.playing()) === 1;
  }

  // An index into SPEEDS.
  setSpeed(index) {
    whole(index, 'the speed', 0, SPEEDS.length - 1);
    this.ask(() => this.c.setSpeed(index));
  }

  speed() {
    return this.ask(() => this.c.speed());
  }

  // Real milliseconds passed while playing (any number from 0, not only a
  // whole one); whether the frame shown changed.
  elapse(realMs) {
    if (typeof realMs !== 'number') throw new TypeError(`the real time must be a number, not ${shown(realMs)}`);
    if (!(realMs >= 0 && realMs <= LAST_MS)) throw new RangeError(`the real time must be from 0 to ${LAST_MS} ms, not ${shown(realMs)}`);
    return this.ask(() => this.c.elapse(realMs)) === 1;
  }

  position() {
    return this.ask(() => this.c.position());
  }

  end() {
    return this.ask(() => this.c.end());
  }

  frame() {
    return this.ask(() => this.c.frame());
  }

  // The shown frame's millisecond, at or before the position.
  frameMoment() {
    return this.ask(() => this.c.frameMoment());
  }

  // Changes exactly when the frame shown does.
  serial() {
    return this.ask(() => this.c.serial());
  }

  // The car's distance at the frame shown, metres.
  distance() {
    return this.ask(() => this.c.distance());
  }

  // What the handset shows at the frame, as Kestrel's display() gives it,
  // `now` the frame's millisecond.
  display() {
    return JSON.parse(this.ask(() => this.c.display()));
  }

  // The frame's road, RGBA, a view into the module's memory: painted when
  // the frame has changed since the last call.
  roadPixels() {
    return this.kestrel.pixels(this.ask(() => this.c.roadPixels()));
  }

  // The latest road frame the game painted at the frame, for stills and
  // tests: what the shown-frames rule passed over shows here.
  latestRoadPixels() {
    return this.kestrel.pixels(this.ask(() => this.c.latestRoadPixels()));
  }
}
