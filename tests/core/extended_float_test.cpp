// extended_float against the machine's own 80-bit long double: the same operands through both,
// the results compared bit for bit. Seeded random operands of every kind the arithmetic can meet
// (ordinary, huge, tiny, denormal, zeros, infinities, NaNs) and the hostile pairs built on purpose:
// exact halves of a last place, products that land on a tie, sums that cancel, quotients near
// one, and conversions at the edges of float, double and the integers.
//
// The comparison needs a long double that is the 80-bit format (x86); elsewhere it is skipped.
#include "runtime/core/extended_float.h"
#include "runtime/process/program_floating_point.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rt::extended_float;

constexpr std::uint16_t sign_bit = extended_float::sign_bit;
constexpr int bias = extended_float::exponent_bias;
constexpr std::uint64_t integer_bit = extended_float::integer_bit;

// How many operand pairs (or operands) each family gives each operation.
constexpr int draws_per_family = 40000;

long double native(extended_float value) {
  long double result = 0;  // the significand, then the sign-and-exponent word
  const std::uint64_t significand = value.significand();
  const std::uint16_t sign_exponent = value.sign_exponent();
  std::memcpy(&result, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&result) + 8, &sign_exponent, 2);
  return result;
}

extended_float soft(long double value) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, &value, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return extended_float::from_bits(sign_exponent, significand);
}

std::string hex(extended_float value) {
  std::ostringstream text;
  text << std::hex << value.sign_exponent() << ':' << value.significand();
  return text.str();
}

bool same_bits(extended_float left, extended_float right) {
  return left.sign_exponent() == right.sign_exponent() && left.significand() == right.significand();
}

