// What reading a text item could not take as written. A codec that is given
// a ReadNotes notes each such item as it reads it; the table that owns the
// codec turns the notes of a record into events of the loss report.
#ifndef TARVEX_FIELDS_READ_NOTES_H_
#define TARVEX_FIELDS_READ_NOTES_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

struct ReadNote {
  enum Kind : std::uint8_t {
    kNotWhole,    // the field took part of the item ("8.58E+12", "12a", "1.05.2026")
    kNumberForm,  // the number's decimals disagree with the options or the column
    kCut,         // a text longer than its field or record member
    kQuotes,      // quotes left in a text: the file quotes its items, the options do not
    kOutOfRange,  // a value outside its field's range, read as the field's default
  };
  Kind kind;
  std::uint8_t fieldId;
  std::string item;  // the item's bytes as the file holds them
};

class ReadNotes {
 public:
  void Add(ReadNote::Kind kind, std::uint8_t fieldId, std::string_view item) {
    kinds |= 1u << kind;
    if (keepNotes) notes.push_back({kind, fieldId, std::string(item)});
  }

  // How the items of an amount field wrote their decimals, per field id:
  // the form of the first item that had any digits, so that an item of
  // another form stands out ("5" in a column of "12.30").
  enum Form : std::uint8_t { kNoForm, kWithSeparator, kWithoutSeparator };
  // The form `form` of field `fieldId` is seen; true when it differs from
  // the first one seen.
  bool FormDiffers(std::uint8_t fieldId, Form form) {
    Form& first = forms[fieldId % forms.size()];
    if (first == kNoForm) first = form;
    return first != form;
  }

  std::vector<ReadNote> notes;  // of the record being read; its reader empties it
  bool keepNotes = true;        // false: only `kinds` is kept, for a quick look
  std::uint32_t kinds = 0;      // bit k: a note of kind k since its reader emptied it
  // Zero-padded items of another length than the field's: no loss, but
  // another type's writer made them (what tells similar text types apart).
  std::uint32_t otherWriter = 0;

 private:
  std::array<Form, 32> forms{};
};

}  // namespace tarvex

#endif  // TARVEX_FIELDS_READ_NOTES_H_
