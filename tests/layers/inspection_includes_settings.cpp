// Compiled as a file of the inspection layer, which may not use settings: the build must
// refuse it (the test velmora_layers_build_refuses).
#include "settings/settings_store.h"
