// The record layouts built into the program, one constant array per layout.
//
// The arrays are data: their entry order is the field order of the text
// formats, and country modules amend them by entry index, so they must stay
// exactly as they are. Types 11/12 and 14/15 share an array; types 10 and 17
// have none; the pseudo-type -1 is an alternative 34-byte register record.
#ifndef TARVEX_ENGINE_BUILTIN_LAYOUTS_H_
#define TARVEX_ENGINE_BUILTIN_LAYOUTS_H_

#include <span>

#include "engine/plu_record.h"
#include "engine/transfer_rules.h"

namespace tarvex {

// The type id under which the alternative 34-byte register layout is kept.
inline constexpr int kAlternativeRegisterType = -1;

// Returns the built-in layout of `type` (terminator included), or an empty
// span when the type has none.
std::span<const ProtocolEntry> BuiltinLayout(int type);

// ReadFields and WriteFields of the built-in layout of `type`, compiled for
// it (ReadFieldsOf, WriteFieldsOf), or null when the type has none. A table
// takes them only for a layout that is exactly the built-in one (no module
// amended it).
ReadFieldsFunction BuiltinReadFields(int type);
WriteFieldsFunction BuiltinWriteFields(int type);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_BUILTIN_LAYOUTS_H_
