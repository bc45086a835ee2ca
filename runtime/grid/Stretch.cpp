// Stretch mode: the showing columns share the client width in proportion to their base widths, within each
// column's WidthMin / WidthMax and, for columns without their own bound, the grid's StretchWidthMin / Max.
// The column side (base widths, a user's width turned back into a base) lives with the column's widths.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "host/classes/ScopeGuard.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// Where the distribution left a column: sharing the free width, or held at one of the four bounds.
enum class TStretchState { Free, ColumnMin, ColumnMax, GridMin, GridMax };

struct TStretchColumn {
    TOrvColumn* Column;
    int64_t Base;
    TStretchState State = TStretchState::Free;
    int Bound = 0; // the width it is held at, when not free
};

int ToInt(int64_t Value) {
    return static_cast<int>(std::clamp<int64_t>(Value, INT_MIN, INT_MAX));
}

// Share of Width that Base takes out of Total; 64-bit so that large bases and widths cannot overflow.
int64_t Share(int64_t Base, int64_t Width, int64_t Total) {
    return Base * Width / Total;
}

// The final pass: bounds for the held columns, truncated shares of what is left for the free ones.
std::vector<int> FinalWidths(const std::vector<TStretchColumn>& Shown, int64_t A, int64_t B, int GridMin) {
    std::vector<int> Widths;
    for (const TStretchColumn& S : Shown) {
        int64_t W;
        if (S.State != TStretchState::Free)
            W = S.Bound;
        else if (A <= 0)
            W = GridMin > -1 ? GridMin : 0;
        else if (B <= 0)
            W = 0;
        else {
            W = Share(S.Base, A, B);
            B -= S.Base;
            A -= W;
        }
        Widths.push_back(ToInt(W));
    }
    return Widths;
}

} // namespace

void TOrvCustomDBGrid::SetStretchMode(bool Value) {
    // A grid that follows a master takes its widths from there.
    if (Value == FStretchMode || FMasterGrid != nullptr) return;
    FStretchMode = Value;
    const bool WasEditing = GetEditorMode();
    HideEditor();
    // Stretched columns never need the horizontal bar: it goes before the distribution and returns after it.
    if (Value) {
        ApplyBaseScrollBars();
        if (GetColCount() > FIndicatorOffset) SetLeftCol(FIndicatorOffset);
    }
    SetStretchActive();
    if (!Value) ApplyBaseScrollBars();
    if (GetColCount() > 0 && GetRowCount() > 0) MoveColRow(GetCol(), GetRow(), true, true);
    if (WasEditing) ShowEditor();
}

void TOrvCustomDBGrid::SetStretchActive() {
    const bool Active = FStretchMode && FDataLink != nullptr && FDataLink->GetActive();
    if (Active == FStretchActive) return;
    const int Count = FColumns ? FColumns->Count() : 0;
    if (Active) {
        FStretchActive = true;
        // The widths the columns have now become their shares; no distribution until every base is set.
        host::TValueHold<bool> Stretching(FStretching, true);
        for (int I = 0; I < Count; ++I) {
            TOrvColumn* Column = FColumns->GetColumn(I);
            Column->SetWidthBase(Column->GetTrueWidth());
        }
    } else {
        // Read the bases while they still count, then give every column its base as its width.
        std::vector<int> Bases(Count);
        for (int I = 0; I < Count; ++I)
            Bases[I] = FColumns->GetColumn(I)->GetWidthBase();
        FStretchActive = false;
        // One layout for all of them, as after a distribution.
        TLayoutBracket Layout(this);
        for (int I = 0; I < Count && I < FColumns->Count(); ++I)
            FColumns->GetColumn(I)->SetWidth(Bases[I]);
        Layout.Commit();
    }
    StretchGrid();
}

// The bounds never cross: a maximum below the minimum becomes the minimum, a minimum above the maximum the maximum.
void TOrvCustomDBGrid::SetStretchWidthMax(int Value) {
    if (Value < -1) return;
    if (Value != -1 && Value < FStretchWidthMin) Value = FStretchWidthMin;
    if (Value == FStretchWidthMax) return;
    FStretchWidthMax = Value;
    StretchGrid();
    if (FStretchActive) LayoutChanged();
}

