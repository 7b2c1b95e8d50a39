// The page: one race per load, played by hand or replayed from the address,
// on the game's virtual clock driven by the page's animation frames.

import { loadKestrel } from '../kestrel.mjs';
import { keepOffline, wireControls } from './app.mjs';
import { VirtualClock } from './clock.mjs';
import { Handset } from './handset.mjs';
import { routePointer } from './input.mjs';
import { RELOAD, filesNotWhole } from './loads.mjs';
import { clip, scriptMessage } from './message.mjs';
import { AGAINST, Replay, readAddress } from './replay.mjs';
import { Comparison } from './compare.mjs';
import { placePage } from './screen.mjs';
import { TransportPlay } from './transport.mjs';

const $ = (id) => document.getElementById(id);
const status = (text) => {
  $('status').textContent = text;
};

// The race on the page. A frame runs the game up to the present, within
// the clock's bound, and shows what a display refresh of the window would.
// A replay shows through the transport; with the address's `rows`, its
// script is also played on the page's game at the page's pace, unseen, for
// the rows it writes.
class RacePlay {
  constructor(kestrel, handset, replay, rows) {
    this.kestrel = kestrel;
    this.shows = replay === null;
    this.rows = rows;
    this.handset = handset;
    this.replay = replay;
    this.clock = null;
    this.written = true;
    this.over = false;
    // The millisecond a race played by hand is written down to: a second
    // after its finish or its blown engine.
    this.raceEnd = null;
    this.script = null;
    // The module's serials of the road and the display last shown, and the
    // display as last read.
    this.roadShown = null;
    this.displayShown = null;
    this.shown = null;
    this.raceOn = false;
    this.scheduled = false;
    // The race against another (compare.mjs), for a race by hand, or null.
    this.comparison = null;
  }

  start(t) {
    // The program's start: FormCreate, every timer from millisecond 0. The
    // rows are kept only when the address asks: a page left open would
    // otherwise fill the module's memory with rows nobody takes.
    this.kestrel.newGame({ recordRows: this.rows });
    this.clock = new VirtualClock(t);
    this.tick(t);
  }

  // Animation frames only while the game has something to show: at rest
  // the page sleeps until the pointer or the tab's showing again wakes it,
  // as the window's resting timers let it sleep.
  wake() {
    if (this.scheduled || this.over) return;
    this.scheduled = true;
    requestAnimationFrame((t) => this.tick(t));
  }

  tick(t) {
    this.scheduled = false;
    this.frame(t);
    if (this.busy()) this.wake();
    else if (!document.hidden) this.clock.rest();
  }

  // Whether a later frame may show something this one did not.
  busy() {
    if (this.over || document.hidden) return false;
    if (this.replay) return true;
    // A race played by hand is written down a second after its end.
    if (this.raceEnd !== null && this.script === null) return true;
    return this.kestrel.hasWork() || this.kestrel.refreshPending();
  }

  frame(t) {
    if (this.over || document.hidden) return;
    let ms = this.clock.at(t);
    if (this.replay) ms = this.replay.feed(this.kestrel, ms);
    this.kestrel.advance(ms);
    this.clock.ranThrough(ms);
    if (!this.shows) {
      if (ms >= this.replay.end) this.over = true;
      return;
    }
    if (this.kestrel.refreshPending() && this.kestrel.refresh()) this.showRoad();
    // Frames alike are neither read nor written again: the browser then
    // paints nothing new. The window writes the distance box after every
    // event of the game.
    const serial = this.kestrel.displaySerial();
    if (this.written || serial !== this.displayShown) {
      this.shown = this.kestrel.display();
      this.handset.show(this.shown, this.written || serial !== this.displayShown);
      this.displayShown = serial;
    }
    this.written = false;
    this.watchRace(this.shown, ms);
    // The live delta against the other race, and the chart's cursor.
    this.comparison?.live();
  }

  showRoad() {
    const serial = this.kestrel.roadSerial();
    if (serial === this.roadShown) return;
    this.roadShown = serial;
    this.handset.showRoad(this.kestrel.roadPixels());
  }

