#pragma once

// Symbols of the control module that a host or a test may use: the entry
// points and the classes of the component layer. Everything else in the
// module is hidden.
#define KIV_AX_EXPORT __attribute__((visibility("default")))
