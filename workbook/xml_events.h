// A workbook part's XML read as a stream of events, by expat. Element and
// attribute names arrive without their prefix (the local name), which is
// how both workbook formats are read. A document type declaration is
// refused: no workbook needs one, and it is where entity expansion attacks
// live.
#ifndef TARVEX_WORKBOOK_XML_EVENTS_H_
#define TARVEX_WORKBOOK_XML_EVENTS_H_

#include <string>
#include <string_view>

namespace tarvex {

class CXmlEvents {
 public:
  virtual ~CXmlEvents() = default;
  // `attributes`: name, value, name, value, ..., null (as expat gives them,
  // names with their prefix; Attribute() finds one by local name).
  virtual void Start(std::string_view name, const char** attributes) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Text(std::string_view) {}

  // Parses `xml`, calling the events; false with `*error` on malformed XML,
  // a document type, or after Stop().
  bool Parse(std::string_view xml, std::string* error);

  static const char* Attribute(const char** attributes, std::string_view localName);

 protected:
  // Ends the parse from an event, as a failure saying `reason`.
  void Stop(std::string reason);

 private:
  void* m_parser = nullptr;
  std::string m_stopReason;
};

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_XML_EVENTS_H_
