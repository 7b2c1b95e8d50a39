// The web page's game against racesim: every recorded race, and random ones
// from a seed, played by the WebAssembly module must give racesim's rows
// byte for byte, both through its replay call and through the calls the
// page makes as it plays; each snapshot the page's latest road picture,
// pixel for pixel; and each bad script racesim's own message. The page's
// refreshes follow the window's rules for frames and lit keys.
//
//   node rows_test.mjs --site DIR --racesim PATH --races PATH [--seed N] [--random N] SCRIPT...

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';

const usage = 'usage: rows_test.mjs --site DIR --racesim PATH --races PATH [--seed N] [--random N] SCRIPT...';
const options = { seed: 1, random: 120, scripts: [] };
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  const value = () => {
    if (i + 1 === process.argv.length) fail(`${arg} needs a value; ${usage}`, 2);
    return process.argv[++i];
  };
  if (arg === '--help') {
    console.log(usage);
    process.exit(0);
  } else if (arg === '--site') options.site = value();
  else if (arg === '--racesim') options.racesim = value();
  else if (arg === '--races') options.races = value();
  else if (arg === '--seed') options.seed = Number(value());
  else if (arg === '--random') options.random = Number(value());
  else if (arg.startsWith('-')) fail(`unknown option '${arg}'; ${usage}`, 2);
  else options.scripts.push(arg);
}
if (!options.site || !options.racesim || !options.races) fail(`--site, --racesim and --races are needed; ${usage}`, 2);
options.racesim = path.resolve(options.racesim);
if (!Number.isInteger(options.seed) || !Number.isInteger(options.random) || options.random < 0)
  fail(`--seed and --random take whole numbers; ${usage}`, 2);

function fail(message, status = 1) {
  console.error(`rows_test: ${message}`);
  process.exit(status);
}

const wrapper = path.resolve(options.site, 'kestrel.mjs');
let kestrel;
try {
  const { loadKestrel } = await import(wrapper);
  kestrel = await loadKestrel();
} catch (error) {
  fail(`cannot load the web build at ${options.site} (bash scripts/web.sh --build): ${error}`);
}