template <class T>
std::uint64_t bits_of(T value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

// The program thread's floating-point set-up: 64-bit precision, rounding to nearest.
void use_program_thread_precision() { rt::use_extended_precision(); }

// Operands of every kind, from one seeded generator.
class operand_source {
 public:
  explicit operand_source(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool coin() { return (random_() & 1) != 0; }
  std::uint16_t sign() { return coin() ? sign_bit : 0; }

  extended_float normal(int low_exponent, int high_exponent) {
    return extended_float::from_bits(static_cast<std::uint16_t>(sign() | between(low_exponent, high_exponent)),
                                     integer_bit | bits());
  }
  // Significands with few bits set at the bottom or top, where carries and ties gather.
  std::uint64_t patterned_significand() {
    switch (between(0, 3)) {
      case 0: return integer_bit;
      case 1: return ~std::uint64_t{0};
      case 2: return integer_bit | (bits() & 0xFF);
      default: return ~std::uint64_t{0} << between(0, 63);
    }
  }
  extended_float denormal() { return extended_float::from_bits(sign(), (bits() & ~integer_bit) >> between(0, 63)); }
  extended_float nan() {
    const std::uint64_t payload = bits() >> 2;
    const std::uint64_t quiet = coin() ? extended_float::quiet_bit : 0;
    return extended_float::from_bits(sign() | 0x7FFF, integer_bit | quiet | (payload == 0 && quiet == 0 ? 1 : payload));
  }
  extended_float special() {
    switch (between(0, 7)) {
      case 0: return extended_float::from_bits(sign(), 0);                     // zeros
      case 1: return extended_float::from_bits(sign() | 0x7FFF, integer_bit);  // infinities
      case 2: return nan();
      case 3: return extended_float::from_bits(sign() | 0x7FFE, ~std::uint64_t{0});  // largest
      case 4: return extended_float::from_bits(sign() | 1, integer_bit);             // smallest normal
      case 5: return extended_float::from_bits(sign(), 1);                           // smallest denormal
      case 6: return denormal();
      default: return extended_float::from_bits(sign() | between(1, 0x7FFE), patterned_significand());
    }
  }
  // What the game computes with: floats of its coordinates and small whole numbers.
  extended_float game_value() {
    if (coin()) return extended_float(between(-1000, 1000));
    return extended_float(std::uniform_real_distribution<float>(-700.0f, 700.0f)(random_) / (coin() ? 1.0f : 64.0f));
  }
  extended_float any() {
    switch (between(0, 5)) {
      case 0: return normal(1, 0x7FFE);
      case 1: return normal(bias - 80, bias + 80);
      case 2: return special();
      case 3: return game_value();
      case 4: return normal(1, 130);  // results there become denormal
      default: return normal(0x7FFE - 130, 0x7FFE);
    }
  }

 private:
  std::mt19937_64 random_;
};

struct operand_pair {
  extended_float left, right;
};

// The pair families: each names its hostile arrangement.
struct pair_family {
  const char* name;
  std::function<operand_pair(operand_source&)> draw;
};

std::vector<pair_family> pair_families() {
  return {
      {"any with any",
       [](operand_source& s) {
         return operand_pair{s.any(), s.any()};
       }},
      {"near exponents",
       [](operand_source& s) {
         const extended_float a = s.normal(bias - 4, bias + 4);
         const int exponent = (a.sign_exponent() & 0x7FFF) + s.between(-70, 70);
         return operand_pair{a,
                             extended_float::from_bits(static_cast<std::uint16_t>(s.sign() | exponent),
                                                       s.coin() ? integer_bit | s.bits() : s.patterned_significand())};
       }},
      {"half a last place apart",
       // The right operand is half of the left's last place, a little more or a little less, so that
       // the sum or difference lands on (or next to) a tie.
       [](operand_source& s) {
         const extended_float a = s.normal(100, 0x7FFE - 100);
         const int exponent = (a.sign_exponent() & 0x7FFF) - 64 + s.between(-1, 0);
         const std::uint64_t significand = integer_bit | (s.coin() ? 0 : (s.coin() ? 1 : s.bits() >> 40));
         return operand_pair{a,
                             extended_float::from_bits(static_cast<std::uint16_t>(s.sign() | exponent), significand)};
       }},
      {"cancelling",
       // Nearly equal magnitudes: their difference keeps few bits.
       [](operand_source& s) {
         const extended_float a = s.normal(1, 0x7FFE);
         const std::uint64_t nudge = s.bits() >> s.between(1, 63);
         std::uint16_t sign_exponent = static_cast<std::uint16_t>(a.sign_exponent() ^ (s.coin() ? sign_bit : 0));
         std::uint64_t significand = a.significand() + (s.coin() ? nudge : 0) - (s.coin() ? nudge : 0);
         if ((significand & integer_bit) == 0) significand |= integer_bit;
         if (s.coin()) sign_exponent = static_cast<std::uint16_t>(sign_exponent + s.between(-1, 1));
         if ((sign_exponent & 0x7FFF) == 0 || (sign_exponent & 0x7FFF) == 0x7FFF) sign_exponent = a.sign_exponent();
         return operand_pair{a, extended_float::from_bits(sign_exponent, significand)};
       }},
      {"product on a tie",
       // Odd significands of 33 and 32 bits: a product of 65 bits ends in a half.
       [](operand_source& s) {
         const std::uint64_t a = (s.bits() >> 31) | (std::uint64_t{1} << 32) | 1;
         const std::uint64_t b = (s.bits() >> 32) | (std::uint64_t{1} << 31) | 1;
         return operand_pair{extended_float::from_bits(
                                 static_cast<std::uint16_t>(s.sign() | s.between(bias - 200, bias + 200)), a << 31),
                             extended_float::from_bits(
                                 static_cast<std::uint16_t>(s.sign() | s.between(bias - 200, bias + 200)), b << 32)};
       }},
      {"into the denormals",
       [](operand_source& s) {
         return operand_pair{s.coin() ? s.denormal() : s.normal(1, 70),
                             s.coin() ? s.normal(bias - 70, bias + 5) : s.denormal()};
       }},
      {"towards overflow",
       [](operand_source& s) {
         return operand_pair{s.normal(0x7FFE - 70, 0x7FFE), s.normal(bias - 5, bias + 70)};
       }},
      {"quotients near one",
       [](operand_source& s) {
         const extended_float a = s.normal(bias - 3, bias + 3);
         const std::uint64_t nudge = s.bits() >> s.between(40, 63);
         return operand_pair{
             a, extended_float::from_bits(a.sign_exponent() ^ s.sign(), (a.significand() - nudge) | integer_bit)};
       }},
      {"specials",
       [](operand_source& s) {
         return operand_pair{s.special(), s.special()};
       }},
      {"NaNs that differ in sign or quietness only",
       [](operand_source& s) {
         const extended_float a = s.nan();
         const std::uint16_t sign = s.sign();
         const std::uint64_t quiet = s.coin() ? extended_float::quiet_bit : 0;
         return operand_pair{a, extended_float::from_bits(a.sign_exponent() ^ sign, a.significand() ^ quiet)};
       }},
      {"game values",
       [](operand_source& s) {
         return operand_pair{s.game_value(), s.game_value()};
       }},
  };
}

class ExtendedFloatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!rt::long_double_is_extended) GTEST_SKIP() << "long double is not the 80-bit format here";
    use_program_thread_precision();
  }
};

