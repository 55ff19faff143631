// cancellation.h - a caller's way to stop a long computation: asked now and then, from the thread
// doing the work, between steps that leave nothing half-written that matters.
#pragma once

namespace flexfit::math {

// What check() throws when the caller asked to stop; the computation's storage stays the
// caller's to free, and its outputs describe nothing.
struct Cancelled {};

// requested(context) answers whether to stop; none: the computation runs to its end. It belongs
// to one call: nothing is kept between calls or shared between threads.
struct Cancellation {
  bool (*requested)(void* context) = nullptr;
  void* context = nullptr;

  void check() const {
    if (requested != nullptr && requested(context)) throw Cancelled{};
  }
};

}  // namespace flexfit::math
