// The browser's decimal separator, taken in a worker: Intl's first use
// loads the language's data, which on a busy machine holds a thread for a
// hundred milliseconds and more; here it holds this one, not the page's.
import { decimalSeparator } from "./page.js";

postMessage(decimalSeparator(navigator.language));
