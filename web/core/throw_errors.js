// Appended to the module's JavaScript (--post-js). The calls that the cores
// may refuse return an Error instead of throwing it through WebAssembly
// (bindings.cpp says why); here, once the bindings are registered, each is
// wrapped so that the page's call throws it.
addOnInit(function () {
  ['rectifierCount', 'fuseCalculate', 'parseNumber'].forEach(function (name) {
    var call = Module[name];
    Module[name] = function () {
      var result = call.apply(null, arguments);
      if (result instanceof Error) throw result;
      return result;
    };
  });
});
