// DrawText: line breaking, word wrapping, mnemonic prefixes, tab expansion, ellipses, alignment and measuring.
#include <algorithm>
#include <cstdint>

#include "host/graphics/Canvas_p.h"
#include "host/win/Gdi.h"

namespace host {

namespace {

struct Line {
    std::u32string Text;
    int Mnemonic = -1; // index of the character to underline, -1 for none
};

// The advance of each character of Text: its cluster's on the cluster's first character, 0 on the others, tabs
// their own width wherever they stand (TabWidth 0: no room). Starts, when given, receives where clusters start.
std::vector<int> Advances(detail::FontResource* F, std::u32string_view Text, int TabWidth,
                          std::vector<uint8_t>* Starts = nullptr) {
    std::vector<int> adv;
    std::vector<uint8_t> starts;
    detail::ClusterAdvances(F, Text, adv, starts);
    int64_t w = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == U'\t') adv[i] = TabWidth > 0 ? static_cast<int>((w / TabWidth + 1) * TabWidth - w) : 0;
        w += adv[i];
    }
    if (Starts) *Starts = std::move(starts);
    return adv;
}

// Width of Text with tabs expanded to the next multiple of TabWidth (0: tabs take no room).
int LineWidth(detail::FontResource* F, std::u32string_view Text, int TabWidth) {
    int64_t w = 0;
    if (detail::IsShaped(F, Text)) {
        for (int a : Advances(F, Text, TabWidth))
            w += a;
    } else {
        // Text that is not shaped is measured glyph by glyph, with nothing to allocate.
        for (char32_t c : Text)
            w = (c == U'\t' && TabWidth > 0) ? (w / TabWidth + 1) * TabWidth : w + detail::GlyphAdvance(F, c);
    }
    return static_cast<int>(std::min<int64_t>(w, INT32_MAX));
}

// Cuts Text so that it and "..." fit Width, between clusters; keeps at least nothing more than fits (possibly
// just "...").
void EndEllipsis(detail::FontResource* F, Line& L, int Width, int TabWidth) {
    if (LineWidth(F, L.Text, TabWidth) <= Width) return;
    const int dots = LineWidth(F, U"...", 0);
    std::u32string_view t = L.Text;
    std::vector<uint8_t> starts;
    const std::vector<int> adv = Advances(F, t, TabWidth, &starts);
    // The longest prefix that fits with the dots, found in one pass (prefix widths only grow); it ends where a
    // cluster starts, since only there do the widths grow.
    size_t n = 0;
    int64_t w = 0;
    for (; n < t.size(); ++n) {
        if (starts[n] && w + adv[n] + dots > Width) break;
        w += adv[n];
    }
    // A shaped prefix may come out wider alone (a letter takes its final form): one cluster less until it fits.
    while (n > 0 && LineWidth(F, t.substr(0, n), TabWidth) + dots > Width) {
        do
            --n;
        while (n > 0 && !starts[n]);
    }
    L.Text = std::u32string(t.substr(0, n)) + U"...";
    if (L.Mnemonic >= static_cast<int>(n)) L.Mnemonic = -1;
}

// Breaks one paragraph so that each line fits Width: at spaces (the space is dropped) and between ideographic
// characters, never inside a cluster; a word wider than Width keeps a line of its own. The paragraph is measured
// once.
void WrapParagraph(detail::FontResource* F, const Line& P, int Width, int TabWidth, std::vector<Line>& Out) {
    const std::u32string& t = P.Text;
    constexpr size_t none = std::u32string::npos;
    if (t.empty()) {
        Out.push_back(P);
        return;
    }
    std::vector<uint8_t> starts;
    std::vector<int> adv = Advances(F, t, 0, &starts);
    auto mayBreakBefore = [&](size_t I, size_t Start) {
        return I > Start && starts[I] && LineMayBreakBetween(t[I - 1], t[I]);
    };
    size_t start = 0;
    while (start < t.size()) {
        // The last place this line may end (cut) and where the next one then starts (next).
        size_t end = start, cut = none, next = none;
        int64_t w = 0;
        for (; end < t.size(); ++end) {
            const char32_t c = t[end];
            if (c == U' ') {
                cut = end;
                next = end + 1;
            } else if (mayBreakBefore(end, start)) {
                cut = end;
                next = end;
            }
            w = (c == U'\t' && TabWidth > 0) ? (w / TabWidth + 1) * TabWidth : w + adv[end];
            if (w > Width && end > start && starts[end]) break;
        }
        if (end >= t.size()) {
            cut = t.size();
            next = t.size();
        } else if (cut == none) {
            // Nowhere to break: the word runs on to its end on this line.
            cut = end;
            while (cut < t.size() && t[cut] != U' ' && !mayBreakBefore(cut, start))
                ++cut;
            next = cut < t.size() && t[cut] == U' ' ? cut + 1 : cut;
        }
        Line l;
        l.Text = t.substr(start, cut - start);
        if (P.Mnemonic >= static_cast<int>(start) && P.Mnemonic < static_cast<int>(cut))
            l.Mnemonic = P.Mnemonic - static_cast<int>(start);
        Out.push_back(std::move(l));
        start = next;
    }
}

} // namespace

