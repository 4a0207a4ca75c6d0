// Debian's Firefox ESR for the browser tests, driven over WebDriver BiDi by
// puppeteer-core (Debian has no geckodriver, so no WebDriver Classic for
// selenium to speak). harness.py starts this with node and sends one JSON
// request a line on stdin; each answer is one JSON line on stdout:
// {"value": ...} or {"error": "..."}. Elements found are kept here and named
// by a number, which the requests pass back as {"element": N}.
//
//   node firefox_bridge.mjs '{"executable": ..., "lang": ..., "width": ..., "height": ..., "profile": ...}'

import readline from "node:readline";
import puppeteer from "puppeteer-core";

const settings = JSON.parse(process.argv[2]);

// WebDriver's key code points (what selenium's Keys holds) to the key names
// puppeteer presses; any other character is a key of its own.
const KEYS = {
  "\ue003": "Backspace", "\ue004": "Tab", "\ue006": "Enter", "\ue007": "Enter", "\ue008": "Shift",
  "\ue009": "Control", "\ue00a": "Alt", "\ue00c": "Escape", "\ue00d": " ", "\ue010": "End", "\ue011": "Home",
  "\ue012": "ArrowLeft", "\ue013": "ArrowUp", "\ue014": "ArrowRight", "\ue015": "ArrowDown", "\ue017": "Delete",
};
for (let f = 1; f <= 12; ++f) KEYS[String.fromCharCode(0xe030 + f)] = `F${f}`;
const keyName = (key) => KEYS[key] ?? key;

const browser = await puppeteer.launch({
  browser: "firefox",
  executablePath: settings.executable,
  headless: true,
  userDataDir: settings.profile,
  defaultViewport: { width: settings.width, height: settings.height },
  extraPrefsFirefox: {
    "intl.accept_languages": settings.lang,
    "intl.locale.requested": settings.lang,
    // navigator.clipboard.readText without the paste prompt, which no test
    // could answer; writing needs no permission in Firefox.
    "dom.events.testing.asyncClipboard": true,
  },
});
const page = (await browser.pages())[0] ?? (await browser.newPage());
// What the page reports as an error, from its navigation on: the console's
// errors, and uncaught exceptions and refusals by the security policy, which
// Firefox logs as script errors.
const errors = [];
page.on("console", (message) => {
  if (message.type() === "error") errors.push(message.text());
});
page.on("pageerror", (error) => errors.push(`${error.name}: ${error.message}`));

const elements = new Map();
let nextElement = 1;
const keep = (handle) => {
  if (!handle) return null;
  elements.set(nextElement, handle);
  return { element: nextElement++ };
};
const handle = (ref) => {
  const found = elements.get(ref.element);
  if (!found) throw new Error(`no element ${ref.element}`);
  return found;
};
const argument = (value) => (value && typeof value === "object" && "element" in value ? handle(value) : value);

// A script written as for WebDriver: a function body that reads arguments[]
// and returns its value; an asynchronous one calls the last argument instead.
function script(body, asynchronous) {
  if (!asynchronous) return new Function(body);
  return new Function(`const args = Array.from(arguments);
    return new Promise((resolve) => { args.push(resolve); (function () { ${body} }).apply(this, args); });`);
}

const requests = {
  version: async () => (await browser.version()).replace(/^firefox\//i, ""),
  get: async ({ url }) => { elements.clear(); await page.goto(url); },
  reload: async () => { elements.clear(); await page.reload(); },
  call: async ({ body, args, asynchronous }) =>
    page.evaluate(script(body, asynchronous), ...args.map(argument)),
  find: async ({ css, within }) => keep(await (within ? handle(within) : page).$(css)),
  // The accessibility tree's own search by name: Firefox's computed name.
  named: async ({ element, name }) => {
    const target = handle(element);
    for (const candidate of await page.$$(`::-p-aria(${JSON.stringify(name)})`)) {
      if (await page.evaluate((a, b) => a === b, candidate, target)) return true;
    }
    return false;
  },
  keys: async ({ held, keys }) => {
    for (const key of held) await page.keyboard.down(keyName(key));
    for (const key of keys) await page.keyboard.press(keyName(key));
    for (const key of [...held].reverse()) await page.keyboard.up(keyName(key));
  },
  click: async ({ element, button }) => { await handle(element).click({ button }); },
  screenshot: async ({ path, element }) => {
    await (element ? handle(element) : page).screenshot({ path });
  },
  errors: async () => errors.splice(0),
  offline: async ({ value }) => { await page.setOfflineMode(value); },
  viewport: async ({ width, height, scale, mobile }) => {
    await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: mobile, hasTouch: mobile });
  },
  quit: async () => { await browser.close(); process.exit(0); },
};

const answer = (reply) => process.stdout.write(`${JSON.stringify(reply)}\n`);
answer({ value: "ready" });
const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  const request = JSON.parse(line);
  try {
    const value = await requests[request.op](request);
    answer({ value: value === undefined ? null : value });
  } catch (error) {
    answer({ error: String(error?.message ?? error) });
  }
}
await browser.close();
