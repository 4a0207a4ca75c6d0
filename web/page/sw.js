// Keeps every file of the site, so that the calculators open and work with
// no network after the first visit. The build writes the cache's name, a
// hash of the site's content, and the list of files: any change to the site
// makes a new worker, which fills a new cache and then drops the old one.
const VERSION = /* version */;
const FILES = /* files */;
const CACHE = `calculators-${VERSION}`;

self.addEventListener("install", (event) => {
  // Straight from the server, not from the browser's HTTP cache, which may
  // still hold the previous version's files.
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("calculators-") && name !== CACHE)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's own address, with or without "index.html" or a query, is the
  // cached "./".
  const isPage = request.mode === "navigate";
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(isPage ? "./" : request, { ignoreSearch: isPage }).then((hit) => hit || fetch(request))),
  );
});
