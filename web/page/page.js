// The two windows' handlers on the page. Every number comes from the cores
// (calculators.js with calculators.wasm): the lists, the results and the
// number texts; this file only fills lists, sets selections, enables and
// disables, and writes texts, in the order the desktop windows do. The
// controls themselves are made at build time from the windows' .ui files,
// and so is their start-up state: tools/web/build-site runs the cores under
// node and writes the lists, selections and results the handlers below give
// for the page's own language (tools/web/start-up-state.mjs), so that the
// windows show their results at the first paint. Once the cores are here the
// handlers run as they would on empty windows, taking the written entries in
// place and keeping any choice the user made meanwhile.

// The decimal separator of a language, as the desktop takes the locale's:
// the decimal part of a number written the language's way. A language tag
// that Intl does not know gives its default language's. The build takes it
// from here for the page's own language.
export function decimalSeparator(language) {
  let format;
  try {
    format = new Intl.NumberFormat(language);
  } catch {
    format = new Intl.NumberFormat();
  }
  const decimal = format.formatToParts(1.5).find((part) => part.type === "decimal");
  return decimal ? decimal.value : ".";
}

function localeDecimalSeparator() {
  return decimalSeparator(navigator.language);
}

// The browser's separator as the last visit found it, for the browser's
// language then: a return visit shows the texts of its separator before
// Intl, whose first use loads the language's data (about 10 ms in
// Chromium), has run. Only a first look: the handlers take Intl's.
const REMEMBERED = "calculators.decimalSeparator";

function rememberedSeparator() {
  try {
    const remembered = JSON.parse(localStorage.getItem(REMEMBERED));
    return remembered && remembered.language === navigator.language ? remembered.separator : null;
  } catch {
    return null;  // no storage (a browser's setting), or not ours
  }
}

function rememberSeparator(separator) {
  try {
    localStorage.setItem(REMEMBERED, JSON.stringify({ language: navigator.language, separator }));
  } catch {
    // no storage: every visit waits for Intl
  }
}

function control(window, name) {
  const element = document.getElementById(`${window}-${name}`);
  if (!element) throw new Error(`${window}-${name} is missing from the page`);
  return element;
}

// Makes the texts the list's entries, as filling an empty list does. The
// entries the build wrote in are taken as they stand where their text is
// already right (the page's own language), rewritten in place where not;
// an empty list gets them in one append.
function fillEntries(list, texts) {
  if (list.options.length === 0) {
    const entries = document.createDocumentFragment();
    for (const text of texts) entries.append(new Option(text));
    list.append(entries);
  } else {
    replaceEntries(list, texts);
  }
}

// The entry a list is to start on: `index`, the start-up selection, unless
// the user chose another in the written-in list before the cores were here;
// that choice is kept and is what the first calculation takes.
function startIndex(list, index) {
  const written = Array.prototype.findIndex.call(list.options, (entry) => entry.defaultSelected);
  return written !== -1 && list.selectedIndex !== written ? list.selectedIndex : index;
}

// A browser whose language takes the point, before the cores are here: the
// written-in texts the build made with the point (data-point), in place of
// those of the page's language. Only texts: the selections stay.
let pointTextsTaken = false;
function takeWrittenTexts(separator) {
  if (separator !== "." || pointTextsTaken) return;
  pointTextsTaken = true;
  for (const element of document.querySelectorAll(".window [data-point]")) {
    if (element instanceof HTMLOptionElement) element.text = element.dataset.point;
    else element.value = element.dataset.point;
  }
  performance.mark("point-texts-taken");
}

// The marks of the written-in state, once the handlers have taken the
// window over: the entries' "selected" and the fields' "value" attributes,
// and the point's texts, which an empty window never has. The selections
// and values in force stay.
function forgetWrittenState(root) {
  for (const element of root.querySelectorAll("[data-point]")) delete element.dataset.point;
  for (const list of root.querySelectorAll("select")) {
    const index = list.selectedIndex;
    for (const entry of list.querySelectorAll("option[selected]")) entry.removeAttribute("selected");
    list.selectedIndex = index;
  }
  for (const field of root.querySelectorAll("input[value]")) {
    const value = field.value;
    field.removeAttribute("value");
    field.value = value;
  }
}