void TOrvCustomDBGrid::SetStretchWidthMin(int Value) {
    if (Value < -1) return;
    if (Value != -1 && FStretchWidthMax != -1 && FStretchWidthMax < Value) Value = FStretchWidthMax;
    if (Value == FStretchWidthMin) return;
    FStretchWidthMin = Value;
    StretchGrid();
    if (FStretchActive) LayoutChanged();
}

void TOrvCustomDBGrid::StretchGrid() {
    if (!FStretchActive || FStretching || !FColumns || IsDestroying()) return;
    // Width changes below come back here (and from any handler they reach); the flag turns them away.
    host::TScopeGuard Clear([this] { FStretching = false; });
    FStretching = true;

    // 1. The width the showing columns share, and the sum of their bases.
    const int LineWidth = GetColLineWidth();
    int64_t A = GetClientWidth();
    if (FOptions.Contains(dgIndicator)) A -= FIndicatorWidth + LineWidth;
    int64_t B = 0;
    std::vector<TStretchColumn> Shown;
    for (int I = 0; I < FColumns->Count(); ++I) {
        TOrvColumn* Column = FColumns->GetColumn(I);
        if (!Column->GetShowing()) continue;
        A -= LineWidth;
        Shown.push_back({Column, Column->GetWidthBase()});
        B += Shown.back().Base;
    }
    // 2. Nothing to share out: the widths stay as they are.
    if (B <= 0) return;

    // 3. Hold the columns whose share falls outside a bound, until a pass holds no more. Every column of one pass is
    // judged against the same width and base.
    const int GridMin = FStretchWidthMin, GridMax = FStretchWidthMax;
    bool First = true;
    bool Changed;
    do {
        const int64_t SA = A, SB = B;
        Changed = false;
        for (TStretchColumn& S : Shown) {
            if (S.State != TStretchState::Free) continue;
            const int64_t W = Share(S.Base, SA, SB);
            const int Min = S.Column->GetWidthMin(), Max = S.Column->GetWidthMax();
            if (Min > -1 && W < Min)
                S.State = TStretchState::ColumnMin, S.Bound = Min;
            else if (Max > -1 && W > Max)
                S.State = TStretchState::ColumnMax, S.Bound = Max;
            else if (Min == -1 && GridMin > -1 && W < GridMin)
                S.State = TStretchState::GridMin, S.Bound = GridMin;
            else if (Max == -1 && GridMax > -1 && W > GridMax)
                S.State = TStretchState::GridMax, S.Bound = GridMax;
            else
                continue;
            A -= S.Bound;
            B -= S.Base;
            Changed = true;
        }
        // Everything is held and room is left: the columns held at a minimum may grow after all (once per run).
        if (First && B <= 0 && A > 0) {
            First = false;
            Changed = false;
            for (TStretchColumn& S : Shown) {
                if (S.State != TStretchState::ColumnMin && S.State != TStretchState::GridMin) continue;
                S.State = TStretchState::Free;
                A += S.Bound;
                B += S.Base;
                Changed = true;
            }
        }
    } while (Changed && A > 0 && B > 0);

    // 4. The ratio with which a width the user sets is turned back into a base.
    FStretchRemainWidth = ToInt(A);
    FStretchRemainBase = ToInt(B);

    // 5. Each free column takes its truncated share of what is left, so the last one takes the rounding rest.
    const std::vector<int> Widths = FinalWidths(Shown, A, B, GridMin);
    size_t I = 0;
    while (I < Shown.size() && Widths[I] == Shown[I].Column->GetWidth())
        ++I;
    if (I == Shown.size()) return;
    // One layout for all new widths: a default column's width also sets its field's display width, which the
    // dataset would otherwise answer with a layout per column.
    TLayoutBracket Layout(this);
    for (; I < Shown.size(); ++I)
        if (Widths[I] != Shown[I].Column->GetWidth()) Shown[I].Column->SetWidth(Widths[I]);
    Layout.Commit();
}

} // namespace orv