int DrawText(HDC DC, const std::string& Text, TRect& R, unsigned Format) {
    if (!DC) return 0;
    R = detail::ClampRect(R);
    detail::FontResource* font = DC->GetFont()->GetHandle().Resource();
    const TTextMetric& tm = detail::FontMetrics(font);
    const int lineHeight = tm.tmHeight + ((Format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int tabWidth = 0;
    if (Format & DT_EXPANDTABS) {
        const int chars = (Format & DT_TABSTOP) ? static_cast<int>((Format >> 8) & 0xFF) : 8;
        tabWidth = std::max(1, chars) * std::max(1, tm.tmAveCharWidth);
    }
    const bool prefix = !(Format & DT_NOPREFIX);
    const bool single = (Format & DT_SINGLELINE) != 0;
    const int width = R.Right - R.Left;

    // Paragraphs with prefixes resolved.
    std::vector<Line> paras(1);
    const std::u32string chars = detail::DecodeUtf8(Text);
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == U'\r' || c == U'\n') {
            if (single) continue;
            if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
            paras.emplace_back();
            continue;
        }
        if (prefix && c == U'&') {
            if (i + 1 < chars.size() && chars[i + 1] == U'&') {
                paras.back().Text.push_back(U'&');
                ++i;
                continue;
            }
            if (!(Format & DT_HIDEPREFIX) && paras.back().Mnemonic < 0 && i + 1 < chars.size())
                paras.back().Mnemonic = static_cast<int>(paras.back().Text.size());
            continue;
        }
        paras.back().Text.push_back(c);
    }

    std::vector<Line> lines;
    if ((Format & DT_WORDBREAK) && !single)
        for (const Line& p : paras)
            WrapParagraph(font, p, std::max(0, width), tabWidth, lines);
    else
        lines = std::move(paras);
    if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& l : lines)
            EndEllipsis(font, l, std::max(0, width), tabWidth);

    if (chars.empty()) {
        if (Format & DT_CALCRECT) {
            R.Right = R.Left;
            R.Bottom = R.Top;
        }
        return 0;
    }
    const int total = static_cast<int>(lines.size()) * lineHeight;
    if (Format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, LineWidth(font, l.Text, tabWidth));
        R.Right = R.Left + widest;
        R.Bottom = R.Top + total;
        return total;
    }

    int y = R.Top;
    if (single) {
        if (Format & DT_VCENTER)
            y = R.Top + (R.Bottom - R.Top - lineHeight) / 2;
        else if (Format & DT_BOTTOM)
            y = R.Bottom - lineHeight;
    }
    const bool rtl = (Format & DT_RTLREADING) != 0;
    const bool mirrored = DC->State()->Map.MirroredX();
    const unsigned options = ((Format & DT_NOCLIP) ? 0u : ETO_CLIPPED) | (rtl ? ETO_RTLREADING : 0u);
    const unsigned savedAlign = SetTextAlign(DC, TA_LEFT | TA_TOP);
    for (const Line& l : lines) {
        // Tabs become explicit advances so that ExtTextOut places every character where LineWidth measured it.
        std::vector<int> dx;
        int w = 0;
        if (tabWidth > 0) {
            dx = Advances(font, l.Text, tabWidth);
            for (int a : dx)
                w += a;
        } else {
            w = LineWidth(font, l.Text, 0);
        }
        int x = R.Left;
        if (Format & DT_CENTER)
            x = R.Left + (width - w) / 2;
        else if (Format & DT_RIGHT)
            x = R.Right - w;
        std::string utf8;
        for (char32_t c : l.Text)
            AppendUtf8(utf8, c == U'\t' ? U' ' : c);
        // Right-to-left text on a mirrored canvas is placed by its right end.
        detail::ExtTextOutImpl(*DC, rtl && mirrored ? x + w + 1 : x, y, options, &R, utf8,
                               dx.empty() ? nullptr : dx.data());
        if (l.Mnemonic >= 0 && l.Mnemonic < static_cast<int>(l.Text.size())) {
            const int ux =
                x + LineWidth(font, std::u32string_view(l.Text).substr(0, static_cast<size_t>(l.Mnemonic)), tabWidth);
            const int uw = Advances(font, l.Text, tabWidth)[static_cast<size_t>(l.Mnemonic)];
            TRect u = Rect(ux, y + tm.tmAscent + 1, ux + uw, y + tm.tmAscent + 2);
            if (!(Format & DT_NOCLIP)) IntersectRect(u, u, R);
            detail::FillLogicalRect(*DC, u, DC->State()->TextColor);
        }
        y += lineHeight;
    }
    SetTextAlign(DC, savedAlign);
    return single && (Format & (DT_VCENTER | DT_BOTTOM)) ? y - R.Top : total;
}

} // namespace host
