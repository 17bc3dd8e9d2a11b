// sw.js: Brambledash's service worker: it keeps one build of the site in a cache of its
// own, so that a second visit starts offline and downloads nothing again. The build's
// number comes from a hash of the files (web/stamp.cmake), so a new build is a new worker
// with a new cache, and the old cache goes once the new one is complete.
'use strict';
const BUILD = '@BD_BUILD@';
const CACHE = `brambledash-${BUILD}`;
const FILES = [
@BD_FILES@];
// The folder's own address is the page; a query (?run=) does not change which file it is.
const PAGE = 'index.html';

self.addEventListener('install', event => {
  // Each file asked of the server again ("no-cache"): the copy the page has just downloaded
  // costs only a "not modified", and a new build's files come new.
  event.waitUntil(caches.open(CACHE)
    .then(cache => cache.addAll(FILES.map(f => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('brambledash-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const req = event.request;
  if (req.method !== 'GET')
    return;
  const url = new URL(req.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '')
    name = PAGE;
  if (!FILES.includes(name))
    return;
  event.respondWith(caches.open(CACHE)
    .then(cache => cache.match(name))
    .then(hit => hit || fetch(req)));
});
