// The pointer on the handset, passed to the game as the window gets it: every
// press and release of the left, right and middle buttons in the window's
// client coordinates, keys or not, and a release wherever the pointer is
// once a press on the handset has taken it. The distance box and the About
// button are controls of their own and keep their events.
//
// A touch is a left click where the finger lands: pressed as it lands,
// released as it lifts. Other fingers meanwhile do nothing.

const BUTTONS = { 0: 'left', 1: 'middle', 2: 'right' };

export function routePointer(handset, send, scaleOf) {
  const held = new Set();
  let touch = null;

  const at = (event) => {
    const box = handset.getBoundingClientRect();
    const scale = scaleOf();
    return [Math.floor((event.clientX - box.left) / scale), Math.floor((event.clientY - box.top) / scale)];
  };
  const ownControl = (target) => target instanceof Element && target.closest('#Edit4, #Button1') !== null;

  // A press on the handset takes the pointer until every button is up, as
  // the window's does: until then every press and release is the handset's.
  window.addEventListener(
    'mousedown',
    (event) => {
      const button = BUTTONS[event.button];
      if (!button) return;
      if (held.size === 0 && (!handset.contains(event.target) || ownControl(event.target))) return;
      // No focus change, text selection or scrolling by the middle button.
      event.preventDefault();
      held.add(event.button);
      // The second press of each pair is a double-click's.
      const kind = event.detail >= 2 && event.detail % 2 === 0 ? 'dblclick' : 'press';
      send(event.timeStamp, kind, button, ...at(event));
    },
    true,
  );
  window.addEventListener(
    'mouseup',
    (event) => {
      if (!held.delete(event.button)) return;
      send(event.timeStamp, 'release', BUTTONS[event.button], ...at(event));
    },
    true,
  );
  handset.addEventListener('contextmenu', (event) => event.preventDefault());
  handset.addEventListener('dragstart', (event) => event.preventDefault());

  handset.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' || ownControl(event.target)) return;
    // Kept from the page: no mouse events made up after it, no gesture.
    event.preventDefault();
    if (touch !== null || !event.isPrimary) return;
    touch = { id: event.pointerId, at: at(event) };
    send(event.timeStamp, 'press', 'left', ...touch.at);
  });
  const lift = (event, where) => {
    if (touch === null || event.pointerId !== touch.id) return;
    event.preventDefault();
    const landed = touch.at;
    touch = null;
    send(event.timeStamp, 'release', 'left', ...(where ?? landed));
  };
  window.addEventListener('pointerup', (event) => lift(event));
  // A touch taken away by the system is no click: released off every key.
  window.addEventListener('pointercancel', (event) => lift(event, [-1, -1]));
}
