// The page on the screen it has: the handset as large as it fits with what
// must stay in view, what is said below it on a tall screen and beside it
// on a wide one, nothing ever scrolled.
//
// What must stay in view is the page's news (its status, a race's result,
// what it offers after a race, a note), its own controls and a replay's; the
// title, the links and the help are shown as room allows, the help
// scrolling within its place when short of it. Below the handset a replay
// leaves room for its comparison.

// Below this many CSS pixels a key's hot area is too short for a finger.
const FINGER = 28;
// Least width of what is said beside the handset, and the gaps around.
const BESIDE_WIDTH = 160;
const BESIDE_GAP = 16;
const BELOW_GAP = 0;
const MAX_TEXT_WIDTH = 504;
// CSS pixels of text per unit of the handset's scale, beyond the least.
const TEXT_PER_SCALE = 9;

// The largest crisp scale up to `fit` (CSS pixels per handset pixel): a
// whole number of device pixels per handset pixel; where that leaves more
// than a quarter of the room unused, half device pixels, every other
// handset pixel a device pixel wider, never blurred; the fit itself only
// where not even one device pixel per handset pixel fits.
export function crispScale(fit, ratio) {
  const whole = Math.floor(fit * ratio + 1e-9);
  if (whole < 1) return fit;
  if (whole >= 0.75 * fit * ratio) return whole / ratio;
  return Math.floor(fit * ratio * 2 + 1e-9) / (2 * ratio);
}

const $ = (id) => document.getElementById(id);

// ---- The replay's controls: below the handset on a tall screen, as wide
// as the text and their height out of the handset's room; in the text's
// column on a wide one, after the page's controls, among what must stay in
// view, so that a replay's handset is as large as a race's.
function placeBar(layout) {
  const bar = $('transport');
  const info = $('info');
  if (bar.hidden) return;
  if (layout === 'beside') {
    if (bar.parentElement !== info) info.insertBefore(bar, $('compare'));
    Object.assign(bar.style, { width: '', left: '', top: '' });
  } else if (bar.parentElement === info) info.before(bar);
}
// The controls' height below the handset at `width`, or 0 while they are
// hidden or in the text.
function barHeight(width) {
  const bar = $('transport');
  if (bar.hidden || bar.parentElement === $('info')) return 0;
  bar.style.width = `${width}px`;
  return Math.ceil(bar.offsetHeight);
}
// Below the handset, a replay's comparison keeps room for its title, its
// chart, the chart's legend, the sentence and the first rows of the split
// table; but not below this scale, where the handset would be too small to
// study: on the smallest screens the comparison has what is left.
const STUDY_ROOM = 220;
const STUDY_LEAST = 0.5;
// ---- end of the replay's controls

// The height of what must stay in view, at the given width of the text.
function essentialHeight(info, width) {
  info.style.width = `${width}px`;
  info.dataset.room = 'tight';
  const style = getComputedStyle(info);
  let height = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  for (const part of [$('news'), $('turn'), $('controls'), $('transport')]) {
    if (part.hidden || part.parentElement !== info) continue;
    const box = getComputedStyle(part);
    height += part.offsetHeight + parseFloat(box.marginTop) + parseFloat(box.marginBottom);
  }
  return Math.ceil(height);
}

// Everything the text has to say, at the given width.
function fullHeight(info, width) {
  info.style.width = `${width}px`;
  info.dataset.room = 'full';
  info.style.height = '';
  return Math.ceil(info.scrollHeight);
}

// The two ways to lay the page out, each with its scale.
function arrangements(forced, ratio, screen, client, info) {
  const { width, height } = screen;
  const studying = !$('transport').hidden;
  const belowWidth = Math.min(width, MAX_TEXT_WIDTH);
  placeBar('below');
  const essential = essentialHeight(info, belowWidth) + BELOW_GAP + barHeight(belowWidth);
  let tall = (height - essential) / client.height;
  if (studying) tall = Math.max((height - essential - STUDY_ROOM) / client.height, Math.min(tall, STUDY_LEAST));
  const below = { layout: 'below', textWidth: belowWidth, fit: Math.min(width / client.width, tall) };
  // The About window stands out left of the handset: room for it there,
  // and as much right of the text, the two centred together.
  const aboutOut = Math.max(-parseFloat(getComputedStyle($('Form2')).left) || 0, 0);
  const besideFit = Math.min(
    (width - BESIDE_WIDTH - 3 * BESIDE_GAP) / (client.width + 2 * aboutOut),
    height / client.height,
  );
  const beside = { layout: 'beside', fit: besideFit };
  for (const way of [below, beside]) way.scale = forced ?? crispScale(Math.max(way.fit, 0.01), ratio);
  beside.margin = Math.max(BESIDE_GAP, aboutOut * beside.scale);
  beside.textWidth = Math.min(
    Math.max(width - client.width * beside.scale - 2 * beside.margin - BESIDE_GAP, BESIDE_WIDTH),
    MAX_TEXT_WIDTH,
  );
  if (below.scale !== beside.scale) return below.scale > beside.scale ? below : beside;
  // On a tie, the one where everything said fits; then beside where the
  // screen is wide.
  const belowFits =
    client.height * below.scale + BELOW_GAP + barHeight(below.textWidth) + fullHeight(info, below.textWidth) <= height;
  placeBar('beside');
  const besideFits = fullHeight(info, beside.textWidth) <= height;
  if (belowFits !== besideFits) return belowFits ? below : beside;
  return width > height ? beside : below;
}

