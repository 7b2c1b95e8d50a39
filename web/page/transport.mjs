// A replay to study: the script's race shown through the module's transport
// (tools/replay/transport.h), at any millisecond, a frame or a second at a
// time, or played at a speed. Its controls sit below the handset, or beside
// it in the text's column (page/screen.mjs), and never reach the game;
// its keys act only on a replay, never on a race played by hand, whose
// game takes no keys.

import { SPEEDS } from '../kestrel.mjs';
import { MAX_MS_PER_FRAME } from './clock.mjs';

const SECOND = 1000;
const SPEED_NAMES = ['¼×', '½×', '1×', '2×', '4×'];

const $ = (id) => document.getElementById(id);
const seconds = (ms) => `${(ms / SECOND).toFixed(2)} s`;

export class TransportPlay {
  // `loaded`: the transport's load of the script; `words`: the status while
  // it plays and once it is over.
  constructor(kestrel, handset, loaded, words) {
    this.transport = kestrel.transport;
    this.handset = handset;
    this.loaded = loaded;
    this.words = words;
    this.serialShown = null;
    this.last = null;
    this.scheduled = false;
    this.listeners = [];
    this.elements = {
      bar: $('transport'),
      seek: $('seek'),
      fill: $('seek-fill'),
      thumb: $('seek-thumb'),
      readout: $('readout'),
      play: $('tp-play'),
      speed: $('tp-speed'),
    };
    this.mark(loaded);
    this.wire();
  }

  get end() {
    return this.loaded.end;
  }

  // Paused at the end: the replay is over until played again.
  get over() {
    return !this.transport.playing() && this.transport.position() === this.end;
  }

  // Shows the controls and the frame at `ms`, playing or not, at page time `t`.
  start(t, { ms = 0, playing = true } = {}) {
    this.elements.bar.hidden = false;
    this.transport.seek(ms);
    if (playing) this.play(t);
    else this.show();
  }

  // Called with { position, frame, frameMoment, distance } whenever the
  // frame shown changes.
  onFrame(listener) {
    this.listeners.push(listener);
  }

  play(t = performance.now()) {
    this.transport.play();
    this.last = t;
    this.show();
    this.wake();
  }

  pause() {
    this.transport.pause();
    this.show();
  }

  toggle() {
    if (this.transport.playing()) this.pause();
    else this.play();
  }

  seek(ms) {
    this.transport.seek(Math.min(Math.max(Math.round(ms), 0), this.end));
    this.last = performance.now();
    this.show();
  }

  // A frame on or back stops the play there (the transport's rule).
  stepFrames(count) {
    this.transport.step(count);
    this.show();
  }

  stepSeconds(count) {
    this.seek(this.transport.position() + count * SECOND);
  }

  faster(by) {
    this.transport.setSpeed(Math.min(Math.max(this.transport.speed() + by, 0), SPEEDS.length - 1));
    this.show();
  }

  wake() {
    if (this.scheduled || document.hidden || !this.transport.playing()) return;
    this.scheduled = true;
    requestAnimationFrame((t) => this.tick(t));
  }

  tick(t) {
    this.scheduled = false;
    if (document.hidden || !this.transport.playing()) return;
    // A page held up slows the replay, as it does a race, and never jumps it.
    if (this.last !== null) this.transport.elapse(Math.min(Math.max(t - this.last, 0), MAX_MS_PER_FRAME));
    this.last = t;
    this.show();
    this.wake();
  }

  // The tab hidden: the replay's time stops, and goes on from there.
  hide() {
    this.last = null;
  }

  resume(t) {
    this.last = t;
    this.wake();
  }

