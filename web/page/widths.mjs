// A text's width in a canvas's font, from the widths of its characters and
// of each pair of them (the font's kerning), each measured once. A canvas
// keeps something of every text it measures: the race clock measured afresh
// at each change grew the renderer by megabytes a minute, where its eleven
// characters and their pairs are all there is to measure.
//
// The sum is measureText's own width for texts whose shaping is the glyphs'
// advances and pair kerning, such as the clock's digits and colon.

// More texts than a clock's characters and pairs: past this the widths are
// measured afresh.
const MAX_KEPT = 1024;

export class TextWidths {
  constructor(context) {
    this.context = context;
    this.kept = new Map();
  }

  of(text) {
    let width = 0;
    let previous = null;
    for (const character of text) {
      width += this.measured(character);
      if (previous !== null) {
        width += this.measured(previous + character) - this.measured(previous) - this.measured(character);
      }
      previous = character;
    }
    return width;
  }

  measured(text) {
    let width = this.kept.get(text);
    if (width === undefined) {
      if (this.kept.size >= MAX_KEPT) this.kept.clear();
      width = this.context.measureText(text).width;
      this.kept.set(text, width);
    }
    return width;
  }
}
