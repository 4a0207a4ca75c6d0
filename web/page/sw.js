// Keeps every file of the site, so that the calculators open and work with
// no network after the first visit. The build writes the cache's name, a
// hash of the site's content, the files with a digest of each, and those
// of them whose address stays from one build to the next (the page and its
// manifest; every other name carries a hash of its content). Any change to
// the site makes a new worker, which fills a new cache and then drops the old
// one: a cache holds one build, whole.
const VERSION = /* version */;
const FILES = /* files */;
const FRESH = /* fresh */;
const CACHE = `calculators-${VERSION}`;
const SCOPE = new URL("./", self.location.href);
const OWN = new Map(Object.keys(FILES).map((file) => [new URL(file, SCOPE).href, file]));
OWN.set(new URL("index.html", SCOPE).href, "./");

// The start of the SHA-256 of a response's body in hex, as the build writes
// it in FILES and in the hashed names.
async function digestOf(response) {
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  return Array.from(hash, (byte) => byte.toString(16).padStart(2, "0")).join("").slice(0, FILES["./"].length);
}

// One file of this build. The page has just fetched them all, so the HTTP
// cache has them: taken from there without asking the server again (the
// hashed names are fresh for a year; the page and manifest are taken as
// kept, whatever their age). What the HTTP cache holds of another build (an
// older page) fails its digest, and only then is the server asked.
async function fetchOwn(file) {
  for (const cache of ["force-cache", "no-cache"]) {
    const response = await fetch(file, { cache, credentials: "same-origin" });
    if (response.ok && (await digestOf(response)) === FILES[file]) return response;
  }
  throw new Error(`${file} is not the file of build ${VERSION}`);
}

// Where the browser routes requests itself (static routes, Chromium), it
// need not start this worker to answer the page's requests: the hashed
// files come from this build's cache (from the network if not there), and
// the page from the server, raced against the handler below for when there
// is no network. A return visit then waits for no worker.
function routes() {
  const pattern = (file) => new URLPattern({ pathname: new URL(file, SCOPE).pathname, baseURL: SCOPE.href });
  const hashed = Object.keys(FILES).filter((file) => !FRESH.includes(file));
  return [
    { condition: { or: hashed.map((file) => ({ urlPattern: pattern(file) })) }, source: { cacheName: CACHE } },
    { condition: { or: ["./", "index.html"].map((file) => ({ urlPattern: pattern(file), requestMode: "navigate" })) },
      source: "race-network-and-fetch-handler" },
  ];
}

self.addEventListener("install", (event) => {
  if (event.addRoutes) event.waitUntil(event.addRoutes(routes()));
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.keys(FILES).map(async (file) => [file, await fetchOwn(file)]));
    // Stored only once every file has arrived whole: a cache is a build.
    const cache = await caches.open(CACHE);
    await Promise.all(responses.map(([file, response]) => cache.put(file, response)));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith("calculators-") && name !== CACHE)
      .map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

const missing = () => new Response("", { status: 404, statusText: "Not Found" });

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  // The page's own address with a query is the page.
  const key = request.mode === "navigate" ? url.origin + url.pathname : url.href;
  const file = OWN.get(key);
  if (file === undefined) {
    // Not a file of this build: the server's answer (a newer build's file,
    // or a 404), and with no network a 404 too, never the page in its place.
    if (url.origin === self.location.origin && url.href.startsWith(SCOPE.href)) {
      event.respondWith(fetch(request).catch(missing));
    }
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    if (FRESH.includes(file)) {
      // The page and manifest from the server while it answers, so that a
      // visit after a new build shows the new build at once; from the cache
      // offline.
      try {
        return await fetch(request);
      } catch (error) {
        return (await cache.match(file)) || missing();
      }
    }
    return (await cache.match(file)) || fetch(request);
  })());
});
