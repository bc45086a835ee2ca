// Bitmaps and pictures: sizes and their limits, PNG and BMP through the codecs, transparency, corrupt data,
// pictures assigned from bitmaps, graphics and stored field data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "GraphicsTestUtil.h"
#include "host/classes/Streams.h"

using namespace host;
using namespace gtest_graphics;

namespace {

// A 3 x 2 test pattern: red, green, blue / white, black, olive.
std::unique_ptr<TBitmap> Pattern() {
    // Pixels are laid out row by row: i % 3 is the column and i / 3 the row, so index 4 is black
    // at (1, 1). Six different colours make a flipped, shifted or channel-swapped image visible.
    auto b = std::make_unique<TBitmap>(3, 2);
    const TColor colours[6] = {clRed, clLime, clBlue, clWhite, clBlack, clOlive};
    for (int i = 0; i < 6; ++i)
        b->GetCanvas()->SetPixel(i % 3, i / 3, colours[i]);
    return b;
}

// The size is asserted first, so a wrong one ends the helper before any pixel outside the bitmap
// is read. Colours are compared exactly, which works because the formats used here lose nothing.
void ExpectPattern(TBitmap& b) {
    ASSERT_EQ(b.GetWidth(), 3);
    ASSERT_EQ(b.GetHeight(), 2);
    const TColor colours[6] = {clRed, clLime, clBlue, clWhite, clBlack, clOlive};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.Surface()->GetPixel(i % 3, i / 3), colours[i]) << i;
}

// Gives the bitmap in the form SaveToStream writes, which is a BMP file image starting with "BM".
// The corruption tests patch header bytes at fixed offsets in it.
std::vector<uint8_t> Bytes(TBitmap& b) {
    TMemoryStream m;
    b.SaveToStream(&m);
    return m.Bytes();
}

// A stored picture as a field hands it over: something that saves itself to a stream.
class FakeBlob : public TPersistent, public IStreamPersist {
public:
    std::vector<uint8_t> Data;
    void LoadFromStream(TStream*) override {}
    void SaveToStream(TStream* S) override {
        // With no data nothing is written, so the receiver gets an empty stream. That is how the
        // test for clearing a picture presents an empty field.
        if (!Data.empty()) S->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    }
};

// The process id keeps test programs running at the same time apart. Within one process the names
// must differ, and each caller removes its file itself.
std::filesystem::path TempFile(const char* Name) {
    return std::filesystem::temp_directory_path() / (std::string("orv_graphics_") + std::to_string(::getpid()) + Name);
}

} // namespace

TEST(Bitmaps, NewPixelsAreWhiteAndResizingKeepsTheOldOnes) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    b.SetSize(4, 3);
    EXPECT_EQ(CountIs(*b.Surface(), Rect(0, 0, 4, 3), clWhite), 12);
    b.GetCanvas()->SetPixel(1, 1, clRed);
    b.SetWidth(8);
    b.SetHeight(5);
    EXPECT_EQ(b.Surface()->GetPixel(1, 1), clRed);
    // 8 x 5 is 40 pixels. One is the red pixel kept from before, so 39 are white, including those
    // added by the growth.
    EXPECT_EQ(CountIs(*b.Surface(), Rect(0, 0, 8, 5), clWhite), 39);
    // The canvas follows the new size.
    b.GetCanvas()->GetBrush()->SetColor(clBlue);
    // The rectangle is far larger than the bitmap and must be clipped to it. All 40 pixels turn
    // blue, where a canvas still bound to the old size would reach only 12.
    b.GetCanvas()->FillRect(Rect(0, 0, 100, 100));
    EXPECT_EQ(CountIs(*b.Surface(), Rect(0, 0, 8, 5), clBlue), 40);
    EXPECT_EQ(b.GetCanvas()->GetClipRect(), Rect(0, 0, 8, 5));
}

