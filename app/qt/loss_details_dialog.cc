/*
 * Fills a Qt table from a PlatformTable and wraps it in a dialog whose cells can be sorted and
 * copied and whose report can be saved. The constructor fills the table before it turns sorting
 * on, then ties the buttons and shortcuts to CopySelection and SaveReport. The JSON comes ready
 * made and is kept beside the table, so what is saved does not depend on the sorting or the
 * selection. FillTable stands apart from the dialog, because the main window's record preview uses
 * it too.
 */
#include "app/qt/loss_details_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/mnemonics.h"
#include "app/qt/help_window.h"

namespace tarvex {
namespace {

// A cell that shows its text as it is and sorts by its number.
class NumberItem : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;
  // Compares as numbers only if both texts parse, so "9" comes before "10". If either does not, as
  // with an empty cell, the base class compares the pair.
  bool operator<(const QTableWidgetItem& other) const override {
    bool mine = false;
    bool theirs = false;
    const double a = text().toDouble(&mine);
    const double b = other.text().toDouble(&theirs);
    return mine && theirs ? a < b : QTableWidgetItem::operator<(other);
  }
};

}  // namespace

void FillTable(QTableWidget& widget, const PlatformTable& table) {
  // Sorting must be off while the cells go in: with it on, setItem could move the row being
  // filled, and its remaining cells would land in another one. It stays off afterwards; a caller
  // that wants it turns it on.
  widget.setSortingEnabled(false);
  widget.clear();
  widget.setColumnCount(static_cast<int>(table.columns.size()));
  widget.setRowCount(static_cast<int>(table.rows.size()));
  QStringList titles;
  for (const std::string& title : table.columns) titles << QString::fromStdString(title);
  widget.setHorizontalHeaderLabels(titles);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
      // The flags may be fewer than the columns; a column without one counts as text.
      const bool numeric = c < table.numeric.size() && table.numeric[c];
      QTableWidgetItem* item = numeric ? new NumberItem : new QTableWidgetItem;
      item->setText(QString::fromStdString(table.rows[r][c]));
      item->setTextAlignment(numeric ? Qt::AlignRight | Qt::AlignVCenter
                                     : Qt::AlignLeft | Qt::AlignVCenter);
      // ItemIsEditable is left out, so the cells can be selected for copying but not changed.
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      widget.setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  widget.resizeColumnsToContents();
}

CQtLossDetailsDialog::CQtLossDetailsDialog(const QString& title, const PlatformTable& table,
                                           std::string json, const CountryRules& rules,
                                           const QString& helpSection, const QString& jsonProposal,
                                           QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(this)), m_json(std::move(json)) {
  setWindowTitle(title);
  FillTable(*m_table, table);
  m_table->setSortingEnabled(true);
  m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_table->verticalHeader()->setVisible(false);
  m_table->horizontalHeader()->setStretchLastSection(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  const CTextSource texts = CTextSource::Country(rules);
  const auto text = [&texts](std::uint32_t id) { return QString::fromStdString(texts(id)); };
  // Each button with a letter of its own for Alt (the texts are UTF-8: only
  // ASCII letters are taken).
  std::vector<std::string> captions = {texts(kStrSaveAsJson), texts(kStrClose)};
  // The captions are marked in place: index 0 is still the save button and 1 still Close.
  AssignMnemonics(captions);
  buttons->button(QDialogButtonBox::Close)->setText(QString::fromStdString(captions[1]));
  QPushButton* save =
      buttons->addButton(QString::fromStdString(captions[0]), QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The texts are captured by value, since `texts` and `text` end with the constructor while the
  // button can be clicked long after.
  connect(save, &QPushButton::clicked, this,
          [this, jsonProposal, title = text(kStrSaveAsJsonTitle),
           filter = text(kStrJsonFilesFilter) + ";;" + text(kStrAllFilesFilter),
           failed = text(kStrReportNotWritten)] {
            const QString path = QFileDialog::getSaveFileName(this, title, jsonProposal, filter);
            if (!path.isEmpty() && !SaveReport(path)) {
              QMessageBox::critical(this, windowTitle(), failed.arg(path));
            }
          });
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [&rules, helpSection] { ShowHelp(rules, helpSection); });
  auto* copy = new QShortcut(QKeySequence::Copy, m_table);
  connect(copy, &QShortcut::activated, this, [this] { CopySelection(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_table);
  layout->addWidget(buttons);
  // Wide enough for every column as its contents need, within the screen.
  int width = 2 * m_table->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
              layout->contentsMargins().left() + layout->contentsMargins().right();
  for (int c = 0; c < m_table->columnCount(); ++c) width += m_table->columnWidth(c);
  const QScreen* shown = screen();
  // 90% of the screen's free width: 1728 of 1920. Contents needing 2000 then get 1728, and those
  // needing 400 get 720. The inner max keeps the upper bound from falling below 720, which
  // std::clamp requires.
  const int room = shown ? shown->availableGeometry().width() * 9 / 10 : width;
  resize(std::clamp(width, 720, std::max(720, room)), 360);
}

void CQtLossDetailsDialog::CopySelection() const {
  // The nested maps put the cells in row and column order, whatever order selectedItems gives them
  // in.
  std::map<int, std::map<int, QString>> cells;
  for (const QTableWidgetItem* item : m_table->selectedItems()) {
    cells[item->row()][item->column()] = item->text();
  }
  QString text;
  for (const auto& [row, columns] : cells) {
    QStringList line;
    // Only selected cells are joined: columns 0 and 2 of a row become two fields with one tab,
    // without an empty field for column 1.
    for (const auto& [column, cell] : columns) line << cell;
    text += line.join('\t') + '\n';
  }
  QApplication::clipboard()->setText(text);
}

bool CQtLossDetailsDialog::SaveReport(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes(m_json.data(), static_cast<qsizetype>(m_json.size()));
  // A short write or an error (-1) differs from the size, and flush brings out a failure that Qt's
  // buffer would still hide.
  return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace tarvex
