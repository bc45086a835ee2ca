// TOrvColumnTitle: the title cell of a column, its assigned-versus-default values and the multi-level header text.
#include <algorithm>
#include <limits>
#include <string_view>

#include "runtime/columns/ColumnSupport_p.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvDBGrid.h"

#include "host/db/Fields.h"
#include "host/Menus.h"

namespace orv {

// DefaultFont falls back to the column's font when there is no grid, so the column must have its
// own font before it creates its title. FColor and FAlignment are only starting values: the
// getters ignore them until the matching flag is set.
TOrvColumnTitle::TOrvColumnTitle(TOrvColumn* Column)
    : FColumn(Column), FFont(std::make_unique<host::TFont>()), FColor(host::clBtnFace),
      FAlignment(host::taLeftJustify) {
    // The default font is copied before the handler is attached, so construction assigns nothing.
    FFont->Assign(DefaultFont());
    // From here on a change to the font counts as an assignment, unless it goes through
    // CopyFontQuietly. Capturing this is sound because the title owns the font that holds the
    // handler.
    FFont->OnChange = [this](host::TObject* Sender) { FontChanged(Sender); };
}

TOrvColumnTitle::~TOrvColumnTitle() = default;

host::TPersistent* TOrvColumnTitle::GetOwner() const {
    return FColumn;
}

// The title has no flags of its own: the cvTitle values live in the column's set. Add or remove
// single flags through this reference and do not replace the set, or the column's other flags are
// lost.
TColumnValues& TOrvColumnTitle::Assigned() const {
    return FColumn->FAssignedValues;
}

// False leads to a repaint and width update of this column alone; true makes the collection's
// Update lay out the whole grid.
void TOrvColumnTitle::Changed(bool AllItems) {
    FColumn->Changed(AllItems);
}

// ---- defaults ---------------------------------------------------------------------------------------------------

host::TAlignment TOrvColumnTitle::DefaultAlignment() const {
    return host::taLeftJustify;
}

host::TColor TOrvColumnTitle::DefaultColor() const {
    // A column read into a collection without a grid has no fixed colour to follow, hence the
    // constant below.
    if (TOrvCustomDBGrid* Grid = FColumn->GetGrid()) return Grid->GetFixedColor();
    return host::clBtnFace;
}

host::TFont* TOrvColumnTitle::DefaultFont() const {
    if (TOrvCustomDBGrid* Grid = FColumn->GetGrid()) return Grid->GetTitleFont();
    return FColumn->GetFont();
}

std::string TOrvColumnTitle::DefaultCaption() const {
    if (host::TField* Field = FColumn->GetField()) return Field->GetDisplayName();
    return FColumn->GetFieldName();
}

// ---- assigned values ----------------------------------------------------------------------------------------------

host::TAlignment TOrvColumnTitle::GetAlignment() const {
    return Assigned().Contains(cvTitleAlignment) ? FAlignment : DefaultAlignment();
}

// The flag is tested along with the value here and in the colour and caption setters. Setting a
// value that equals the default is still an assignment, and it stops the title from following
// later changes of the default.
void TOrvColumnTitle::SetAlignment(host::TAlignment Value) {
    if (Assigned().Contains(cvTitleAlignment) && Value == FAlignment) return;
    FAlignment = Value;
    Assigned().Include(cvTitleAlignment);
    Changed(false);
}

host::TColor TOrvColumnTitle::GetColor() const {
    return Assigned().Contains(cvTitleColor) ? FColor : DefaultColor();
}

void TOrvColumnTitle::SetColor(host::TColor Value) {
    // FColor starts as clBtnFace. Comparing the value alone would ignore a first
    // SetColor(clBtnFace) and leave the title showing the grid's fixed colour.
    if (Assigned().Contains(cvTitleColor) && Value == FColor) return;
    FColor = Value;
    Assigned().Include(cvTitleColor);
    Changed(false);
}

std::string TOrvColumnTitle::GetCaption() const {
    return Assigned().Contains(cvTitleCaption) ? FCaption : DefaultCaption();
}

void TOrvColumnTitle::SetCaption(const std::string& Value) {
    if (!FColumn->GetStored()) {
        // A default column keeps no caption of its own: the field's label is the single source.
        TOrvCustomDBGrid* Grid = FColumn->GetGrid();
        // With an inactive data link or no bound field, the text is dropped silently.
        if (Grid && Grid->DataLink()->GetActive())
            if (host::TField* Field = FColumn->GetField()) Field->SetDisplayLabel(Value);
        return;
    }
    // An empty text is an assignment too: the title then stays blank and does not fall back to the
    // field's name.
    if (Assigned().Contains(cvTitleCaption) && Value == FCaption) return;
    FCaption = Value;
    Assigned().Include(cvTitleCaption);
    Changed(false);
}

// Although const, this brings the title's font up to date with the default while none is assigned.
// The copy is quiet, so reading the font does not mark it as assigned. The caller gets the title's
// own font, and changing that does mark it.
host::TFont* TOrvColumnTitle::GetFont() const {
    if (!Assigned().Contains(cvTitleFont)) {
        host::TFont* Default = DefaultFont();
        if (Default && Default != FFont.get() && !detail::SameFont(*FFont, *Default, true))
            detail::CopyFontQuietly(*FFont, *Default);
    }
    return FFont.get();
}

// The flag is not set here: Assign fires the font's OnChange, and FontChanged sets it.
void TOrvColumnTitle::SetFont(host::TFont* Value) {
    FFont->Assign(Value);
}

void TOrvColumnTitle::FontChanged(host::TObject*) {
    Assigned().Include(cvTitleFont);
    Changed(true);
}

// Unlike GetFont this copies without comparing first. It must run after cvTitleFont was removed,
// otherwise it returns at once.
void TOrvColumnTitle::RefreshDefaultFont() {
    if (Assigned().Contains(cvTitleFont)) return;
    host::TFont* Default = DefaultFont();
    if (Default && Default != FFont.get()) detail::CopyFontQuietly(*FFont, *Default);
}

bool TOrvColumnTitle::IsAlignmentStored() const {
    return Assigned().Contains(cvTitleAlignment) && FAlignment != DefaultAlignment();
}
// The default is taken at the moment of writing: a colour that equals the grid's fixed colour is
// left out, and after loading the title follows the grid again.
bool TOrvColumnTitle::IsColorStored() const {
    return Assigned().Contains(cvTitleColor) && FColor != DefaultColor();
}
bool TOrvColumnTitle::IsCaptionStored() const {
    return Assigned().Contains(cvTitleCaption) && FCaption != DefaultCaption();
}
// Goes by the flag alone, so an assigned font is written even when it looks like the default.
bool TOrvColumnTitle::IsFontStored() const {
    return Assigned().Contains(cvTitleFont);
}

// ---- plain properties -------------------------------------------------------------------------------------------

void TOrvColumnTitle::SetButton(bool Value) {
    // This and the similar setters below have no assigned flag, so the value alone tells whether
    // anything changed.
    if (Value == FButton) return;
    FButton = Value;
    Changed(false);
}

void TOrvColumnTitle::SetEllipsis(bool Value) {
    if (Value == FEllipsis) return;
    FEllipsis = Value;
    Changed(false);
}

void TOrvColumnTitle::SetImageIndex(int Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Changed(false);
}

void TOrvColumnTitle::SetVAlignment(TVAlignment Value) {
    if (Value == FVAlignment) return;
    FVAlignment = Value;
    Changed(false);
}

void TOrvColumnTitle::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Changed(false);
}

