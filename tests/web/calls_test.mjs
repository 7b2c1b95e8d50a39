// The module's calls as a page or a script from anywhere may make them: each
// argument that is not what the call documents is refused with a TypeError
// or a RangeError, and leaves the game exactly as it was.
//
//   node calls_test.mjs --site DIR

import path from 'node:path';

const usage = 'usage: calls_test.mjs --site DIR';
let site;
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (arg === '--help') {
    console.log(usage);
    process.exit(0);
  } else if (arg === '--site' && i + 1 < process.argv.length) site = process.argv[++i];
  else fail(`unknown argument '${arg}'; ${usage}`, 2);
}
if (!site) fail(`--site is needed; ${usage}`, 2);

function fail(message, status = 1) {
  console.error(`calls_test: ${message}`);
  process.exit(status);
}

let kestrel;
try {
  const { loadKestrel } = await import(path.resolve(site, 'kestrel.mjs'));
  kestrel = await loadKestrel();
} catch (error) {
  fail(`cannot load the web build at ${site} (bash scripts/web.sh --build): ${error}`);
}

let passed = 0;
let failed = 0;
function check(ok, what) {
  if (ok) ++passed;
  else {
    ++failed;
    console.error(`FAILED: ${what}`);
  }
}

// Key 5's centre, from the module's own layout.
const [x5, y5] = kestrel.layout.keyCentres[4];
const script = '10 key 5\n100 end\n';

// The replay to study, before any script has loaded: every call but load
// refuses, and crosses nothing into the module.
const { transport } = kestrel;
for (const [what, call] of [
  ['seek', () => transport.seek(0)],
  ['step', () => transport.step(1)],
  ['play', () => transport.play()],
  ['setSpeed', () => transport.setSpeed(2)],
  ['elapse', () => transport.elapse(16)],
  ['position', () => transport.position()],
  ['display', () => transport.display()],
  ['roadPixels', () => transport.roadPixels()],
]) {
  let thrown = null;
  try {
    call();
  } catch (error) {
    thrown = error;
  }
  check(thrown instanceof Error && /no replay/.test(thrown.message), `transport ${what} before a load: throws, not ${thrown}`);
}
check(kestrel.core._kestrel_transport_position() === -1, 'the module has no replay before a load');

