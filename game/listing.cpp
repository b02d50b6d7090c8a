/*
 * Implements the string variables, number conversions and checked arrays used by the procedures. A
 * string_var makes its descriptor on the first call of desc. A single_array gets bounds, strides
 * and zeroed storage from dim; later subscripts are rounded, checked and combined into an element
 * that points at a cell or, after an error, at nothing.
 */
#include "game/listing.h"

#include <cmath>
#include <cstring>

#include "runtime/runtime.h"

namespace game {

string_var::~string_var() { rt::string_free(desc_); }

rt::string_desc* string_var::desc() {
  if (desc_ == nullptr) desc_ = rt::string_new(0, false);
  return desc_;
}

string_var& string_var::operator=(rt::string_desc* value) {
  rt::string_assign(desc(), value);
  return *this;
}

rt::string_desc* chr(std::int32_t code) { return rt::char_to_string(code); }

ext whole(ext value) {
  using std::floor;  // long double's; extended_float's is found beside its type
  return floor(value);
}

std::int32_t whole_number(ext value) { return static_cast<std::int32_t>(rt::round_to_int(value)); }

void single_array::dim(std::initializer_list<std::int32_t> upper_bounds) {
  // With an error pending the array stays unmade.
  if (rt::error_pending()) return;
  dimensions_ = static_cast<int>(upper_bounds.size());
  size_ = 1;
  int d = 0;
  for (std::int32_t upper : upper_bounds) {
    count_[d++] = static_cast<std::uint32_t>(upper + 1);  // lower bound 0
    size_ *= static_cast<std::size_t>(upper + 1);
  }
  // Works back from the last dimension: track_grid's counts 107, 6, 6 give strides 36, 6, 1, so
  // (2, 3, 4) is element 72 + 18 + 4 = 94.
  for (d = dimensions_ - 1; d >= 0; --d) {
    stride_[d] = d == dimensions_ - 1 ? 1 : stride_[d + 1] * count_[d + 1];
  }
  // The array's descriptor names its data by a block record of the array kind.
  rt::block_record* record = rt::block_record_open();
  record->kind = rt::block_kind_array;
  data_ = static_cast<float*>(rt::static_alloc(size_ * sizeof(float)));
  std::memset(data_, 0, size_ * sizeof(float));
}

namespace {

// The offset of one subscript in its dimension, through check_index (error 9 when outside).
std::uint32_t subscript_offset(ext index, std::uint32_t count) {
  // Halves go to the even number: 2.5 selects element 2. A negative index becomes a huge unsigned
  // value in the cast below, so one upper limit covers both ends.
  const auto whole_index = static_cast<std::int32_t>(rt::round_to_int(index));
  return rt::check_index(static_cast<std::uint32_t>(whole_index), count);  // lower bound 0
}

}  // namespace

single_array::element single_array::operator()(ext i) {
  const std::uint32_t offset = subscript_offset(i, count_[0]);
  if (rt::error_pending() || data_ == nullptr) return element(nullptr);
  return element(data_ + offset);
}

single_array::element single_array::operator()(ext i, ext j, ext k) {
  const std::uint32_t oi = subscript_offset(i, count_[0]);
  const std::uint32_t oj = subscript_offset(j, count_[1]);
  const std::uint32_t ok = subscript_offset(k, count_[2]);
  // Tested before any address is formed, since a failed check leaves an offset that must not be
  // used.
  if (rt::error_pending() || data_ == nullptr) return element(nullptr);
  return element(data_ + oi * stride_[0] + oj * stride_[1] + ok * stride_[2]);
}

}  // namespace game
