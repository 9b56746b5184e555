#pragma once
// Keys travel to the device as Windows virtual-key codes; these map Qt's key events onto them.

#include <QKeyEvent>
#include <cstdint>

// The virtual-key code of a key event, 0 when the key has none. Shifted symbols give the code of
// their key ('!' gives '1'), keypad keys the numeric-keypad codes.
uint32_t VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
// Keys of the system kind (held with Alt, and F10) stay with the PC.
bool IsSystemKey(int qtKey, Qt::KeyboardModifiers modifiers);
