// The page's service worker: every file of one build kept under that
// build's version, so that a page loaded once plays with the server gone,
// and no page ever gets the files of two builds. The build writes BUILD
// above this: its version, made from the files' contents, and each file
// with the SHA-256 of its bytes (web/page/offline.py).

const CACHE = `kestrel-${BUILD.version}`;
const scope = new URL(self.registration.scope);
const address = (file) => new URL(file, scope).href;
const FILES = new Set(Object.keys(BUILD.files).map(address));
const PAGE = address('index.html');

const hex = (bytes) => Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, '0')).join('');

// Every file, or none: from the server itself past the browser's HTTP cache,
// which may hold another build's, and each checked against the build's own
// list, so that a server caught between two builds fails the install.
async function keep() {
  const cache = await caches.open(CACHE);
  const files = Object.entries(BUILD.files);
  await cache.addAll(files.map(([file]) => new Request(address(file), { cache: 'reload' })));
  for (const [file, sha256] of files) {
    const response = await cache.match(address(file));
    const got = hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
    if (got !== sha256) {
      await caches.delete(CACHE);
      throw new Error(`${file} is not this build's`);
    }
  }
}

self.addEventListener('install', (event) => event.waitUntil(keep()));

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (name.startsWith('kestrel-') && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

// A page asks a waiting worker to take over as it starts, before it has run
// anything: granted when no other page of the site is open, whose files
// would then change under it (the page it replaces may still be closing:
// it is given a second). The worker takes over only when the page, granted,
// says go: a page that gave up waiting has started on the running build.
self.addEventListener('message', (event) => {
  const [port] = event.ports;
  if (event.data !== 'take-over' || !port) return;
  const asking = event.source?.id;
  const alone = async () => {
    const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    return pages.every((page) => page.id === asking);
  };
  event.waitUntil(
    (async () => {
      let granted = await alone();
      for (let wait = 0; !granted && wait < 10; ++wait) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        granted = await alone();
      }
      const go = new Promise((resolve) => {
        port.onmessage = (reply) => resolve(reply.data === 'go');
        setTimeout(() => resolve(false), 5000);
      });
      port.postMessage(granted);
      if (granted && (await go)) self.skipWaiting();
    })(),
  );
});

// The page whatever its query or fragment; the build's files from this
// build's cache; anything else from the network.
function kept(request) {
  const url = new URL(request.url);
  url.hash = '';
  if (request.mode === 'navigate') {
    url.search = '';
    if (url.href === scope.href || url.href === PAGE) return PAGE;
  }
  return FILES.has(url.href) ? url.href : null;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const file = kept(event.request);
  if (file === null) return;
  // Only an evicted cache lacks a file: the network's is then the one there is.
  event.respondWith(caches.match(file, { cacheName: CACHE }).then((response) => response ?? fetch(event.request)));
});
