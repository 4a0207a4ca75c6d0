// The web edition's module under node, measured, not asserted: how long it
// takes to be ready, and one call of each kind as the page makes it (through
// the bindings, texts in and out). Medians of several rounds; one line
// "name microseconds" each.
//   node module_benchmark.mjs <path of calculators.js>
import { readFile } from 'node:fs/promises';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

// Built for browsers, the module fetches its .wasm; under node it is read here.
globalThis.fetch = async (url) =>
    new Response(await readFile(new URL(url)), { headers: { 'Content-Type': 'application/wasm' } });

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const loadStart = performance.now();
const { default: createCalculators } = await import(pathToFileURL(process.argv[2]).href);
const core = await createCalculators();
const ready = (performance.now() - loadStart) * 1000;

// The time of one call of `work`, in µs: median of rounds of `count` calls.
function perCall(work, count, rounds = 7) {
    for (let i = 0; i < count; ++i) work(i);  // warm up: compiled, caches filled
    const times = [];
    for (let r = 0; r < rounds; ++r) {
        const start = performance.now();
        for (let i = 0; i < count; ++i) work(i);
        times.push(((performance.now() - start) * 1000) / count);
    }
    return median(times);
}

const voltages = core.rectifierVoltageLadder(',');
const currents = core.rectifierCurrentLadder(',');
const pairs = [];
for (const v of voltages) for (const c of currents) pairs.push([v, c]);
const fuse = core.fuseDefaults;
const diameters = core.fuseDiameterList(',');
const fuseCurrents = core.fuseCurrentList(',');

const results = {
    module_ready: ready,
    count_12V_1A: perCall(() => core.rectifierCount('12', '1', ','), 20000),
    count_every_pair: perCall((i) => core.rectifierCount(...pairs[i % pairs.length], ','), pairs.length, 5),
    fuse_calculate_default: perCall(() => core.fuseCalculate(core.fuseModes[fuse.modeIndex], diameters[fuse.diameterIndex],
                                                             fuseCurrents[fuse.currentIndex], core.fuseMaterials[0], ','), 20000),
    both_ladders: perCall(() => { core.rectifierVoltageLadder(','); core.rectifierCurrentLadder(','); }, 2000),
};
for (const [name, microseconds] of Object.entries(results)) console.log(`${name} ${microseconds.toFixed(3)}`);
