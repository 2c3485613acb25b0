/*
 * Moves CSV choices between the dialog's controls, the exchange members and the stored options.
 * DoDataExchange copies between controls and exchange members. OnOK reads the controls, then lets
 * StoreChanged compare the result with m_opened and store the differences. OnInitDialog, OnOK and
 * ShowSourceOptions renew m_opened, and OnCancel goes back to it. Options() is built from the
 * stored values, ShownOptions() from the exchange members, apart from the output encoding.
 */
#include "app/csv_config_dlg.h"

#include <string>
#include <vector>

#include "app/mnemonics.h"
#include "text/localized_strings.h"

namespace tarvex {

namespace {

struct ControlText {
  int control;
  std::uint32_t string;
};

// The order matters: OnInitDialog collects captions in this order, and an earlier caption gets its
// pick of the Alt letters first. kCsvUtf8 has no row because its caption is fixed.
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
  // The baseline OnOK compares with and OnCancel restores, so it has to be taken before the user
  // can change a control.
  m_opened = Exchanged();
  DoDataExchange(dialog, false);
  // Every caption but the title and the frame round them all with a letter
  // of its own for Alt: the buttons first, then the groups' titles while
  // letters are left.
  const auto isGroup = [](int control) {
    return control == kCsvItemGroup || control == kCsvStringGroup || control == kCsvDecimalGroup ||
           control == kCsvEncodingGroup;
  };
  // Parallel lists: captions[i] belongs to controls[i], so the two must grow together.
  std::vector<int> controls;
  std::vector<std::string> captions;
  for (const bool groups : {false, true}) {
    for (const ControlText& t : kTexts) {
      if (t.control == kCsvWindow || t.control == kCsvFrame || isGroup(t.control) != groups) {
        continue;
      }
      controls.push_back(t.control);
      captions.push_back(LoadLocalizedString(m_rules, t.string));
    }
    // Added after the first pass, so it chooses its letter before the group titles do. For "UTF-8"
    // the order of preference is U, then 8 (it follows a hyphen), then T and F.
    if (!groups) {
      controls.push_back(kCsvUtf8);
      captions.emplace_back("UTF-8");
    }
  }
  // The title and the frame bypass AssignMnemonics, so they use up no letter.
  for (const int control : {kCsvWindow, kCsvFrame}) {
    for (const ControlText& t : kTexts) {
      if (t.control == control) dialog.SetText(control, LoadLocalizedString(m_rules, t.string));
    }
  }
  // Edits the captions in place and keeps their order and number, so the indexes still match
  // `controls` below.
  AssignMnemonics(captions);
  for (std::size_t i = 0; i < controls.size(); ++i) dialog.SetText(controls[i], captions[i]);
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
  // A choice left as the dialog showed it may be what a file showed: only
  // what the user changed is stored for the files after this one.
  StoreChanged(m_opened);
  m_opened = Exchanged();
}

// Works field by field, so one change does not carry the others along. Say the stored separator is
// ';' and a comma file is shown (item 0): if the user only picks quotes, string goes from 0 to 1
// and '"' is stored, while item is 0 on both sides and ';' stays.
void CCsvConfigDlg::StoreChanged(const Choices& before) {
  const Choices now = Exchanged();
  if (now.item != before.item) {
    itemSepChoice = now.item;
    itemSeparator = now.item != 0 ? ';' : ',';
  }
  if (now.string != before.string) {
    stringSepChoice = now.string;
    // Index 1 is the quote, 2 the apostrophe; anything else, also -1 for none checked, stores 0,
    // which means no string separator.
    stringSeparator = now.string == 1 ? '"' : now.string == 2 ? '\'' : 0;
  }
  if (now.decimals != before.decimals) decimalCount = static_cast<std::int8_t>(now.decimals);
  if (now.ignore != before.ignore) ignoreDecimalSeparator = now.ignore != 0 ? 1 : 0;
  if (now.encoding != before.encoding) {
    encoding = now.encoding == 1 ? TextEncoding::kUtf8 : TextEncoding::kCodePage;
    outputEncoding = encoding;  // only the user's choice writes UTF-8
  }
}

void CCsvConfigDlg::OnCancel(CCsvDialogPlatform& dialog) {
  Exchange(m_opened);
  DoDataExchange(dialog, false);
}

void CCsvConfigDlg::Exchange(const Choices& choices) {
  m_itemSepRadio = choices.item;
  m_stringSepRadio = choices.string;
  m_decimalsRadio = choices.decimals;
  m_ignoreCheck = choices.ignore;
  m_encodingRadio = choices.encoding;
}

// Goes through the getters where there are any: GetDecimalCount() turns a negative stored count
// into 0.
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

CsvOptions CCsvConfigDlg::ShownOptions() const {
  CsvOptions options;
  // These index-to-value mappings must agree with those in StoreChanged, or the source would be
  // read with something other than what OK stores.
  options.itemSeparator = m_itemSepRadio != 0 ? ';' : ',';
  options.stringSeparator = m_stringSepRadio == 1 ? '"' : m_stringSepRadio == 2 ? '\'' : 0;
  options.decimalCount = static_cast<std::int8_t>(m_decimalsRadio);
  options.ignoreDecimalSeparator = m_ignoreCheck != 0;
  options.encoding = m_encodingRadio == 1 ? TextEncoding::kUtf8 : TextEncoding::kCodePage;
  // No control shows this value, so it comes from the stored options.
  options.outputEncoding = outputEncoding;
  return options;
}

void CCsvConfigDlg::ShowSourceOptions(const CsvOptions& options) {
  // The reverse of the mappings in ShownOptions. A separator other than a comma selects the
  // semicolon button, and an unknown string separator selects "none".
  Exchange({options.itemSeparator == ',' ? 0 : 1,
            options.stringSeparator == '"'    ? 1
            : options.stringSeparator == '\'' ? 2
                                              : 0,
            options.DecimalCount(), options.ignoreDecimalSeparator ? 1 : 0,
            options.encoding == TextEncoding::kUtf8 ? 1 : 0});
  // Makes the file's options the baseline, so that they do not count as changes by the user.
  m_opened = Exchanged();
}

}  // namespace tarvex
