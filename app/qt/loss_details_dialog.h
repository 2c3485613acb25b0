// The window with a run's loss events, or the differences of two tables: a
// sortable table whose selected cells can be copied (Ctrl+C, as
// tab-separated lines), and a button that saves the whole of it as JSON.
#ifndef TARVEX_APP_QT_LOSS_DETAILS_DIALOG_H_
#define TARVEX_APP_QT_LOSS_DETAILS_DIALOG_H_

#include <QDialog>
#include <string>

#include "app/dialog_platform.h"
#include "text/localized_strings.h"

class QTableWidget;

namespace tarvex {

// Fills `widget` with the cells of `table`.
void FillTable(QTableWidget& widget, const PlatformTable& table);

class CQtLossDetailsDialog : public QDialog {
  Q_OBJECT

 public:
  // Its texts are those of `rules` (which must outlive it); F1 opens the
  // manual at `helpSection`.
  CQtLossDetailsDialog(const QString& title, const PlatformTable& table, std::string json,
                       const CountryRules& rules, const QString& helpSection,
                       const QString& jsonProposal = QStringLiteral("report.json"),
                       QWidget* parent = nullptr);

  QTableWidget* Table() const { return m_table; }
  // Copies the selected cells to the clipboard as tab-separated lines.
  void CopySelection() const;
  // Writes the JSON report to `path`; false when it could not be written.
  bool SaveReport(const QString& path) const;

 private:
  QTableWidget* m_table;
  std::string m_json;
};

}  // namespace tarvex

#endif  // TARVEX_APP_QT_LOSS_DETAILS_DIALOG_H_
