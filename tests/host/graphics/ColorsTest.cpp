// Colours: the encoding of plain and system colours, their resolution and their stream names.
#include <gtest/gtest.h>

#include "host/Graphics.h"

using namespace host;

TEST(Colors, EncodingAndResolution) {
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clOlive, 0x008080);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201);
    struct Case {
        TColor In;
        TColorRef Out;
    } cases[] = {
        {clRed, 0x0000FF},
        {RGB(10, 20, 30), 0x1E140A},
        {clWindow, 0xFFFFFF},
        {clWindowText, 0x000000},
        {clBtnFace, GetSysColorRef(COLOR_BTNFACE)},
        {clHighlight, GetSysColorRef(COLOR_HIGHLIGHT)},
        {clNone, 0xFFFFFF},
        {clDefault, 0x000000},
        {SysColor(200), 0}, // unknown system colour: black, no crash
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToRGB(c.In), c.Out) << std::hex << c.In;
    // The 3D colours of edges are distinct, so that bevels show.
    EXPECT_NE(ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight));
    EXPECT_NE(ColorToRGB(clBtnFace), ColorToRGB(clBtnShadow));
    EXPECT_NE(ColorToRGB(clHighlight), ColorToRGB(clHighlightText));
}

TEST(Colors, NamesRoundTripAndBadText) {
    for (TColor c : {clBtnFace, clRed, clNone, clDefault, clInfoText, TColor(0x123456)})
        EXPECT_EQ(StringToColor(ColorToString(c)), c) << ColorToString(c);
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(ColorToString(0x123456), "$00123456");
    EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
    EXPECT_THROW(StringToColor(""), EConvertError);
}
