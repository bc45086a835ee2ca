// Enumerations and sets shared by the column model, the data link and the grid: assigned-value bits, title and
// column behaviour enums, the collection state.
#pragma once

#include <cstdint>

#include "host/classes/Sets.h"

namespace orv {

// Which appearance values of a column and its title were assigned explicitly (bit = ordinal). The set is kept by
// the column and shared with its title; unassigned values are computed on every read.
enum TColumnValue : uint8_t {
    cvColor,          // 0
    cvWidth,          // 1
    cvFont,           // 2
    cvAlignment,      // 3
    cvReadOnly,       // 4
    cvTitleColor,     // 5
    cvTitleCaption,   // 6
    cvTitleAlignment, // 7
    cvTitleFont,      // 8
    cvImeMode,        // 9
    cvImeName         // 10
};
using TColumnValues = host::TSet<TColumnValue>;

// Sort marker of a title.
enum TMarker : uint8_t { tmNone, tmAscend, tmDescend };

// Vertical placement of cell and title text.
enum TVAlignment : uint8_t { tvTopJustify, tvBottomJustify, tvCenter };

// Editor button of a column's cells.
enum TColumnButtonStyle : uint8_t { cbsAuto, cbsEllipsis, cbsNone };

// What toggles a check box cell.
enum TCheckBoxToggle : uint8_t { ctCustomToggle, ctKeyPressOnly, ctOnCellClick, ctSelectClick };

// Placement of an image in an image column's cell.
enum TImageDraw : uint8_t {
    idAlignment,
    idOpposite,
    idCenter,
    idScaled,
    idStretch,
    idTileCell,
    idTileGrid,
    idTileCol,
    idTileRow
};

enum TToolTipsWidth : uint8_t { ttAutoWidth, ttFixedWidth };

enum TOrvListOption : uint8_t { loAutoDropDown, loSelectNextValue, loAllowClearValue };
using TOrvListOptions = host::TSet<TOrvListOption>;

enum TOrvPickOption : uint8_t {
    poDropDownList,
    poListItemsOnly,
    poSelectPickText,
    poStoreItemIndex,
    poAcceptPickList,
    poAcceptItemIndex
};
using TOrvPickOptions = host::TSet<TOrvPickOption>;

// Whether the grid shows default columns (mirroring the dataset's visible fields, never stored) or a customised,
// persistent column set.
enum TDBGridColumnsState : uint8_t { csDefault, csCustomized };

} // namespace orv
