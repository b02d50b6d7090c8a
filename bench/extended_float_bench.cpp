// The program's extended-precision operations in software (extended_float) beside the same
// operations on the machine's long double, over a ring of operands of the sizes the game computes
// with (coordinates, depths, speeds). The view's projection, (x + dx) / depth + 320 stored as a
// float, is the expression the game computes most often.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <random>

#include "runtime/core/extended_float.h"

namespace {

constexpr std::size_t ring_size = 256;  // a power of two

template <class E>
std::array<E, ring_size> operands() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(0.1f, 700.0f);
  std::array<E, ring_size> ring{};
  for (E& operand : ring) operand = E(value(random));
  return ring;
}

template <class E, class Operation>
void run(benchmark::State& state, Operation operation) {
  const std::array<E, ring_size> ring = operands<E>();
  std::size_t i = 0;
  for (auto _ : state) {
    auto result = operation(ring[i], ring[(i + 1) & (ring_size - 1)]);
    benchmark::DoNotOptimize(result);
    i = (i + 1) & (ring_size - 1);
  }
}

template <class E>
void add(benchmark::State& state) {
  run<E>(state, [](E a, E b) { return a + b; });
}
template <class E>
void multiply(benchmark::State& state) {
  run<E>(state, [](E a, E b) { return a * b; });
}
template <class E>
void divide(benchmark::State& state) {
  run<E>(state, [](E a, E b) { return a / b; });
}
template <class E>
void compare(benchmark::State& state) {
  run<E>(state, [](E a, E b) { return a < b; });
}
template <class E>
void from_and_to_float(benchmark::State& state) {
  run<E>(state, [](E a, E) { return static_cast<float>(E(static_cast<float>(a)) + 1); });
}
template <class E>
void projection(benchmark::State& state) {
  run<E>(state, [](E x, E depth) { return static_cast<float>((x + -64) / static_cast<float>(depth) + 320); });
}

BENCHMARK(add<rt::extended_float>);
BENCHMARK(add<long double>);
BENCHMARK(multiply<rt::extended_float>);
BENCHMARK(multiply<long double>);
BENCHMARK(divide<rt::extended_float>);
BENCHMARK(divide<long double>);
BENCHMARK(compare<rt::extended_float>);
BENCHMARK(compare<long double>);
BENCHMARK(from_and_to_float<rt::extended_float>);
BENCHMARK(from_and_to_float<long double>);
BENCHMARK(projection<rt::extended_float>);
BENCHMARK(projection<long double>);

}  // namespace