  // The frame and the controls as they are now; the handset only when the
  // frame changed.
  show() {
    const t = this.transport;
    const serial = t.serial();
    if (serial !== this.serialShown) {
      this.serialShown = serial;
      this.handset.showRoad(t.roadPixels());
      this.handset.show(t.display(), true);
      const frame = { position: t.position(), frame: t.frame(), frameMoment: t.frameMoment(), distance: t.distance() };
      for (const listener of this.listeners) listener(frame);
    }
    const position = t.position();
    const { fill, thumb, readout, play, speed, seek } = this.elements;
    const part = this.end > 0 ? position / this.end : 0;
    fill.style.width = `${100 * part}%`;
    thumb.style.left = `${100 * part}%`;
    seek.setAttribute('aria-valuenow', position);
    seek.setAttribute('aria-valuetext', seconds(position));
    // Race time as the race clock counts it, from a tick before the first.
    const zero = this.loaded.raceZero;
    readout.firstElementChild.textContent = seconds(position);
    readout.lastElementChild.textContent = zero !== null && position >= this.loaded.raceStart ? `race ${seconds(position - zero)}` : '';
    const playing = t.playing();
    play.textContent = playing ? 'Pause' : 'Play';
    play.setAttribute('aria-pressed', playing);
    speed.textContent = SPEED_NAMES[t.speed()];
    $('status').textContent = this.over ? this.words.over : this.words.playing;
  }

  // The clicks on the seek bar, and the race's start and end.
  mark({ end, clicks, raceStart, raceOver }) {
    const marks = $('seek-marks');
    const at = (ms, kind, title) => {
      const mark = document.createElement('div');
      mark.className = `mark ${kind}`;
      mark.style.left = `${end > 0 ? (100 * ms) / end : 0}%`;
      mark.title = title;
      return mark;
    };
    const seen = new Set();
    const parts = [];
    for (const [ms, key] of clicks) {
      if (seen.has(ms)) continue;
      seen.add(ms);
      parts.push(at(ms, 'click', key === null ? `click at ${seconds(ms)}` : `key ${key} at ${seconds(ms)}`));
    }
    if (raceStart !== null) parts.push(at(raceStart, 'start', `the race on at ${seconds(raceStart)}`));
    if (raceOver !== null) parts.push(at(raceOver, 'finish', `the race over at ${seconds(raceOver)}`));
    marks.replaceChildren(...parts);
    this.elements.seek.setAttribute('aria-valuemax', end);
  }

  wire() {
    const click = (id, action) => $(id).addEventListener('click', action);
    click('tp-play', () => this.toggle());
    click('tp-back-frame', () => this.stepFrames(-1));
    click('tp-on-frame', () => this.stepFrames(1));
    click('tp-back-second', () => this.stepSeconds(-1));
    click('tp-on-second', () => this.stepSeconds(1));
    click('tp-slower', () => this.faster(-1));
    click('tp-faster', () => this.faster(1));
    // The seek bar follows a finger or the mouse from where it lands.
    const { seek } = this.elements;
    const msAt = (event) => {
      const box = seek.getBoundingClientRect();
      return ((event.clientX - box.left) / box.width) * this.end;
    };
    let dragging = null;
    seek.addEventListener('pointerdown', (event) => {
      if (dragging !== null || (event.pointerType === 'mouse' && event.button !== 0)) return;
      event.preventDefault();
      dragging = event.pointerId;
      seek.setPointerCapture(event.pointerId);
      this.seek(msAt(event));
    });
    seek.addEventListener('pointermove', (event) => {
      if (event.pointerId === dragging) this.seek(msAt(event));
    });
    const stop = (event) => {
      if (event.pointerId === dragging) dragging = null;
    };
    seek.addEventListener('pointerup', stop);
    seek.addEventListener('pointercancel', stop);
  }

  // The shared keys, on the page: not while a text field has the focus, nor
  // with the About window open; Space is the replay's, never also a focused
  // button's.
  key(event) {
    if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target instanceof Element ? event.target : null;
    if (target?.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])')) return;
    if (!$('Form2').hidden) return;
    const actions = {
      ' ': () => this.toggle(),
      ArrowLeft: () => this.stepSeconds(-1),
      ArrowRight: () => this.stepSeconds(1),
      ',': () => this.stepFrames(-1),
      '.': () => this.stepFrames(1),
      ArrowDown: () => this.faster(-1),
      '-': () => this.faster(-1),
      ArrowUp: () => this.faster(1),
      '+': () => this.faster(1),
      '=': () => this.faster(1),
      Home: () => this.seek(0),
      End: () => this.seek(this.end),
    };
    const action = actions[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  }
}
