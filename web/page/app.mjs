// The page as an app: kept for offline play by its service worker
// (worker.js), and its own controls beside the handset, which never reach
// the game.

// Registers the worker; true when a newer build is taking over, and the page
// is loading again under it. A newer build that the browser found on an
// earlier load waits, installed beside the running one, until a page starts
// with no other page of the site open: it then takes over before the page
// has run anything, so that no page ever runs on the files of two builds.
export async function keepOffline() {
  const workers = navigator.serviceWorker;
  if (!workers) return false;
  const registration = await workers.getRegistration().catch(() => undefined);
  const waiting = registration?.waiting;
  if (waiting && workers.controller && (await takeOver(waiting))) {
    await new Promise((resolve) => {
      workers.addEventListener('controllerchange', resolve, { once: true });
      setTimeout(resolve, 3000);
    });
    // A reload asked for while the page is still loading may be dropped:
    // asked again until the page goes.
    const reload = () => {
      location.reload();
      setTimeout(reload, 1000);
    };
    reload();
    return true;
  }
  // Without a server (a page opened from its files) there is no worker;
  // the page plays all the same.
  workers.register('worker.js').catch(() => {});
  return false;
}

// Whether the waiting worker takes over: asked, granted, and told to go
// unless the page has given up waiting by then.
function takeOver(worker) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    let waiting = true;
    channel.port1.onmessage = (event) => {
      const go = waiting && event.data === true;
      waiting = false;
      if (go) channel.port1.postMessage('go');
      resolve(go);
    };
    worker.postMessage('take-over', [channel.port2]);
    setTimeout(() => {
      waiting = false;
      resolve(false);
    }, 4000);
  });
}

// New race starts the program afresh, as a reload does, for a race played by
// hand: the address without its fragment, so a replay's is not kept. Full
// screen only where the browser has it.
export function wireControls(document) {
  const $ = (id) => document.getElementById(id);
  $('new-race').addEventListener('click', () => {
    const { location } = document.defaultView;
    location.assign(location.pathname + location.search);
  });
  const full = $('full-screen');
  if (!document.fullscreenEnabled) return;
  const label = () => {
    full.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  };
  full.addEventListener('click', () => {
    const change = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    change.catch(() => {});
  });
  document.addEventListener('fullscreenchange', label);
  label();
  full.hidden = false;
}
