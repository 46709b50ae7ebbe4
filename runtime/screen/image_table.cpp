// The ImageTable with its free stack, the image references and the PageTable.
#include <cstdlib>
#include <cstring>

#include "errors/errors.h"
#include "screen/image.h"

// Keeps every Image record in fixed blocks reached through a directory, so records never move, and
// hands out slots from a stack of released ones before never-used ones. It also holds the three
// image references and the PageTable. image_table_init must run before any other call here: it
// destroys images left from an earlier start-up, zeroes every record, reserves slots 0 and 1 and
// points all three references at slot 0.
ImageRef dest_image;
ImageRef source_image;
ImageRef visible_image;

int32_t* PageTable = nullptr;
uint32_t page_table_length = 0;
int32_t active_page = 0;
int32_t screen_is_image = 0;
int32_t tall_text_auto = 0;
int32_t pending_text_cols = -1;
int32_t pending_text_rows = -1;
int32_t pending_text_font = -1;

namespace {

// Blocks of kImageTableStep records; the directory has room for far more images than memory.
constexpr uint32_t kMaxBlocks = 16384;
// Block b holds slots b*kImageTableStep up to (b+1)*kImageTableStep-1; blocks stay allocated
// across start-ups.
Image* blocks[kMaxBlocks];
uint32_t capacity = 0;
// slots_used counts slots ever handed out and never exceeds capacity, the count of records
// allocated.
uint32_t slots_used = 0;

int32_t* free_stack = nullptr;
uint32_t free_capacity = 0;
uint32_t free_count = 0;

constexpr int32_t kTableGrowFailed = 502;
constexpr int32_t kFreeStackGrowFailed = 503;

bool table_grow() {
  const uint32_t block = capacity / kImageTableStep;
  if (block >= kMaxBlocks) return false;
  // A block kept from an earlier start-up is reused instead of allocated again.
  if (!blocks[block]) {
    blocks[block] = static_cast<Image*>(std::calloc(kImageTableStep, sizeof(Image)));
    if (!blocks[block]) return false;
  }
  capacity += kImageTableStep;
  return true;
}

}  // namespace

void ImageRef::set(int32_t new_slot) {
  // The pointer is stored last with release, so a reader that acquires it also sees the record as
  // it was built.
  slot.store(new_slot, std::memory_order_relaxed);
  image.store(image_at(new_slot), std::memory_order_release);
}

void image_table_init() {
  // A second start-up (tests run several in one process) gives back what the old images owned.
  for (uint32_t slot = 0; slot < slots_used; ++slot) {
    if (image_at(int32_t(slot))->in_use) image_destroy(int32_t(slot));
  }
  // Zeroing runs after the destroy loop, which reads the old in_use flags.
  for (uint32_t b = 0; b < capacity / kImageTableStep; ++b) {
    std::memset(static_cast<void*>(blocks[b]), 0, sizeof(Image) * kImageTableStep);
  }
  slots_used = 0;
  free_count = 0;
  if (capacity == 0 && !table_grow()) raise_error(kTableGrowFailed);
  if (!free_stack) {
    free_stack = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * kImageTableStep));
    if (!free_stack) raise_error(kFreeStackGrowFailed);
    free_capacity = kImageTableStep;
  }
  // Slots 0 and 1 are taken for good, so no handle is ever 0 or -1.
  for (int i = 0; i < 2; ++i) image_at(image_slot_take())->in_use = 0;

  if (!PageTable) {
    PageTable = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
    if (!PageTable) raise_error(kTableGrowFailed);
  }
  PageTable[0] = 0;
  page_table_length = 1;
  active_page = 0;
  screen_is_image = 0;
  pending_text_cols = pending_text_rows = pending_text_font = -1;
  // Slot 0 is a zeroed record that is not in use; all three references start on it.
  dest_image.set(0);
  source_image.set(0);
  visible_image.set(0);
}

Image* image_at(int32_t slot) {
  const auto s = uint32_t(slot);
  // No bounds check; e.g. slot 4097 is record 1 of block 1.
  return &blocks[s / kImageTableStep][s % kImageTableStep];
}

uint32_t image_slot_count() {
  return slots_used;
}

bool image_slot_live(int32_t slot) {
  return slot >= 0 && uint32_t(slot) < slots_used && image_at(slot)->in_use;
}

int32_t image_slot_take() {
  int32_t slot;
  if (free_count > 0) {
    // The last released slot comes back first, so a freed handle is the next one handed out.
    slot = free_stack[--free_count];
  } else {
    if (slots_used == capacity) {
      if (!table_grow()) {
        raise_error(kTableGrowFailed);
        return 0;
      }
      // Records never move, so the cached pointers of the references stay valid as they are.
    }
    slot = int32_t(slots_used++);
  }
  image_at(slot)->in_use = 1;
  return slot;
}

int32_t image_slot_release(int32_t slot) {
  // A second release of the same slot returns 0, so no slot enters the free stack twice.
  if (slot < 0 || uint32_t(slot) >= slots_used || !image_at(slot)->in_use) return 0;
  if (free_count == free_capacity) {
    auto* grown = static_cast<int32_t*>(
        std::realloc(free_stack, sizeof(int32_t) * (free_capacity + kImageTableStep)));
    if (!grown) {
      raise_error(kFreeStackGrowFailed);
      return 0;
    }
    free_stack = grown;
    free_capacity += kImageTableStep;
  }
  // Zeroing clears in_use, which image_slot_live and the check above rely on.
  std::memset(static_cast<void*>(image_at(slot)), 0, sizeof(Image));
  free_stack[free_count++] = slot;
  return 1;
}

int32_t page_slot(int32_t page) {
  if (page < 0 || uint32_t(page) >= page_table_length) return 0;
  return PageTable[page];
}

bool page_table_lengthen(uint32_t length) {
  // Never shortens the table; entries beyond the old length start at 0, meaning no image.
  if (length <= page_table_length) return true;
  auto* grown = static_cast<int32_t*>(std::realloc(PageTable, sizeof(int32_t) * length));
  if (!grown) return false;
  std::memset(grown + page_table_length, 0, sizeof(int32_t) * (length - page_table_length));
  PageTable = grown;
  page_table_length = length;
  return true;
}
