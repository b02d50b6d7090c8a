// One game: the set-up, the stage loop with its frames, the time played and the result screens.
#pragma once

#include "game/listing.h"

namespace game {

// Plays one game from "Start Game" to the return to the menu (which restores the screen).
void play_game();

// Seconds in a day: the seconds timer restarts at 0 at midnight.
inline constexpr ext seconds_per_day = 86400;

// The seconds from the timer reading `start` to the later reading `now`. A reading below the
// start was taken after the timer restarted at midnight, so a day is added; a game that spans
// midnight neither waits a whole day for its next frame nor measures a negative time.
inline ext seconds_between(float start, float now) {
  ext seconds = ext(now) - start;
  if (seconds < 0) seconds += seconds_per_day;
  return seconds;
}

}  // namespace game
