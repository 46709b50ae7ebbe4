// The random-number sequence and its seeding, including the keyboard prompt.
#include "input/key_ring.h"
#include "numbers/random.h"
#include "numbers_fixture.h"
#include "screen/image.h"
#include "screen/screen_dump.h"
#include "screen/screen_init.h"

namespace {

// Resetting rnd_state before each test makes every test see the same sequence from start-up.
class RandomTest : public NumbersTest {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    rnd_state = rnd_initial_state;
  }
};

TEST_F(RandomTest, FirstNumberAfterStartUpAndRepeat) {
  // With the second argument false, the call advances the sequence. With true, an argument of 0
  // returns the last number again.
  const float first = random_next(0, false);
  EXPECT_FLOAT_EQ(first, 0.7055475f);
  EXPECT_EQ(random_next(0, true), first) << "0 repeats the last number";
  EXPECT_EQ(random_next(0, true), first);
  const float second = random_next(1, true);
  EXPECT_NE(second, first);
  const float third = random_next(5, true);
  EXPECT_NE(third, second) << "any x > 0 advances";
  EXPECT_EQ(random_next(0, true), third);
}

TEST_F(RandomTest, NumbersStayInTheUnitInterval) {
  for (int k = 0; k < 10'000; ++k) {
    const float v = random_next(0, false);
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

// A negative argument reseeds from that argument, so -3 always gives the same number and the same
// continuation. A different negative argument gives a different number.
TEST_F(RandomTest, NegativeArgumentReseedsTheSameWayEveryTime) {
  const float a = random_next(-3, true);
  const float a_next = random_next(1, true);
  random_next(1, true);
  EXPECT_EQ(random_next(-3, true), a);
  EXPECT_EQ(random_next(1, true), a_next);
  EXPECT_FLOAT_EQ(a, 0.96332568f);
  EXPECT_NE(random_next(-4, true), a);
}

TEST_F(RandomTest, SeedingFromANumber) {
  random_seed(RandomSeedKind::reset, 42.0);
  const float a = random_next(1, true);
  random_next(1, true);
  random_seed(RandomSeedKind::reset, 42.0);
  EXPECT_EQ(random_next(1, true), a) << "reset restarts the same sequence";

  // 42.0 is 0x4045000000000000: high word 0x40450000, folded 0x4045.
  random_seed(RandomSeedKind::reset, 42.0);
  // The reset kind sets the state to the folded word shifted up a byte: 0x4045 × 256 = 0x404500.
  EXPECT_EQ(rnd_state, 0x404500u);
  rnd_state = 0x1234AB;
  random_seed(RandomSeedKind::number, 42.0);
  // The number kind puts the folded word in the upper bits and keeps the old low byte 0xAB.
  EXPECT_EQ(rnd_state, 0x4045ABu) << "the number kind keeps the state's low byte";
}

// Queues each character as a key press so the prompt can read it.
void type(const char* text) {
  for (const char* c = text; *c; ++c) ring_put(uint8_t(*c), 0);
}

TEST_F(RandomTest, AskedSeedIsReadFromTheKeyboardWithEcho) {
  screen_init();
  key_ring_reset();
  rnd_state = 0x0000CD;
  // The x is removed by the backspace, leaving 123. That is stored as 123 × 256 plus the kept low
  // byte 0xCD.
  type("12x\b3\r");
  random_seed(RandomSeedKind::ask, 0);
  EXPECT_EQ(rnd_state, uint32_t(123 * 256 + 0xCD));
  EXPECT_EQ(screen_row_text(dest_image.get(), 1).substr(0, 43),
            "Random-number seed (-32768 to 32767)? 123  ");

  // Out of range, then a negative number.
  type("40000\r-2\r");
  random_seed(RandomSeedKind::ask, 0);
  // 40000 is outside -32768..32767 and is refused. -2 is then taken as the 16-bit 0xFFFE, shifted
  // up a byte, with 0xCD kept.
  EXPECT_EQ(rnd_state, uint32_t(0xFFFE * 256 + 0xCD));
  EXPECT_EQ(screen_row_text(dest_image.get(), 3).substr(0, 15), "Redo from start");
}

}  // namespace
