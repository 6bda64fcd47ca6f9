// The reference module for the page's load time: nothing but an exported
// run function, built with the page's own flags and loader.
#include <emscripten.h>

extern "C" EMSCRIPTEN_KEEPALIVE int morvelin_run() { return 0; }