// Rewrites the entries in place: the selection stays on the same index.
function rewriteEntries(list, texts) {
  const count = Math.min(list.options.length, texts.length);
  for (let i = 0; i < count; ++i) list.options[i].text = texts[i];
}

// Makes the texts the list's entries. The entries already there take the
// new texts in place, which costs the browser a quarter of making them anew.
function replaceEntries(list, texts) {
  const entries = list.options;
  for (let i = 0; i < texts.length; ++i) {
    if (i >= entries.length) list.append(new Option(texts[i]));
    else if (entries[i].text !== texts[i]) entries[i].text = texts[i];
  }
  while (entries.length > texts.length) entries[entries.length - 1].remove();
}

function selectedText(list) {
  const entry = list.options[list.selectedIndex];
  return entry ? entry.text : "";
}

function setLabelEnabled(label, enabled) {
  label.classList.toggle("disabled", !enabled);
  if (enabled) label.removeAttribute("aria-disabled");
  else label.setAttribute("aria-disabled", "true");
}

// The list's context menu, as on the desktop: one entry, "Копировать". It
// opens at the pointer, or below the list when opened from the keyboard
// (`event` null),
// takes the focus, and closes on a choice, Escape, Tab or a click elsewhere,
// giving the focus back to the list.
function showCopyMenu(list, event, copy) {
  const menu = document.createElement("div");
  menu.className = "menu";
  menu.setAttribute("role", "menu");
  menu.id = `${list.id}-menu`;
  const item = document.createElement("button");
  item.type = "button";
  item.className = "menu-item";
  item.setAttribute("role", "menuitem");
  item.textContent = "Копировать";
  menu.append(item);
  const window = list.closest(".window");
  window.append(menu);
  const frame = window.getBoundingClientRect();
  const box = list.getBoundingClientRect();
  const fromPointer = event !== null && (event.clientX !== 0 || event.clientY !== 0);
  const x = fromPointer ? event.clientX : box.left;
  const y = fromPointer ? event.clientY : box.bottom;
  menu.style.left = `${Math.max(0, Math.min(x - frame.left, frame.width - menu.offsetWidth))}px`;
  menu.style.top = `${Math.max(0, y - frame.top)}px`;
  let closed = false;
  const close = (refocus) => {
    // Taking the menu away blurs its item, which closes it again.
    if (closed) return;
    closed = true;
    document.removeEventListener("pointerdown", outside, true);
    menu.remove();
    if (refocus) list.focus();
  };
  const outside = (e) => { if (!menu.contains(e.target)) close(false); };
  document.addEventListener("pointerdown", outside, true);
  item.addEventListener("click", () => { copy(); close(true); });
  menu.addEventListener("keydown", (e) => {
    if (e.key === "Escape" || e.key === "Tab") {
      e.preventDefault();
      close(true);
    }
  });
  item.addEventListener("blur", () => close(false));
  item.focus();
}

// What the desktop shows in its error box: the message, with a full stop
// added unless it ends in one (or in a character below it).
function errorText(error) {
  const message = String(error && error.message !== undefined ? error.message : error);
  return message !== "" && message.codePointAt(message.length - 1) > ".".codePointAt(0) ? `${message}.` : message;
}

// A failure inside a handler ends the handler, as on the desktop, and is
// shown in the window's message line until the user closes it.
function report(window, error) {
  const box = control(window, "message");
  const text = document.createElement("span");
  text.textContent = errorText(error);
  const ok = document.createElement("button");
  ok.type = "button";
  ok.className = "title-button message-button";
  ok.textContent = "OK";
  ok.addEventListener("click", () => { box.hidden = true; });
  box.replaceChildren(text, " ", ok);
  box.hidden = false;
}

function guard(window, handler) {
  return (...args) => {
    try {
      handler(...args);
    } catch (error) {
      report(window, error);
    }
  };
}