TEST_F(ExtendedFloatTest, ArithmeticGivesTheBitsOfLongDouble) {
  const struct {
    const char* name;
    extended_float (*in_software)(extended_float, extended_float);
    long double (*in_hardware)(long double, long double);
  } operations[] = {
      {"+", [](extended_float a, extended_float b) { return a + b; },
       [](long double a, long double b) { return a + b; }},
      {"-", [](extended_float a, extended_float b) { return a - b; },
       [](long double a, long double b) { return a - b; }},
      {"*", [](extended_float a, extended_float b) { return a * b; },
       [](long double a, long double b) { return a * b; }},
      {"/", [](extended_float a, extended_float b) { return a / b; },
       [](long double a, long double b) { return a / b; }},
      {"+=", [](extended_float a, extended_float b) { return a += b; },
       [](long double a, long double b) { return a += b; }},
  };
  std::uint64_t seed = 1;
  for (const pair_family& family : pair_families()) {
    for (const auto& operation : operations) {
      operand_source source(seed++);
      int failures = 0;
      for (int draw = 0; draw < draws_per_family; ++draw) {
        const operand_pair pair = family.draw(source);
        const extended_float got = operation.in_software(pair.left, pair.right);
        const extended_float expected = soft(operation.in_hardware(native(pair.left), native(pair.right)));
        if (!same_bits(got, expected) && failures++ < 3) {
          ADD_FAILURE() << family.name << ": " << hex(pair.left) << ' ' << operation.name << ' ' << hex(pair.right)
                        << " gives " << hex(got) << ", long double " << hex(expected);
        }
      }
      EXPECT_EQ(failures, 0) << operation.name << " on " << family.name;
    }
  }
}

TEST_F(ExtendedFloatTest, ComparisonsAnswerAsLongDouble) {
  std::uint64_t seed = 100;
  for (const pair_family& family : pair_families()) {
    operand_source source(seed++);
    int failures = 0;
    for (int draw = 0; draw < draws_per_family; ++draw) {
      operand_pair pair = family.draw(source);
      if (source.between(0, 7) == 0) pair.right = pair.left;  // equal operands, NaNs included
      if (source.between(0, 15) == 0) {                       // zeros of both signs
        pair.left = extended_float::from_bits(source.sign(), 0);
        pair.right = extended_float::from_bits(source.sign(), 0);
      }
      const extended_float a = pair.left, b = pair.right;
      const long double x = native(a), y = native(b);
      const bool answers[][2] = {{a < b, x < y},   {a <= b, x <= y}, {a > b, x > y},
                                 {a >= b, x >= y}, {a == b, x == y}, {a != b, x != y}};
      for (const auto& answer : answers) {
        if (answer[0] != answer[1] && failures++ < 3) {
          ADD_FAILURE() << family.name << ": " << hex(a) << " against " << hex(b);
        }
      }
    }
    EXPECT_EQ(failures, 0) << family.name;
  }
}

// Values at the edges a conversion to float or double meets: the largest finite number and the
// rounding boundary above it, the smallest normal and denormal and the halves between denormals,
// values halfway between two neighbours (and one extended last place to either side).
extended_float near_format_edge(operand_source& s, int fraction_bits, int max_exponent, int min_exponent) {
  const int places = fraction_bits + 1;  // significant bits of the format
  int exponent;
  switch (s.between(0, 4)) {
    case 0: exponent = max_exponent - 1 + s.between(-1, 1); break;           // top of the range
    case 1: exponent = min_exponent - 1 + s.between(-places - 2, 2); break;  // denormal range
    case 2: exponent = s.between(min_exponent - places - 3, max_exponent + 1); break;
    case 3: exponent = s.between(-3, 3); break;
    default: exponent = min_exponent - places - s.between(0, 2); break;  // below the smallest
  }
  // A significand that is a neighbour of a format value plus (nearly) half a place.
  std::uint64_t significand = integer_bit | s.bits();
  const int cut = 64 - places;
  significand &= ~std::uint64_t{0} << cut;
  if (s.coin()) significand |= std::uint64_t{1} << (cut - 1);          // exactly half
  if (s.coin()) significand += s.coin() ? 1 : std::uint64_t(-1);       // one extended last place off
  if (s.coin()) significand = ~std::uint64_t{0} << s.between(0, cut);  // all ones: the carry ripples
  if ((significand & integer_bit) == 0) significand |= integer_bit;
  return extended_float::from_bits(static_cast<std::uint16_t>(s.sign() | (exponent + bias)), significand);
}

