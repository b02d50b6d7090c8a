// The hand-over of frames between the frame thread, which composes frames, and the window thread,
// which presents the most recent one: three frame slots and the moves between their states.
//
// A slot moves free -> being_composed -> ready -> displayed -> free; a composition that builds
// nothing puts its slot back (free, or ready as it was). Every move out of ready is a
// compare-and-exchange, so the frame thread taking the oldest ready slot for a new frame and the
// window thread choosing it for display can never both win. Only the functions here move slots.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rt {

enum class slot_state {
  free,            // holds no frame anybody wants: the frame thread may take it
  being_composed,  // the frame thread is writing a frame into it; nobody else reads its pixels
  ready,           // holds a finished frame that was never presented
  displayed,       // holds a frame the window thread presents (or presented last)
};

struct frame_slot {
  // Writers: the frame thread (free -> being_composed -> ready or free, ready -> being_composed)
  // and the window thread (ready -> displayed, ready or displayed -> free). Readers: both.
  std::atomic<slot_state> state{slot_state::free};
  // Writer: the frame thread when composition starts (and when it puts a slot back unchanged).
  // Readers: both threads.
  std::atomic<std::uint64_t> frame_number{0};
  // Written by the frame thread while the slot is being composed; read by the window thread only
  // after it saw the slot ready (the state store publishes them).
  std::uint32_t* pixels = nullptr;  // width * height words 0xAARRGGBB, row-major
  int width = 0;
  int height = 0;
  std::size_t capacity = 0;  // bytes allocated for pixels; grows, never shrinks
  // The rows changed_top to changed_bottom hold every pixel that differs from frame
  // `changes_since`, the frame built before this one; changes_since 0 when that is not known (every
  // row may differ). Lets the window thread bring a copy of that frame up to date row by row.
  std::uint64_t changes_since = 0;
  int changed_top = 0;
  int changed_bottom = -1;
  // The frame number of the palette picture, or of the text picture, the pixels hold as the
  // composer left them; 0 when they hold none of that kind. Frame thread only. On a cache line of
  // their own: the frame thread writes them on every pass, and on the line of the state words
  // those writes would keep taking the line away from the window thread's compare-and-exchange.
  alignas(64) std::uint64_t palette_picture = 0;
  std::uint64_t text_picture = 0;
};

extern frame_slot frame_slots[3];

// frame_number of the newest composition. Writer: the frame thread, at the end of every
// composition (publish_frame, put_back_slot). Reader: present_frame (window thread).
extern std::atomic<std::uint64_t> newest_frame;

// Returns the three slots to their start-up state: free, frame number 0, no pixels, size 0, no
// palette or text picture. Start-up and tests, while neither thread uses the slots.
void reset_frame_slots();

// ---- The frame thread's side ----

// A slot taken for composing frame `number`.
struct composing_slot {
  frame_slot* slot = nullptr;        // null: every slot was busy
  bool was_ready = false;            // it held a frame never presented
  std::uint64_t earlier_number = 0;  // the frame number it held before
};

// Takes a slot for frame `number`: the highest-numbered free slot, else the oldest ready one,
// moved to being_composed with `number` as its frame number. When the window thread takes the
// chosen ready slot for display first, the choice is made again (a few times at most).
composing_slot take_slot_for_composing(std::uint64_t number);

// The composition in `slot` is a finished frame: the slot becomes ready, its frame number the
// newest frame, and the window thread is woken to present it.
void publish_frame(frame_slot& slot);

// The composition in the taken slot built nothing: its `number` becomes the newest frame all the
// same (nothing newer is to be shown), and the slot goes free, or with `keep_its_frame` (it was
// ready with the newest frame built) back to ready with its earlier number, so that the window
// does not fall back to an older picture. The window thread is not woken.
void put_back_slot(const composing_slot& taken, std::uint64_t number, bool keep_its_frame);

// The most recent frame (ready or displayed, highest frame number) other than `except`; null when
// there is none. Frame thread: those slots only leave ready for displayed (same pixels), or for
// free once a newer frame is ready, so their pixels hold still while it reads them.
const frame_slot* most_recent_frame(const frame_slot* except);

// ---- The window thread's side ----

// What the presentation's choice sees of one frame slot.
struct slot_view {
  slot_state state = slot_state::free;
  std::uint64_t frame_number = 0;
};

struct slot_plan {
  int chosen = -1;            // slot to present, -1 = nothing to present
  bool newer = false;         // true: chosen is a ready slot that becomes displayed
  unsigned release_mask = 0;  // bit i: slot i (ready or displayed, older than chosen) is freed
};

// Chooses among the three slots: the ready slot with the highest frame number above the displayed
// slot's, else the displayed slot; with a newer choice every older ready or displayed slot is freed.
slot_plan plan_presentation(const slot_view (&slots)[3]);

struct presentation_choice {
  int slot = -1;       // the displayed slot to present, -1 = none
  bool newer = false;  // it became displayed just now
};

// Window thread: chooses the slot to present from frame_slots and moves the slots. The chosen
// ready slot becomes displayed by a compare-and-exchange (the frame thread may take the same
// ready slot for a new frame; then the choice is made again); older displayed slots become free,
// and so do older ready slots, each first held by a compare-and-exchange and its frame number
// checked again (the frame thread may have composed a newer frame in it meanwhile).
presentation_choice take_slot_for_presentation();

// Window thread: the frame the window shows, the displayed slot with the newest frame number;
// null when none is displayed. Its pixels and size hold still while this thread reads them: a
// slot leaves displayed only through this thread, and the frame thread never writes into one.
const frame_slot* shown_frame_slot();

}  // namespace rt
