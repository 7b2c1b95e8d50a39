// A race against another on the page: the split table every 100 m, the
// chart of both races, and the live delta of a race played by hand against
// the other at the same distance. The other race is the fastest unless the
// address names one (`&against=`) or the player picks a script file.
//
// Scripts from the address or a file are outside input: parsed by the
// module only, within its bounds, and shown only as text.

import { Chart } from './chart.mjs';
import { scriptMessage } from './message.mjs';

const $ = (id) => document.getElementById(id);

// "+1.32 s behind", "0.42 s ahead", "level": a delta in hundredths in words
// and signs both.
function standing(hundredths, text) {
  if (hundredths > 0) return `${text} s behind`;
  if (hundredths < 0) return `${text} s ahead`;
  return 'level';
}

function stretch(hundredths, text) {
  if (hundredths > 0) return `${text} lost`;
  if (hundredths < 0) return `${text} gained`;
  return '0.00 even';
}

export class Comparison {
  constructor(kestrel) {
    this.kestrel = kestrel;
    this.chart = new Chart($('chart'));
    // What the other race is called, and its script when it is not the fastest.
    this.otherName = 'the fastest race';
    this.otherScript = null;
    this.raceKept = false;
    this.otherKept = false;
    window.addEventListener('resize', () => this.chart.draw());
    // Its box changes without the window's too: a replay studied after the
    // race places the page again.
    new ResizeObserver(() => this.chart.draw()).observe($('chart'));
    $('against-file').addEventListener('change', (event) => this.pickFile(event.target));
  }

  say(text) {
    $('compare-message').textContent = text;
    $('compare-message').hidden = !text;
  }

  // The other race: the address's, else the fastest race (`fetched` gets a
  // site file's text, or null). Said as text when it does not parse.
  async keepOther(against, fetched) {
    let said = '';
    if (against) {
      const kept = against.error ? { ok: false } : this.kestrel.keepCourse('other', against.text, { name: against.name });
      if (kept.ok) {
        this.otherName = 'the race compared with';
        this.otherScript = against.text;
        this.otherKept = true;
        return;
      }
      said = `${against.error ?? scriptMessage(against.name, kept)} Compared with the fastest race instead.`;
    }
    const text = await fetched('fastest_race.script');
    const kept = text === null ? { ok: false } : this.kestrel.keepCourse('other', text, { name: 'fastest_race.script' });
    this.otherKept = kept.ok;
    if (!kept.ok) said = `${said} The fastest race did not arrive whole.`.trim();
    this.say(said);
  }

  // The race compared: a replay's script, or a race played by hand once over.
  keepRace(text, name) {
    const kept = this.kestrel.keepCourse('race', text, { name });
    this.raceKept = kept.ok;
    this.show();
  }

  // The player's own script as the other race.
  async pickFile(input) {
    const file = input.files?.[0];
    if (!file) return;
    const limit = this.kestrel.layout.maxScriptBytes;
    // Read within the bound: a longer file is refused by its length.
    const text = await file.slice(0, limit + 1).text();
    const name = file.name || 'script';
    const kept = this.kestrel.keepCourse('other', text, { name });
    if (!kept.ok) {
      this.say(`${scriptMessage(name, kept)} The race compared with is as it was.`);
      return;
    }
    this.say('');
    this.otherName = 'your script';
    this.otherScript = text;
    this.otherKept = true;
    this.show();
    this.onOther?.();
  }

  // The comparison shown: the chart, and the table once there is a race.
  show() {
    const section = $('compare');
    section.hidden = false;
    document.getElementById('info').dataset.comparing = 'true';
    $('compare-title').textContent = `Against ${this.otherName}`;
    $('splits-other').textContent = this.otherName === 'the fastest race' ? 'Fastest' : 'Other';
    const other = this.otherKept ? this.kestrel.courseSeries('other') : null;
    const race = this.raceKept ? this.kestrel.courseSeries('race') : null;
    this.chart.show(race, other);
    $('splits-part').hidden = !(this.raceKept && this.otherKept);
    if (this.raceKept && this.otherKept) this.table(this.kestrel.splits().rows);
  }

  table(rows) {
    const body = $('splits').tBodies[0];
    body.replaceChildren();
    let worst = null;
    for (const row of rows) {
      const tr = document.createElement('tr');
      const cells = [
        String(row.metres),
        row.race?.clock ?? 'not reached',
        row.other?.clock ?? 'not reached',
        row.delta === null ? '–' : standing(row.delta, row.deltaText),
        row.gained === null ? '–' : stretch(row.gained, row.gainedText),
      ];
      for (const text of cells) {
        const td = document.createElement('td');
        td.textContent = text;
        tr.append(td);
      }
      if (row.gained > 0 && (worst === null || row.gained > worst.gained)) worst = row;
      body.append(tr);
    }
    let sentence;
    if (worst) sentence = `Most time was lost from ${worst.metres - 100} m to ${worst.metres} m: ${worst.gainedText.slice(1)} s.`;
    else if (rows[0]?.race === null) sentence = 'This race never reached 100 m.';
    else sentence = `No stretch lost time against ${this.otherName}.`;
    $('compare-lost').textContent = sentence;
  }

  // Each frame of a race played by hand: the delta at its distance while
  // the race is on, and the chart's cursor there.
  live() {
    const now = this.kestrel.liveDelta();
    const line = $('live-delta');
    // The cursor at the present distance, the finish's too once the race is over.
    this.chart.at(now.metres);
    if (!now.raceOn) {
      line.hidden = true;
      return;
    }
    if (this.otherKept) {
      const metres = Math.floor(now.metres);
      const against = [`behind ${this.otherName}`, `ahead of ${this.otherName}`, `Level with ${this.otherName}`];
      if (now.delta === null) line.textContent = `${metres} m: further than ${this.otherName} went.`;
      else if (now.delta === 0) line.textContent = `${against[2]} at ${metres} m`;
      else line.textContent = `${now.deltaText} s ${against[now.delta > 0 ? 0 : 1]} at ${metres} m`;
      line.hidden = false;
    }
  }

  // The cursor at the shown frame's distance, in metres.
  cursor(metres) {
    this.chart.at(metres);
  }
}
