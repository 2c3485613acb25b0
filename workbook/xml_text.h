// Text as XML 1.0 can hold it: the markup characters escaped, and the
// control characters it cannot hold at all (all below 0x20 but tab, line
// feed and carriage return) replaced by U+FFFD. The CSV the workbook is
// made from reports such a character as a loss already.
#ifndef TARVEX_WORKBOOK_XML_TEXT_H_
#define TARVEX_WORKBOOK_XML_TEXT_H_

#include <string>
#include <string_view>

namespace tarvex {

inline bool IsXmlControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// `text` with the characters XML cannot hold replaced.
inline std::string XmlHoldable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (IsXmlControl(c)) {
      out += "\xEF\xBF\xBD";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Appends `text` escaped for element content and attribute values.
inline void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (IsXmlControl(c)) {
          out += "\xEF\xBF\xBD";
        } else {
          out.push_back(c);
        }
    }
  }
}

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_XML_TEXT_H_
