// A use count shared between threads.
//
// CT_Counter is a 32-bit count that starts at 0 and changes by one with
// atomic increments and decrements, so it can be changed without holding the
// lock of whatever it counts. Every operation is one atomic instruction and
// is safe from any thread. Increments and decrements are ordered against each
// other (acquire-release), so the thread that sees the count drop to 0 also
// sees every write made before the other decrements.
//
// The count wraps modulo 2^32 like any unsigned 32-bit number; decrementing a
// count of 0 is a fault of the caller.
#pragma once

#include <atomic>
#include <cstdint>

class CT_Counter
{
public:
  CT_Counter() = default;
  CT_Counter(const CT_Counter&) = delete;
  CT_Counter& operator=(const CT_Counter&) = delete;

  // Adds one and returns the new count.
  uint32_t n_Increment() { return m_n_Count.fetch_add(1, std::memory_order_acq_rel) + 1; }
  // Subtracts one and returns the new count.
  uint32_t n_Decrement() { return m_n_Count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  uint32_t n_Get() const { return m_n_Count.load(std::memory_order_acquire); }

private:
  std::atomic<uint32_t> m_n_Count{0};
};
