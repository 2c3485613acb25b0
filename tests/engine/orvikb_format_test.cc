/*
 * Pins the exact bytes of the definition file text, in its compact and commented forms, and of the
 * OrvikB header template. Both list field descriptors as id, type code and size, the file as text
 * lines and the header as 16-bit numbers.
 */
#include "engine/orvikb_format.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/iconv_text.h"

namespace tarvex {
namespace {

// `text` from Windows code page 1250 to UTF-8.
std::string FromCp1250(const std::string& text) {
  // A failed conversion yields a marker text, so the comparison fails visibly instead of an
  // exception ending the test.
  return testing::ConvertText(text, "CP1250", "UTF-8").value_or("(not CP1250)");
}

TEST(DefinitionFileTest, CompactFormListsTheDescriptors) {
  // The lines take 97 bytes and the closing NUL is the 98th. The length is given because a string
  // built from the bare literal would stop before that NUL.
  EXPECT_EQ(DefinitionFileContents(false),
            std::string("0:5;4\r\n1:8;8\r\n2:6;20\r\n3:0;8\r\n5:1;8\r\n7:3;1\r\n8:3;1\r\n9:3;1\r\n"
                        "10:3;1\r\n13:3;1\r\n14:3;1\r\n15:3;1\r\n16:3;1\r\n\0",
                        98));
}

TEST(DefinitionFileTest, CommentedFormIsSlovakInCodePage1250) {
  const std::string contents = DefinitionFileContents(true);
  ASSERT_EQ(contents.size(), 689u);
  ASSERT_EQ(contents.back(), '\0');
  // The closing NUL is checked above and cut off here, so that the text ends with the last line.
  const std::string text = FromCp1250(contents.substr(0, contents.size() - 1));
  EXPECT_EQ(text.find("0:5;4\t//ID záznamu: (1 ÷ 999 999)\r\n1:8;8\t//čiarový kód\r\n"), 0u);
  EXPECT_NE(text.find("\r\n10:3;1\t//možnosť predaja: 0 - zakázaný predaj, 1 - možnosť zadania "
                      "ceny z klávesnice, 2 - možnosť použitia naprogramovanej ceny, 3 - "
                      "možnosť zadania ceny a použitia naprogramovanej ceny\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n14:3;1\t//tlač stavu zásoby predajnej položky v PLU uzávierke:0 - "
                      "nie,1 - áno\r\n"),
            std::string::npos);
  const std::string last = "16:3;1\t//možnosť predaja, ak je zásoba záporná:0 - nie,1 - áno\r\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST(OrvikBHeaderTest, TemplateStartsWithTagAndDescriptorCount) {
  const auto header = OrvikBHeaderTemplate();
  // The low byte comes first: 0x70 + 0x01 * 256 = 368.
  EXPECT_EQ(header[0] | header[1] << 8, 368);
  // Descriptors start at byte 12 and take 6 bytes each, so the 13th starts at 12 + 12 * 6 = 84 and
  // the list ends at 90, where the four zero bytes follow.
  EXPECT_EQ(header[8], 13);
  // The first descriptor (0, 5, 4) and the last (16, 3, 1).
  EXPECT_EQ(std::string(header.begin() + 12, header.begin() + 18), std::string("\0\0\5\0\4\0", 6));
  EXPECT_EQ(std::string(header.begin() + 84, header.begin() + 90),
            std::string("\x10\0\3\0\1\0", 6));
  EXPECT_EQ(std::string(header.begin() + 90, header.end()), std::string(4, '\0'));
}

}  // namespace
}  // namespace tarvex