TEST(Bitmaps, BadSizesRaiseAndLeaveTheBitmapAsItWas) {
    TBitmap b(5, 5);
    // The exception type tells the cause: too large is EOutOfResources, while a negative size is
    // EInvalidGraphic from a bitmap and EInvalidOperation from a surface.
    EXPECT_THROW(b.SetSize(MaxSurfaceSide + 1, 10), EOutOfResources);
    EXPECT_THROW(b.SetHeight(40000), EOutOfResources);
    EXPECT_THROW(b.SetWidth(-1), EInvalidGraphic);
    EXPECT_THROW(TSurface::Create(10, MaxSurfaceSide + 1), EOutOfResources);
    EXPECT_THROW(TSurface::Create(-1, 1), EInvalidOperation);
    EXPECT_EQ(b.GetWidth(), 5);
    EXPECT_EQ(b.GetHeight(), 5);
    // The surface is checked besides the bitmap's own numbers, so that a failed resize cannot
    // leave the two disagreeing.
    EXPECT_EQ(b.Surface()->Width(), 5);
    // Zero sizes are valid and draw nothing.
    b.SetSize(0, 7);
    EXPECT_TRUE(b.Empty());
    b.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
    auto target = MakeBitmap(4, 4);
    target->GetCanvas()->Draw(0, 0, &b);
    EXPECT_EQ(CountIs(*target->Surface(), Rect(0, 0, 4, 4), clWhite), 16);
}

TEST(Bitmaps, BmpAndPngRoundTrips) {
    auto p = Pattern();
    const std::vector<uint8_t> bmp = Bytes(*p);
    // A BMP starts with a 14-byte file header and a 40-byte info header, so anything shorter than
    // 54 bytes cannot be complete.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    TBitmap fromBmp;
    fromBmp.LoadFromBytes(bmp.data(), bmp.size());
    ExpectPattern(fromBmp);

    const auto path = TempFile("pattern.png");
    p->SaveToPNG(path.string());
    TBitmap fromPng;
    fromPng.LoadFromFile(path.string()); // sniffed: PNG
    ExpectPattern(fromPng);
    TPicture pic;
    pic.LoadFromFile(path.string());
    ASSERT_TRUE(pic.HasBitmap());
    ExpectPattern(*pic.GetBitmap());
    std::filesystem::remove(path);

    const auto bmpPath = TempFile("pattern.bmp");
    p->SaveToFile(bmpPath.string());
    TBitmap fromFile;
    fromFile.LoadFromFile(bmpPath.string());
    ExpectPattern(fromFile);
    std::filesystem::remove(bmpPath);
    // The file was just removed, so opening fails. The bitmap must still hold the pattern it
    // loaded before.
    EXPECT_THROW(fromFile.LoadFromFile(bmpPath.string()), EFOpenError);
    ExpectPattern(fromFile);
}

TEST(Bitmaps, PngAlphaIsBlendedWhenDrawn) {
    PSurface s = TSurface::Create(2, 1);
    // Each pixel is a 32-bit word with alpha in the top byte, then red, green and blue.
    s->Pixels()[0] = 0xFF0000FFu; // opaque blue
    s->Pixels()[1] = 0x00000000u; // fully transparent
    // The pixels were written directly through the pointer, bypassing the drawing calls, so the
    // surface has to be told that they changed.
    s->MarkDirty();
    const auto path = TempFile("alpha.png");
    s->SaveToPNG(path.string());
    TBitmap b;
    b.LoadFromFile(path.string());
    std::filesystem::remove(path);
    auto target = MakeBitmap(2, 1, clRed);
    target->GetCanvas()->Draw(0, 0, &b);
    EXPECT_EQ(target->Surface()->GetPixel(0, 0), clBlue);
    // The transparent pixel lets the red target show through. Its colour bits are zero, so
    // ignoring alpha would have painted black.
    EXPECT_EQ(target->Surface()->GetPixel(1, 0), clRed);
}