// Выпрямитель: Form1 of TForm1.
class TForm1 {
  constructor(core, separator) {
    this.core = core;
    for (const name of ["ComboBox1", "ComboBox2", "ComboBox3", "Edit1", "Edit2", "copy"]) {
      this[name] = control("rectifier", name);
    }
    this.section = control("rectifier", "message").parentElement;
    this.decimalSeparator = separator;
    this.activated = false;
    this.countRuns = 0;
    this.copying = false;
    // A select raises "change" on the user's choice only, by mouse or
    // keyboard; setting the selection from code raises nothing.
    this.ComboBox1.addEventListener("change", guard("rectifier", () => this.ComboBox1Change(this.ComboBox1)));
    this.ComboBox2.addEventListener("change", guard("rectifier", () => this.ComboBox2Change(this.ComboBox2)));

    // A designer takes the recommended type into a parts list: Ctrl+C on the
    // list, or "Копировать", copies the type it shows.
    this.ComboBox3.addEventListener("keydown", (event) => {
      if (event.key === "ContextMenu" || (event.shiftKey && event.key === "F10")) {
        event.preventDefault();
        showCopyMenu(this.ComboBox3, null, () => this.CopyRecommendedType());
        return;
      }
      const key = event.key.toLowerCase();
      const copy = ((event.ctrlKey || event.metaKey) && !event.altKey && (key === "c" || event.code === "KeyC"))
        || (event.ctrlKey && key === "insert");
      if (!copy) return;
      event.preventDefault();
      this.CopyRecommendedType();
    });
    this.copy.addEventListener("click", () => this.CopyRecommendedType());
    this.ComboBox3.addEventListener("contextmenu", (event) => {
      event.preventDefault();
      showCopyMenu(this.ComboBox3, event, () => this.CopyRecommendedType());
    });
    document.addEventListener("copy", (event) => {
      if (!this.copying && document.activeElement !== this.ComboBox3) return;
      event.clipboardData.setData("text/plain", selectedText(this.ComboBox3));
      event.preventDefault();
    });
    window.addEventListener("languagechange", guard("rectifier", () => this.LocaleChange()));
  }

  // The window's first showing: once per run. The focus goes to the first
  // control in tab order, as when the desktop window is first activated.
  show() {
    if (this.activated) return;
    this.activated = true;
    if (document.activeElement === document.body) this.ComboBox1.focus({ preventScroll: true });
    guard("rectifier", () => this.FormActivate(this))();
  }

  FormActivate(/* sender */) {
    const core = this.core;
    const voltageIndex = startIndex(this.ComboBox1, core.rectifierDefaults.voltageIndex);
    const currentIndex = startIndex(this.ComboBox2, core.rectifierDefaults.currentIndex);
    const typeIndex = startIndex(this.ComboBox3, 0);
    const inputsKept = voltageIndex === core.rectifierDefaults.voltageIndex
      && currentIndex === core.rectifierDefaults.currentIndex;
    fillEntries(this.ComboBox1, core.rectifierVoltageLadder(this.decimalSeparator));
    fillEntries(this.ComboBox2, core.rectifierCurrentLadder(this.decimalSeparator));
    this.ComboBox1.selectedIndex = voltageIndex;
    this.ComboBox2.selectedIndex = currentIndex;
    this.Count();
    // A type chosen in the written-in list, at the start-up inputs, is one
    // of the very entries Count has just made: it stays chosen. After
    // another input the list is new and starts at its first, as always.
    if (inputsKept) this.ComboBox3.selectedIndex = typeIndex;
  }

  ComboBox1Change(/* sender */) { this.Count(); }

  ComboBox2Change(/* sender */) { this.Count(); }

  // The recalculation. The core throws before anything is written when an
  // input text does not parse; the window then keeps the results it showed.
  Count() {
    this.section.dataset.countRuns = String(++this.countRuns);
    const results = this.core.rectifierCount(selectedText(this.ComboBox1), selectedText(this.ComboBox2),
      this.decimalSeparator);
    this.Edit1.value = results.inputVoltage;
    this.Edit2.value = results.filterCapacitance;
    // The new entries replace the old ones; the list selects the first.
    replaceEntries(this.ComboBox3, results.diodeTypes);
    this.ComboBox3.selectedIndex = 0;
  }