void TOrvColumnTitle::SetHeader(const std::string& Value) {
    if (Value == FHeader) return;
    FHeader = Value;
    // The header band's height and spans may change.
    Changed(true);
}

void TOrvColumnTitle::SetPopupMenu(host::TPopupMenu* Value) {
    if (Value == FPopupMenu) return;
    FPopupMenu = Value;
    // The grid clears the reference in its Notification when the menu goes.
    if (Value)
        if (TOrvCustomDBGrid* Grid = FColumn->GetGrid()) Grid->FreeNotification(Value);
}

// ---- markers ----------------------------------------------------------------------------------------------------
// The marker setters keep the order list of the grid's current columns (also for the columns of a collection
// being read from a stream) in line with the markers, under the grid's marker options; each works inside one
// order update, so OnOrderChanged fires once for a whole change. Setter and index setter call each other; the
// equality test at their top ends the recursion.

namespace {
// The grid whose order list the marker setters work on; nil when the column has no grid (they do nothing then).
TOrvCustomDBGrid* MarkerGrid(const TOrvColumn* Column) {
    TOrvCustomDBGrid* Grid = Column->GetGrid();
    // The order list is gone once the collection's destructor has begun, so marker changes do
    // nothing while the columns are being destroyed.
    return Grid && Grid->GetColumns() && Grid->GetColumns()->OrderList() ? Grid : nullptr;
}

// Clicks add no column beyond this many (the built-in marker images stop at the digit 9).
constexpr int MaxClickOrderColumns = 9;
} // namespace