// Whether the keys at `scale` are too short to tap on a phone held sideways,
// where holding it upright gives them the screen's long side.
function turnUpright(scale, screen) {
  const fingers = window.matchMedia('(pointer: coarse)').matches;
  const shortest = Math.min(...Array.from($('handset').querySelectorAll('.hot'), (hot) => hot.offsetHeight));
  return fingers && screen.width > screen.height && shortest * scale < FINGER;
}

// The height the text has, beside or below a handset `h` tall and the
// replay's controls `bar` tall; below, less a replay's comparison's room.
function roomFor(way, screen, h, bar) {
  if (way.layout !== 'below') return screen.height;
  return screen.height - h - BELOW_GAP - bar - ($('transport').hidden ? 0 : STUDY_ROOM);
}

// Places the handset and the text; returns the handset's scale: the
// address's (`forced`, CSS pixels per handset pixel), or the largest crisp
// one that fits.
export function placePage(forced, { clientWidth, clientHeight }) {
  const ratio = window.devicePixelRatio || 1;
  // The layout viewport's: on a phone turned upright the visual viewport
  // may for a moment be zoomed out over the page laid out sideways.
  const screen = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
  const client = { width: clientWidth, height: clientHeight };
  const info = $('info');
  const root = document.documentElement;
  root.dataset.layout = 'measuring';
  let way = arrangements(forced, ratio, screen, client, info);
  const turn = turnUpright(way.scale, screen);
  if (turn === $('turn').hidden) {
    $('turn').hidden = !turn;
    way = arrangements(forced, ratio, screen, client, info);
  }
  const { scale, textWidth } = way;
  const w = client.width * scale;
  const h = client.height * scale;
  const snap = (css) => Math.floor(css * ratio) / ratio;
  const snapUp = (css) => Math.ceil(css * ratio - 1e-6) / ratio;
  placeBar(way.layout);
  const bar = barHeight(textWidth);
  const studying = !$('transport').hidden;
  info.toggleAttribute('data-studying', studying);
  // The text grows with a large handset, where it fits so, in lines of 20 em
  // at least.
  const size = Math.min(TEXT_PER_SCALE * scale, textWidth / 20);
  info.style.setProperty('--text-size', `${Math.min(Math.max(Math.round(size), 14), 22)}px`);
  let full = fullHeight(info, textWidth);
  const room = roomFor(way, screen, h, bar);
  if (full > room) {
    info.style.removeProperty('--text-size');
    full = fullHeight(info, textWidth);
  }
  let stage;
  let text;
  if (way.layout === 'below') {
    // Centred together where everything fits; else, and for a replay's
    // comparison, the handset at the top and the text in the rest.
    const spare = studying ? 0 : screen.height - h - BELOW_GAP - bar - full;
    const top = snap(Math.max(spare / 2, 0));
    stage = { left: snap(Math.max((screen.width - w) / 2, 0)), top };
    const left = snap(Math.max((screen.width - textWidth) / 2, 0));
    const barTop = snapUp(top + h);
    if (bar) Object.assign($('transport').style, { left: `${left}px`, top: `${barTop}px` });
    const textTop = barTop + bar + BELOW_GAP;
    text = {
      left,
      top: textTop,
      height: Math.max(screen.height - textTop - Math.max(spare / 2, 0), essentialHeight(info, textWidth)),
    };
  } else {
    const left = snap(Math.max((screen.width - w - BESIDE_GAP - textWidth) / 2, way.margin));
    stage = { left, top: snap(Math.max((screen.height - h) / 2, 0)) };
    text = { left: left + w + BESIDE_GAP, top: 0, height: Math.max(screen.height, essentialHeight(info, textWidth)) };
  }
  // A phone held sideways: the note, and no title larger than the game.
  // Below, a replay's text is full only where it leaves the comparison its room.
  const fits = full <= (studying && way.layout === 'below' ? room : text.height);
  info.dataset.room = fits && !turn ? 'full' : 'tight';
  root.dataset.layout = way.layout;
  Object.assign($('stage').style, { width: `${w}px`, height: `${h}px`, left: `${stage.left}px`, top: `${stage.top}px` });
  Object.assign(info.style, {
    width: `${textWidth}px`,
    height: `${Math.floor(text.height)}px`,
    left: `${text.left}px`,
    top: `${text.top}px`,
  });
  $('scaler').style.transform = `scale(${scale})`;
  return scale;
}
