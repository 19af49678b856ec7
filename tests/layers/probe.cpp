// A file of one layer that includes one header (PROBE_HEADER): it builds only
// when that header's folder is below the layer's.
#include PROBE_HEADER

int layersProbe() { return 0; }
