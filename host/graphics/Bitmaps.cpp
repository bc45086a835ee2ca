// Graphics, bitmaps and pictures: sizes, transparency, drawing onto canvases, loading and saving PNG and BMP.
#include <algorithm>
#include <cstring>

#include "host/classes/Streams.h"
#include "host/graphics/Canvas_p.h"

namespace host {

// --- TGraphic ---------------------------------------------------------------------------------------------------

void TGraphic::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    TransparentChanged();
}

void TGraphic::Changed() {
    // Set before the event, so a handler already sees the graphic as modified.
    FModified = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    TFileStream s(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&s);
}

void TGraphic::SaveToFile(const std::string& FileName) {
    // Encode first, so that a graphic that cannot be saved leaves no truncated file behind.
    TMemoryStream m;
    SaveToStream(&m);
    m.SaveToFile(FileName);
}

namespace {

// Reads from the current position to the end. A null stream or nothing left gives no bytes, which
// TBitmap takes as an empty bitmap and TPicture raises on.
std::vector<uint8_t> ReadRest(TStream* Stream) {
    std::vector<uint8_t> data;
    if (!Stream) return data;
    const int64_t size = Stream->GetSize() - Stream->GetPosition();
    if (size <= 0) return data;
    // Checked before resize, so an oversized stream is refused before memory is asked for; exactly
    // 2^31 bytes still pass.
    if (size > (int64_t{1} << 31)) throw EInvalidGraphic("Picture data of more than 2 GB refused");
    data.resize(static_cast<size_t>(size));
    Stream->ReadBuffer(data.data(), size);
    return data;
}

} // namespace

// --- TBitmap ----------------------------------------------------------------------------------------------------

TBitmap::TBitmap() : FSurface(TSurface::Create(0, 0)) {}

TBitmap::TBitmap(int Width, int Height) : TBitmap() {
    SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

void TBitmap::Resize(int AWidth, int AHeight) {
    if (AWidth < 0 || AHeight < 0)
        throw EInvalidGraphic(Format("Invalid bitmap size %dx%d: sides cannot be negative", AWidth, AHeight));
    if (AWidth == FWidth && AHeight == FHeight) return;
    const int oldW = FWidth, oldH = FHeight;
    FSurface->SetSize(AWidth, AHeight); // raises EOutOfResources past the limit; nothing changed then
    FWidth = AWidth;
    FHeight = AHeight;
    // New pixels are white, as the host's new bitmaps are.
    detail::FillRect(*FSurface, TRegion(Rect(0, 0, FWidth, FHeight)), Rect(oldW, 0, FWidth, FHeight), 0xFFFFFF);
    // The first strip is the added width at full height, this one the added height below the old
    // pixels. From 10x10 to 15x12 they are (10,0)-(15,12) and (0,10)-(10,12); a side that shrinks
    // gives its strip no area.
    detail::FillRect(*FSurface, TRegion(Rect(0, 0, FWidth, FHeight)), Rect(0, oldH, std::min(oldW, FWidth), FHeight),
                     0xFFFFFF);
    Changed();
}

void TBitmap::SetWidth(int Value) {
    Resize(Value, FHeight);
}
void TBitmap::SetHeight(int Value) {
    Resize(FWidth, Value);
}
void TBitmap::SetSize(int AWidth, int AHeight) {
    Resize(AWidth, AHeight);
}

TCanvas* TBitmap::GetCanvas() {
    // Made at the first request on the bitmap's own surface, and kept by the bitmap. Resizing and
    // loading change that surface in place, so the canvas goes on drawing to the right pixels.
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        FCanvas->SetSurface(FSurface);
    }
    return FCanvas.get();
}

// Does not call Changed; Assign and LoadFromBytes do so once, when the rest of their state is set.
void TBitmap::AdoptSurface(PSurface S, bool HasAlpha) {
    // Copied into the bitmap's own surface, so that its canvas stays attached.
    FSurface->SetSize(S->Width(), S->Height());
    if (S->Width() > 0 && S->Height() > 0)  // an empty surface has no pixel memory at all
        std::memcpy(FSurface->Pixels(), S->Pixels(), static_cast<size_t>(S->Width()) * S->Height() * 4);
    FSurface->MarkDirty();
    FWidth = S->Width();
    FHeight = S->Height();
    FHasAlpha = HasAlpha;
}

void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        FSurface->SetSize(0, 0);
        FWidth = FHeight = 0;
        FHasAlpha = false;
        Changed();
        return;
    }
    // Tested before TGraphic because a bitmap is one too: this branch copies pixels, alpha and
    // transparency settings, which drawing would lose.
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        AdoptSurface(b->FSurface, b->FHasAlpha);
        FTransparentMode = b->FTransparentMode;
        FTransparentColor = b->FTransparentColor;
        FIgnorePalette = b->FIgnorePalette;
        FPixelFormat = b->FPixelFormat;
        TGraphic::SetTransparent(b->GetTransparent());
        Changed();
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        Assign(p->GetGraphic());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        // Any other graphic: drawn onto a white bitmap of its size.
        Resize(0, 0);
        // After the shrink to 0x0 every pixel counts as new and is painted white. Resizing
        // straight to the new size would keep old pixels under the drawing, and do nothing at all
        // for an equal size.
        Resize(g->GetWidth(), g->GetHeight());
        if (!g->Empty()) g->Draw(GetCanvas(), Rect(0, 0, FWidth, FHeight));
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

