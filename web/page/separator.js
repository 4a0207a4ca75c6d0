// The decimal separator of a language, as the desktop takes the locale's:
// the decimal part of a number written the language's way. A language tag
// that Intl does not know gives its default language's.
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

// Run as the page's worker, it sends the browser's: Intl's first use loads
// the language's data, which on a busy machine holds a thread for a hundred
// milliseconds and more; here it holds this one, not the page's. The page
// itself imports this file only for the function, and so does the build.
if (typeof WorkerGlobalScope !== "undefined" && globalThis instanceof WorkerGlobalScope) {
  postMessage(decimalSeparator(navigator.language));
}
