// The game's virtual clock against the page's: milliseconds since the game's
// start, less the time lost. The game is worked through at most this far
// ahead per animation frame; what lies beyond is lost, so a page held up
// slows the race and never jumps it.
export const MAX_MS_PER_FRAME = 250;

export class VirtualClock {
  // `start`: the page's time (performance.now()) at the game's millisecond 0.
  constructor(start) {
    this.origin = start;
    // Every timer event up to here has run: the last frame's millisecond.
    this.through = 0;
    // The latest millisecond a pointer event was sent at.
    this.lastEvent = 0;
    // No timer has had work since the last frame: nothing was held up.
    this.resting = false;
    // The page's time the tab was hidden at, while it is.
    this.hiddenAt = undefined;
  }

  // The game's millisecond at page time `t`, within the bound past the last
  // frame's; time beyond it is lost, unless the game rested all along.
  at(t) {
    let ms = Math.floor(t - this.origin);
    const over = ms - (this.through + MAX_MS_PER_FRAME);
    if (over > 0 && !this.resting) {
      this.origin += over;
      ms -= over;
    }
    return Math.max(ms, this.through);
  }

  // The millisecond for a pointer event at page time `t`. The game has run
  // every timer event through `through`, so an event of that millisecond
  // comes after them: in a script of the same race, at the next one.
  eventAt(t) {
    this.lastEvent = Math.max(this.at(t), this.through + 1, this.lastEvent);
    // Sent, the event runs every timer event before it: the bound counts on
    // from there.
    if (this.resting) this.ranThrough(this.lastEvent - 1);
    return this.lastEvent;
  }

  // A frame has run every timer event through `ms`.
  ranThrough(ms) {
    this.through = Math.max(this.through, ms);
    this.resting = false;
  }

  // From the last frame on, no timer has work and nothing waits to be
  // shown: until the next event the game only passes its timers' events
  // over, which costs next to nothing, so that time counts in full however
  // long the page sleeps.
  rest() {
    this.resting = true;
  }

  // The tab hides at page time `t`: the game's time stops there.
  hide(t) {
    this.hiddenAt ??= t;
  }

  // Back from a hidden tab at page time `t`: the game goes on from where it
  // stopped, as if no time had passed.
  resume(t) {
    if (this.hiddenAt === undefined) return;
    this.origin += t - this.hiddenAt;
    this.hiddenAt = undefined;
  }
}