  // A mouse event from the page at page time `t`.
  pointer(t, kind, button, x, y) {
    if (this.replay || this.over || !this.clock) return;
    this.kestrel.mouse(this.clock.eventAt(t), kind, button, x, y);
    this.written = true;
    this.wake();
  }

  watchRace(d, ms) {
    if (d.raceOn && !this.raceOn) {
      this.raceOn = true;
      status('Race on: cover 2000 m.');
    }
    if (this.raceEnd === null) {
      if (d.raceOver) {
        this.raceEnd = ms + 1000;
        status(d.phase === 'blown' ? 'The engine blew.' : `Finished in ${d.finishTime}.`);
      }
      return;
    }
    if (this.script !== null || ms < this.raceEnd) return;
    this.script = this.kestrel.handScript(this.raceEnd) ?? '';
    if (this.script) {
      this.comparison?.keepRace(this.script, 'race');
      offerReplay(this.script, this.comparison?.otherScript);
    } else status(`${$('status').textContent} The race is too long to replay.`);
  }
}

// The text of one of the site's files, or null when it did not arrive (the
// console says why).
async function fetched(path) {
  try {
    const response = await fetch(path);
    if (response.ok) return await response.text();
    console.error(`${path}: ${response.status} ${response.statusText}`);
  } catch (error) {
    console.error(error);
  }
  return null;
}

// The replay link names the race compared with where it is not the fastest.
function offerReplay(script, against = null) {
  const link = $('replay-link');
  link.href = `#replay=${encodeURIComponent(script)}${against ? AGAINST + encodeURIComponent(against) : ''}`;
  const file = new Blob([script], { type: 'text/plain' });
  $('script-link').href = URL.createObjectURL(file);
  $('after-race').hidden = false;
}

// A line more of what the page has to say, as text of a readable length.
function showMessage(text) {
  const message = $('message');
  const line = clip(text);
  message.textContent = message.hidden ? line : `${message.textContent}\n${line}`;
  message.hidden = false;
}

