#include "engine/read_back_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/record_members.h"
#include "fields/field_codec.h"

namespace tarvex {
namespace {

// A codec that reads without the decimal separator while this lives.
class WithoutSeparator {
 public:
  explicit WithoutSeparator(CFieldCodec& codec)
      : m_codec(codec), m_before(codec.UseDecimalSeparator() ? 1 : 0) {
    Use(0);
  }
  ~WithoutSeparator() { Use(m_before); }
  WithoutSeparator(const WithoutSeparator&) = delete;
  WithoutSeparator& operator=(const WithoutSeparator&) = delete;

 private:
  void Use(std::uint8_t separator) {
    m_codec.SetTextOptions(m_codec.Decimals(), separator, m_codec.ItemSeparator(),
                           m_codec.StringSeparator(), m_codec.LineEnd());
  }
  CFieldCodec& m_codec;
  std::uint8_t m_before;
};

}  // namespace

void CReadBackCheck::Check(const FieldPlan& plan, std::span<const ProtocolEntry> layout,
                           const TransferContext& readBack, bool codecInexact,
                           const PLURecord& written, const PLURecord& intended,
                           const WriteNotes& notes, std::uint32_t recordNumber) {
  // What every step did decides: a record each stored exactly is taken as
  // written.
  const FieldResult results =
      static_cast<FieldResult>(notes.results | readBack.codec.WriteResults());
  if (!m_everyRecord && results == kStepExact && !codecInexact) return;
  const std::int32_t start = *readBack.position;
  PLURecord back;
  ClearRecord(back);
  ReadFields(plan, readBack, back);
  if (!m_planned) {
    m_comparePlan = MakeComparePlan(m_sourceLayout, layout);
    m_planned = true;
  }
  const MemberSet lost = CompareWritten(written, intended, notes, back, m_comparePlan,
                                        m_itemSeparator, recordNumber, *m_events);
  // A number whose text the field cut ("+500000.000" kept as "+500000.0") may
  // still read back the same with the decimal separator, and not without
  // it, as sources are read unless told otherwise and as digits in a fixed
  // place mean: it is read back that way too, and any member that then
  // differs is a loss as well.
  if (!readBack.codec.NumberCut() || !readBack.codec.UseDecimalSeparator()) return;
  PLURecord digitsOnly;
  ClearRecord(digitsOnly);
  {
    const WithoutSeparator without(readBack.codec);
    *readBack.position = start;
    ReadFields(plan, readBack, digitsOnly);
  }
  CompareWritten(written, intended, notes, digitsOnly, m_comparePlan, m_itemSeparator, recordNumber,
                 *m_events, lost);
}

void CReadBackCheck::NameNotInUtf8(const PLURecord& record, std::uint32_t recordNumber) {
  m_events->Add(LossEvent::kUnmappable, recordNumber, MemberOfField(kFieldName), record);
}

}  // namespace tarvex
