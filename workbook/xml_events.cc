#include "workbook/xml_events.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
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

// A whole document is handed to expat in pieces of this size, so that a
// stop request is looked at between them whatever the XML holds.
constexpr std::size_t kPiece = std::size_t{1} << 20;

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

void CXmlEvents::Begin(void* p) {
  const auto parser = static_cast<XML_Parser>(p);
  m_parser = parser;
  m_stopReason.clear();
  m_depth = 0;
  if (!m_budget) {
    m_ownBudget = kMaxXmlElements;
    m_budget = &m_ownBudget;
  }
  XML_SetUserData(parser, this);
  // A stopped parser still reports what it had in hand (the end of an empty
  // element whose start stopped it): no event reaches the reader after Stop.
  XML_SetElementHandler(
      parser,
      [](void* self, const XML_Char* name, const XML_Char** attributes) {
        auto* events = static_cast<CXmlEvents*>(self);
        if (!events->m_stopReason.empty()) return;
        if (++events->m_depth > kMaxXmlDepth) {
          return events->Stop("the XML nests more than " + std::to_string(kMaxXmlDepth) +
                              " elements deep");
        }
        if (*events->m_budget == 0) {
          return events->Stop("more than " + std::to_string(kMaxXmlElements) + " XML elements");
        }
        --*events->m_budget;
        if (events->StopRequested()) return events->Stop(std::string(kReasonReadingStopped));
        events->Start(LocalName(name), attributes);
      },
      [](void* self, const XML_Char* name) {
        auto* events = static_cast<CXmlEvents*>(self);
        --events->m_depth;
        if (events->m_stopReason.empty()) events->End(LocalName(name));
      });
  XML_SetCharacterDataHandler(parser, [](void* self, const XML_Char* text, int length) {
    auto* events = static_cast<CXmlEvents*>(self);
    if (events->m_stopReason.empty()) {
      events->Text(std::string_view(text, static_cast<std::size_t>(length)));
    }
  });
  XML_SetStartDoctypeDeclHandler(
      parser, [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<CXmlEvents*>(self)->Stop("the XML declares a document type");
      });
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

bool CXmlEvents::Parse(const PieceSource& source, std::string* error) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) {
    *error = "out of memory";
    return false;
  }
  Begin(parser.get());
  bool malformed = false;
  std::uint64_t fed = 0;
  const PieceSink sink = [&](std::string_view piece) {
    if (StopRequested()) Stop(std::string(kReasonReadingStopped));
    if (!m_stopReason.empty()) return false;
    // expat takes an int length.
    for (std::size_t at = 0; at < piece.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, piece.size() - at);
      if (XML_Parse(parser.get(), piece.data() + at, static_cast<int>(n), XML_FALSE) !=
          XML_STATUS_OK) {
        malformed = m_stopReason.empty();
        return false;
      }
      fed += n;
      // Where expat stands is the start of what it holds unfinished.
      const XML_Index parsed = XML_GetCurrentByteIndex(parser.get());
      if (parsed >= 0 && fed - static_cast<std::uint64_t>(parsed) > kMaxXmlMarkupBytes) {
        Stop("the XML has markup longer than " + std::to_string(kMaxXmlMarkupBytes >> 20) + " MiB");
        return false;
      }
    }
    return true;
  };
  std::string sourceError;
  bool ok = source(sink, &sourceError);
  if (ok && XML_Parse(parser.get(), nullptr, 0, XML_TRUE) != XML_STATUS_OK) {
    malformed = m_stopReason.empty();
    ok = false;
  }
  if (!ok || !m_stopReason.empty()) {
    if (!m_stopReason.empty()) {
      *error = m_stopReason;
    } else if (malformed) {
      *error = std::string("malformed XML at line ") +
               std::to_string(XML_GetCurrentLineNumber(parser.get())) + " (" +
               XML_ErrorString(XML_GetErrorCode(parser.get())) + ")";
    } else {
      *error = sourceError;
    }
    ok = false;
  }
  m_parser = nullptr;
  if (m_budget == &m_ownBudget) m_budget = nullptr;
  return ok;
}

bool CXmlEvents::Parse(std::string_view xml, std::string* error) {
  return Parse([xml](const PieceSink& sink, std::string*) { return sink(xml); }, error);
}

}  // namespace tarvex
