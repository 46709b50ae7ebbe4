// The wait for a key: a sleep that the key ring's writer, the checkpoint's raisers and the
// start of shutdown end.
#include "input/key_wait.h"

#include "core/output_flush.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "input/key_ring.h"

void key_wait(bool until_attention) {
  output_flush();  // what the program printed to files is there while it waits
  const uint32_t seen = program_wake.seen();
  if (key_ring_head() != key_ring_tail() || shutting_down.load(kRelaxed) ||
      (until_attention && (attention_pending.load(kRelaxed) != 0 || error_is_pending()))) {
    return;
  }
  program_wait(seen, -1);
}