// Each row: the call, and the error it must throw. `x5`/`y5` stand where a
// coerced value would land on key 5 and start the countdown.
const bad = [
  ['mouse, ms NaN', () => kestrel.mouse(NaN, 'press', 'left', x5, y5), RangeError],
  ['mouse, ms Infinity', () => kestrel.mouse(Infinity, 'press', 'left', x5, y5), RangeError],
  ['mouse, ms -1', () => kestrel.mouse(-1, 'press', 'left', x5, y5), RangeError],
  ['mouse, ms 0.5', () => kestrel.mouse(0.5, 'press', 'left', x5, y5), RangeError],
  ['mouse, ms past 2^53', () => kestrel.mouse(2 ** 54, 'press', 'left', x5, y5), RangeError],
  ['mouse, ms a string', () => kestrel.mouse('100', 'press', 'left', x5, y5), TypeError],
  ['mouse, ms undefined', () => kestrel.mouse(undefined, 'press', 'left', x5, y5), TypeError],
  ['mouse, ms null', () => kestrel.mouse(null, 'press', 'left', x5, y5), TypeError],
  ['mouse, ms an array', () => kestrel.mouse([100], 'press', 'left', x5, y5), TypeError],
  ['mouse, ms true', () => kestrel.mouse(true, 'press', 'left', x5, y5), TypeError],
  ['mouse, kind NaN', () => kestrel.mouse(100, NaN, 'left', x5, y5), RangeError],
  ['mouse, kind Infinity', () => kestrel.mouse(100, Infinity, 'left', x5, y5), RangeError],
  ['mouse, kind 2^32', () => kestrel.mouse(100, 2 ** 32, 'left', x5, y5), RangeError],
  ['mouse, kind -0.5', () => kestrel.mouse(100, -0.5, 'left', x5, y5), RangeError],
  ['mouse, kind 3', () => kestrel.mouse(100, 3, 'left', x5, y5), RangeError],
  ['mouse, kind unknown', () => kestrel.mouse(100, 'click', 'left', x5, y5), RangeError],
  ['mouse, kind inherited', () => kestrel.mouse(100, 'toString', 'left', x5, y5), RangeError],
  ['mouse, kind an object', () => kestrel.mouse(100, {}, 'left', x5, y5), TypeError],
  ['mouse, button NaN', () => kestrel.mouse(100, 'press', NaN, x5, y5), RangeError],
  ['mouse, button 0.9', () => kestrel.mouse(100, 'press', 0.9, x5, y5), RangeError],
  ['mouse, button unknown', () => kestrel.mouse(100, 'press', 'thumb', x5, y5), RangeError],
  ['mouse, button null', () => kestrel.mouse(100, 'press', null, x5, y5), TypeError],
  ['mouse, x NaN', () => kestrel.mouse(100, 'press', 'left', NaN, y5), RangeError],
  ['mouse, x 2^32 + x', () => kestrel.mouse(100, 'press', 'left', 2 ** 32 + x5, y5), RangeError],
  ['mouse, x a fraction', () => kestrel.mouse(100, 'press', 'left', x5 + 0.5, y5), RangeError],
  ['mouse, x a string', () => kestrel.mouse(100, 'press', 'left', String(x5), y5), TypeError],
  ['mouse, x undefined', () => kestrel.mouse(100, 'press', 'left', undefined, y5), TypeError],
  ['mouse, y an array', () => kestrel.mouse(100, 'press', 'left', x5, [y5]), TypeError],
  ['mouse, y -2^31 - 1', () => kestrel.mouse(100, 'press', 'left', x5, -(2 ** 31) - 1), RangeError],
  ['advance, NaN', () => kestrel.advance(NaN), RangeError],
  ['advance, -1', () => kestrel.advance(-1), RangeError],
  ['advance, 1.5', () => kestrel.advance(1.5), RangeError],
  ['advance, past 2^53', () => kestrel.advance(2 ** 53 + 2), RangeError],
  ['advance, a string', () => kestrel.advance('7000'), TypeError],
  ['advance, undefined', () => kestrel.advance(), TypeError],
  ['advance, an object', () => kestrel.advance({}), TypeError],
  ['newGame, recordRows a string', () => kestrel.newGame({ recordRows: 'yes' }), TypeError],
  ['newGame, recordRows 1', () => kestrel.newGame({ recordRows: 1 }), TypeError],
  ['newGame, settings null', () => kestrel.newGame(null), TypeError],
  ['newGame, settings a number', () => kestrel.newGame(1), TypeError],
  ['parseScript, text a number', () => kestrel.parseScript(10), TypeError],
  ['parseScript, text undefined', () => kestrel.parseScript(), TypeError],
  ['parseScript, name an object', () => kestrel.parseScript(script, { name: {} }), TypeError],
  ['parseScript, snaps a string', () => kestrel.parseScript(script, { snaps: 'no' }), TypeError],
  ['replay, text an array', () => kestrel.replay([script]), TypeError],
  ['replay, settings a string', () => kestrel.replay(script, 'name'), TypeError],
  ['replay, snaps 1', () => kestrel.replay(script, { snaps: 1 }), TypeError],
  // The comparison's: a slot coerced would land on the race (0) or the other (1).
  ['keepCourse, slot unknown', () => kestrel.keepCourse('mine', script), RangeError],
  ['keepCourse, slot inherited', () => kestrel.keepCourse('toString', script), RangeError],
  ['keepCourse, slot 2', () => kestrel.keepCourse(2, script), RangeError],
  ['keepCourse, slot NaN', () => kestrel.keepCourse(NaN, script), RangeError],
  ['keepCourse, slot 2^32 + 1', () => kestrel.keepCourse(2 ** 32 + 1, script), RangeError],
  ['keepCourse, slot 0.5', () => kestrel.keepCourse(0.5, script), RangeError],
  ['keepCourse, slot null', () => kestrel.keepCourse(null, script), TypeError],
  ['keepCourse, slot undefined', () => kestrel.keepCourse(undefined, script), TypeError],
  ['keepCourse, text a number', () => kestrel.keepCourse('race', 10), TypeError],
  ['keepCourse, text undefined', () => kestrel.keepCourse('other'), TypeError],
  ['keepCourse, settings null', () => kestrel.keepCourse('other', script, null), TypeError],
  ['keepCourse, name a number', () => kestrel.keepCourse('other', script, { name: 5 }), TypeError],
  ['keepCourse, snaps 1', () => kestrel.keepCourse('other', script, { snaps: 1 }), TypeError],
  ['courseSeries, slot unknown', () => kestrel.courseSeries('race '), RangeError],
  ['courseSeries, slot -1', () => kestrel.courseSeries(-1), RangeError],
  ['courseSeries, slot an array', () => kestrel.courseSeries([0]), TypeError],
];