TEST_F(ExtendedFloatTest, ConversionsToFloatAndDoubleRoundAsLongDouble) {
  operand_source source(200);
  int failures = 0;
  for (int draw = 0; draw < 8 * draws_per_family; ++draw) {
    extended_float value;
    switch (draw % 4) {
      case 0: value = near_format_edge(source, 23, 128, -126); break;
      case 1: value = near_format_edge(source, 52, 1024, -1022); break;
      case 2: value = source.any(); break;
      default: value = source.special(); break;
    }
    const float as_float = value;
    const double as_double = value;
    const long double x = native(value);
    if (bits_of(as_float) != bits_of(static_cast<float>(x)) && failures++ < 3) {
      ADD_FAILURE() << hex(value) << " as float: " << std::hex << bits_of(as_float) << ", long double gives "
                    << bits_of(static_cast<float>(x));
    }
    if (bits_of(as_double) != bits_of(static_cast<double>(x)) && failures++ < 3) {
      ADD_FAILURE() << hex(value) << " as double: " << std::hex << bits_of(as_double) << ", long double gives "
                    << bits_of(static_cast<double>(x));
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(ExtendedFloatTest, ConversionsFromFloatDoubleAndIntegersAreExactAsLongDouble) {
  operand_source source(300);
  int failures = 0;
  const auto check = [&](const char* what, extended_float got, long double expected) {
    if (!same_bits(got, soft(expected)) && failures++ < 3) {
      ADD_FAILURE() << what << " gives " << hex(got) << ", long double " << hex(soft(expected));
    }
  };
  const std::int64_t integer_edges[] = {
      0, 1, -1, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN, INT64_MIN + 1, (std::int64_t{1} << 53) + 1};
  for (std::int64_t edge : integer_edges) {
    check("an int64 edge", extended_float(edge), static_cast<long double>(edge));
    check("a uint64 edge", extended_float(static_cast<std::uint64_t>(edge)),
          static_cast<long double>(static_cast<std::uint64_t>(edge)));
  }
  for (int draw = 0; draw < 4 * draws_per_family; ++draw) {
    // Every bit pattern of float and double: denormals, infinities and NaNs (signalling ones too).
    float f;
    const auto f_bits = static_cast<std::uint32_t>(source.bits() >> (source.coin() ? 32 : 40));
    std::memcpy(&f, &f_bits, sizeof f);
    check("a float", extended_float(f), static_cast<long double>(f));
    double d;
    const std::uint64_t d_bits = source.bits() >> (source.coin() ? 0 : 12);
    std::memcpy(&d, &d_bits, sizeof d);
    check("a double", extended_float(d), static_cast<long double>(d));
    const auto magnitude = static_cast<std::int32_t>(source.bits() >> source.between(33, 63));
    const std::int32_t i32 = source.coin() ? magnitude : -magnitude;
    check("an int32", extended_float(i32), static_cast<long double>(i32));
    const auto i64 = static_cast<std::int64_t>(source.bits() >> source.between(0, 63));
    check("an int64", extended_float(i64), static_cast<long double>(i64));
    const std::uint64_t u64 = source.bits() >> source.between(0, 63);
    check("a uint64", extended_float(u64), static_cast<long double>(u64));
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(ExtendedFloatTest, ConversionsToIntegersCutTowardsZeroAsLongDouble) {
  operand_source source(400);
  int failures = 0;
  for (int draw = 0; draw < 4 * draws_per_family; ++draw) {
    // Values within the integer's range (beyond it the conversion is not defined): whole numbers
    // and their neighbours, fractions of both signs, the ends of the range.
    extended_float value;
    switch (source.between(0, 3)) {
      case 0: value = extended_float(source.between(-100000, 100000)); break;
      case 1: value = source.normal(bias - 3, bias + 30); break;
      case 2: value = source.normal(bias - 70, bias - 1); break;
      default: value = extended_float(INT32_MAX - source.between(0, 2)) + (source.coin() ? 0.5f : 0.0f); break;
    }
    if (source.coin()) value = value * -1;
    const long double x = native(value);
    if (static_cast<std::int32_t>(value) != static_cast<std::int32_t>(x) && failures++ < 3) {
      ADD_FAILURE() << hex(value) << " as int32: " << static_cast<std::int32_t>(value);
    }
    const extended_float wide = value * extended_float(std::int64_t{1} << source.between(0, 31));
    if (static_cast<std::int64_t>(wide) != static_cast<std::int64_t>(native(wide)) && failures++ < 3) {
      ADD_FAILURE() << hex(wide) << " as int64: " << static_cast<std::int64_t>(wide);
    }
  }
  // -2^63 is in range; out of range (or NaN) gives the integer indefinite.
  EXPECT_EQ(static_cast<std::int64_t>(extended_float(INT64_MIN)), INT64_MIN);
  EXPECT_EQ(static_cast<std::int32_t>(extended_float(3e9)), INT32_MIN);
  EXPECT_EQ(static_cast<std::int32_t>(extended_float(std::numeric_limits<double>::quiet_NaN())), INT32_MIN);
  EXPECT_EQ(failures, 0);
}

TEST_F(ExtendedFloatTest, FloorAndConversionToLongDoubleGiveTheBitsOfLongDouble) {
  operand_source source(500);
  int failures = 0;
  for (int draw = 0; draw < 4 * draws_per_family; ++draw) {
    extended_float value;
    switch (source.between(0, 3)) {
      case 0: value = source.any(); break;
      case 1: value = source.normal(bias - 2, bias + 66); break;  // whole, fractional, all-fraction
      case 2: value = extended_float(source.between(-1000, 1000)) + (source.coin() ? 0.0f : 0.5f); break;
      default:
        value = extended_float::from_bits(static_cast<std::uint16_t>(source.sign() | source.between(bias, bias + 63)),
                                          ~std::uint64_t{0} << source.between(0, 63));  // carries into the exponent
    }
    const extended_float got = rt::floor(value);
    const extended_float expected = soft(std::floor(native(value)));
    if (!same_bits(got, expected) && failures++ < 3) {
      ADD_FAILURE() << "floor " << hex(value) << " gives " << hex(got) << ", long double " << hex(expected);
    }
    if (!same_bits(soft(static_cast<long double>(value)), value) && failures++ < 3) {
      ADD_FAILURE() << hex(value) << " changes as long double";
    }
  }
  EXPECT_EQ(failures, 0);
}

// The game's own expressions, written once for both types: float and int operands mixed in as the
// listing mixes them, results stored into floats and passed on as doubles.
template <class E>
std::vector<double> game_expressions(float x, float y, float depth, float speed, int lane) {
  using std::floor;  // long double's; extended_float's is found beside its type
  const E dx = x - E(64);
  return {
      static_cast<float>((E(x) + dx) / depth + 320),
      static_cast<float>((E(y) + 30) / (E(depth) + 1) + 240),
      static_cast<float>(E(lane) * 128 - 384),
      static_cast<float>(E(lane) * 24 + 240 - E(lane) * 100),
      static_cast<float>(E(speed) + 0.05f),
      static_cast<float>(E(x) - 0.05f),
      static_cast<double>(E(x) * 2 + 50),
      static_cast<double>(E(y) * 2 + E(speed) * 50),
      static_cast<float>(5 - E(depth)),
      static_cast<float>(floor(E(speed) * 5)),
      static_cast<double>(static_cast<int>(floor((E(x) - 50) / 10))),
      static_cast<double>(E(x) < y),
      static_cast<double>(y > E(x) - 64),
      static_cast<double>(E(x) - 30 < E(y) + 10),
      static_cast<double>(E(depth) == depth),
  };
}

TEST_F(ExtendedFloatTest, GameExpressionsMatchLongDouble) {
  operand_source source(600);
  std::uniform_real_distribution<float> coordinate(-800.0f, 800.0f), small(-1.0f, 1.0f);
  std::mt19937 random(601);
  int failures = 0;
  for (int draw = 0; draw < draws_per_family; ++draw) {
    const float x = coordinate(random), y = coordinate(random), depth = small(random) * 12, speed = small(random);
    const int lane = source.between(-10, 10);
    const std::vector<double> got = game_expressions<extended_float>(x, y, depth, speed, lane);
    const std::vector<double> expected = game_expressions<long double>(x, y, depth, speed, lane);
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (bits_of(got[i]) != bits_of(expected[i]) && failures++ < 3) {
        ADD_FAILURE() << "expression " << i << " at x " << x << " y " << y << " depth " << depth << " speed " << speed
                      << ": " << got[i] << ", long double " << expected[i];
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
