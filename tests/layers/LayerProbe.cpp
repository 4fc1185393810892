// Compiled only by the layer probes: whether this include resolves shows
// which layers a layer's sources can see.
#include QVX_PROBE_HEADER
