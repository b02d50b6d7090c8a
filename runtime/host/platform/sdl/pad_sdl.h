// SDL's side of the game pads: SDL's game-controller events become the port's key reports
// (host_key_down and host_key_up) with the keys pad_keys.h chooses, each pad's controls as
// physical keys of their own above SDL's scan codes. Pads come and go while the game runs
// (hot-plug); several play at once, each with physical keys of its own.
//
// Mappings, later ones winning for the same pad: SDL's own database, the environment's
// SDL_GAMECONTROLLERCONFIG, then the player's mapping file (pad_options), all loaded before any
// pad opens.
//
// Window thread only.
#pragma once

#include <cstdint>

#include "runtime/host/input/pad_slots.h"

union SDL_Event;

namespace rt {

// The first physical key of the pads (the pads' table's, input/pad_slots.h): SDL's scan codes lie
// below it.
inline constexpr int sdl_first_pad_key = first_pad_key;
// The pads played at once; a further one stays unopened until one of these goes.
inline constexpr int sdl_pad_slots = pad_slot_count;

// Starts SDL's game controllers with the mappings in their order. The player's file may name a pad
// by the GUID SDL reports for it or as SDL's database writes it. A mapping file that cannot be
// taken (a folder or pipe in its place, unreadable, larger than 4 MiB) gets one line on standard
// error, and the other mappings serve. False when SDL's game controllers cannot start (the game
// then runs on the keyboard alone).
bool open_sdl_pads();

// Reports a pad event (a pad added or removed, a button, an axis) as key reports, at SDL's time
// `now_ms`; false for an event of another kind.
bool handle_sdl_pad_event(const SDL_Event& event, std::uint64_t now_ms);

// The auto-repeat of held controls at `now_ms`: the repeats due are reported, and the answer is
// how long the event loop may sleep until the next one (-1: nothing repeats, sleep on).
int repeat_sdl_pad_keys(std::uint64_t now_ms);

// Lets go of every pad's held keys and closes the pads.
void close_sdl_pads();

}  // namespace rt
