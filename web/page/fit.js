// The windows grow to hold their text. Their layout is the .ui's, in window
// pixels (--u, page.css) that follow the size of the windows' text, so the
// browser's default font size scales a window whole. Two of the user's own
// settings enlarge the text alone: a minimum font size, which the browser
// applies to the text but not to the lengths in its em, and the text spacing
// of WCAG 1.4.12 (line height, letter and word spacing of the user's own
// style sheet). A window is then enlarged as a whole (--fit, a factor on
// --u) just enough for its widest and tallest text to fit in its box: the
// layout stays the .ui's, only larger. At the browser's plain settings every
// text fits, --fit stays unset and the window has the .ui's pixels.

// The controls whose box holds a text: captions and units, lists (whose
// widest entry sets their natural width), buttons.
const HOLDERS = ".label, .list, .title-button";

// The size a control would take for its own content, measured on a copy
// without its place (its id) in the same container.
function naturalSize(element) {
  const copy = element.cloneNode(true);
  for (const { name } of Array.from(copy.attributes)) {
    if (name !== "class") copy.removeAttribute(name);
  }
  const style = copy.style;
  style.position = "absolute";
  style.left = style.top = "0";
  style.right = style.bottom = style.width = style.height = "auto";
  style.visibility = "hidden";
  element.parentElement.append(copy);
  const box = copy.getBoundingClientRect();
  copy.remove();
  return box;
}

// The width of a field's text with its padding.
function fieldTextWidth(field) {
  const span = document.createElement("span");
  const style = getComputedStyle(field);
  span.textContent = field.value;
  span.style.position = "absolute";
  span.style.visibility = "hidden";
  span.style.whiteSpace = "pre";
  span.style.font = style.font;
  span.style.letterSpacing = style.letterSpacing;
  span.style.wordSpacing = style.wordSpacing;
  field.parentElement.append(span);
  const width = span.getBoundingClientRect().width + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight)
    + parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
  span.remove();
  return width;
}

function visible(element) {
  return element.getClientRects().length > 0;
}

// How much larger a box must be for what it holds; half a pixel over is not
// cut (the .ui's "В" is 7.1 pixels in a box of 7).
function over(need, has) {
  return (need - 0.5) / has;
}

// How much larger the window must be (above 1) or could be (below 1) for its
// tightest text to fit.
function overflow(window) {
  let ratio = 0;
  for (const element of window.querySelectorAll(HOLDERS)) {
    if (!visible(element)) continue;
    const box = element.getBoundingClientRect();
    const need = naturalSize(element);
    ratio = Math.max(ratio, over(need.width, box.width), over(need.height, box.height));
  }
  for (const field of window.querySelectorAll(".field")) {
    if (!visible(field)) continue;
    const box = field.getBoundingClientRect();
    ratio = Math.max(ratio, over(fieldTextWidth(field), box.width), over(naturalSize(field).height, box.height));
  }
  // A frame's caption within its frame, a window's title before its button
  // (or its bar's end).
  for (const caption of window.querySelectorAll(".frame-caption")) {
    const frame = caption.parentElement.getBoundingClientRect();
    ratio = Math.max(ratio, over(caption.getBoundingClientRect().right - frame.left, frame.width));
  }
  const bar = window.querySelector(".title-bar");
  const title = bar && bar.querySelector("span");
  if (title) {
    const button = window.querySelector(":scope > .title-button");
    const start = bar.getBoundingClientRect().left;
    const end = button ? button.getBoundingClientRect().left : bar.getBoundingClientRect().right;
    ratio = Math.max(ratio, over(title.getBoundingClientRect().right - start, end - start));
  }
  return ratio;
}

const factors = new WeakMap();

function fit(window) {
  let factor = factors.get(window) || 1;
  // Part of each box (a list's arrow, a padding) grows with the factor and
  // part (the text) does not: a few steps reach the factor that fits.
  for (let step = 0; step < 4; ++step) {
    const ratio = overflow(window);
    if (ratio === 0) return;
    const next = Math.max(1, Math.ceil(factor * ratio * 100) / 100);
    if (next === factor) break;
    factor = next;
    factors.set(window, factor);
    if (factor === 1) window.style.removeProperty("--fit");
    else window.style.setProperty("--fit", String(factor));
  }
}

function fitAll() {
  for (const window of document.querySelectorAll(".window")) fit(window);
}

// A probe in each window, sized by its text alone, tells of any change of
// font size or spacing; the lists' entries and the results, of any change of
// their texts.
const probes = new ResizeObserver(fitAll);
for (const window of document.querySelectorAll(".window")) {
  const probe = document.createElement("span");
  probe.className = "fit-probe";
  probe.setAttribute("aria-hidden", "true");
  probe.textContent = "Ёмкость конденсатора фильтра, C";
  window.append(probe);
  probes.observe(probe);
}
// The others are looked at once the handlers have written their texts and
// the browser has shown them, so that no choice waits for it.
let pending = false;
function later() {
  if (pending) return;
  pending = true;
  setTimeout(() => {
    pending = false;
    fitAll();
  });
}
new MutationObserver(later).observe(document.documentElement, { attributes: true, attributeFilter: ["data-ready"] });
document.addEventListener("change", later);
globalThis.addEventListener("resize", later);
