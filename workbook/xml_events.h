// A workbook part's XML read as a stream of events, by expat. Element and
// attribute names arrive without their prefix (the local name), which is
// how both workbook formats are read. A document type declaration is
// refused: no workbook needs one, and it is where entity expansion attacks
// live. So is nesting deeper than a sheet needs: expat keeps every open
// element, and a part of nothing but openings would take gigabytes.
#ifndef TARVEX_WORKBOOK_XML_EVENTS_H_
#define TARVEX_WORKBOOK_XML_EVENTS_H_

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tarvex {

// Elements open at once that a part may have; a sheet needs a handful.
inline constexpr int kMaxXmlDepth = 64;
// The longest markup (a tag with its attributes, a comment) a part may
// hold: expat keeps all of an unfinished one, and parses it again with
// every piece that comes, so a part of one tag took megabytes and minutes.
// Text between tags is handed over as it comes and has no such limit.
inline constexpr std::size_t kMaxXmlMarkupBytes = std::size_t{1} << 20;
// Elements all the parts of one workbook may have together: four for each
// cell a sheet may hold (a cell and its value or paragraph, a shared string
// and its text). Each costs its handlers' time, and a part of 64 MiB holds
// 16 million.
inline constexpr std::size_t kMaxXmlElements = 4'194'304;

// Why a reading ended early on a stop request (a signal).
inline constexpr std::string_view kReasonReadingStopped = "the reading was stopped";

class CXmlEvents {
 public:
  // Takes each piece of the XML in turn; false ends the parse.
  using PieceSink = std::function<bool(std::string_view)>;
  // Hands the pieces of a document to `sink`; false with `*error` when it
  // cannot (or when `sink` said stop).
  using PieceSource = std::function<bool(const PieceSink& sink, std::string* error)>;

  virtual ~CXmlEvents() = default;
  // `attributes`: name, value, name, value, ..., null (as expat gives them,
  // names with their prefix; Attribute() finds one by local name).
  virtual void Start(std::string_view name, const char** attributes) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Text(std::string_view) {}

  // Parses `xml`, calling the events; false with `*error` on malformed XML,
  // a document type, nesting too deep, after Stop() or a stop request.
  bool Parse(std::string_view xml, std::string* error);
  // The same for a document that arrives in pieces, so that it is never
  // held whole.
  bool Parse(const PieceSource& source, std::string* error);

  // A parse ends when `*stop` becomes true (null: never), looked at for
  // every element and every piece.
  void SetStop(const std::atomic<bool>* stop) { m_stop = stop; }
  // The elements this parse may still meet, shared with the parses of the
  // workbook's other parts (null: kMaxXmlElements of its own).
  void SetElementBudget(std::size_t* remaining) { m_budget = remaining; }

  static const char* Attribute(const char** attributes, std::string_view localName);

 protected:
  // Ends the parse from an event, as a failure saying `reason`.
  void Stop(std::string reason);

 private:
  bool StopRequested() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
  void Begin(void* parser);

  void* m_parser = nullptr;
  std::string m_stopReason;
  const std::atomic<bool>* m_stop = nullptr;
  std::size_t* m_budget = nullptr;
  std::size_t m_ownBudget = 0;
  int m_depth = 0;
};

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_XML_EVENTS_H_
