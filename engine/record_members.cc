#include "engine/record_members.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/catalogue.h"

namespace tarvex {

std::int64_t IntegerOf(const PLURecord& record, const RecordMember& member) {
  // Packed members are copied out, never referenced.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record) + member.offset;
  // Only four-byte members heed isSigned: bytes all FF give -1 when signed and 4294967295 when
  // not. A single byte is zero-extended.
  switch (member.size) {
    case 1: return bytes[0];
    case 4: {
      std::uint32_t v;
      std::memcpy(&v, bytes, sizeof v);
      return member.isSigned ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{v};
    }
    case 8: {
      std::int64_t v;
      std::memcpy(&v, bytes, sizeof v);
      return v;
    }
    default: return 0;
  }
}

bool HoldsValue(const PLURecord& record, const RecordMember& member) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record) + member.offset;
  switch (member.kind) {
    case MemberKind::kText: return member.size != 0 && bytes[0] != 0;
    case MemberKind::kReal: return RealOf(record, member) != 0.0;  // -0.0 too is zero
    default:
      // An integer is zero when all its bytes are.
      return std::any_of(bytes, bytes + member.size, [](std::uint8_t b) { return b != 0; });
  }
}

double RealOf(const PLURecord& record, const RecordMember& member) {
  // Without this test, eight bytes would be copied from a member that may be shorter.
  if (member.kind != MemberKind::kReal) return 0.0;
  double v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&record) + member.offset, sizeof v);
  return v;
}

std::string_view TextOf(const PLURecord& record, const RecordMember& member) {
  const auto* text = reinterpret_cast<const char*>(&record) + member.offset;
  return {text, strnlen(text, member.size)};
}

std::string_view BarcodeKey(std::string_view code) {
  const std::size_t first = code.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : code.substr(first);
}

std::string WindowsName(const PLURecord& record, const CCharMap& charMap, char unmapped) {
  const std::string_view name = TextOf(record, MemberByRule(MemberRule::kName));
  return record.nameFromKind3 != 0 ? charMap.ToWindows(name, unmapped) : std::string(name);
}

MemberSet MembersCarried(std::span<const ProtocolEntry> layout) {
  MemberSet carried;
  for (const ProtocolEntry& entry : layout) {
    if (entry.kind == kKindEnd) break;
    // Fields sharing a member set the same bit, as the two sale mode bits do.
    if (const int index = MemberIndexOfField(entry.fieldId); index >= 0) {
      carried.set(static_cast<std::size_t>(index));
    }
  }
  return carried;
}

bool Carries(std::span<const ProtocolEntry> layout, const RecordMember& member) {
  return MembersCarried(layout)[MemberIndex(member)];
}

std::vector<ProtocolEntry> LayoutOf(const CountryRules& rules, int type) {
  std::vector<ProtocolEntry> layout(kProtocolBufferEntries);
  const int count = GetProtocol(rules, type, layout.data(), kProtocolBufferEntries);
  // Zero or a negative count leaves the layout empty.
  layout.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return layout;
}

const RecordMember& MemberByRule(MemberRule rule) {
  for (const RecordMember& member : RecordMembers()) {
    if (member.rule == rule) return member;
  }
  return RecordMembers().front();
}

}  // namespace tarvex
