// What the page says, kept to a readable length: a message from outside
// input (a link's script, its name) can be as long as the input.

export const MAX_MESSAGE_CHARS = 200;
const MAX_NAME_CHARS = 60;

// `text` cut to at most `max` characters, an ellipsis last when cut, never
// in the middle of a character's pair of UTF-16 units.
export function clip(text, max = MAX_MESSAGE_CHARS) {
  if (text.length <= max) return text;
  let end = max - 1;
  if (/[\uD800-\uDBFF]/.test(text[end - 1])) --end;
  return `${text.slice(0, end)}…`;
}

// racesim's one-line message for a script that does not parse, as
// "racesim: NAME:LINE: MESSAGE" within the bound: the name and the message
// are cut, the line never. A lone surrogate in the name shows as U+FFFD.
export function scriptMessage(name, { line, message }) {
  return clip(`racesim: ${clip(name.toWellFormed(), MAX_NAME_CHARS)}:${line}: ${message}`);
}
