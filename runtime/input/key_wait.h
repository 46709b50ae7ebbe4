// Sleeping until a key arrives, for the program's waits for a key.
#pragma once

// Sleeps until the key ring holds a key or shutdown has begun, and also, when
// until_attention is set, until a checkpoint is due (attention_pending): then the caller's
// statement end runs it. Returns at once when one of them already holds, and now and then
// without cause; the caller reads the key and loops as it would have polled.
void key_wait(bool until_attention);