// Marker and index encode one state: an even index is ascending, an odd one descending, and half
// the index is the order number. With dgMarkerAutoToggle, tmAscend on an unmarked title behind two
// sorted columns appends it at place 2; index 0 is passed on and SetMarkerIndex turns it into 2 *
// 2 + 2 = 6.
void TOrvColumnTitle::SetMarker(TMarker Value) {
    CheckOrdinalProperty("Marker", Value, tmDescend);
    TOrvCustomDBGrid* Grid = MarkerGrid(FColumn);
    if (Value == FMarker || !Grid) return;
    WithOrderUpdate(Grid, [&] {
        const TOrvDBGridOptions Options = Grid->GetOptions();
        TOrvDBGridColumns* Columns = Grid->GetColumns();
        host::TList* Order = Columns->OrderList();
        if (Value == tmDescend && Options.Contains(dgMarkerAscendOnly)) Value = tmAscend;
        if (Value != tmNone && Options.Contains(dgMarkerAutoSwitch)) {
            // Every other column loses its marker; this one keeps its place in the list.
            FMarker = tmNone;
            // With FMarker already tmNone, the SetMarker(tmNone) this call makes on the present
            // title ends at the equality test, so its entry in the list survives.
            Columns->RemoveMarkers();
        }
        // Looked up only now, as RemoveMarkers may have deleted entries in front of this one.
        const int At = Order->IndexOf(FColumn);
        if (Value != tmNone && At < 0) {
            Order->Add(FColumn);
        } else if (Value == tmNone && At >= 0) {
            Order->Delete(At);
            // The columns behind the deleted one move up and need new numbers. Under
            // dgMarkerAutoSwitch this must not run: UpdateMarkers would mark the first remaining
            // column again while RemoveMarkers is still clearing them.
            if (!Options.Contains(dgMarkerAutoSwitch)) Columns->UpdateMarkers();
        }
        // Stored before the index is set, so that the call back into SetMarker finds nothing to
        // do.
        FMarker = Value;
        // Only the low bit changes with the direction: index 4 becomes 5 for tmDescend. From -1
        // the even part is 0, giving 0 or 1.
        if (Value == tmNone)
            SetMarkerIndex(-1);
        else
            SetMarkerIndex((std::max(0, FMarkerIndex) & ~1) + (Value == tmDescend ? 1 : 0));
        Changed(false);
    });
}

// The index kept may differ from the one passed, because the options can override the direction or
// the order number. A negative value takes the column out of the order.
void TOrvColumnTitle::SetMarkerIndex(int Value) {
    TOrvCustomDBGrid* Grid = MarkerGrid(FColumn);
    if (Value == FMarkerIndex || !Grid) return;
    WithOrderUpdate(Grid, [&] {
        const TOrvDBGridOptions Options = Grid->GetOptions();
        TOrvDBGridColumns* Columns = Grid->GetColumns();
        host::TList* Order = Columns->OrderList();
        // Clearing the low bit turns a descending index into the ascending one of the same number,
        // 5 into 4.
        if (Value >= 0 && Options.Contains(dgMarkerAscendOnly)) Value &= ~1;
        const int At = Order->IndexOf(FColumn);
        if (Value >= 0 && At < 0) {
            Order->Add(FColumn);
        } else if (Value < 0 && At >= 0) {
            Order->Delete(At);
            if (!Options.Contains(dgMarkerAutoSwitch)) Columns->UpdateMarkers();
        }
        // With dgMarkerAutoSwitch there is one sort column, so only the direction is left: 5
        // becomes 1. With dgMarkerAutoToggle the number follows the place in the list: passing 1
        // for the column at place 1 gives 2 * 1 + 2 + 1 = 5.
        if (Value >= 0) {
            if (Options.Contains(dgMarkerAutoSwitch))
                Value &= 1;
            else if (Options.Contains(dgMarkerAutoToggle))
                Value = 2 * Order->IndexOf(FColumn) + 2 + (Value & 1);
        }
        // Must be stored before SetMarker, which builds its index from this field and so arrives
        // at the same value, ending the exchange.
        FMarkerIndex = Value;
        if (Value < 0)
            SetMarker(tmNone);
        else
            SetMarker((Value & 1) ? tmDescend : tmAscend);
        Changed(false);
    });
}

int TOrvColumnTitle::GetOrderIndex() const {
    // Negative values are passed through because -1 / 2 is 0 in C++, which would make an unmarked
    // column look sorted.
    return FMarkerIndex < 0 ? FMarkerIndex : FMarkerIndex / 2;
}