TEST(Bitmaps, CorruptDataRaisesInvalidGraphicAndChangesNothing) {
    auto p = Pattern();
    std::vector<uint8_t> bmp = Bytes(*p);
    const auto path = TempFile("c.png");
    p->SaveToPNG(path.string());
    TMemoryStream pngStream;
    pngStream.LoadFromFile(path.string());
    std::filesystem::remove(path);
    const std::vector<uint8_t> png = pngStream.Bytes();

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({'x', 'y', 'z'});                                     // unknown format
    // Twenty bytes cover the 8-byte signature but end inside the first chunk, so the data is
    // recognised as PNG and fails only while being read.
    bad.push_back(std::vector<uint8_t>(png.begin(), png.begin() + 20)); // truncated PNG
    // Thirty bytes end inside the info header, which runs from offset 14 to 54.
    bad.push_back(std::vector<uint8_t>(bmp.begin(), bmp.begin() + 30)); // truncated bitmap
    std::vector<uint8_t> flipped = png;
    // The signature and header chunk take the first 33 bytes and the closing chunk the last 12.
    // Both stay intact, so the failure has to come from the damaged content between them.
    for (size_t i = 40; i < flipped.size() - 12; ++i)
        flipped[i] ^= 0x5A; // damaged compressed data
    bad.push_back(flipped);
    std::vector<uint8_t> badHeader = bmp;
    badHeader[28] = 7; // seven bits per pixel
    bad.push_back(badHeader);
    // These dimensions pass the size limit, so the refusal has to come from the missing pixel
    // data. That is why EInvalidGraphic is expected here and not EOutOfResources.
    std::vector<uint8_t> liar = bmp;
    liar[18] = 0x00; // claims 30000 x 30000 pixels with a few bytes of data
    liar[19] = 0x75;
    liar[22] = 0x30;
    liar[23] = 0x75;
    bad.push_back(liar);

    for (size_t i = 0; i < bad.size(); ++i) {
        TBitmap b;
        // The bitmap starts with the pattern, so the check after the failed load can tell
        // "unchanged" from "emptied". The picture below starts with no graphic and has to stay
        // that way.
        b.Assign(p.get());
        EXPECT_THROW(b.LoadFromBytes(bad[i].data(), bad[i].size()), EInvalidGraphic) << i;
        ExpectPattern(b);
        TPicture pic;
        TMemoryStream m;
        m.WriteBuffer(bad[i].data(), static_cast<int64_t>(bad[i].size()));
        // Writing left the position at the end. Without going back, the picture would see an empty
        // stream instead of the bad data.
        m.SetPosition(0);
        EXPECT_THROW(pic.LoadFromStream(&m), EInvalidGraphic) << i;
        EXPECT_EQ(pic.GetGraphic(), nullptr);
    }
    // Dimensions over the limit are refused as too large, before any pixels exist.
    std::vector<uint8_t> huge = bmp;
    // The width is stored low byte first at offset 18. It was 3, so setting bytes 18 and 20 to 1
    // gives 0x00010001, which is 65537.
    huge[18] = 0x01; // 65537 pixels wide
    huge[20] = 0x01;
    TBitmap b;
    EXPECT_THROW(b.LoadFromBytes(huge.data(), huge.size()), EOutOfResources);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmaps, TransparentColourModes) {
    // The bottom-left pixel (white) is the automatic transparent colour.
    auto p = Pattern();
    EXPECT_EQ(p->GetTransparentMode(), tmAuto);
    EXPECT_EQ(p->GetTransparentColor(), clWhite);
    // Choosing a colour also switches the mode to fixed, so the corner pixel no longer decides.
    p->SetTransparentColor(clRed);
    EXPECT_EQ(p->GetTransparentMode(), tmFixed);
    // The colour takes effect in drawing through this switch, so it is set before the bitmap is
    // drawn.
    p->SetTransparent(true);
    auto target = MakeBitmap(3, 2, clAqua);
    target->GetCanvas()->Draw(0, 0, p.get());
    EXPECT_EQ(target->Surface()->GetPixel(0, 0), clAqua); // the red pixel is not drawn
    EXPECT_EQ(target->Surface()->GetPixel(1, 0), clLime);
    // White was the automatic colour, but red has replaced it, so this corner pixel is now drawn.
    EXPECT_EQ(target->Surface()->GetPixel(0, 1), clWhite);
    // Going back to automatic drops the chosen red and reads the corner pixel again.
    p->SetTransparentMode(tmAuto);
    EXPECT_EQ(p->GetTransparentColor(), clWhite);
    p->SetIgnorePalette(true);
    EXPECT_TRUE(p->GetIgnorePalette());
}

