#pragma once
// Steps of a GUI test that must run inside a modal loop (a file dialog, a progress window, a
// picker): a timer that lives on whatever loop is running.

#include <functional>

// Calls `step` every 10 ms, also from inside modal loops, until it returns true.
void WhileRunning(std::function<bool()> step);