// The game that every refused call must leave alone: a race under way with
// rows recorded and not taken.
function state() {
  return JSON.stringify([kestrel.now(), kestrel.display(), kestrel.hasWork(), kestrel.refreshPending(),
    kestrel.splits(), kestrel.courseSeries('race'), kestrel.courseSeries('other')]);
}
kestrel.newGame({ recordRows: true });
kestrel.mouse(10, 'press', 'left', x5, y5);
kestrel.mouse(20, 'release', 'left', x5, y5);
kestrel.advance(5000);
// Two different courses kept, which a refused call must not replace.
const started = '10 key 5\n2700 key 3\n2800 key 2\n9000 end\n';
check(kestrel.keepCourse('race', started).ok && kestrel.keepCourse(1, '10 key 5\n3000 end\n').ok, 'the courses are kept');

for (const [what, call, type] of bad) {
  const before = state();
  let thrown = null;
  try {
    call();
  } catch (error) {
    thrown = error;
  }
  check(thrown instanceof type, `${what}: throws ${type.name}, not ${thrown ? thrown.constructor.name : 'nothing'}`);
  check(state() === before, `${what}: the game is left as it was`);
}
const rows = kestrel.takeRows().split('\n').filter(Boolean);
check(rows.length === Math.floor(5000 / 60), `the rows of the race are all there: ${rows.length}`);

// The replay's calls, each refused and leaving the replay (and the game)
// as it was: its position, frame, speed, play and what it shows.
const race = '10 key 5\n2700 key 3\n2800 key 2\n9000 end\n';
const loaded = transport.load(race, { name: 'race' });
check(loaded.ok && loaded.end === 9000 && loaded.frames === 540, `the race loads: ${JSON.stringify(loaded).slice(0, 120)}`);
transport.seek(4321);
transport.setSpeed(3);
const badTransport = [
  ['load, text a number', () => transport.load(9000), TypeError],
  ['load, settings null', () => transport.load(race, null), TypeError],
  ['load, snaps 1', () => transport.load(race, { snaps: 1 }), TypeError],
  ['seek, NaN', () => transport.seek(NaN), RangeError],
  ['seek, -1', () => transport.seek(-1), RangeError],
  ['seek, 0.5', () => transport.seek(0.5), RangeError],
  ['seek, past 2^53', () => transport.seek(2 ** 54), RangeError],
  ['seek, a string', () => transport.seek('100'), TypeError],
  ['seek, undefined', () => transport.seek(), TypeError],
  ['step, 1.5', () => transport.step(1.5), RangeError],
  ['step, 2^31', () => transport.step(2 ** 31), RangeError],
  ['step, -2^31 - 1', () => transport.step(-(2 ** 31) - 1), RangeError],
  ['step, Infinity', () => transport.step(-Infinity), RangeError],
  ['step, null', () => transport.step(null), TypeError],
  ['play, 1', () => transport.play(1), TypeError],
  ['play, a string', () => transport.play('yes'), TypeError],
  ['setSpeed, 5', () => transport.setSpeed(5), RangeError],
  ['setSpeed, -1', () => transport.setSpeed(-1), RangeError],
  ['setSpeed, 2.5', () => transport.setSpeed(2.5), RangeError],
  ['setSpeed, a string', () => transport.setSpeed('2'), TypeError],
  ['elapse, NaN', () => transport.elapse(NaN), RangeError],
  ['elapse, -16', () => transport.elapse(-16), RangeError],
  ['elapse, Infinity', () => transport.elapse(Infinity), RangeError],
  ['elapse, a string', () => transport.elapse('16'), TypeError],
  ['elapse, undefined', () => transport.elapse(), TypeError],
];
const transportState = () =>
  JSON.stringify([transport.position(), transport.frame(), transport.serial(), transport.speed(), transport.playing(),
    transport.display(), state()]);
