#pragma once
// Milliseconds since the system started, truncated to 32 bits (wraps after about 49 days).

#include <chrono>
#include <cstdint>

inline uint32_t TickCount()
{
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}
