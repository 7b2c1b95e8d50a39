// What the page shows of a message: cut to a readable length with the line
// of the fault kept, and a script's name as it was given, a lone surrogate
// as U+FFFD. The page's own module and the module's parser, from the site.
//
//   node message_test.mjs --site DIR

import path from 'node:path';

const usage = 'usage: message_test.mjs --site DIR';
const args = process.argv.slice(2);
if (args.length !== 2 || args[0] !== '--site') {
  console.error(`message_test: ${usage}`);
  process.exit(2);
}
const site = args[1];
let kestrel, clip, scriptMessage, MAX_MESSAGE_CHARS;
try {
  const { loadKestrel } = await import(path.resolve(site, 'kestrel.mjs'));
  kestrel = await loadKestrel();
  ({ clip, scriptMessage, MAX_MESSAGE_CHARS } = await import(path.resolve(site, 'page/message.mjs')));
} catch (error) {
  console.error(`message_test: cannot load the web build at ${site} (bash scripts/web.sh --build): ${error}`);
  process.exit(1);
}

let passed = 0;
let failed = 0;
function equal(got, expected, what) {
  if (got === expected) ++passed;
  else {
    ++failed;
    console.error(`FAILED: ${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(got)}`);
  }
}

const x = (n) => 'x'.repeat(n);
const shown = (name, script) => scriptMessage(name, kestrel.parseScript(script, { name }));

// [what, the message shown, what it must be]
const cases = [
  ['a short message as it is', shown('replay', '10 key 5\n20 honk\n100 end\n'), "racesim: replay:2: unknown action 'honk'"],
  ['a long action cut, its line kept', shown('replay', `10 key 5\n20 honk${x(60000)}\n100 end\n`),
   `racesim: replay:2: unknown action 'honk${x(MAX_MESSAGE_CHARS - 40)}…`],
  ['a long name cut, the line after it', shown(x(150), '10 key 5\n'), `racesim: ${x(59)}…:1: the script has no 'end'`],
  ['the line of a fault far down', shown('replay', `${'# c\n'.repeat(3000)}1 key 9\n2 end\n`),
   "racesim: replay:3001: 'key' takes a key number from 1 to 6"],
  ['a lone high surrogate in the name', shown('a\uD800b', '1 end\n2 end\n'), "racesim: a\uFFFDb:2: nothing may follow 'end'"],
  ['a lone low surrogate in the name', shown('a\uDC00b', '1 end\n2 end\n'), "racesim: a\uFFFDb:2: nothing may follow 'end'"],
  ['a lone surrogate in the module\'s own message', kestrel.parseScript('1 end\n2 end\n', { name: 'a\uD800b' }).error,
   "racesim: a\uFFFDb:2: nothing may follow 'end'"],
  ['a pair kept whole', shown('\uD83D\uDE00', '1 end\n2 end\n'), "racesim: \uD83D\uDE00:2: nothing may follow 'end'"],
  ['a pair at the cut not split', clip(`${x(198)}\uD83D\uDE00yy`), `${x(198)}…`],
  ['a message at the bound as it is', clip(x(MAX_MESSAGE_CHARS)), x(MAX_MESSAGE_CHARS)],
  ['one past the bound cut', clip(x(MAX_MESSAGE_CHARS + 1)), `${x(MAX_MESSAGE_CHARS - 1)}…`],
];
for (const [what, got, expected] of cases) {
  equal(got, expected, what);
  equal(got.length <= MAX_MESSAGE_CHARS, true, `${what}: within the bound`);
}
console.log(`web_message: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
