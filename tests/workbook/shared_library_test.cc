// The workbook libraries are opened at their first use: a library or a
// function that cannot be found makes the library unusable with a reason
// naming it, never a null function called later.
#include "workbook/shared_library.h"

#include <gtest/gtest.h>

#include <string>

#include "workbook/xlsx_library.h"
#include "workbook/zip_library.h"

namespace tarvex {
namespace {

using Function = int(void*);

TEST(SharedLibraryTest, WhatCannotBeFoundIsNamed) {
  struct Case {
    const char* soname;
    const char* symbol;
    const char* named;  // what the reason must name
  };
  const Case cases[] = {
      {"libtarvex-no-such-library.so.0", "zip_close", "libtarvex-no-such-library.so.0"},
      {"libc.so.6", "no_such_function", "no_such_function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    CSharedLibrary library(c.soname);
    Function* function = nullptr;
    library.Bind(function, c.symbol);
    EXPECT_EQ(function, nullptr);
    EXPECT_FALSE(library.Usable());
    EXPECT_NE(library.Error().find(c.named), std::string::npos) << library.Error();
  }
}

TEST(SharedLibraryTest, AMissingFunctionSpoilsTheLibraryEvenAfterOthersBound) {
  CSharedLibrary library("libc.so.6");
  Function* missing = nullptr;
  Function* found = nullptr;
  library.Bind(missing, "no_such_function");
  library.Bind(found, "free");
  EXPECT_NE(found, nullptr);
  EXPECT_FALSE(library.Usable());
  EXPECT_NE(library.Error().find("no_such_function"), std::string::npos) << library.Error();
}

TEST(SharedLibraryTest, TheWorkbookLibrariesBindEveryFunction) {
  std::string error;
  const ZipFunctions* zip = ZipLibrary(&error);
  ASSERT_NE(zip, nullptr) << error;
#define TARVEX_EXPECT_BOUND(name) EXPECT_NE(zip->name, nullptr) << #name;
  TARVEX_ZIP_FUNCTIONS(TARVEX_EXPECT_BOUND)
#undef TARVEX_EXPECT_BOUND
  const XlsxFunctions* xlsx = XlsxLibrary(&error);
  ASSERT_NE(xlsx, nullptr) << error;
#define TARVEX_EXPECT_BOUND(name) EXPECT_NE(xlsx->name, nullptr) << #name;
  TARVEX_XLSX_FUNCTIONS(TARVEX_EXPECT_BOUND)
#undef TARVEX_EXPECT_BOUND
  // Loaded once: the same functions every time.
  EXPECT_EQ(ZipLibrary(&error), zip);
}

}  // namespace
}  // namespace tarvex
