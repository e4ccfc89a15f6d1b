// The type information of a dispatch object as text, for the describe command:
//
//   interface IOvStream {81E1E81E-4998-11D3-8117-004033A00444} "IOvStream Interface"
//     1 method Open(BSTR fileName, OvFileMode mode) "method Open"
//     5 method ReadData(long count) -> VARIANT "method ReadData"
//     8 get ErrorInformation -> BSTR "property ErrorInformation"
//     9 put ShowDialogErrorBox(long value) "property ShowDialogErrorBox"
//   enum OvFileMode
//     modeReadBinary = 0
//
// Each member stands on a line with its dispatch id, kind, parameters, result type and
// help text (left out when empty); the enumerations that parameters or results name
// follow the interface, each once.
#pragma once

#include <string>

#include "platform/com/type_info.h"

namespace quillet::automate {

// The lines for info and the types it names; a failing call ends the text with a line
// that says which.
std::string DescribeType(com::ITypeInfo& info);

}  // namespace quillet::automate
