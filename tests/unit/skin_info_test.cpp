/*
 * LoadSkinInfo reads the Setting section of DevSkin/<name>/config.ini into a SettingsRecord.
 * TurnSkinInfo then changes the device size and the screen rectangle to match a rotation code.
 */
#include "app/skin_info.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinInfo, LoadsAndTurnsTheDescription)
{
    TempAppFolder folder;
    folder.Write("DevSkin/Test/config.ini",
                 Utf16("[Setting]\r\nScreen=20,60,260,380\r\nDeviceWidth=300\r\nDeviceHeight=440\r\n"));
    SettingsRecord r;
    ASSERT_TRUE(LoadSkinInfo("Test", r));
    EXPECT_EQ(r.Screen, (ScreenArea{20, 60, 260, 380}));

    SettingsRecord cw = r;
    // Code 1 swaps width and height and swaps the coordinates: {20,60,260,380} becomes
    // {60,20,380,260}.
    TurnSkinInfo(1, cw);
    EXPECT_EQ(cw.DeviceWidth, 440);
    EXPECT_EQ(cw.DeviceHeight, 300);
    EXPECT_EQ(cw.Screen, (ScreenArea{60, 20, 380, 260}));

    SettingsRecord ccw = r;
    TurnSkinInfo(2, ccw);
    // Code 2 gives {60, 300-260, 380, 300-20}, which is {60,40,380,280}.
    EXPECT_EQ(ccw.Screen, (ScreenArea{60, 40, 380, 280}));

    SettingsRecord same = r;
    TurnSkinInfo(0, same);
    EXPECT_EQ(same.Screen, r.Screen);
}

TEST(SkinInfo, MissingFilesAndOddValues)
{
    TempAppFolder folder;
    SettingsRecord r;
    r.DeviceWidth = 7;
    // A missing file returns false and leaves the record as it was.
    EXPECT_FALSE(LoadSkinInfo("Nothing", r));
    EXPECT_EQ(r.DeviceWidth, 7);

    folder.Write("DevSkin/Odd/config.ini", Utf16("[Setting]\r\nScreen=480\r\nDeviceHeight=x\r\n"));
    ASSERT_TRUE(LoadSkinInfo("Odd", r));
    // A Screen value with a single number fills only the last edge, and text where DeviceHeight
    // expects a number reads as 0.
    EXPECT_EQ(r.Screen, (ScreenArea{0, 0, 0, 480}));
    EXPECT_EQ(r.DeviceWidth, 7);  // missing key: unchanged
    EXPECT_EQ(r.DeviceHeight, 0);
}

}  // namespace
