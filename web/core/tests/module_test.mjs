// The JavaScript module of the web edition under node, as the page calls it
// (web/BINDINGS.md): its names and shapes, the start-up results of both
// calculators, the separator handed through, errors as JavaScript Errors
// with the cores' texts, and no memory kept by a failed call.
//   node module_test.mjs <path of calculators.js>
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';

// The module is built for browsers and loads its .wasm with fetch(), which
// under node cannot read a file: URL; this one can.
globalThis.fetch = async (url) =>
    new Response(await readFile(new URL(url)), { headers: { 'Content-Type': 'application/wasm' } });

const { default: createCalculators } = await import(pathToFileURL(process.argv[2]).href);
const core = await createCalculators();

let failures = 0;
function check(name, body) {
    try {
        body();
        console.log(`ok    ${name}`);
    } catch (error) {
        failures += 1;
        console.log(`FAIL  ${name}\n${error.stack}`);
    }
}

const isStrings = (list) => Array.isArray(list) && list.every((text) => typeof text === 'string');

check('the lists are plain arrays of texts, of the lengths of the windows\' lists', () => {
    for (const [name, length] of [['rectifierVoltageLadder', 241], ['rectifierCurrentLadder', 119],
                                  ['fuseDiameterList', 140], ['fuseCurrentList', 153]]) {
        const list = core[name](',');
        assert.ok(isStrings(list), name);
        assert.equal(list.length, length, name);
    }
    assert.deepEqual(core.fuseModes, ['Диаметр провода', 'Ток плавления']);
    assert.equal(core.fuseModeDiameter, 'Диаметр провода');
    assert.deepEqual(core.fuseMaterials, ['Медь', 'Латунь', 'Алюминий', 'Железо']);
    assert.equal(core.rectifierNoFittingType, 'Нет');
    assert.deepEqual(core.rectifierDefaults, { voltageIndex: 22, currentIndex: 19 });
    assert.deepEqual(core.fuseDefaults, { modeIndex: 0, diameterIndex: 3, currentIndex: 116, materialIndex: 0 });
});

check('the rectifier starts with 12 V and 1 A: 15,6 V, 2666 µF, 2Д202В first', () => {
    const voltages = core.rectifierVoltageLadder(',');
    const currents = core.rectifierCurrentLadder(',');
    const d = core.rectifierDefaults;
    assert.equal(voltages[d.voltageIndex], '12');
    assert.equal(currents[d.currentIndex], '1');
    const results = core.rectifierCount(voltages[d.voltageIndex], currents[d.currentIndex], ',');
    assert.deepEqual(Object.keys(results).sort(), ['diodeTypes', 'filterCapacitance', 'inputVoltage']);
    assert.equal(results.inputVoltage, '15,6');
    assert.equal(results.filterCapacitance, '2666');
    assert.ok(isStrings(results.diodeTypes));
    assert.equal(results.diodeTypes[0], '2Д202В');
});

check('the fuse starts with copper wire for 1 A: 0,039 mm', () => {
    const d = core.fuseDefaults;
    const text = core.fuseCalculate(core.fuseModes[d.modeIndex], core.fuseDiameterList(',')[d.diameterIndex],
                                    core.fuseCurrentList(',')[d.currentIndex], core.fuseMaterials[d.materialIndex], ',');
    assert.equal(text, '0,039');
});

check('the separator is handed through, a point and a two-byte one alike', () => {
    for (const separator of ['.', '\u066B']) {
        for (const name of ['rectifierVoltageLadder', 'rectifierCurrentLadder', 'fuseDiameterList', 'fuseCurrentList'])
            assert.deepEqual(core[name](separator), core[name](',').map((text) => text.replace(',', separator)), name);
        const results = core.rectifierCount('12', '1', separator);
        assert.equal(results.inputVoltage, `15${separator}6`);
        assert.equal(core.fuseCalculate('Диаметр провода', `0${separator}04`, '1', 'Медь', separator), `0${separator}039`);
        assert.equal(core.formatNumber(-2.5, separator), `-2${separator}5`);
        assert.equal(core.parseNumber(` 1${separator}5e3 `, separator), 1500);
    }
    assert.equal(core.formatNumber(0.1 + 0.2, ','), '0,3');
    assert.equal(core.formatNumber(NaN, ','), 'NAN');
    assert.equal(core.formatNumber(-Infinity, ','), '-INF');
    assert.equal(core.parseNumber('1e-400', ','), 0);
});

check('a text the cores refuse throws an Error with their message', () => {
    const refused = (work, text) =>
        assert.throws(work, (error) => error instanceof Error && error.message === `'${text}' is not a valid floating point value`);
    refused(() => core.parseNumber('1.5', ','), '1.5');
    refused(() => core.parseNumber('1e400', ','), '1e400');
    refused(() => core.rectifierCount('12', 'x', ','), 'x');
    refused(() => core.fuseCalculate('Ток плавления', '', '1', 'Медь', ','), '');
    // And the module goes on working.
    assert.equal(core.rectifierCount('12', '1', ',').inputVoltage, '15,6');
});

check('a refused call keeps no memory', () => {
    const text = 'x'.repeat(4000);
    const call = () => { try { core.parseNumber(text, ','); } catch { /* refused, as it should be */ } };
    for (let i = 0; i < 1000; ++i) call();  // the heap settles
    const before = core.HEAP8.length;
    for (let i = 0; i < 20000; ++i) call();  // 80 MB if the texts were kept
    assert.equal(core.HEAP8.length, before);
});

if (failures > 0) {
    console.log(`${failures} failed`);
    process.exit(1);
}
