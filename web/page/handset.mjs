// The handset as the window shows it: every control of ui/form1.cpp, written
// from the game's display after each frame, only where something changed.

import { TextWidths } from './widths.mjs';

// Each face's ascent in ems, from its font's own tables: Liberation Sans
// stands in for "MS Sans Serif" and Arial, Inter Black for "Arial Black"
// (ui/fonts.h). A label's baseline lies below the top of its cell by the
// ascent rounded, and a row more, as the window measures text
// (ui/graphic_controls.cpp, CellOf).
const ASCENT = { window: 1854 / 2048, sans: 1854 / 2048, heavySans: 2728 / 2816 };
const baseline = (font) => Math.round(ASCENT[font.face] * font.size) + 1;

const LIT_IDS = ['Image6', 'Image7', 'Image8', 'Image12', 'Image14', 'Image16'];
const HOT_IDS = ['Image9', 'Image10', 'Image11', 'Image13', 'Image15', 'Image17'];
const LABELS = ['Label1', 'Label2', 'Label5', 'Label6', 'Label7', 'Label8'];

// The heat bar as the window's style draws it: a 1-pixel frame, and chunks
// of 5 rows with a row's margin all round, 7 rows each, drawn from the
// bottom, the last one cut at the top as the window's style cuts it.
const BAR_FRAME = 1;
const CHUNK_MARGIN = 1;
const CHUNK_ROWS = 7;

export class Handset {
  constructor(root, layout) {
    this.root = root;
    this.layout = layout;
    this.element = root.getElementById('handset');
    const byId = (id) => root.getElementById(id);
    this.controls = placeControls(root, layout);
    this.road = byId('Image1').getContext('2d', { alpha: false });
    this.labels = Object.fromEntries(LABELS.map((id) => [id, byId(id)]));
    this.texts = Object.fromEntries(LABELS.map((id) => [id, byId(id).firstElementChild]));
    this.cars = { Image2: byId('Image2'), Image3: byId('Image3'), Image4: byId('Image4') };
    this.lit = LIT_IDS.map(byId);
    this.hot = HOT_IDS.map(byId);
    this.backdrop = byId('Image18');
    this.bar = byId('ProgressBar1');
    this.edit = byId('Edit4');
    this.shown = {};
    this.measure = document.createElement('canvas').getContext('2d');
    this.widths = new TextWidths(this.measure);
    const [, , barWidth, barHeight] = this.controls.ProgressBar1.rect;
    this.barRows = barHeight - 2 * BAR_FRAME;
    this.chunkWidth = barWidth - 2 * (BAR_FRAME + CHUNK_MARGIN);
  }

  // Puts each label's baseline where the window's lies: the browser's own
  // is measured once the fonts are in.
  async placeText() {
    const fonts = [
      '11px "Kestrel Sans"',
      'bold 11px "Kestrel Sans"',
      'bold 16px "Kestrel Sans"',
      '900 13px "Kestrel Heavy"',
    ];
    // A face that fails to load leaves its texts to the fallback fonts: the
    // race goes on, its baselines measured in those.
    await Promise.allSettled(fonts.map((font) => document.fonts.load(font, '0:km/hР')));
    for (const label of this.element.querySelectorAll('.label')) {
      // A box of no height on the baseline, measured from the label's top
      // with the text in its place in the flow.
      const { font } = this.controls[label.id];
      const span = label.firstElementChild;
      const probe = document.createElement('span');
      probe.style.cssText = 'display:inline-block;width:0;height:0;vertical-align:baseline';
      span.style.position = 'static';
      span.append(probe);
      const shown = probe.offsetTop;
      probe.remove();
      span.style.position = '';
      span.style.top = `${baseline(font) - shown}px`;
    }
    // Label1's cell is fixed and its text centred in it, in whole pixels.
    this.measure.font = getComputedStyle(this.texts.Label1).font;
    this.widths = new TextWidths(this.measure);
    this.shown.Label1 = undefined;
  }

  // The road frame the last refresh showed, RGBA.
  showRoad(rgba) {
    this.roadImage ??= new ImageData(this.layout.roadSize, this.layout.roadSize);
    this.roadImage.data.set(rgba);
    this.road.putImageData(this.roadImage, 0, 0);
  }

