// Appended to the loader: the module is fetched and compiled from the
// moment the loader has run, while the page's own script is still loading.
// The page sets morvelinModuleArgument.page before the first run.
var morvelinModuleArgument = {};
var morvelinLoading =
    typeof WebAssembly === "object" ? createMorvelin(morvelinModuleArgument)
                                    : null;