transport.play();
transport.elapse(0);
for (const [what, call, type] of badTransport) {
  const before = transportState();
  let thrown = null;
  try {
    call();
  } catch (error) {
    thrown = error;
  }
  check(thrown instanceof type, `transport ${what}: throws ${type.name}, not ${thrown ? thrown.constructor.name : 'nothing'}`);
  check(transportState() === before, `transport ${what}: the replay is left as it was`);
}
check(transport.position() === 4321 && transport.speed() === 3, 'the replay kept its position and speed');
// A script that fails to parse keeps the replay before.
const broken = transport.load('10 key 9\n');
check(!broken.ok && broken.line === 1 && transport.end() === 9000, `a bad script keeps the replay: ${JSON.stringify(broken)}`);
const goodTransport = [
  ['step, -2^31', () => transport.step(-(2 ** 31))],
  ['elapse, a fraction', () => transport.elapse(0.25)],
  ['seek, past the end', () => transport.seek(2 ** 53)],
  ['play, no argument', () => transport.play()],
];
for (const [what, call] of goodTransport) {
  let thrown = null;
  try {
    call();
  } catch (error) {
    thrown = error;
  }
  check(thrown === null, `transport ${what}: taken, not ${thrown}`);
}
check(transport.position() === 0, `played from the end: from the start again, at ${transport.position()}`);

// What the calls document is still taken: names and numbers, -0, the last
// millisecond, coordinates off the window, and names of any length.
const good = [
  ['mouse, kinds and buttons by number', () => kestrel.mouse(6000, 0, 2, x5, y5)],
  ['mouse, -0 as a number', () => kestrel.mouse(6001, 2, -0, x5, y5)],
  ['mouse, off the window', () => kestrel.mouse(6002, 'press', 'middle', -5, 100000)],
  ['mouse, its release', () => kestrel.mouse(6003, 'release', 'middle', -5, 100000)],
  ['advance, an earlier millisecond', () => kestrel.advance(10)],
  ['newGame, no settings', () => kestrel.newGame()],
  ['parseScript, a long name', () => kestrel.parseScript(script, { name: 'n'.repeat(1000), snaps: false })],
  ['replay, settings given', () => kestrel.replay(script, { name: 'race', snaps: true })],
];
for (const [what, call] of good) {
  let thrown = null;
  try {
    call();
  } catch (error) {
    thrown = error;
  }
  check(thrown === null, `${what}: taken, not ${thrown}`);
}

// A span at rest passes in one step however long: to the last millisecond,
// with the rows that fit kept and every later one counted.
kestrel.newGame({ recordRows: true });
kestrel.advance(2 ** 53);
const kept = kestrel.takeRows().split('\n').filter(Boolean).length;
check(kestrel.now() === 2 ** 53, `the clock reached 2^53: ${kestrel.now()}`);
check(kept + kestrel.display().rowsDropped === Math.floor(2 ** 53 / 60),
  `every race tick to 2^53 kept or counted: ${kept} + ${kestrel.display().rowsDropped}`);
kestrel.newGame();
kestrel.mouse(24 * 3600 * 1000, 'press', 'left', x5, y5);
kestrel.mouse(24 * 3600 * 1000, 'release', 'left', x5, y5);
check(kestrel.display().phase === 'counting', `key 5 clicked after a day at rest: ${kestrel.display().phase}`);

