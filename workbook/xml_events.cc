#include "workbook/xml_events.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tarvex {
namespace {

// A name without its prefix ("table:table-cell" -> "table-cell"). Both
// workbook formats name their elements distinctly within a part, and the
// parser is faster without resolving namespaces.
std::string_view LocalName(const char* name) {
  const std::string_view whole(name);
  const std::size_t colon = whole.rfind(':');
  return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

const char* CXmlEvents::Attribute(const char** attributes, std::string_view localName) {
  for (const char** a = attributes; a && *a; a += 2) {
    if (LocalName(a[0]) == localName) return a[1];
  }
  return nullptr;
}

void CXmlEvents::Stop(std::string reason) {
  if (m_stopReason.empty()) m_stopReason = std::move(reason);
  XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
}

bool CXmlEvents::Parse(std::string_view xml, std::string* error) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) {
    *error = "out of memory";
    return false;
  }
  m_parser = parser.get();
  m_stopReason.clear();
  XML_SetUserData(parser.get(), this);
  // A stopped parser still reports what it had in hand (the end of an empty
  // element whose start stopped it): no event reaches the reader after Stop.
  XML_SetElementHandler(
      parser.get(),
      [](void* self, const XML_Char* name, const XML_Char** attributes) {
        auto* events = static_cast<CXmlEvents*>(self);
        if (events->m_stopReason.empty()) events->Start(LocalName(name), attributes);
      },
      [](void* self, const XML_Char* name) {
        auto* events = static_cast<CXmlEvents*>(self);
        if (events->m_stopReason.empty()) events->End(LocalName(name));
      });
  XML_SetCharacterDataHandler(parser.get(), [](void* self, const XML_Char* text, int length) {
    auto* events = static_cast<CXmlEvents*>(self);
    if (events->m_stopReason.empty()) {
      events->Text(std::string_view(text, static_cast<std::size_t>(length)));
    }
  });
  XML_SetStartDoctypeDeclHandler(
      parser.get(), [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<CXmlEvents*>(self)->Stop("the XML declares a document type");
      });
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  // expat takes an int length: feed large parts in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  bool ok = true;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kPiece, xml.size() - at);
    const bool last = at + n == xml.size();
    ok = XML_Parse(parser.get(), xml.data() + at, static_cast<int>(n), last) == XML_STATUS_OK;
    at += n;
  } while (ok && at < xml.size());
  if (!ok || !m_stopReason.empty()) {
    *error = !m_stopReason.empty()
                 ? m_stopReason
                 : std::string("malformed XML at line ") +
                       std::to_string(XML_GetCurrentLineNumber(parser.get())) + " (" +
                       XML_ErrorString(XML_GetErrorCode(parser.get())) + ")";
    ok = false;
  }
  m_parser = nullptr;
  return ok;
}

}  // namespace tarvex