void TOrvColumnTitle::SetOrderIndex(int Value) {
    TOrvCustomDBGrid* Grid = MarkerGrid(FColumn);
    if (Value == GetOrderIndex() || !Grid) return;
    WithOrderUpdate(Grid, [&] {
        const TOrvDBGridOptions Options = Grid->GetOptions();
        if (Value < 0) {
            SetMarkerIndex(Value);
        } else if (Options.Contains(dgMarkerAutoToggle) && !Options.Contains(dgMarkerAutoSwitch)) {
            // The order index is the 1-based position in the order; 0 also means the first place.
            host::TList* Order = Grid->GetColumns()->OrderList();
            // Turns the 1-based value into a list position: 3 becomes 2, and both 0 and 1 become
            // 0.
            const int Target = Value > 0 ? Value - 1 : 0;
            const int At = Order->IndexOf(FColumn);
            if (At == Target) return;
            if (At >= 0) Order->Delete(At);
            // The limit uses the count after the deletion. Moving the first of three columns to
            // order 3 gives target 2 with two entries left, so it is appended.
            Order->Insert(std::min(Target, Order->Count()), FColumn);
            // Renumbers all entries from their new places; a column that had no marker becomes
            // ascending here.
            Grid->GetColumns()->UpdateMarkers();
        } else {
            // Order indexes beyond what an image index can hold are taken as the largest one.
            const int Number = std::min(Value, (std::numeric_limits<int>::max() - 1) / 2);
            // Keeps the direction: order 3 on a descending title gives 7. The largest number
            // allowed is 1073741823, and twice that plus 1 is exactly the largest int, so this
            // cannot overflow.
            SetMarkerIndex(2 * Number + (FMarker == tmDescend ? 1 : 0));
        }
    });
}

// Successive calls take a title from unmarked to ascending to descending, then out of the order or
// back to ascending. Alone, like dgMarkerAutoSwitch, first clears all columns, so this one ends up
// as the only sort column.
void TOrvColumnTitle::ToggleMarker(bool Alone) {
    TOrvCustomDBGrid* Grid = MarkerGrid(FColumn);
    if (!Grid) return;
    WithOrderUpdate(Grid, [&] {
        const TOrvDBGridOptions Options = Grid->GetOptions();
        const bool AscendOnly = Options.Contains(dgMarkerAscendOnly);
        TOrvDBGridColumns* Columns = Grid->GetColumns();
        bool Descending = false;
        if (Alone || Options.Contains(dgMarkerAutoSwitch)) {
            // Has to be read before RemoveMarkers, which clears this title's marker too; otherwise
            // each click would start again with ascending.
            Descending = FMarker == tmAscend && !AscendOnly;
            Columns->RemoveMarkers();
        }
        host::TList* Order = Columns->OrderList();
        const int At = Order->IndexOf(FColumn);
        const int Count = Order->Count();
        if (At < 0) {
            // The new column takes the next number: with two already in the order the index is 6,
            // order number 3. The ninth gets 18, number 9; after that the call changes nothing for
            // an unmarked column.
            if (Count < MaxClickOrderColumns) SetMarkerIndex(2 * Count + 2 + (Descending ? 1 : 0));
        } else if (FMarker == tmAscend && !AscendOnly) {
            SetMarker(tmDescend);
        } else if (At == Count - 1 && At != 0) {
            // Only the last of several sort columns leaves the order by a click; the primary one never.
            SetMarker(tmNone);
        } else {
            // Reached by a descending column that is the first or not the last. An ascending one
            // gets here only under dgMarkerAscendOnly, and then SetMarker finds no change.
            SetMarker(tmAscend);
        }
    });
}

// ---- restore and assign -------------------------------------------------------------------------------------------

void TOrvColumnTitle::RestoreDefaults() {
    // Read before the flags are cleared: only a font that was really assigned calls for a full
    // layout at the end.
    const bool FontAssigned = Assigned().Contains(cvTitleFont);
    // Removes just the title's flags. FColor and FAlignment keep their old values, which are not
    // read again until assigned. The popup menu is not reset at all.
    Assigned() -= TColumnValues{cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont};
    FCaption.clear();
    RefreshDefaultFont();
    FButton = true;
    FEllipsis = true;
    FMarker = tmNone;
    FHeader.clear();
    FWordWrap = true;
    FVAlignment = tvCenter;
    FHint.clear();
    FHeaderHint.clear();
    FImageIndex = -1;
    // Takes the column out of the order list as well. FMarker was cleared above, so the nested
    // SetMarker(tmNone) returns at once.
    SetMarkerIndex(-1);
    FAutoToggle = true;
    Changed(FontAssigned);
}