// Memory: every buffer the module keeps or returns is bounded and held at
// its size, so no order of documented calls runs it out of its fixed
// memory. The order that once did, then thousands at random; the game then
// still replays as it did at first.
const lines = [];
for (let i = 0; i < 4095; ++i) lines.push(`${i * 146} key ${1 + (i % 6)}`);
const longest = `${lines.join('\n')}\n600000 end\n`;
const first = kestrel.replay(longest);
check(first.ok, 'the longest script replays');
// The longest replay to study, every copy of its game kept, beside the rest.
const longLoaded = transport.load(longest);
transport.seek(600000);
check(longLoaded.ok && longLoaded.clicks.length === 4095 && transport.frame() === longLoaded.frames - 1,
  `the longest script studied to its end: frame ${transport.frame()} of ${longLoaded.frames}`);
function survives(what, calls) {
  try {
    calls();
    return true;
  } catch (error) {
    check(false, `${what}: ${String(error).slice(0, 200)}`);
    return false;
  }
}
survives('the order that ran out of memory', () => {
  kestrel.newGame({ recordRows: true });
  kestrel.advance(7.2e6);
  kestrel.takeRows();
  kestrel.advance(14.4e6);
  kestrel.replay(longest);
  kestrel.takeRows();
  kestrel.advance(21.6e6);
  kestrel.replay(longest);
});
let seed = 12345;
function random(n) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return Math.floor((seed / 2147483648) * n);
}
// The longest script's replay takes a second: the orders replay a shorter
// one of the same shape.
const shorter = `${lines.slice(0, 400).join('\n')}\n60000 end\n`;
const scripts = [shorter, script, `# ${'x'.repeat(65000)}\n10 end\n`, '10 key 9\n', `0 key 5\n600001 end\n`];
const orders = 500;
let ran = 0;
for (let order = 0; order < orders; ++order) {
  const ok = survives(`order ${order}`, () => {
    for (let i = 0; i < 8; ++i) {
      switch (random(9)) {
        case 0: kestrel.newGame({ recordRows: random(2) === 0 }); break;
        case 1: {
          // A page advances a running game by at most 250 ms a frame; at
          // rest, any span passes in one step.
          const spans = kestrel.hasWork() ? [1, 60, 250] : [1, 60, 5000, 7.2e6, 2 ** 40];
          kestrel.advance(kestrel.now() + spans[random(spans.length)]);
          break;
        }
        case 2: kestrel.takeRows(); break;
        case 3: kestrel.replay(scripts[random(scripts.length)]); break;
        case 4: kestrel.parseScript(scripts[random(scripts.length)]); break;
        case 5: {
          const [x, y] = kestrel.layout.keyCentres[random(6)];
          kestrel.mouse(kestrel.now() + random(100), 'press', 'left', x, y);
          kestrel.mouse(kestrel.now() + random(100), 'release', 'left', x, y);
          break;
        }
        case 6: {
          if (transport.load(scripts[random(scripts.length)]).ok) transport.seek(random(70000));
          break;
        }
        case 7: {
          transport.play();
          transport.elapse(random(1000));
          transport.roadPixels();
          transport.display();
          break;
        }
        default: if (kestrel.refresh()) kestrel.roadPixels(); kestrel.display(); break;
      }
    }
  });
  if (!ok) break;
  ++ran;
}
check(ran === orders, `${ran} of ${orders} random orders of calls ran`);
// The comparison's buffers at their largest: both courses of the longest
// script, their series and their splits, beside everything above.
survives('the longest courses', () => {
  for (const slot of ['race', 'other']) {
    const kept = kestrel.keepCourse(slot, longest);
    check(kept.ok && kept.ticks > 9900, `the longest script's course as the ${slot}: ${JSON.stringify(kept)}`);
    check(kestrel.courseSeries(slot).ticks === kept.ticks, `the longest course's series as the ${slot}`);
  }
  check(kestrel.splits().rows.length === 20, 'the longest courses\' splits');
});
const last = kestrel.replay(longest);
check(last.ok && last.csv === first.csv, 'the longest script replays as it did at first');
transport.load(longest);
transport.seek(600000);
check(transport.frame() === longLoaded.frames - 1, 'the longest script is studied to its end again');

console.log(`calls_test: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
