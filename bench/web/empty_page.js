// Loads the empty module through the page's loader and says so in a line,
// as the page does once its module is ready.
"use strict";
morvelinLoading.then(() => {
  document.getElementById("status").textContent = "Press a key or click to start";
  window.morvelin = { state: "gate" };
});
