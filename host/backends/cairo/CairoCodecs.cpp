// Picture codecs: PNG through libpng, BMP through SDL2's reader; PNG written by libpng, BMP written here (the
// writer only emits the plain 24/32-bit layout every reader understands).
#include <SDL.h>
#include <png.h>

#include <cstring>

#include "host/backends/cairo/Cairo_p.h"
#include "host/classes/ScopeGuard.h"

namespace host::detail {

namespace {

// Turns PNG and BMP bytes into surfaces of premultiplied ARGB32 words, and surfaces back into file
// bytes. DecodeImage picks a decoder from the leading bytes; the decoder checks the claimed
// dimensions before pixel memory is allocated, reads straight pixels into a new surface and runs
// Premultiply over them, which also yields HasAlpha. The encoders go the other way and undo the
// premultiplication through PixelToColor before writing. Failures leave as exceptions, so library
// objects are released by scope guards or before the throw.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Data a codec cannot read: "Invalid <kind> image: <why>".
[[noreturn]] void RaiseInvalidImage(const char* Kind, const std::string& Why) {
    throw EInvalidGraphic(Format("Invalid %s image: ", Kind) + Why);
}

// Takes 64-bit sides so that unsigned PNG sizes and negated BMP heights arrive without wrapping.
// Once it returns, both sides are positive and fit an int, which the decoders' later casts rely
// on. A side that is zero or negative counts as bad data, one past the limit as a resource refusal
// with another exception type.
void CheckDimensions(int64_t W, int64_t H, const char* Kind) {
    if (W <= 0 || H <= 0)
        RaiseInvalidImage(Kind, Format("size %lldx%lld", static_cast<long long>(W), static_cast<long long>(H)));
    if (W > MaxSurfaceSide || H > MaxSurfaceSide)
        throw EOutOfResources(Format("%s image of %lldx%lld pixels refused: each side is limited to %d pixels", Kind,
                                     static_cast<long long>(W), static_cast<long long>(H), MaxSurfaceSide));
}

// Straight BGRA (as bytes: B, G, R, A) rows -> premultiplied ARGB32 words.
bool Premultiply(TSurface& S) {
    bool alpha = false;
    uint32_t* p = S.Pixels();
    const size_t n = static_cast<size_t>(S.Width()) * S.Height();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = p[i], a = v >> 24;
        // An opaque pixel is the same in both forms, so it is left alone; one pixel below 255 is
        // enough to report alpha.
        if (a == 255) continue;
        alpha = true;
        // Rounded scaling by alpha: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100. At
        // alpha 0 the colour is lost and the word becomes 0.
        auto ch = [&](int shift) { return ((((v >> shift) & 0xFF) * a + 127) / 255) << shift; };
        p[i] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return alpha;
}

PSurface DecodePNG(const void* Data, size_t Size, bool& HasAlpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Frees whatever the reader holds, also after a failed begin (an image never opened frees nothing).
    TScopeGuard freeImage([&image] { png_image_free(&image); });
    if (!png_image_begin_read_from_memory(&image, Data, Size)) RaiseInvalidImage("PNG", image.message);
    CheckDimensions(image.width, image.height, "PNG");
    // Deflate packs at most about 1032:1; a header claiming far more pixels than the data can hold is a lie,
    // refused before the pixels are allocated.
    const double minBytes = static_cast<double>(image.height) * (1.0 + image.width / 8.0) / 1032.0;
    // The bound assumes one bit per pixel, the smallest PNG depth, plus one filter byte per row:
    // 1000x1000 needs 1000 * 126 / 1032, about 122 bytes.
    if (static_cast<double>(Size) < minBytes) RaiseInvalidImage("PNG", "the data is too short for its size");
    image.format = PNG_FORMAT_BGRA; // = ARGB32 words on little-endian machines
    PSurface s = TSurface::Create(static_cast<int>(image.width), static_cast<int>(image.height));
    // The background is null because the output format keeps alpha, so libpng has nothing to
    // composite onto.
    if (!png_image_finish_read(&image, nullptr, s->Pixels(), s->Stride(), nullptr))
        RaiseInvalidImage("PNG", image.message);
    HasAlpha = Premultiply(*s);
    s->MarkDirty();
    return s;
}

PSurface DecodeBMP(const void* Data, size_t Size, bool& HasAlpha) {
    const auto* b = static_cast<const uint8_t*>(Data);
    // Refuse absurd sizes before the reader allocates anything.
    if (Size < 26) RaiseInvalidImage("bitmap", "the data is truncated");
    // The header size follows the 14-byte file header and tells the layouts apart: 12 means
    // unsigned 16-bit sides at offsets 18 and 20, other values signed 32-bit sides at 18 and 22.
    // The 26 bytes required above cover both.
    const uint32_t headerSize = Le32(b + 14);
    int64_t w = 0, h = 0;
    if (headerSize == 12) {
        w = b[18] | (b[19] << 8);
        h = b[20] | (b[21] << 8);
    } else if (Size >= 26) {
        w = static_cast<int32_t>(Le32(b + 18));
        h = static_cast<int32_t>(Le32(b + 22));
    }
    // A negative height marks rows stored top-down; the checks need its magnitude. In 64 bits even
    // INT32_MIN can be negated.
    if (h < 0) h = -h;
    CheckDimensions(w, h, "Bitmap");
    if (headerSize >= 40 && Size >= 34) {
        const unsigned bpp = b[28] | (b[29] << 8);
        const uint32_t compression = Le32(b + 30);
        // These two compression values mean plain rows, padded to 4 bytes, so the needed length
        // can be computed.
        if ((compression == 0 || compression == 3) && bpp > 0 && bpp <= 32) {
            const uint64_t rowSize = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
            // Lenient by one row, and the headers count towards Size: 100x100 at 24 bits has
            // 300-byte rows, so 29700 bytes or fewer are refused.
            if (rowSize * static_cast<uint64_t>(h - 1) >= Size)
                RaiseInvalidImage("bitmap", "the data is too short for its size");
        } else if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > static_cast<uint64_t>(Size) * 256) {
            // Without a computable row length, up to 256 pixels per byte are accepted: 1000x1000
            // needs at least 3907 bytes.
            RaiseInvalidImage("bitmap", "the data is too short for its size");
        }
    }
    // SDL takes the length as an int, so a larger size must not reach the cast below.
    if (Size > static_cast<size_t>(INT32_MAX)) RaiseInvalidImage("bitmap", "the data is too large");
    SDL_RWops* rw = SDL_RWFromConstMem(Data, static_cast<int>(Size));
    if (!rw) throw EInvalidGraphic("Invalid bitmap image");
    // The 1 hands the stream to SDL, which closes it on failure too.
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (!loaded) RaiseInvalidImage("bitmap", SDL_GetError());
    // Brings every depth and palette to one 32-bit layout that matches the surface's words;
    // sources without alpha come out opaque.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // Freed before the result is tested, so the failure path does not leak it.
    SDL_FreeSurface(loaded);
    if (!argb) RaiseInvalidImage("bitmap", SDL_GetError());
    TScopeGuard freeArgb([argb] { SDL_FreeSurface(argb); });
    PSurface s = TSurface::Create(argb->w, argb->h);
    SDL_LockSurface(argb);
    // Copied row by row because SDL's pitch may be wider than the pixels of a row.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(s->Pixels() + static_cast<size_t>(y) * s->Width(),
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                    static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    HasAlpha = Premultiply(*s);
    s->MarkDirty();
    return s;
}

// Appends the low 16 bits, low byte first, as BMP fields are stored; higher bits are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

} // namespace

