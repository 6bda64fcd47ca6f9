// The floor for a key's echo: a key handler that writes the key into the
// document, with no module, no Asyncify and no console in between.
"use strict";
window.morvelin = { state: "running" };
document.addEventListener("keydown", (event) => {
  event.preventDefault();
  document.getElementById("cell").textContent = event.key;
});