  CopyRecommendedType() {
    const type = selectedText(this.ComboBox3);
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(type).catch(() => this.copyByCommand());
    } else {
      this.copyByCommand();
    }
  }

  copyByCommand() {
    this.copying = true;
    try {
      if (!document.execCommand("copy")) throw new Error("Копировать: нет доступа к буферу обмена");
    } catch (error) {
      report("rectifier", error);
    } finally {
      this.copying = false;
    }
  }

  // The lists were written with the separator in force when they were
  // filled. When the browser's language brings another one, the entries are
  // rewritten with it, at the same selections, and the results
  // recalculated, so that every number reads in the new form and every entry
  // still parses.
  LocaleChange() {
    const separator = localeDecimalSeparator();
    if (separator === this.decimalSeparator) return;
    this.decimalSeparator = separator;
    if (!this.activated) return;  // FormActivate fills the lists with the new one
    rewriteEntries(this.ComboBox1, this.core.rectifierVoltageLadder(separator));
    rewriteEntries(this.ComboBox2, this.core.rectifierCurrentLadder(separator));
    this.Count();
  }
}

// What the fuse's mode does to the window, by control name: the input of the
// quantity being computed is disabled with its label, and that label's
// caption and unit become the result's. The build writes the start-up
// mode's view into the page from here too.
export function fuseModeView(core, mode) {
  return mode === core.fuseModeDiameter
    ? { enabled: "Combo3", enabledLabel: "Label4", disabled: "Combo2", disabledLabel: "Label2",
      caption: "Label2", unit: "Label5" }
    : { enabled: "Combo2", enabledLabel: "Label2", disabled: "Combo3", disabledLabel: "Label4",
      caption: "Label4", unit: "Label6" };
}

// Предохранитель: Form1.
class Form1 {
  constructor(core, separator) {
    this.core = core;
    for (const name of ["Combo1", "Combo2", "Combo3", "Combo4", "Label2", "Label4", "Label5", "Label6", "Label7",
      "Label8", "Text1"]) {
      this[name] = control("fuse", name);
    }
    this.section = control("fuse", "message").parentElement;
    // Read once: the lists are written with it, so the window keeps reading
    // them with it for its whole life, whatever the language does later.
    this.DecimalSeparator = separator;
    this.FormReady = 0;
    this.calculateRuns = 0;
    // The result's caption changes with the mode; a screen reader says so.
    this.Label8.setAttribute("aria-live", "polite");
    this.Combo1.addEventListener("change", guard("fuse", () => this.Combo1_Click()));
    this.Combo2.addEventListener("change", guard("fuse", () => this.Combo2_Click()));
    this.Combo3.addEventListener("change", guard("fuse", () => this.Combo3_Click()));
    this.Combo4.addEventListener("change", guard("fuse", () => this.Combo4_Click()));
    guard("fuse", () => this.Form_Load())();
  }

  // Setting a selection from code raises that list's click handler on the
  // desktop, before the setting returns; a select raises nothing, so each
  // setting calls it.
  select(list, index, click) {
    list.selectedIndex = index;
    click.call(this);
  }

  Form_Load() {
    const core = this.core;
    this.FormReady = 0;
    const defaults = core.fuseDefaults;
    const starts = [[this.Combo1, defaults.modeIndex], [this.Combo2, defaults.diameterIndex],
      [this.Combo3, defaults.currentIndex], [this.Combo4, defaults.materialIndex]]
      .map(([list, index]) => startIndex(list, index));
    fillEntries(this.Combo1, core.fuseModes);
    fillEntries(this.Combo2, core.fuseDiameterList(this.DecimalSeparator));
    fillEntries(this.Combo3, core.fuseCurrentList(this.DecimalSeparator));
    fillEntries(this.Combo4, core.fuseMaterials);
    // With FormReady still 0 only Combo1_Click's mode switch has an effect.
    this.select(this.Combo1, starts[0], this.Combo1_Click);
    this.select(this.Combo2, starts[1], this.Combo2_Click);
    this.select(this.Combo3, starts[2], this.Combo3_Click);
    this.select(this.Combo4, starts[3], this.Combo4_Click);
    this.FormReady = 1;
    this.Combo1_Click();
  }

  // The mode switch (fuseModeView).
  Combo1_Click() {
    const view = fuseModeView(this.core, selectedText(this.Combo1));
    this[view.enabled].disabled = false;
    setLabelEnabled(this[view.enabledLabel], true);
    this[view.disabled].disabled = true;
    setLabelEnabled(this[view.disabledLabel], false);
    this.Label8.textContent = this[view.caption].textContent;
    this.Label7.textContent = this[view.unit].textContent;
    if (this.FormReady === 1) this.Calculate();
  }