// Copies only those alignment, colour, caption and font values the source has assigned. A value
// assigned here but not in the source stays, so call RestoreDefaults first where an exact copy is
// needed.
void TOrvColumnTitle::Assign(host::TPersistent* Source) {
    auto* Src = dynamic_cast<TOrvColumnTitle*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    const TColumnValues Have = Src->FColumn->FAssignedValues;
    if (Have.Contains(cvTitleAlignment)) SetAlignment(Src->GetAlignment());
    if (Have.Contains(cvTitleColor)) SetColor(Src->GetColor());
    if (Have.Contains(cvTitleCaption)) SetCaption(Src->GetCaption());
    if (Have.Contains(cvTitleFont)) SetFont(Src->GetFont());
    SetButton(Src->FButton);
    SetEllipsis(Src->FEllipsis);
    SetMarker(Src->FMarker);
    SetHeader(Src->FHeader);
    SetWordWrap(Src->FWordWrap);
    SetVAlignment(Src->FVAlignment);
    FHint = Src->FHint;
    FHeaderHint = Src->FHeaderHint;
    SetImageIndex(Src->FImageIndex);
    // SetMarker above chose the index itself; this brings over the source's order number, subject
    // to the grid's marker options.
    SetMarkerIndex(Src->FMarkerIndex);
    FAutoToggle = Src->FAutoToggle;
    SetPopupMenu(Src->FPopupMenu);
}

// ---- header levels ------------------------------------------------------------------------------------------------

int TOrvColumnTitle::GetHeaderRowCount() const {
    // Levels are separated by bars, and an empty one counts: "A|B" and "A|" both have two rows.
    if (FHeader.empty()) return 0;
    int Count = 1;
    for (char C : FHeader)
        if (C == '|') ++Count;
    return Count;
}

// Index is 0-based: for "A|B|C" and 1, Start moves to 2, the next bar is at 3, and the result is
// "B". A missing level gives an empty text just like an empty level, so use GetHeaderRowCount to
// tell them apart.
std::string TOrvColumnTitle::GetHeaderText(const std::string& S, int Index) {
    if (Index < 0) return {};
    size_t Start = 0;
    for (int I = 0; I < Index; ++I) {
        const size_t Bar = S.find('|', Start);
        if (Bar == std::string::npos) return {};
        Start = Bar + 1;
    }
    const size_t End = S.find('|', Start);
    return S.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
}

// Finds the column whose header cell at level ARow joins this one on the side given by Step, or
// nullptr where the joined cell ends. Hidden columns and those under another parent are passed
// over, so they do not break a span.
TOrvColumn* TOrvColumnTitle::HeaderNeighbour(int ARow, int Step) const {
    TOrvCustomDBGrid* Grid = FColumn->GetGrid();
    if (ARow < 0 || ARow >= GetHeaderRowCount() || !Grid) return nullptr;
    TOrvDBGridColumns* Columns = FColumn->Columns();
    TOrvColumn* const Parent = FColumn->GetParentColumn();
    TOrvColumn* Neighbour = nullptr;
    for (int I = FColumn->GetIndex() + Step; I >= 0 && I < Columns->Count(); I += Step) {
        TOrvColumn* C = Columns->GetColumn(I);
        if (C->GetVisible() && C->GetParentColumn() == Parent) {
            Neighbour = C;
            break;
        }
    }
    if (!Neighbour) return nullptr;
    TOrvColumnTitle* Other = Neighbour->GetTitle();
    if (ARow >= Other->GetHeaderRowCount()) return nullptr;
    const int Frozen = Grid->GetFixedCols();
    // A joined cell must not cross the edge of the fixed columns: with two of them, the columns at
    // index 1 and 2 stay apart even with equal texts.
    if ((FColumn->GetIndex() < Frozen) != (Neighbour->GetIndex() < Frozen)) return nullptr;
    // The levels above must match too: "North|Total" and "South|Total" share their text at level 1
    // but belong to different groups.
    for (int Level = 0; Level <= ARow; ++Level)
        if (GetHeaderRows(Level) != Other->GetHeaderRows(Level)) return nullptr;
    return Neighbour;
}

TOrvColumn* TOrvColumnTitle::HeaderLeft(int ARow) const {
    return HeaderNeighbour(ARow, -1);
}
TOrvColumn* TOrvColumnTitle::HeaderRight(int ARow) const {
    return HeaderNeighbour(ARow, +1);
}

} // namespace orv
