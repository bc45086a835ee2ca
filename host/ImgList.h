// Image lists: equally sized images kept side by side in one strip, with masks, drawn by index.
//
// Invariants:
//  1. Every image is Width x Height; the strip holds Count images, image i at x = i * Width.
//  2. Each image has a mask (true = shows); masked adds derive it from a mask colour, plain adds from the image's
//     alpha (opaque where the bitmap has none).
//  3. Changing Width or Height clears the list (as the host does); every effective change fires OnChange.
#pragma once

#include <memory>
#include <vector>

#include "host/Graphics.h"

namespace host {

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

// A list of images of one size, drawn with or without their masks.
class TCustomImageList : public TComponent {
public:
    HOST_CLASS_NAME(TCustomImageList)
    explicit TCustomImageList(TComponent* AOwner);
    // A list of AWidth x AHeight images (each side 1 .. MaxSurfaceSide, else EInvalidOperation).
    TCustomImageList(int AWidth, int AHeight, TComponent* AOwner = nullptr);
    ~TCustomImageList() override;
    void Assign(TPersistent* Source) override;

    int GetWidth() const { return FWidth; }
    void SetWidth(int Value);
    int GetHeight() const { return FHeight; }
    void SetHeight(int Value);
    int GetCount() const { return static_cast<int>(FImages.size()); }

    // Background drawn under the images: clNone = transparent (the masks show what is beneath).
    TColor GetBkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    // Colour blended into images drawn with dsFocus / dsSelected (clHighlight by default, 25% / 50%).
    TColor GetBlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value);
    TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value);
    TImageType GetImageType() const { return FImageType; }
    void SetImageType(TImageType Value);
    bool GetMasked() const { return FMasked; }
    void SetMasked(bool Value);

    // Appends Image cut into Width-wide frames (a bitmap narrower than Width gives one frame, padded). Mask, when
    // given, is a bitmap of the same size whose non-black pixels hide the image. Returns the index of the first
    // image added; -1 and nothing added for a nil or empty image.
    int Add(TBitmap* Image, TBitmap* Mask = nullptr);
    // As Add, with every pixel of MaskColor hidden.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    // Replaces image Index (EListError for a bad index).
    void Replace(int Index, TBitmap* Image, TBitmap* Mask = nullptr);
    void ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor);
    void Delete(int Index);
    void Clear();
    void Move(int CurIndex, int NewIndex);

    // Draws image Index at (X, Y) with the list's DrawingStyle and ImageType; a disabled image is drawn greyed.
    // A bad index draws nothing.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
              bool Enabled = true);
    // Draws image Index scaled into Dest.
    void StretchDraw(TCanvas* Canvas, const TRect& Dest, int Index, bool Enabled = true);
    // Sets Image to a Width x Height bitmap holding image Index drawn as Draw does, over the BkColor (white when
    // clNone). EListError for a bad index; a nil bitmap is ignored.
    void GetBitmap(int Index, TBitmap* Image);
    // True when pixel (X, Y) of image Index shows.
    bool MaskAt(int Index, int X, int Y) const;

    void BeginUpdate();
    void EndUpdate();

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    struct Image {
        PSurface Pixels; // Width x Height, premultiplied, alpha = 0 where masked out
    };
    void DoDraw(TCanvas* Canvas, const TRect& Dest, int Index, TDrawingStyle Style, TImageType Type, bool Enabled);
    Image MakeImage(TBitmap* Src, int X0, const TBitmap* Mask, bool UseMaskColor, TColor MaskColor) const;
    void CheckIndex(int Index) const;
    int FWidth = 16;
    int FHeight = 16;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
    int FUpdateCount = 0;
    bool FChanged = false;
    std::vector<Image> FImages;
};

class TImageList : public TCustomImageList {
public:
    HOST_CLASS_NAME(TImageList)
    using TCustomImageList::TCustomImageList;
};

} // namespace host
