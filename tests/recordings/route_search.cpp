/*
 * Plans a winning run by trying each key choice, no key included, on the kept states one frame at
 * a time, with play_frame deciding what follows. The survivors of a frame form a layer, which
 * prune thins before it is stored. Nodes name their parent by index, so a stored layer must keep
 * its order; once a frame wins, keys_back_from follows those indices back to the start.
 */
#include "recordings/route_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace recordings {

namespace {

struct node {
  play_state state;
  std::int32_t parent;  // index into the previous layer, -1 for the start
  // The key read in the frame that led to this state.
  play_key key;
};

// How far a state got: stages count a hundred slices each.
double progress(const play_state& s) { return s.stage * 100.0 + s.track_pos; }

// The way a state stands, without how far along the track it is.
std::uint64_t standing_key(const play_state& s) {
  std::uint32_t speed_bits = 0;
  std::memcpy(&speed_bits, &s.run_speed, sizeof speed_bits);
  std::uint64_t k = speed_bits;
  // The offset keeps negative coordinates from wrapping in the unsigned cast.
  k = k * 31 + static_cast<std::uint64_t>(s.player_x1 + 1000);
  k = k * 1009 + static_cast<std::uint64_t>(s.player_y1 + 1000);
  k = k * 1009 + static_cast<std::uint64_t>(s.jump_base_y + 1000);
  k = k * 4 + (s.going_up ? 2u : 0u) + (s.jump_forbidden ? 1u : 0u);
  return k;
}

// Keeps the furthest state of each way of standing, then the `width` furthest of those.
std::vector<node> prune(std::vector<node> layer, std::size_t width) {
  std::unordered_map<std::uint64_t, std::size_t> best;
  std::vector<node> kept;
  for (const node& n : layer) {
    const std::uint64_t k = standing_key(n.state);
    auto it = best.find(k);
    if (it == best.end()) {
      // kept.size() is the index the node is about to get; later replacements happen in place, so
      // it stays valid.
      best.emplace(k, kept.size());
      kept.push_back(n);
    } else if (progress(n.state) > progress(kept[it->second].state)) {
      kept[it->second] = n;
    }
  }
  if (kept.size() > width) {
    // Only the split matters: the first `width` nodes are the furthest, in no particular order.
    std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(width), kept.end(),
                     [](const node& a, const node& b) { return progress(a.state) > progress(b.state); });
    kept.resize(width);
  }
  return kept;
}

std::vector<play_key> keys_back_from(const std::vector<std::vector<node>>& layers, std::int32_t index, play_key last) {
  std::vector<play_key> keys{last};
  // Stops before layer 0, whose start node holds no pressed key. A win on the third frame finds
  // layers 0 to 2 and gives three keys: layer 1, layer 2 and `last`.
  for (std::size_t layer = layers.size(); layer-- > 1 && index >= 0;) {
    const node& n = layers[layer][static_cast<std::size_t>(index)];
    keys.push_back(n.key);
    index = n.parent;
  }
  std::reverse(keys.begin(), keys.end());
  return keys;
}

}  // namespace

std::optional<std::vector<play_key>> find_winning_keys(const stage_blocks& blocks, const play_state& start,
                                                       const route_limits& limits) {
  std::vector<std::vector<node>> layers;
  layers.push_back({node{start, -1, play_key::none}});
  for (std::size_t frame = 0; frame < limits.max_frames && !layers.back().empty(); ++frame) {
    // Not to be used after the push_back below, which may move the layers.
    const std::vector<node>& current = layers.back();
    std::vector<node> next;
    next.reserve(current.size() * play_key_count);
    for (std::size_t i = 0; i < current.size(); ++i) {
      for (int k = 0; k < play_key_count; ++k) {
        const auto key = static_cast<play_key>(k);
        play_state s = current[i].state;
        const frame_end end = play_frame(blocks, s, key);
        if (end == frame_end::won) return keys_back_from(layers, static_cast<std::int32_t>(i), key);
        // With the default limit, a start at speed 0.1 may slow to 0.05, but the next slower key
        // gives 0 and is dropped.
        if (end != frame_end::playing || s.run_speed < limits.min_speed) continue;
        next.push_back(node{s, static_cast<std::int32_t>(i), key});
      }
    }
    layers.push_back(prune(std::move(next), limits.beam_width));
  }
  return std::nullopt;
}

}  // namespace recordings
