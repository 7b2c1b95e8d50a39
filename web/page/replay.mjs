// Races as racesim's scripts: what the address asks to replay, and the
// replay itself on the page's game. A race played by hand is written down by
// the module, with racesim's own writer.
//
// The address is outside input: it is read within bounds, scripts only by
// racesim's own parser in the module, and nothing of it reaches the page but
// as text.

// Longer than any query the page takes; the rest is not read.
export const MAX_QUERY_CHARS = 256;
const MAX_SCALE = 16;

// What the address asks for: { scale, rows, replay, notes, against }. `rows`: the
// game's rows are kept for takeRows. `replay` is null, or { name, text } for
// a script in the hash, or { name, fetch } for the fastest race; `notes` are
// things said about the address, as text; `against` is null, or the race
// to compare with as `replay` is given.
export function readAddress(location, limits) {
  const notes = [];
  let scale = null;
  let rows = false;
  const query = location.search.slice(1);
  if (query.length > MAX_QUERY_CHARS) {
    notes.push(`The address's query is longer than ${MAX_QUERY_CHARS} characters and was not read.`);
  } else if (query) {
    for (const [name, value] of new URLSearchParams(query)) {
      if (name === 'scale' && /^[0-9]{1,2}$/.test(value) && +value >= 1 && +value <= MAX_SCALE) scale = +value;
      else if (name === 'scale') notes.push(`scale takes a whole number from 1 to ${MAX_SCALE}.`);
      else if (name === 'rows' && value === '') rows = true;
      else if (name === 'rows') notes.push('rows takes no value.');
      else notes.push(`The address's '${clip(name, 40)}' means nothing here.`);
    }
  }

  let replay = null;
  let hash = location.hash.slice(1);
  // ---- The race to compare with, after the replay's.
  let against = null;
  const cut = hash.indexOf(AGAINST);
  if (cut >= 0 && (hash.startsWith('replay=') || hash.startsWith('fastest'))) {
    against = encodedScript(hash.slice(cut + AGAINST.length), 'against', 'The link\'s race to compare with', limits);
    hash = hash.slice(0, cut);
  }
  // ----
  if (hash === 'fastest') {
    replay = { name: 'fastest_race.script', fetch: 'fastest_race.script' };
  } else if (hash.startsWith('replay=')) {
    replay = encodedScript(hash.slice('replay='.length), 'replay', 'The replay link', limits);
  } else if (hash) {
    notes.push(`The address's '#${clip(hash, 40)}' means nothing here.`);
  }
  return { scale, rows, replay, notes, against };
}

// What follows a replay's script in the address: the race it is compared with.
export const AGAINST = '&against=';

// A script from the address, as { name, text }, or { name, error }.
function encodedScript(encoded, name, what, limits) {
  // Each byte of a script takes at most three characters once encoded;
  // past that the script is too long whatever it says, and the parser is
  // shown only as much of it as tells it so.
  if (encoded.length > 3 * limits.maxScriptBytes) return { name, text: encoded.slice(0, limits.maxScriptBytes + 1) };
  try {
    return { name, text: decodeURIComponent(encoded) };
  } catch {
    return { name, error: `${what} is not properly encoded.` };
  }
}

function clip(text, length) {
  return text.length > length ? `${text.slice(0, length)}…` : text;
}

// A parsed script played on the game: each action's mouse events at its
// millisecond, before that millisecond's timers, as racesim plays it.
export class Replay {
  constructor(parsed) {
    this.actions = parsed.actions;
    this.end = parsed.end;
    this.next = 0;
  }

  // Sends every action at or before `ms`; the clock never passes the end.
  feed(kestrel, ms) {
    const until = Math.min(ms, this.end);
    while (this.next < this.actions.length && this.actions[this.next].ms <= until) {
      const action = this.actions[this.next++];
      for (const event of action.events) kestrel.mouse(action.ms, event.kind, event.button, event.x, event.y);
    }
    return until;
  }
}