TEST(Pictures, AssignFromBitmapsGraphicsAndStoredData) {
    auto p = Pattern();
    TPicture pic;
    int changes = 0;
    pic.OnChange = [&](TObject*) { ++changes; };
    pic.Assign(p.get());
    ASSERT_TRUE(pic.HasBitmap());
    ExpectPattern(*pic.GetBitmap());
    EXPECT_NE(pic.GetGraphic(), p.get()); // a copy
    // One assignment reports exactly one change, however many steps it takes inside.
    EXPECT_EQ(changes, 1);
    TPicture other;
    other.Assign(&pic);
    ExpectPattern(*other.GetBitmap());

    // Stored data, plain and behind the host's graphic-field header.
    FakeBlob blob;
    blob.Data = Bytes(*p);
    TPicture fromBlob;
    fromBlob.Assign(&blob);
    ExpectPattern(*fromBlob.GetBitmap());
    // The header is eight bytes: four fixed ones, then the data size in bytes 4 to 7.
    std::vector<uint8_t> withHeader = {1, 0, 0, 1, 0, 0, 0, 0};
    const uint32_t size = static_cast<uint32_t>(blob.Data.size());
    // Stores the size low byte first. A size of 300, or 0x12C, would become 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        withHeader[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    withHeader.insert(withHeader.end(), blob.Data.begin(), blob.Data.end());
    blob.Data = withHeader;
    TPicture fromHeader;
    fromHeader.Assign(&blob);
    ExpectPattern(*fromHeader.GetBitmap());
    // Empty data clears the picture; garbage raises and leaves the picture as it was.
    blob.Data.clear();
    fromHeader.Assign(&blob);
    EXPECT_EQ(fromHeader.GetGraphic(), nullptr);
    blob.Data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Uses fromBlob because fromHeader was just cleared. Only a picture that still holds something
    // can show that a failed assignment keeps it.
    EXPECT_THROW(fromBlob.Assign(&blob), EInvalidGraphic);
    ExpectPattern(*fromBlob.GetBitmap());
    fromBlob.Assign(nullptr);
    EXPECT_EQ(fromBlob.GetWidth(), 0);
    TFont notAPicture;
    // A font can be assigned from in general but cannot become a picture. The error is therefore
    // about conversion, not about invalid image data.
    EXPECT_THROW(pic.Assign(&notAPicture), EConvertError);
    ExpectPattern(*pic.GetBitmap());
}

TEST(Resources, RegisteredBitmapsLoadByName) {
    auto p = Pattern();
    static std::vector<uint8_t> bytes; // resources live as long as the process
    // Filled before registering, because the pointer and size are taken at that call. Changing the
    // vector afterwards could move its storage.
    bytes = Bytes(*p);
    RegisterResource("OrvTestPattern", bytes.data(), bytes.size());
    // Lookup ignores case: the name is registered in mixed case and found in upper, lower and
    // another mixed spelling. The list of names below gives it in upper case.
    ASSERT_NE(FindResource("ORVTESTPATTERN"), nullptr);
    EXPECT_EQ(FindResource("orvtestpattern")->Size, bytes.size());
    TBitmap b;
    b.LoadFromResourceName("orvTestPattern");
    ExpectPattern(b);
    EXPECT_THROW(b.LoadFromResourceName("NO_SUCH_RESOURCE"), EResNotFound);
    ExpectPattern(b);
    const std::vector<std::string> names = ResourceNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "ORVTESTPATTERN"), names.end());
}
