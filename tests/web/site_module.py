"""The WebAssembly module of a built site under the names the site generator
takes it by (calculators.js and calculators.wasm): the site holds it under
content-hashed names, its glue naming the hashed .wasm, so the tests that
build a site again from sources take it back from there."""

import pathlib
import shutil


def unhashed_module(site, into):
    """Copies the site's module into the folder into (made if need be) as
    calculators.js and calculators.wasm; returns into."""
    site, into = pathlib.Path(site), pathlib.Path(into)
    into.mkdir(parents=True, exist_ok=True)
    wasm = next(site.glob("calculators.*.wasm"))
    glue = next(p for p in site.glob("calculators.*.js"))
    (into / "calculators.js").write_text(
        glue.read_text(encoding="utf-8").replace(wasm.name, "calculators.wasm"), encoding="utf-8")
    shutil.copy(wasm, into / "calculators.wasm")
    return into
