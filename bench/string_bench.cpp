// The common string paths of the program code, each as one statement would run them: make the
// values, consume them, release the statement's temporaries.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/core/number_text.h"
#include "runtime/core/strings.h"

namespace {

constexpr char sixty_four[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A temporary of `length` bytes, as an expression's result would be.
rt::string_desc* fresh_temporary(std::int32_t length) {
  rt::string_desc* t = rt::string_new(length, true);
  std::memcpy(t->data, sixty_four, static_cast<std::size_t>(length));
  return t;
}

// v = <temporary>: the variable takes the temporary's bytes over.
void assign_from_temporary(benchmark::State& state) {
  rt::init_strings();
  const auto length = static_cast<std::int32_t>(state.range(0));
  rt::string_desc* v = rt::string_new(0, false);
  const std::int32_t mark = rt::temporaries_mark();
  for (auto _ : state) {
    rt::string_assign(v, fresh_temporary(length));
    rt::release_temporaries(mark);
    benchmark::DoNotOptimize(v->data);
  }
}
BENCHMARK(assign_from_temporary)->Arg(8)->Arg(64);

// v = v2 + "literal": a join into a new temporary, then assigned.
void join(benchmark::State& state) {
  rt::init_strings();
  rt::string_desc* left = rt::string_assign(rt::string_new(0, false), fresh_temporary(16));
  rt::string_desc* v = rt::string_new(0, false);
  const std::int32_t mark = rt::temporaries_mark();
  for (auto _ : state) {
    rt::string_assign(v, rt::string_concat(left, rt::string_from_literal("Your score Was - ", 17)));
    rt::release_temporaries(mark);
    benchmark::DoNotOptimize(v->data);
  }
}
BENCHMARK(join);

// MID$ of a temporary: the cut is made in the temporary's own bytes.
void substring_of_temporary(benchmark::State& state) {
  rt::init_strings();
  const std::int32_t mark = rt::temporaries_mark();
  for (auto _ : state) {
    rt::string_desc* cut = rt::substring(fresh_temporary(64), 5, 10, true);
    benchmark::DoNotOptimize(cut->data);
    rt::release_temporaries(mark);
  }
}
BENCHMARK(substring_of_temporary);

// The game's score and time: number_to_text of a single.
void single_to_text(benchmark::State& state) {
  rt::init_strings();
  const std::int32_t mark = rt::temporaries_mark();
  const float values[] = {0.0f, 3.0f, 125.0f, 86399.95f, 0.05494505f, 12345678.0f, -42.5f, 1.0f / 3.0f};
  std::size_t i = 0;
  for (auto _ : state) {
    rt::string_desc* text = rt::number_to_text(values[i++ % 8]);
    benchmark::DoNotOptimize(text->data);
    rt::release_temporaries(mark);
  }
}
BENCHMARK(single_to_text);

// One print item as the program code builds it: a variable, the number's text and a space
// joined and assigned into it, then the variable freed.
void print_item_of_a_number(benchmark::State& state) {
  rt::init_strings();
  const std::int32_t mark = rt::temporaries_mark();
  float score = 0;
  for (auto _ : state) {
    rt::string_desc* item = rt::string_new(0, false);
    rt::string_assign(item, rt::string_concat(rt::number_to_text(score), rt::one_space_string));
    benchmark::DoNotOptimize(item->data);
    rt::string_free(item);
    rt::release_temporaries(mark);
    score += 1;
  }
}
BENCHMARK(print_item_of_a_number);

}  // namespace
