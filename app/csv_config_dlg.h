// CCsvConfigDlg: the CSV options and the logic of the dialog that edits them.
//
// The application object owns one for the life of the program; nothing is
// saved, so every start begins with the defaults: semicolon, no
// string separator, 2 decimals, decimal separator ignored. The dialog shows
// the options the chosen source is read with (ShowSourceOptions), else the
// stored ones; OK stores the choices the user changed, Cancel puts back what
// the dialog showed. What a file showed is never stored: the next file
// starts from the user's options.
#ifndef TARVEX_APP_CSV_CONFIG_DLG_H_
#define TARVEX_APP_CSV_CONFIG_DLG_H_

#include <cstdint>

#include "app/dialog_platform.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"

namespace tarvex {

class CCsvConfigDlg {
 public:
  // Radio groups of CCsvDialogPlatform.
  static constexpr int kItemGroup = 0;
  static constexpr int kStringGroup = 1;
  static constexpr int kDecimalsGroup = 2;
  static constexpr int kEncodingGroup = 3;

  // The dialog's texts come from `rules`, which must outlive this object.
  explicit CCsvConfigDlg(const CountryRules& rules = BuiltinCountryRules()) : m_rules(rules) {}

  const CountryRules& Rules() const { return m_rules; }

  void OnInitDialog(CCsvDialogPlatform& dialog);
  void OnOK(CCsvDialogPlatform& dialog);
  void OnCancel(CCsvDialogPlatform& dialog);
  // in: controls to exchange members; out: exchange members to controls.
  void DoDataExchange(CCsvDialogPlatform& dialog, bool in);

  std::uint8_t GetItemSeparator() const { return itemSeparator; }
  std::uint8_t GetStringSeparator() const { return stringSeparator; }
  std::uint8_t GetLineEnd() const { return CsvOptions::kLineEnd; }
  std::int8_t GetDecimalCount() const { return decimalCount > 0 ? decimalCount : std::int8_t{0}; }
  bool IgnoresDecimalSeparator() const { return ignoreDecimalSeparator != 0; }

  // The stored options as the engine takes them, every one given: what
  // each new source starts from.
  CsvOptions Options() const;
  // The options the dialog shows, every one given (with the stored output
  // encoding): what OK reads the chosen source anew with.
  CsvOptions ShownOptions() const;
  // The dialog shows `options` (what the chosen source is read with) from
  // its next opening; the stored options stay as they are.
  void ShowSourceOptions(const CsvOptions& options);

 private:
  // The state of the controls, as the exchange members hold it.
  struct Choices {
    std::int32_t item, string, decimals, ignore, encoding;
    friend bool operator==(const Choices&, const Choices&) = default;
  };
  Choices Exchanged() const {
    return {m_itemSepRadio, m_stringSepRadio, m_decimalsRadio, m_ignoreCheck, m_encodingRadio};
  }
  void Exchange(const Choices& choices);
  // Stores each choice of the exchange members that differs from `before`.
  void StoreChanged(const Choices& before);

  const CountryRules& m_rules;

  // The stored options.
  std::int32_t itemSepChoice = 1;
  std::uint8_t itemSeparator = ';';
  std::int32_t stringSepChoice = 0;
  std::uint8_t stringSeparator = 0;
  std::int8_t decimalCount = 2;
  std::uint8_t ignoreDecimalSeparator = 1;
  TextEncoding encoding = TextEncoding::kCodePage;  // of sources
  // Of CSV destinations: only the user's choice, never what a file showed.
  TextEncoding outputEncoding = TextEncoding::kCodePage;

  // What the controls show.
  std::int32_t m_itemSepRadio = 1;
  std::int32_t m_stringSepRadio = 0;
  std::int32_t m_decimalsRadio = 2;
  std::int32_t m_ignoreCheck = 1;
  std::int32_t m_encodingRadio = 0;
  // What the controls showed when the dialog opened.
  Choices m_opened = Exchanged();
};

}  // namespace tarvex

#endif  // TARVEX_APP_CSV_CONFIG_DLG_H_
