// Speed, revolutions and heat against distance for two races, on a canvas:
// three panels over one axis of metres, each with its own labelled scale;
// the race a solid pen, the other a dashed one of another colour, so that
// neither colour nor line alone tells them apart; and a cursor at a distance.

const FINISH = 2000;
const PANELS = [
  { key: 'speed', label: 'km/h' },
  { key: 'rpm', label: 'rpm' },
  { key: 'heat', label: 'heat' },
];
export const PENS = {
  race: { colour: '#1a4f9c', dash: [] },
  other: { colour: '#c04a00', dash: [6, 4] },
};
const CURSOR = '#202020';

// A round top for a scale, a little over the largest value, so that the
// lines fill their panel: 1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten.
function roundUp(value) {
  if (!(value > 0)) return 1;
  const power = 10 ** Math.floor(Math.log10(value));
  return [1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10].map((m) => m * power).find((top) => top >= value);
}

export class Chart {
  constructor(canvas) {
    this.canvas = canvas;
    this.series = { race: null, other: null };
    this.cursor = null;
    this.cursorX = null;
    this.base = null;
    this.boxless = false;
  }

  // Either race's series (kestrel.courseSeries), or null for none.
  show(race, other) {
    this.series = { race, other };
    this.base = null;
    this.draw();
  }

  // The cursor at `metres`, or none for null; drawn again only where it
  // moves by a device pixel.
  at(metres) {
    this.cursor = metres;
    // Without a box nothing shows; the box's observer draws it once it has one.
    if (this.boxless || (this.base && this.cursorAt() === this.cursorX)) return;
    this.draw();
  }

  cursorAt() {
    return this.cursor === null ? null : Math.round(this.x(Math.min(Math.max(this.cursor, 0), FINISH)));
  }

  x(metres) {
    return this.left + (metres / FINISH) * (this.width - this.left - this.right);
  }

  // Sized to its box in device pixels; the lines kept apart from the
  // cursor, which alone moves.
  draw() {
    const canvas = this.canvas;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(canvas.clientWidth * ratio);
    const h = Math.round(canvas.clientHeight * ratio);
    // No box, as where the room is too short for it: no pixels either.
    this.boxless = !w || !h;
    if (this.boxless) {
      canvas.width = canvas.height = 0;
      this.base = null;
      return;
    }
    if (canvas.width !== w || canvas.height !== h || !this.base) {
      canvas.width = w;
      canvas.height = h;
      this.base = this.drawBase(w, h, ratio);
    }
    this.cursorX = this.cursorAt();
    const g = canvas.getContext('2d');
    g.putImageData(this.base, 0, 0);
    if (this.cursorX === null) return;
    g.fillStyle = CURSOR;
    g.fillRect(this.cursorX - Math.floor(ratio / 2), this.top, Math.max(1, Math.round(ratio)), this.bottom - this.top);
    g.font = `${Math.round(10 * ratio)}px "Kestrel Sans", sans-serif`;
    g.textAlign = this.cursorX > w / 2 ? 'right' : 'left';
    g.textBaseline = 'top';
    g.fillText(`${Math.floor(this.cursor)} m`, this.cursorX + (this.cursorX > w / 2 ? -3 : 3) * ratio, 1);
  }

  drawBase(w, h, ratio) {
    const g = this.canvas.getContext('2d');
    const font = Math.round(10 * ratio);
    this.width = w;
    this.left = 38 * ratio;
    this.right = 6 * ratio;
    this.top = font + 4 * ratio;
    this.bottom = h - font - 6 * ratio;
    g.clearRect(0, 0, w, h);
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, w, h);
    g.font = `${font}px "Kestrel Sans", sans-serif`;
    g.lineWidth = Math.max(1, Math.round(1.5 * ratio));
    const panel = (this.bottom - this.top) / PANELS.length;
    const races = Object.entries(this.series).filter(([, s]) => s && s.ticks > 0);
    PANELS.forEach(({ key, label }, n) => {
      const top = this.top + n * panel + 3 * ratio;
      const bottom = this.top + (n + 1) * panel - 3 * ratio;
      let most = 0;
      for (const [, s] of races) for (const v of s[key]) most = Math.max(most, v);
      const scale = roundUp(most);
      const y = (v) => bottom - (Math.max(v, 0) / scale) * (bottom - top);
      // The panel's frame and its scale: 0 and its top, and what it counts.
      g.strokeStyle = '#b0b0b0';
      g.setLineDash([]);
      g.lineWidth = 1;
      g.strokeRect(Math.round(this.left) + 0.5, Math.round(top) + 0.5, Math.round(w - this.left - this.right), Math.round(bottom - top));
      g.fillStyle = '#404040';
      g.textAlign = 'right';
      g.textBaseline = 'top';
      g.fillText(String(scale), this.left - 3 * ratio, top);
      g.textBaseline = 'bottom';
      g.fillText(label, this.left - 3 * ratio, bottom);
      g.lineWidth = Math.max(1, Math.round(1.5 * ratio));
      // One point a device pixel: a course has up to ten thousand ticks.
      for (const [name, s] of races) {
        const pen = PENS[name];
        g.strokeStyle = pen.colour;
        g.setLineDash(pen.dash.map((d) => d * ratio));
        g.beginPath();
        let lastX = -Infinity;
        for (let i = 0; i < s.ticks; ++i) {
          const px = this.x(Math.min(s.dist[i], FINISH));
          if (px - lastX < 1 && i + 1 < s.ticks) continue;
          lastX = px;
          if (i === 0) g.moveTo(px, y(s[key][i]));
          else g.lineTo(px, y(s[key][i]));
        }
        g.stroke();
      }
    });
    // The axis of metres.
    g.setLineDash([]);
    g.fillStyle = '#404040';
    g.textBaseline = 'top';
    for (let m = 0; m <= FINISH; m += 500) {
      g.textAlign = m === 0 ? 'left' : m === FINISH ? 'right' : 'center';
      g.fillText(m === FINISH ? '2000 m' : String(m), this.x(m), this.bottom + 2 * ratio);
    }
    return g.getImageData(0, 0, w, h);
  }
}