  // What the game shows now. `written`: the game ran an event since the
  // last call, after which the window writes the distance box again.
  show(d, written) {
    for (const id of LABELS) this.text(id, d[id]);
    this.visible(this.labels.Label6, 'Label6', d.Label6_Visible);
    for (const id of ['Image2', 'Image3', 'Image4']) this.visible(this.cars[id], id, d[`${id}_Visible`]);
    d.litShown.forEach((lit, k) => this.visible(this.lit[k], LIT_IDS[k], lit));
    d.keys.forEach((on, k) => {
      // A hot area's enabled state shows nowhere; it is kept for the curious.
      if (this.shown[HOT_IDS[k]] !== on) this.hot[k].dataset.enabled = this.shown[HOT_IDS[k]] = on;
    });
    if (this.shown.Image18_Top !== d.Image18_Top) {
      this.shown.Image18_Top = d.Image18_Top;
      this.backdrop.style.top = `${d.Image18_Top}px`;
    }
    this.heat(d.ProgressBar1_Position);
    if (written && this.edit.value !== d.Edit4) this.edit.value = d.Edit4;
  }

  text(id, value) {
    if (this.shown[id] === value) return;
    this.shown[id] = value;
    const span = this.texts[id];
    span.textContent = value;
    if (id === 'Label1') {
      // Centred in its cell as the window centres it, in whole pixels;
      // measured apart from the page's layout, which it would hold up.
      const width = Math.round(this.widths.of(value));
      span.style.left = `${Math.trunc((this.controls.Label1.rect[2] - width) / 2)}px`;
    }
  }

  visible(element, key, on) {
    if (this.shown[`visible ${key}`] === on) return;
    this.shown[`visible ${key}`] = on;
    element.hidden = !on;
  }

  heat(position) {
    const value = Math.min(Math.max(position, 0), this.layout.heatLimit);
    const filled = Math.floor((this.barRows * value) / this.layout.heatLimit);
    const chunks = Math.ceil(filled / CHUNK_ROWS);
    if (this.shown.chunks === chunks) return;
    this.shown.chunks = chunks;
    this.bar.setAttribute('aria-valuenow', value);
    const parts = [];
    for (let k = 0; k < chunks; ++k) {
      const chunk = document.createElement('div');
      chunk.style.top = `${this.barRows - CHUNK_ROWS * (k + 1) + CHUNK_MARGIN}px`;
      chunk.style.height = `${CHUNK_ROWS - 2 * CHUNK_MARGIN}px`;
      chunk.style.left = `${CHUNK_MARGIN}px`;
      chunk.style.width = `${this.chunkWidth}px`;
      parts.push(chunk);
    }
    this.bar.replaceChildren(...parts);
  }
}

// Every control of both windows where the game's layout puts it, in its
// font and colour: the handset's by their ids, the About window's by their
// names in it. Gives each control's layout by its id.
export function placeControls(root, layout) {
  const px = (n) => `${n}px`;
  const font = (element, { face, size, bold, underline }) => {
    element.dataset.face = face;
    element.style.fontSize = px(size);
    if (bold) element.style.fontWeight = 'bold';
    if (underline) element.style.textDecoration = 'underline';
  };
  // The window's font on its frame, its size on its client area.
  const windows = {
    Form1: [root.getElementById('handset'), root.getElementById('handset')],
    Form2: [root.getElementById('Form2'), root.querySelector('#Form2 .client')],
  };
  for (const [name, [frame, client]] of Object.entries(windows)) {
    const window = layout.windows[name];
    font(frame, window.font);
    Object.assign(client.style, { width: px(window.clientWidth), height: px(window.clientHeight) });
  }
  const placed = {};
  for (const control of layout.controls) {
    const about = control.container === 'Form2';
    const element = about
      ? windows.Form2[1].querySelector(`[data-control="${control.name}"]`)
      : root.getElementById(control.name);
    if (!about) placed[control.name] = control;
    const [left, top, width, height] = control.rect;
    Object.assign(element.style, { left: px(left), top: px(top) });
    if (!control.sizedToText) Object.assign(element.style, { width: px(width), height: px(height) });
    if (element instanceof HTMLCanvasElement) [element.width, element.height] = [width, height];
    if (['label', 'edit', 'button'].includes(control.kind)) font(element, control.font);
    if (control.colour) element.style.color = control.colour;
  }
  // The About window's link: the forum's address, shown and opened.
  const link = windows.Form2[1].querySelector('[data-control="Label4"]');
  link.href = link.textContent = layout.forumAddress;
  return placed;
}