async function main() {
  // Hash changes are new starts: one race per load.
  window.addEventListener('hashchange', () => location.reload());
  if (await keepOffline()) return;
  wireControls(document);
  // A module that fails to load or start is the page's first script's to tell.
  const kestrel = await loadKestrel();
  const address = readAddress(window.location, kestrel.layout);
  for (const note of address.notes) showMessage(note);

  let replay = null;
  let loaded = null;
  let loadedText = null;
  if (address.replay) {
    let { text } = address.replay;
    const { name } = address.replay;
    if (address.replay.error) {
      status('Nothing to replay.');
      showMessage(address.replay.error);
      return gaveUp();
    }
    if (address.replay.fetch) text = await fetched(address.replay.fetch);
    const parsed = text === null ? null : kestrel.transport.load(text, { name });
    if (!parsed?.ok) {
      status('Nothing to replay.');
      // The site's own script fails to parse only when cut short.
      if (address.replay.fetch && parsed) console.error(parsed.error);
      showMessage(address.replay.fetch ? `The fastest race did not arrive whole. ${RELOAD}` : scriptMessage(name, parsed));
      return gaveUp();
    }
    loaded = parsed;
    loadedText = text;
    if (address.rows) replay = new Replay(kestrel.parseScript(text, { name }));
  }

  const handset = new Handset(document, kestrel.layout);
  $('handset').hidden = false;
  let scale = placePage(address.scale, kestrel.layout);
  // Again whenever the screen turns or the window changes, and once the
  // fonts are in, which the text's height depends on.
  const place = () => {
    scale = placePage(address.scale, kestrel.layout);
  };
  window.addEventListener('resize', place);
  screen.orientation?.addEventListener('change', place);
  await handset.placeText();
  for (const sentence of await filesNotWhole(document)) showMessage(sentence);
  place();

  // The race by hand, or the game that writes a replay's rows; none for a
  // replay without them.
  const play = loaded && !replay ? null : new RacePlay(kestrel, handset, replay, address.rows);
  // A replay takes no clicks, as racesim's window does not; its About
  // button still opens the About window.
  const replaying = () => {
    for (const control of $('handset').children) control.inert = control.id !== 'Button1';
  };
  // ---- The replay to study (page/transport.mjs) ----
  const frameListeners = [];
  let study = null;
  const studyIn = (parsed, words) => {
    study = new TransportPlay(kestrel, handset, parsed, words);
    study.onFrame((frame) => frameListeners.forEach((listener) => listener(frame)));
    replaying();
    return study;
  };
  document.addEventListener('keydown', (event) => study?.key(event));
  // A race played by hand, once written down, studied in place from its end.
  $('study').addEventListener('click', () => {
    if (!play?.script || study) return;
    const parsed = kestrel.transport.load(play.script, { name: 'race.script' });
    if (!parsed.ok) return;
    play.over = true;
    const result = $('status').textContent;
    studyIn(parsed, { playing: `${result} Replaying it.`, over: `${result} At the replay's end.` });
    $('study').hidden = true;
    study.start(performance.now(), { ms: parsed.end, playing: false });
    place();
  });
  // ---- end of the replay to study ----
  // ---- The race against the other (page/compare.mjs): a replay's from the
  // start, a race by hand's once it is over; the chart's cursor at the
  // replay's frame, or at the race by hand's distance.
  const comparison = new Comparison(kestrel);
  await comparison.keepOther(address.against, fetched);
  if (loaded) comparison.keepRace(loadedText, address.replay.name);
  else comparison.show();
  if (play?.shows) play.comparison = comparison;
  comparison.onOther = () => {
    if (play?.script) offerReplay(play.script, comparison.otherScript);
  };
  frameListeners.push((frame) => comparison.cursor(frame.distance));
  // ---- end of the race against the other ----
  // For the tests and the curious: the game, the clock and the race so far;
  // the replay's position, its frame's distance, and word of each new frame.
  window.kestrelPage = {
    kestrel,
    play,
    script: () => (loaded || !play ? null : kestrel.handScript(Math.max(play.clock.through, play.clock.lastEvent))),
    replay: () => study,
    comparison,
    display: () => (study ? kestrel.transport.display() : kestrel.display()),
    position: () => (study ? kestrel.transport.position() : null),
    distance: () => (study ? kestrel.transport.distance() : null),
    onFrame: (listener) => frameListeners.push(listener),
  };
  routePointer($('handset'), (t, kind, button, x, y) => play?.pointer(t, kind, button, x, y), () => scale);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) study?.hide();
    else study?.resume(performance.now());
    if (!play?.clock) return;
    if (document.hidden) {
      play.clock.hide(performance.now());
      return;
    }
    play.clock.resume(performance.now());
    play.wake();
  });
  wireAbout();

  if (loaded) {
    const race = address.replay.name === 'replay' ? 'a race' : 'the fastest race';
    studyIn(loaded, { playing: `Replaying ${race}.`, over: 'The replay is over.' });
    // The page's own placing, now with the replay's controls and room for
    // the comparison.
    study.start(performance.now());
    place();
    if (!play) window.kestrelPage.play = study;
  } else {
    status('Ready: key 5 starts the countdown.');
  }
  play?.start(performance.now());
  // Without the style sheet the page's word for a slow start would show.
  $('slow').remove();
  document.documentElement.dataset.ready = 'true';
}

// The page has said why it plays nothing: marked, as a start is, for the
// tests and the curious, who need not guess from the words shown.
function gaveUp() {
  document.documentElement.dataset.gaveUp = 'true';
}

function wireAbout() {
  const about = $('Form2');
  const open = () => {
    about.hidden = false;
    about.querySelector('[data-control="Button1"]').focus({ preventScroll: true });
  };
  const close = () => {
    const within = about.contains(document.activeElement);
    about.hidden = true;
    if (within) $('Button1').focus({ preventScroll: true });
  };
  $('Button1').addEventListener('click', open);
  about.querySelector('[data-control="Button1"]').addEventListener('click', close);
  about.querySelector('header .close').addEventListener('click', close);
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || about.hidden) return;
    event.preventDefault();
    close();
  });
}

// Started by the page's first script from this, the file's last line: a file
// cut short at a line's end may still parse, and then has no start to call.
export const start = main;