TColor TBitmap::GetTransparentColor() const {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (Empty()) return clDefault;
    // The automatic colour is the bottom-left pixel; the Empty test above keeps the row from being
    // -1.
    return FSurface->GetPixel(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    FTransparentColor = Value;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    if (Value == tmAuto) {
        SetTransparentColor(clDefault);
    } else {
        // Freezes the colour in use: later changes to the bottom-left pixel no longer move it.
        const TColor c = GetTransparentColor();
        FTransparentColor = c;
        FTransparentMode = tmFixed;
        Changed();
    }
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (!ACanvas || Empty()) return;
    const TRect src = host::Rect(0, 0, FWidth, FHeight);
    if (GetTransparent()) {
        // The key colour takes precedence: for a transparent bitmap FHasAlpha is not consulted.
        const TColor key = GetTransparentColor();
        detail::BlitSurfaceImpl(*ACanvas, Rect, *FSurface, src, detail::BlitMode::Key, ColorToRGB(key));
    } else {
        detail::BlitSurfaceImpl(*ACanvas, Rect, *FSurface, src,
                                FHasAlpha ? detail::BlitMode::Over : detail::BlitMode::Copy);
    }
}

void TBitmap::LoadFromBytes(const void* Data, size_t Size) {
    // No data clears the bitmap and is not an error, unlike in TPicture::LoadFromStream.
    if (!Data || Size == 0) {
        Assign(nullptr);
        return;
    }
    bool alpha = false;
    PSurface s = detail::DecodeImage(Data, Size, alpha); // raises before anything here changes
    AdoptSurface(s, alpha);
    Changed();
}

void TBitmap::LoadFromStream(TStream* Stream) {
    const std::vector<uint8_t> data = ReadRest(Stream);
    LoadFromBytes(data.data(), data.size());
}

void TBitmap::SaveToStream(TStream* Stream) {
    // An empty bitmap writes nothing, and TPicture::Assign reads a zero-length result as no
    // graphic.
    if (!Stream || Empty()) return;
    const std::vector<uint8_t> bmp = detail::EncodeBMP(*FSurface, FHasAlpha);
    Stream->WriteBuffer(bmp.data(), static_cast<int64_t>(bmp.size()));
}

void TBitmap::LoadFromResourceName(const std::string& Name) {
    const TResourceData* r = FindResource(Name);
    if (!r) throw EResNotFound(Format("Resource %s not found", Name.c_str()));
    LoadFromBytes(r->Data, r->Size);
}

void TBitmap::SaveToPNG(const std::string& Path) const {
    FSurface->SaveToPNG(Path);
}

// --- TPicture ---------------------------------------------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// Stores a bitmap copy, so the caller keeps ownership of Value and later changes to it do not show
// here. The copy is built before FGraphic is replaced.
void TPicture::SetGraphic(TGraphic* Value) {
    if (Value == FGraphic.get()) return;
    std::unique_ptr<TGraphic> g;
    if (Value) {
        auto b = std::make_unique<TBitmap>();
        b->Assign(Value);
        // Needed for graphics that are not bitmaps: TBitmap::Assign only draws those and leaves
        // their transparent flag behind.
        b->SetTransparent(Value->GetTransparent());
        g = std::move(b);
        // Hooked up after the copy is filled, so the change is reported once, by the call below.
        g->OnChange = [this](TObject*) { Changed(); };
    }
    FGraphic = std::move(g);
    Changed();
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        if (p != this) SetGraphic(p->GetGraphic());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
        return;
    }
    if (auto* persist = dynamic_cast<IStreamPersist*>(Source)) {
        // A graphic field (or anything that saves itself): its stored data, sniffed.
        TMemoryStream m;
        persist->SaveToStream(&m);
        // Back to the start, because LoadFromStream reads from the current position on; at the end
        // it would find nothing and raise.
        m.SetPosition(0);
        if (m.GetSize() == 0) {
            SetGraphic(nullptr);
            return;
        }
        LoadFromStream(&m);
        return;
    }
    TPersistent::Assign(Source);
}

TBitmap* TPicture::GetBitmap() {
    if (auto* b = dynamic_cast<TBitmap*>(FGraphic.get())) return b;
    // Asking for the bitmap of a picture without one makes an empty bitmap and fires OnChange;
    // HasBitmap answers without that effect.
    auto b = std::make_unique<TBitmap>();
    b->OnChange = [this](TObject*) { Changed(); };
    FGraphic = std::move(b);
    Changed();
    return static_cast<TBitmap*>(FGraphic.get());
}

bool TPicture::HasBitmap() const {
    return dynamic_cast<TBitmap*>(FGraphic.get()) != nullptr;
}

void TPicture::LoadFromStream(TStream* Stream) {
    std::vector<uint8_t> data = ReadRest(Stream);
    size_t skip = 0;
    // The host's graphic fields may prefix the picture with an 8-byte header: count 1, type $0100, size.
    if (data.size() > 8 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 1) {
        const uint32_t size = data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<uint32_t>(data[7]) << 24);
        // The header counts only when its little-endian size equals the bytes that follow it: 108
        // bytes in all with size bytes 100, 0, 0, 0 skip 8. Otherwise the data is decoded from its
        // first byte.
        if (size == data.size() - 8) skip = 8;
    }
    // True just for an empty stream, since a header is accepted only with data behind it.
    if (data.size() == skip) throw EInvalidGraphic("Invalid picture: there is no data");
    // Loaded into a new bitmap, so that data the decoder refuses leaves the present graphic in
    // place.
    auto b = std::make_unique<TBitmap>();
    b->LoadFromBytes(data.data() + skip, data.size() - skip); // raises on unknown or corrupt data
    b->OnChange = [this](TObject*) { Changed(); };
    FGraphic = std::move(b);
    Changed();
}

void TPicture::SaveToStream(TStream* Stream) {
    if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::LoadFromFile(const std::string& FileName) {
    TFileStream s(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&s);
}

void TPicture::SaveToFile(const std::string& FileName) {
    // Without a graphic no file is made.
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

} // namespace host