const work = mkdtempSync(path.join(tmpdir(), 'kestrel-web-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// racesim on a script file in the work folder, named as the web is told.
function racesim(name, text, snaps) {
  const folder = mkdtempSync(path.join(work, 'run-'));
  writeFileSync(path.join(folder, name), text);
  const args = snaps ? ['--snap-dir', '.', name] : [name];
  return new Promise((resolve, reject) => {
    const child = spawn(options.racesim, args, { cwd: folder });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', reject);
    child.on('close', (status) =>
      resolve({ status, stdout: Buffer.concat(out).toString(), stderr: Buffer.concat(err).toString(), folder }),
    );
  });
}

// The RGB of one of racesim's snapshots: PNG chunks, zlib, unfiltered rows.
function readSnapshot(file) {
  const png = readFileSync(file);
  const parts = [];
  let width = 0;
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') width = data.readUInt32BE(0);
    if (type === 'IDAT') parts.push(data);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const rgb = [];
  for (let row = 0; row * (1 + 3 * width) < raw.length; ++row) {
    const start = row * (1 + 3 * width);
    if (raw[start] !== 0) throw new Error(`${file}: a filtered row`);
    rgb.push(raw.subarray(start + 1, start + 1 + 3 * width));
  }
  return Buffer.concat(rgb);
}

function samePixels(rgba, rgb) {
  if (rgba.length !== (rgb.length / 3) * 4) return false;
  for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3)
    if (rgba[i] !== rgb[j] || rgba[i + 1] !== rgb[j + 1] || rgba[i + 2] !== rgb[j + 2] || rgba[i + 3] !== 255)
      return false;
  return true;
}

// The script played through the calls the page makes: its mouse events at
// their milliseconds, the clock run through each millisecond of actions,
// and at a snapshot the latest road picture.
function playLive(script) {
  kestrel.newGame({ recordRows: true });
  let rows = kestrel.csvHeader + '\n';
  const snaps = [];
  let refreshes = 0;
  const actions = script.actions;
  for (let i = 0; i < actions.length; ++i) {
    const action = actions[i];
    for (const event of action.events) kestrel.mouse(action.ms, event.kind, event.button, event.x, event.y);
    if (action.kind === 'snap') snaps.push(action);
    if (i + 1 < actions.length && actions[i + 1].ms === action.ms) continue;
    kestrel.advance(action.ms);
    for (const snap of snaps) snap.pixels = new Uint8Array(kestrel.latestRoadPixels());
    // Refreshes in between change nothing the rows show.
    refreshes += kestrel.refresh() ? 1 : 0;
    rows += kestrel.takeRows();
    snaps.length = 0;
  }
  return { rows, snapshots: actions.filter((action) => action.kind === 'snap'), refreshes };
}

// The first `count` random races from `seed`, as the tests' one generator
// writes them for every suite.
function randomScripts(seed, count) {
  const out = execFileSync(path.resolve(options.races), ['--seed', String(seed), '--count', String(count)], {
    maxBuffer: 64 << 20,
  });
  return JSON.parse(out.toString());
}

// racesim's CSV as rows of named columns.
function csvRows(text) {
  const [header, ...lines] = text.split('\n').filter((line) => line !== '');
  const names = header.split(',');
  return lines.map((line) => {
    const values = line.split(',');
    return Object.fromEntries(names.map((name, i) => [name, values[i]]));
  });
}

// Bad scripts, each from a good one with one thing wrong, every wrong in
// turn.
function badScripts(count) {
  const wrongs = [
    (lines) => lines.filter((line) => !line.endsWith(' end')),
    (lines) => [...lines, '70000 key 1'],
    (lines) => lines.map((line, i) => (i === 2 ? line.replace(/^\d+/, '5') : line)),
    (lines) => lines.map((line, i) => (i === 1 ? line.replace(/key \d/, 'key 7') : line)),
    (lines) => lines.map((line, i) => (i === 1 ? line.replace(/key/, 'honk') : line)),
    (lines) => [lines[0], '100 press 10 20 left right', ...lines.slice(1)],
    (lines) => [lines[0], '100 press 10 20 sideways', ...lines.slice(1)],
    (lines) => [lines[0], '100 click 10', ...lines.slice(1)],
    (lines) => [lines[0], '100 snap shot', ...lines.slice(1)],
    (lines) => [lines[0], 'soon key 5', ...lines.slice(1)],
    (lines) => [lines[0], '-4 key 5', ...lines.slice(1)],
    (lines) => [lines[0], '100', ...lines.slice(1)],
    (lines) => [lines[0], '100 end extra', ...lines.slice(1)],
  ];
  const scripts = [];
  for (let n = 0; n < count; ++n) {
    const lines = ['# wrong', `${10 + n} key 5`, `${60 + 4 * n} key 2`, `${300 + 20 * n} key 3`, '1000 end'];
    scripts.push(wrongs[n % wrongs.length](lines).join('\n') + '\n');
  }
  return scripts;
}

const counts = { scripts: 0, rows: 0, snapshots: 0, refreshes: 0, errors: 0, finished: 0, blown: 0 };
const failures = [];

async function checkRace(name, text) {
  const nativeRun = racesim(name, text, true);
  const replayed = kestrel.replay(text, { name, snaps: true });
  const parsed = kestrel.parseScript(text, { name, snaps: true });
  const native = await nativeRun;
  if (native.status !== 0) return failures.push(`${name}: racesim failed: ${native.stderr.trim()}`);
  if (!replayed.ok || !parsed.ok) return failures.push(`${name}: the web refused it: ${replayed.error ?? parsed.error}`);
  if (replayed.csv !== native.stdout) return failures.push(`${name}: the web's replay differs: ${firstDifference(native.stdout, replayed.csv)}`);
  const live = playLive(parsed);
  const { phase } = kestrel.display();
  if (live.rows !== native.stdout) return failures.push(`${name}: the web's play differs: ${firstDifference(native.stdout, live.rows)}`);
  for (const snap of live.snapshots) {
    if (!samePixels(snap.pixels, readSnapshot(path.join(native.folder, `${snap.name}.png`))))
      return failures.push(`${name}: snapshot ${snap.name} differs from racesim's`);
  }
  counts.scripts += 1;
  counts.rows += csvRows(native.stdout).length;
  counts.snapshots += live.snapshots.length;
  counts.refreshes += live.refreshes;
  // The random races' ends, as the module's outcome tells them.
  if (name.startsWith('random_') && phase === 'finished') counts.finished += 1;
  if (name.startsWith('random_') && phase === 'blown') counts.blown += 1;
}

function firstDifference(expected, got) {
  const a = expected.split('\n');
  const b = got.split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    if (a[i] !== b[i]) return `line ${i + 1}: racesim '${a[i]}', web '${b[i]}'`;
  return 'none';
}

async function checkBad(name, text) {
  const native = await racesim(name, text, false);
  const web = kestrel.parseScript(text, { name });
  const replayed = kestrel.replay(text, { name });
  if (native.status !== 2) return failures.push(`${name}: racesim took a bad script (status ${native.status})`);
  if (web.ok || replayed.ok) return failures.push(`${name}: the web took a script racesim refused`);
  if (`${web.error}\n` !== native.stderr || replayed.error !== web.error)
    return failures.push(`${name}: racesim says '${native.stderr.trim()}', the web '${web.error}'`);
  counts.errors += 1;
}

// The web's own bounds on a script from outside.
function checkBounds() {
  const { maxScriptBytes, maxScriptActions, maxScriptMs } = kestrel.layout;
  const cases = [
    ['long', `# ${'x'.repeat(maxScriptBytes)}\n0 end\n`, 0, `longer than ${maxScriptBytes} bytes`],
    ['wide', `# ${'é'.repeat(maxScriptBytes / 2)}\n0 end\n`, 0, `longer than ${maxScriptBytes} bytes`],
    ['many', `${'0 key 5\n'.repeat(maxScriptActions)}0 end\n`, maxScriptActions + 1, `more than ${maxScriptActions} actions`],
    ['late', `0 key 5\n${maxScriptMs + 1} end\n`, 2, `time ${maxScriptMs + 1} is past ${maxScriptMs} ms`],
  ];
  for (const [name, text, line, message] of cases) {
    const parsed = kestrel.parseScript(text, { name });
    if (parsed.ok || parsed.line !== line || !parsed.error.startsWith(`racesim: ${name}:${line}: `) || !parsed.message.includes(message))
      failures.push(`bounds: ${name}: ${JSON.stringify(parsed).slice(0, 200)}`);
  }
  const lastAllowed = kestrel.replay(`0 key 5\n${maxScriptMs} end\n`);
  if (!lastAllowed.ok || lastAllowed.csv.split('\n').length - 2 !== maxScriptMs / 60)
    failures.push(`bounds: a script up to ${maxScriptMs} ms gives ${lastAllowed.error ?? 'other rows'}`);
}

// The window's refresh rules as the page gets them: the first frame at the
// first refresh, a key lit and let go of between refreshes shown lit once,
// and over the finish approach, where Timer3 paints the finish line at the
// millisecond of Timer4's frame without it, frames other than the latest.
function checkRefreshes(fullRace) {
  const same = (a, b) => a.every((value, i) => value === b[i]);
  kestrel.newGame();
  const first = kestrel.refreshPending() && kestrel.refresh();
  if (!first || !same(kestrel.roadPixels(), kestrel.latestRoadPixels()) || kestrel.refreshPending() || kestrel.refresh())
    failures.push('refresh: the first frame is not shown once at the first refresh');
  const [x, y] = kestrel.layout.keyCentres[4];
  kestrel.mouse(10, 'press', 'left', x, y);
  kestrel.mouse(10, 'release', 'left', x, y);
  const lit = [kestrel.display().litShown[4]];
  for (let n = 0; n < 2; ++n) {
    kestrel.refresh();
    lit.push(kestrel.display().litShown[4]);
  }
  if (lit.join() !== 'true,true,false' || kestrel.display().lit[4])
    failures.push(`refresh: key 5 clicked between refreshes shows lit ${lit.join()}`);

  const parsed = kestrel.parseScript(fullRace, { snaps: true });
  kestrel.newGame();
  let others = 0;
  for (const action of parsed.actions)
    for (const event of action.events) kestrel.mouse(action.ms, event.kind, event.button, event.x, event.y);
  for (let ms = 0; ms <= 34000; ms += 16) {
    kestrel.advance(ms);
    if (kestrel.refresh() && !same(kestrel.roadPixels(), kestrel.latestRoadPixels())) ++others;
  }
  if (others === 0) failures.push('refresh: the finish approach shows only the latest frames');
}

// What the page redraws by: the road's serial moves exactly when a refresh
// shows other pixels, and the display's exactly when anything it holds but
// the clock and the count of road paints differs from the last look. Over
// a whole race refreshed as a page does, with unchanged and changed steps
// of both, and a new game, whose blank road is other pixels again.
function checkSerials(fullRace) {
  const parsed = kestrel.parseScript(fullRace, { snaps: true });
  const seen = () => {
    const { now, roadPaints, ...shown } = kestrel.display();
    return JSON.stringify(shown);
  };
  kestrel.newGame();
  let pixels = new Uint8Array(kestrel.roadPixels());
  let road = kestrel.roadSerial();
  let shown = seen();
  let display = kestrel.displaySerial();
  const steps = { road: [0, 0], display: [0, 0] };
  const step = (what, changed, moved, ms) => {
    ++steps[what][changed ? 1 : 0];
    if (changed !== moved) failures.push(`serials: at ${ms} ms the ${what} ${changed ? 'changed' : 'did not change'} and its serial ${moved ? 'moved' : 'stayed'}`);
  };
  let next = 0;
  for (let ms = 0; ms <= 34000 && failures.length < 10; ms += 16) {
    for (; next < parsed.actions.length && parsed.actions[next].ms <= ms; ++next)
      for (const event of parsed.actions[next].events)
        kestrel.mouse(parsed.actions[next].ms, event.kind, event.button, event.x, event.y);
    kestrel.advance(ms);
    kestrel.refresh();
    const nowPixels = kestrel.roadPixels();
    const nowRoad = kestrel.roadSerial();
    step('road', nowPixels.some((value, i) => value !== pixels[i]), nowRoad !== road, ms);
    [pixels, road] = [new Uint8Array(nowPixels), nowRoad];
    const nowShown = seen();
    const nowDisplay = kestrel.displaySerial();
    step('display', nowShown !== shown, nowDisplay !== display, ms);
    [shown, display] = [nowShown, nowDisplay];
    if (kestrel.displaySerial() !== display) failures.push(`serials: at ${ms} ms a second look moved the display's serial`);
  }
  for (const [what, [alike, changed]] of Object.entries(steps))
    if (alike < 10 || changed < 10) failures.push(`serials: the ${what} changed at ${changed} steps of ${alike + changed}`);
  kestrel.newGame();
  if (kestrel.roadSerial() === road) failures.push('serials: a new game\'s blank road keeps the last serial');
}

const started = Date.now();
for (const file of options.scripts) await checkRace(path.basename(file), readFileSync(file, 'utf8'));
const randoms = randomScripts(options.seed, options.random);
for (let n = 1; n <= randoms.length; ++n) await checkRace(`random_${n}.script`, randoms[n - 1]);
const bad = badScripts(30);
for (let n = 0; n < bad.length; ++n) await checkBad(`wrong_${n + 1}.script`, bad[n]);
checkBounds();
const fullRace = options.scripts.find((file) => path.basename(file) === 'full_race.script');
if (fullRace) checkRefreshes(readFileSync(fullRace, 'utf8'));
if (fullRace) checkSerials(readFileSync(fullRace, 'utf8'));
// Random races that no longer reach the finish, blow the engine or take
// snapshots would leave those unchecked.
if (options.random >= 50 && (counts.finished === 0 || counts.blown === 0 || counts.snapshots === 0))
  failures.push('the random races no longer cover finishes, blown engines and snapshots');

for (const failure of failures.slice(0, 10)) console.error(`FAILED ${failure}`);
console.log(
  `web: ${counts.scripts} scripts (${options.scripts.length} recorded, ${options.random} random from seed ` +
    `${options.seed}: ${counts.finished} finished, ${counts.blown} blown), ${counts.rows} rows and ` +
    `${counts.snapshots} snapshots the same as racesim's, ${counts.refreshes} refreshes; ` +
    `${counts.errors} bad scripts with racesim's message; in ${((Date.now() - started) / 1000).toFixed(1)} s`,
);
console.log(`${failures.length === 0 ? 1 : 0} passed, ${failures.length === 0 ? 0 : 1} failed`);
process.exit(failures.length === 0 ? 0 : 1);