  Combo2_Click() { if (this.FormReady === 1) this.Calculate(); }

  Combo3_Click() { if (this.FormReady === 1) this.Calculate(); }

  Combo4_Click() { if (this.FormReady === 1) this.Calculate(); }

  Calculate() {
    this.section.dataset.calculateRuns = String(++this.calculateRuns);
    const current = selectedText(this.Combo3);
    const diameter = selectedText(this.Combo2);
    const material = selectedText(this.Combo4);
    const mode = selectedText(this.Combo1);
    this.Text1.value = this.core.fuseCalculate(mode, diameter, current, material, this.DecimalSeparator);
  }
}

// The next task: lets the browser paint and take input between the steps
// of start-up, so that none of them holds the page for long.
function nextTask() {
  if (globalThis.scheduler && typeof scheduler.yield === "function") return scheduler.yield();
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// The cores' compilation starts at once, from the .wasm that the page's
// <link rel=preload> is already fetching, so that it runs on the browser's
// compiling threads while the glue loads and Intl takes in the language.
function compileCores() {
  const url = new URL("calculators.wasm", import.meta.url);
  const response = fetch(url, { credentials: "same-origin" });
  return WebAssembly.compileStreaming(response)
    // A server that sends another type than application/wasm: the bytes.
    .catch(() => fetch(url, { credentials: "same-origin" }).then((r) => r.arrayBuffer())
      .then((bytes) => WebAssembly.compile(bytes)));
}

async function start() {
  // The cores compile on the browser's threads while the separator is taken
  // here, in a task of its own.
  const compiled = compileCores();
  const cores = import("./calculators.js").then(({ default: createCalculators }) => createCalculators({
    instantiateWasm(imports, receive) {
      compiled.then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => receive(instance, module)))
        .catch((error) => { report("rectifier", error); report("fuse", error); });
      return {};
    },
  }));
  cores.catch(() => {});  // reported below, once awaited
  await nextTask();
  const separator = localeDecimalSeparator();
  rememberSeparator(separator);
  takeWrittenTexts(separator);
  let core;
  try {
    core = await cores;
  } catch (error) {
    report("rectifier", error);
    report("fuse", error);
    return;
  }
  // The fuse window computes while it is made, before it is shown; the
  // rectifier window when it is first shown. Each in a task of its own.
  await nextTask();
  new Form1(core, separator);
  forgetWrittenState(control("fuse", "Form1"));
  await nextTask();
  new TForm1(core, separator).show();
  forgetWrittenState(control("rectifier", "Form1"));
  performance.mark("calculators-ready");
  document.documentElement.dataset.ready = "true";
}

// Once the browser has shown the page as written (its first paint waits for
// this file to have run): where the written-in results are already right,
// nothing here delays them. A hidden page has no frames to wait for.
function afterFirstPaint(task) {
  if (document.visibilityState === "hidden") setTimeout(task);
  else requestAnimationFrame(() => setTimeout(task));
}

// The separator for the first look at the written-in texts: the one the
// last visit remembered; else, for a browser in another language than the
// page's own (a primary subtag of its own), Intl's at once, so that the
// first paint waits those milliseconds and shows that language's texts
// rather than the page's with its separator changing a moment later. A
// browser in the page's language (ru, ru-RU) takes the texts as written,
// as the build made them for that language; the handlers check it with
// Intl after the first paint.
function firstLookSeparator() {
  const remembered = rememberedSeparator();
  if (remembered !== null) return remembered;
  const own = document.documentElement.lang.toLowerCase();
  return navigator.language.split("-")[0].toLowerCase() === own ? null : localeDecimalSeparator();
}

// Under node, where the build imports this file for decimalSeparator and
// fuseModeView, there is no page to start.
if (typeof document !== "undefined") {
  if (firstLookSeparator() === ".") takeWrittenTexts(".");
  afterFirstPaint(() => {
    start();
    // Offline after the first visit. Where there is no worker (an address on
    // file: or a browser without them) the page still works online.
    if ("serviceWorker" in navigator) {
      navigator.serviceWorker.register("sw.js").catch(() => {});
    }
  });
}
