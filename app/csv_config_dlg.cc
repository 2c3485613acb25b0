/*
 * Moves the CSV choices between the dialog's controls, the exchange members (prefixed m_) and the
 * stored options. OK carries them from controls through exchange members into the store; Cancel
 * carries them back the other way. SetOptions joins the OK path halfway, at the exchange members,
 * so StoreChoices alone turns radio indices into separator bytes and an encoding.
 */
#include "app/csv_config_dlg.h"

#include "text/localized_strings.h"

namespace tarvex {

namespace {

struct ControlText {
  int control;
  std::uint32_t string;
};

constexpr ControlText kTexts[] = {
    {kCsvWindow, 6002},          {kCsvOk, 6000},
    {kCsvCancel, 6001},          {kCsvFrame, 5100},
    {kCsvItemGroup, 5101},       {kCsvComma, 5102},
    {kCsvSemicolon, 5103},       {kCsvStringGroup, 5104},
    {kCsvNoQuotes, 5105},        {kCsvQuotes, 5106},
    {kCsvApostrophe, 5107},      {kCsvDecimalGroup, 5108},
    {kCsvIgnoreSeparator, 5109}, {kCsvEncodingGroup, 5110},
    {kCsvCodePage, 5111},
};

}  // namespace

void CCsvConfigDlg::OnInitDialog(CCsvDialogPlatform& dialog) {
  DoDataExchange(dialog, false);
  for (const ControlText& t : kTexts)
    dialog.SetText(t.control, LoadLocalizedString(m_rules, t.string));
  // Not in the table because it has no string id; plain ASCII needs no code page.
  dialog.SetText(kCsvUtf8, "UTF-8");
  DoDataExchange(dialog, false);
}

void CCsvConfigDlg::DoDataExchange(CCsvDialogPlatform& dialog, bool in) {
  if (in) {
    m_itemSepRadio = dialog.GetRadio(kItemGroup);
    m_stringSepRadio = dialog.GetRadio(kStringGroup);
    m_decimalsRadio = dialog.GetRadio(kDecimalsGroup);
    m_ignoreCheck = dialog.GetCheck() ? 1 : 0;
    m_encodingRadio = dialog.GetRadio(kEncodingGroup);
  } else {
    dialog.SetRadio(kEncodingGroup, m_encodingRadio);
    dialog.SetRadio(kItemGroup, m_itemSepRadio);
    dialog.SetRadio(kStringGroup, m_stringSepRadio);
    dialog.SetRadio(kDecimalsGroup, m_decimalsRadio);
    dialog.SetCheck(m_ignoreCheck != 0);
  }
}

void CCsvConfigDlg::OnOK(CCsvDialogPlatform& dialog) {
  DoDataExchange(dialog, true);
  StoreChoices();
  // Has to follow StoreChoices, which sets encoding from the radio; before it, this would copy the
  // previous choice.
  outputEncoding = encoding;  // only the user's choice writes UTF-8
}

// A group with nothing checked arrives as -1 and still gives usable options: semicolon, no string
// separator, code page. decimalCount keeps the -1, which GetDecimalCount reports as 0.
void CCsvConfigDlg::StoreChoices() {
  itemSepChoice = m_itemSepRadio;
  stringSepChoice = m_stringSepRadio;
  ignoreDecimalSeparator = m_ignoreCheck != 0 ? 1 : 0;
  itemSeparator = m_itemSepRadio != 0 ? ';' : ',';
  stringSeparator = m_stringSepRadio == 1 ? '"' : m_stringSepRadio == 2 ? '\'' : 0;
  decimalCount = static_cast<std::int8_t>(m_decimalsRadio);
  encoding = m_encodingRadio == 1 ? TextEncoding::kUtf8 : TextEncoding::kCodePage;
}

void CCsvConfigDlg::OnCancel(CCsvDialogPlatform& dialog) {
  m_itemSepRadio = itemSepChoice;
  m_stringSepRadio = stringSepChoice;
  m_decimalsRadio = decimalCount;
  m_ignoreCheck = ignoreDecimalSeparator;
  m_encodingRadio = encoding == TextEncoding::kUtf8 ? 1 : 0;
  DoDataExchange(dialog, false);
}

CsvOptions CCsvConfigDlg::Options() const {
  CsvOptions options;
  options.itemSeparator = GetItemSeparator();
  options.stringSeparator = GetStringSeparator();
  options.decimalCount = GetDecimalCount();
  options.ignoreDecimalSeparator = IgnoresDecimalSeparator();
  options.encoding = encoding;
  options.outputEncoding = outputEncoding;
  return options;
}

// Separators without a radio button are not kept: a tab between items gives index 1 and is stored
// as ';', and a string separator other than the two quote characters is stored as none.
void CCsvConfigDlg::SetOptions(const CsvOptions& options) {
  // As if the controls showed them and OK was pressed, the output encoding aside.
  m_itemSepRadio = options.itemSeparator == ',' ? 0 : 1;
  m_stringSepRadio = options.stringSeparator == '"' ? 1 : options.stringSeparator == '\'' ? 2 : 0;
  m_decimalsRadio = options.DecimalCount();
  m_ignoreCheck = options.ignoreDecimalSeparator ? 1 : 0;
  m_encodingRadio = options.encoding == TextEncoding::kUtf8 ? 1 : 0;
  StoreChoices();
}

}  // namespace tarvex
