// The process-wide record of the bound country module's hooks.
//
// Zero at program start; written once while the program binds its module and
// only read afterwards. A null hook means "not exported" or "no module", and
// the catalogue then gives its built-in answer. Tests install fake hooks by
// assigning function pointers (see tests/support/scoped_country_module.h).
#ifndef TARVEX_MODULES_LOADER_COUNTRY_MODULE_H_
#define TARVEX_MODULES_LOADER_COUNTRY_MODULE_H_

#include "modules/api/tarvex_module.h"

namespace tarvex {

struct CountryModule {
  void* handle = nullptr;  // the loaded module file, kept until exit
  CountryCode code = 0;    // the bound module's country code, 0 when none is bound
  ImportSupportedConversionFn ImportSupportedConversion = nullptr;
  ImportGetPLUlenFn ImportGetPLUlen = nullptr;
  ImportDecodePLUFn ImportDecodePLU = nullptr;
  ImportEncodePLUFn ImportEncodePLU = nullptr;
  ImportTestPLUsFn ImportTestPLUs = nullptr;
  ImportInitializeMethodFn ImportInitializeMethod = nullptr;
  ImportFinalizeMethodFn ImportFinalizeMethod = nullptr;
  ImportGetProtocolFn ImportGetProtocol = nullptr;
  ImportGetNextFinalPLUCountFn ImportGetNextFinalPLUCount = nullptr;
  ImportStringTableFn ImportStringTable = nullptr;
  ImportLoadStringFn ImportLoadString = nullptr;
};

// The one instance the whole program consults.
CountryModule& TheCountryModule();

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_COUNTRY_MODULE_H_
