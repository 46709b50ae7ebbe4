// Quiet X error handling for our own side connections: the network layer's and the message box's.
#pragma once

struct _XDisplay;

// Errors on this connection are ignored (a clipboard requestor that went away, a key the server
// refuses); errors on every other connection still go to the handler installed before ours.
void x11_errors_quiet(_XDisplay* display);
// Errors on the connection reach the earlier handler again; called before it is closed, so that
// a later connection at the same address starts loud.
void x11_errors_loud(_XDisplay* display);
