// The handset as the window shows it: every control of ui/form1.cpp, written
// from the game's display after each frame, only where something changed.

// Where each font's baseline lies below the top of its label's cell, in
// whole pixels, as the window measures text: Qt's ascent rounded, and a row
// more (ui/graphic_controls.cpp, CellOf). Liberation Sans and Inter give:
const BASELINE = {
  window: 11, // 11 px
  sans11b: 11,
  sans13b: 13,
  sans15b: 15,
  sans16b: 15,
  sans19b: 18,
  heavy13: 14,
};

const LIT_IDS = ['Image6', 'Image7', 'Image8', 'Image12', 'Image14', 'Image16'];
const HOT_IDS = ['Image9', 'Image10', 'Image11', 'Image13', 'Image15', 'Image17'];
const LABELS = ['Label1', 'Label2', 'Label5', 'Label6', 'Label7', 'Label8'];

// The heat bar's inside is 47 rows; a chunk takes 7 of them, drawn from the
// bottom, the last one cut at the top as the window's style cuts it.
const BAR_ROWS = 47;
const CHUNK_ROWS = 7;

export class Handset {
  constructor(root, layout) {
    this.root = root;
    this.layout = layout;
    this.element = root.getElementById('handset');
    const byId = (id) => root.getElementById(id);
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
    // The keypad's places come from the game's own layout.
    layout.litPictures.forEach((rect, k) => place(this.lit[k], rect));
    layout.hotAreas.forEach((rect, k) => place(this.hot[k], rect));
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
      const span = label.firstElementChild;
      const probe = document.createElement('span');
      probe.style.cssText = 'display:inline-block;width:0;height:0;vertical-align:baseline';
      span.style.position = 'static';
      span.append(probe);
      const baseline = probe.offsetTop;
      probe.remove();
      span.style.position = '';
      span.style.top = `${BASELINE[label.dataset.font] - baseline}px`;
    }
    // Label1's cell is fixed and its text centred in it, in whole pixels.
    this.measure.font = getComputedStyle(this.texts.Label1).font;
    this.shown.Label1 = undefined;
  }

  // The road frame the last refresh showed: 128 x 128 RGBA.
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
      const width = Math.round(this.measure.measureText(value).width);
      span.style.left = `${Math.trunc((49 - width) / 2)}px`;
    }
  }

  visible(element, key, on) {
    if (this.shown[`visible ${key}`] === on) return;
    this.shown[`visible ${key}`] = on;
    element.hidden = !on;
  }

  heat(position) {
    const value = Math.min(Math.max(position, 0), this.layout.heatLimit);
    const filled = Math.floor((BAR_ROWS * value) / this.layout.heatLimit);
    const chunks = Math.ceil(filled / CHUNK_ROWS);
    if (this.shown.chunks === chunks) return;
    this.shown.chunks = chunks;
    this.bar.setAttribute('aria-valuenow', value);
    const parts = [];
    for (let k = 0; k < chunks; ++k) {
      const chunk = document.createElement('div');
      chunk.style.top = `${BAR_ROWS - CHUNK_ROWS * (k + 1) + 1}px`;
      chunk.style.height = '5px';
      parts.push(chunk);
    }
    this.bar.replaceChildren(...parts);
  }
}

function place(element, [left, top, width, height]) {
  Object.assign(element.style, {
    left: `${left}px`,
    top: `${top}px`,
    width: `${width}px`,
    height: `${height}px`,
  });
}
