// The windows grow to hold their text. Their layout is the .ui's, in window
// pixels (--u, in the page's style sheet) that follow the size of the windows' text, so the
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

// A copy of a control without its place (its id), in the same container,
// takes the size the control would take for its own content. A list's copy
// holds only its longest entries: copying hundreds costs more than the
// rest together, and the widest entry is among the longest texts.
function unplacedCopy(element) {
  let copy;
  if (element instanceof HTMLSelectElement) {
    copy = element.cloneNode(false);
    const texts = Array.from(element.options, (option) => option.text).sort((a, b) => b.length - a.length);
    for (const text of texts.slice(0, 5)) copy.append(new Option(text));
  } else {
    copy = element.cloneNode(true);
  }
  for (const { name } of Array.from(copy.attributes)) {
    if (name !== "class") copy.removeAttribute(name);
  }
  const style = copy.style;
  style.position = "absolute";
  style.left = style.top = "0";
  style.right = style.bottom = style.width = style.height = "auto";
  style.visibility = "hidden";
  element.parentElement.append(copy);
  return copy;
}

// A field's value in the field's font and spacing.
function valueCopy(field, style) {
  const span = document.createElement("span");
  span.textContent = field.value;
  span.style.position = "absolute";
  span.style.visibility = "hidden";
  span.style.whiteSpace = "pre";
  span.style.font = style.font;
  span.style.letterSpacing = style.letterSpacing;
  span.style.wordSpacing = style.wordSpacing;
  field.parentElement.append(span);
  return span;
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
// tightest text to fit. Every copy is made before any is measured, so that
// the browser lays the page out once for all of them.
function overflow(window) {
  const holders = Array.from(window.querySelectorAll(HOLDERS)).filter(visible);
  const fields = Array.from(window.querySelectorAll(".field")).filter(visible);
  const styles = fields.map((field) => getComputedStyle(field));
  const copies = [...holders, ...fields].map(unplacedCopy);
  const values = fields.map((field, i) => valueCopy(field, styles[i]));
  let ratio = 0;
  [...holders, ...fields].forEach((element, i) => {
    const box = element.getBoundingClientRect();
    const need = copies[i].getBoundingClientRect();
    ratio = Math.max(ratio, over(need.height, box.height));
    if (i < holders.length) ratio = Math.max(ratio, over(need.width, box.width));
  });
  fields.forEach((field, i) => {
    const style = styles[i];
    const frame = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight)
      + parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    ratio = Math.max(ratio, over(values[i].getBoundingClientRect().width + frame, field.getBoundingClientRect().width));
  });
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
  for (const copy of [...copies, ...values]) copy.remove();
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
// their texts. Each is looked at once the browser has shown the page as it
// stands, so that neither the first results nor a choice waits for it.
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
const probes = new ResizeObserver(later);
for (const window of document.querySelectorAll(".window")) {
  const probe = document.createElement("span");
  probe.className = "fit-probe";
  probe.setAttribute("aria-hidden", "true");
  probe.textContent = window.querySelector(".frame-caption, .label")?.textContent ?? "";
  window.append(probe);
  probes.observe(probe);
}
