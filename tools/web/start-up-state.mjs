// The windows' start-up state for the page's own language, computed by the
// cores in WebAssembly under node, the module the page itself loads, for
// tools/web/build-site to write into the HTML:
//   node start-up-state.mjs CALCULATORS_JS PAGE_JS LANGUAGE
// prints, as JSON, for each window and control: a list's entries and
// selected index, a field's value, whether a control or label is disabled,
// and which label's text a label takes. The separator is the one the page
// takes for LANGUAGE (page.js's decimalSeparator), the mode's view the one
// its handler applies (page.js's fuseModeView); no number is made here.
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';

const [corePath, pagePath, language] = process.argv.slice(2);
if (!language) {
    console.error('usage: node start-up-state.mjs CALCULATORS_JS PAGE_JS LANGUAGE');
    process.exit(2);
}

// The module loads its .wasm with fetch(), which under node cannot read a
// file: URL; this one can.
globalThis.fetch = async (url) =>
    new Response(await readFile(new URL(url)), { headers: { 'Content-Type': 'application/wasm' } });

const { default: createCalculators } = await import(pathToFileURL(corePath).href);
const { decimalSeparator, fuseModeView } = await import(pathToFileURL(pagePath).href);
const core = await createCalculators();
const separator = decimalSeparator(language);

const list = (entries, selected) => ({ entries, selected });

// Выпрямитель: FormActivate, its ladders selected at the defaults, and Count.
const voltages = core.rectifierVoltageLadder(separator);
const currents = core.rectifierCurrentLadder(separator);
const rd = core.rectifierDefaults;
const results = core.rectifierCount(voltages[rd.voltageIndex], currents[rd.currentIndex], separator);
const rectifier = {
    ComboBox1: list(voltages, rd.voltageIndex),
    ComboBox2: list(currents, rd.currentIndex),
    Edit1: { value: results.inputVoltage },
    Edit2: { value: results.filterCapacitance },
    ComboBox3: list(results.diodeTypes, 0),
};

// Предохранитель: Form_Load, the mode applied, and Calculate.
const fd = core.fuseDefaults;
const diameters = core.fuseDiameterList(separator);
const fuseCurrents = core.fuseCurrentList(separator);
const mode = core.fuseModes[fd.modeIndex];
const view = fuseModeView(core, mode);
const fuse = {
    Combo1: list(core.fuseModes, fd.modeIndex),
    Combo2: list(diameters, fd.diameterIndex),
    Combo3: list(fuseCurrents, fd.currentIndex),
    Combo4: list(core.fuseMaterials, fd.materialIndex),
    Text1: {
        value: core.fuseCalculate(mode, diameters[fd.diameterIndex], fuseCurrents[fd.currentIndex],
                                  core.fuseMaterials[fd.materialIndex], separator),
    },
    Label8: { textOf: view.caption },
    Label7: { textOf: view.unit },
};
fuse[view.disabled] = { ...fuse[view.disabled], disabled: true };
fuse[view.disabledLabel] = { disabled: true };

process.stdout.write(JSON.stringify({ separator, rectifier, fuse }));