ImageFormat SniffImage(const void* Data, size_t Size) {
    const auto* b = static_cast<const uint8_t*>(Data);
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (Size >= 8 && std::memcmp(b, png, 8) == 0) return ImageFormat::PNG;
    if (Size >= 2 && b[0] == 'B' && b[1] == 'M') return ImageFormat::BMP;
    return ImageFormat::Unknown;
}

// HasAlpha is cleared first, so it has a defined value even when this throws.
PSurface DecodeImage(const void* Data, size_t Size, bool& HasAlpha) {
    HasAlpha = false;
    if (!Data || Size == 0) throw EInvalidGraphic("Invalid picture: there is no data");
    switch (SniffImage(Data, Size)) {
    case ImageFormat::PNG:
        return DecodePNG(Data, Size, HasAlpha);
    case ImageFormat::BMP:
        return DecodeBMP(Data, Size, HasAlpha);
    default:
        throw EInvalidGraphic("Unknown picture format: the data is neither PNG nor bitmap");
    }
}

std::vector<uint8_t> EncodePNG(const TSurface& S) {
    if (S.Width() == 0 || S.Height() == 0) throw EInvalidGraphic("Cannot save an empty image as PNG");
    // libpng takes straight alpha: un-premultiply into a copy.
    std::vector<uint32_t> straight(static_cast<size_t>(S.Width()) * S.Height());
    const uint32_t* p = S.Pixels();
    for (size_t i = 0; i < straight.size(); ++i) {
        // PixelToColor returns colour without alpha, so alpha is taken from the source word.
        const uint32_t a = p[i] >> 24;
        const TColorRef c = PixelToColor(p[i]);
        straight[i] = (a << 24) | (static_cast<uint32_t>(GetRValue(c)) << 16) |
                      (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(S.Width());
    image.height = static_cast<png_uint_32>(S.Height());
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and just reports the size needed; the second fills the buffer.
    // The copy is as wide as the surface, so the surface's stride fits it.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), S.Stride(), nullptr))
        throw EInvalidGraphic(std::string("Cannot encode PNG: ") + image.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, straight.data(), S.Stride(), nullptr))
        throw EInvalidGraphic(std::string("Cannot encode PNG: ") + image.message);
    out.resize(size);
    return out;
}

std::vector<uint8_t> EncodeBMP(const TSurface& S, bool WithAlpha) {
    const int w = S.Width(), h = S.Height();
    const int bpp = WithAlpha ? 32 : 24;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
    const uint32_t rowSize = ((static_cast<uint32_t>(w) * bpp / 8) + 3) & ~3u;
    const uint32_t dataSize = rowSize * static_cast<uint32_t>(h);
    std::vector<uint8_t> v;
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    v.reserve(54 + dataSize);
    v.push_back('B');
    v.push_back('M');
    Put32(v, 54 + dataSize);
    Put32(v, 0);
    Put32(v, 54);
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(w));
    Put32(v, static_cast<uint32_t>(h)); // bottom-up
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(bpp));
    Put32(v, 0); // BI_RGB
    Put32(v, dataSize);
    Put32(v, 3780); // 96 ppi
    Put32(v, 3780);
    Put32(v, 0);
    Put32(v, 0);
    for (int y = h - 1; y >= 0; --y) {
        const size_t start = v.size();
        for (int x = 0; x < w; ++x) {
            const uint32_t p = S.Pixels()[static_cast<size_t>(y) * w + x];
            // Colours are written straight; without WithAlpha a translucent pixel is saved in its
            // full colour.
            const TColorRef c = PixelToColor(p);
            v.push_back(static_cast<uint8_t>(GetBValue(c)));
            v.push_back(static_cast<uint8_t>(GetGValue(c)));
            v.push_back(static_cast<uint8_t>(GetRValue(c)));
            if (WithAlpha) v.push_back(static_cast<uint8_t>(p >> 24));
        }
        while (v.size() - start < rowSize)
            v.push_back(0);
    }
    return v;
}

} // namespace host::detail
