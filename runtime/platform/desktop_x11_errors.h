// Quiet X error handling for the desktop connections of the network layer.
#pragma once

struct _XDisplay;

// Errors on this connection are ignored (a clipboard requestor that went away, a key the server
// refuses); errors on every other connection still go to the handler installed before ours.
void x11_errors_quiet(_XDisplay* display);
