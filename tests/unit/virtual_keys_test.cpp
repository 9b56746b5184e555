/*
 * Checks how Qt keys plus modifiers map to device key codes, and which presses count as system
 * keys that stay on the PC rather than going to the device.
 */
#include "platform/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualKeys, QtKeysMapToDeviceCodes)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        uint32_t vk;
    };
    // The keypad modifier gives 7 and Minus codes of their own but leaves Enter equal to Return;
    // Exclam with Shift maps to the code of '1', and an unknown key yields 0.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41},         {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
        {Qt::Key_7, Qt::NoModifier, 0x37},         {Qt::Key_7, Qt::KeypadModifier, 0x67},
        {Qt::Key_F1, Qt::NoModifier, 0x70},        {Qt::Key_F12, Qt::NoModifier, 0x7B},
        {Qt::Key_Return, Qt::NoModifier, 0x0D},    {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {Qt::Key_Left, Qt::NoModifier, 0x25},      {Qt::Key_Down, Qt::NoModifier, 0x28},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},  {Qt::Key_Minus, Qt::NoModifier, 0xBD},
        {Qt::Key_Minus, Qt::KeypadModifier, 0x6D}, {Qt::Key_Question, Qt::ShiftModifier, 0xBF},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromQtKey(c.key, c.modifiers), c.vk) << std::hex << c.key;
    }
}

TEST(VirtualKeys, AltCombinationsAndF10StayOnThePc)
{
    // F10 and Alt combinations count as system keys; F9 and Control combinations do not.
    EXPECT_TRUE(IsSystemKey(Qt::Key_F10, Qt::NoModifier));
    EXPECT_TRUE(IsSystemKey(Qt::Key_X, Qt::AltModifier));
    EXPECT_FALSE(IsSystemKey(Qt::Key_F9, Qt::NoModifier));
    EXPECT_FALSE(IsSystemKey(Qt::Key_C, Qt::ControlModifier));
}

}  // namespace
