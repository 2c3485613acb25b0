// The real Qt dialogs, driven with QtTest on the offscreen platform.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <filesystem>

#include "app/qt/about_dialog.h"
#include "app/qt/csv_config_dialog.h"
#include "app/qt/help_window.h"
#include "app/qt/loss_details_dialog.h"
#include "app/qt/main_dialog.h"
#include "app/qt/qt_text.h"
#include "modules/loader/module_binding.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"
#include "text/localized_strings.h"
#include "text/text_encoding.h"

namespace tarvex {

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // The settings the dialogs keep go to a folder of the tests' own.
  void initTestCase() {
    m_config = std::make_unique<testing::TempDir>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_config->path().string()));
  }
  void mainDialogAnalysesAndConverts();
  void mainDialogAppliesChanges();
  void escapeClosesTheIdleDialog();
  void theKeyboardReachesTheMenuAndThePreview();
  void tabLeavesThePreviewAndEnterConverts();
  void aDisabledButtonsMnemonicTypesNothing();
  void aCountryChosenStartsTheProgramAgain();
  void theReplaceQuestionSaysWhatItsButtonsDo();
  void helpIsUsableWhileTheDialogIsOpen();
  void aDroppedFileIsChosenAsTheSource();
  void theColumnsOfATitledSourceShowAndChange();
  void csvDialogOkStoresAndCancelKeeps();
  void aFilesOptionsDoNotReachTheNextFile();
  void aboutBoxShowsItsTexts();
  void slovakModuleTextsShowTheirLetters();
  void eachModuleAsksForQtsTranslationOfItsLanguage();
  void everyTextFitsInEveryLanguage();
  void slovakShowsNoEnglishOfTheProgramsOwn();

 private:
  std::unique_ptr<testing::TempDir> m_config;
};

namespace {

// The texts of `dialog` that do not show whole: each label, button, radio
// button, check box, group title and list entry must fit the room its
// layout gave it (a wrapping label: its height for its width).
QStringList CutTexts(QWidget& dialog) {
  // A layout hands out its final sizes once the window is shown and its pending events have run;
  // widths read before that would not be the ones a user sees.
  dialog.show();
  QApplication::processEvents();
  QStringList cut;
  auto check = [&](QWidget* widget, const QString& text, bool fits) {
    if (!fits) {
      // The sizes reported are the widget's hint and its actual size. For a combo box entry that
      // hint is the whole box's, not the width of the one text that failed.
      cut << QString("%1 \"%2\": needs %3x%4, has %5x%6")
                 .arg(widget->metaObject()->className(), text)
                 .arg(widget->sizeHint().width())
                 .arg(widget->sizeHint().height())
                 .arg(widget->width())
                 .arg(widget->height());
    }
  };
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    // Skips widgets hidden on purpose, whose geometry the layout does not keep up to date. Asking
    // relative to the dialog leaves the dialog's own visibility out of the answer.
    if (!w->isVisibleTo(&dialog)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty()) continue;
      check(label, label->text(),
            label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                              : label->sizeHint().width() <= label->width());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (button->text().isEmpty()) continue;
      // QAbstractButton covers push buttons, radio buttons and check boxes alike. The size hint
      // includes the style's margins and indicator, so this asks for more than the bare text
      // width.
      check(button, button->text(), button->sizeHint().width() <= button->width());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      // A group box counts its title in its minimum size hint, so a title wider than the box shows
      // up here.
      check(group, group->title(), group->minimumSizeHint().width() <= group->width());
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
      // The list shows its entries at its own width.
      for (int i = 0; i < list->count(); ++i) {
        // Every entry is measured, not just the current one, since the user may choose any of
        // them.
        const int needed = list->fontMetrics().horizontalAdvance(list->itemText(i));
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The style is asked for the text field alone: the box's width less its frame and arrow
        // button. Comparing with the full width would let an entry pass that runs under the arrow.
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        check(list, list->itemText(i), needed <= field.width());
      }
    }
  }
  return cut;
}

// Every text `window` shows a user: its title, and of each widget in it the
// text, title, list entries, table headings and cells, tool tip and the name
// a screen reader says. Paths in path fields are the user's, not the program's.
QStringList ShownTexts(QWidget& window) {
  // findChildren returns descendants but not the window itself, so its title has to be put in
  // first.
  QStringList texts{window.windowTitle()};
  for (QWidget* w : window.findChildren<QWidget*>()) {
    texts << w->toolTip() << w->accessibleName();
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
    if (auto* list = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    }
    if (auto* table = qobject_cast<QTableWidget*>(w)) {
      for (int c = 0; c < table->columnCount(); ++c) {
        // A header or cell without an item gives a null pointer, hence the test before its text is
        // read; the same holds for the cells below.
        if (table->horizontalHeaderItem(c)) texts << table->horizontalHeaderItem(c)->text();
        for (int r = 0; r < table->rowCount(); ++r) {
          if (table->item(r, c)) texts << table->item(r, c)->text();
        }
      }
    }
  }
  // Many widgets have no tool tip or accessible name and added empty strings above. A null QString
  // compares equal to an empty one, so this removes both kinds.
  texts.removeAll(QString());
  return texts;
}

// The program's own English texts that stand in `shown`: each piece of a
// text between the values put into it, found as whole words, unless the
// module of `rules` says that very text itself ("PLU", "OK").
QStringList EnglishAmong(const CountryRules& rules, const QStringList& shown) {
  QStringList own;  // what the module itself supplies
  for (std::uint32_t id = 5000; id < 8000; ++id) {
    char text[512] = {};
    if (rules.hooks.ImportLoadString &&
        rules.hooks.ImportLoadString(rules.moduleHandle, id, text, sizeof text) > 0) {
      own << QString::fromStdString(WindowsTextToUtf8(rules, text));
    }
  }
  QStringList found;
  for (std::uint32_t id = 5000; id < 8000; ++id) {
    // The toolkit's words show only in Qt's own dialogs (tested with the
    // toolkit's translation); "Open" is also part of a format's name.
    if (id >= kStrToolkitOpen && id <= kStrToolkitDrive) continue;
    const std::string english(ProgramString(id));
    if (english.empty() || own.contains(QString::fromStdString(english))) continue;
    const QStringList pieces = QString::fromStdString(english).split(
        QRegularExpression(QStringLiteral("%[1-9]|\\n")), Qt::SkipEmptyParts);
    for (QString piece : pieces) {
      piece = piece.trimmed();
      if (piece.size() < 3 || own.contains(piece)) continue;
      const QRegularExpression word(QStringLiteral("(^|[^\\p{L}])") +
                                    QRegularExpression::escape(piece) +
                                    QStringLiteral("($|[^\\p{L}])"));
      for (const QString& text : shown) {
        if (text.contains(word)) found << QString("%1 \"%2\" in \"%3\"").arg(id).arg(piece, text);
      }
    }
  }
  found.removeDuplicates();
  return found;
}

// Collects the texts of the next modal window the program opens, and closes it.
void CollectNextModal(QStringList* texts) {
  // Call this before the function that opens the modal window: the timer fires inside that
  // window's own event loop, while the caller is still blocked. It fires once, does nothing if no
  // modal dialog is active then, and `texts` must still exist when it does.
  QTimer::singleShot(0, [texts] {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      *texts << ShownTexts(*modal);
      // Rejecting ends the modal loop as Cancel would, so the blocked call returns with no choice
      // made.
      modal->reject();
    }
  });
}

// Prices are in hundredths and stock in thousandths: 150 is 1.50 and 1000 is 1.000.
std::vector<PLURecord> TwoRecords() {
  return {testing::MakeRecord(1, "Rozok", 150, 1000, ""),
          testing::MakeRecord(2, "Chlieb", 200, 0, "")};
}

}  // namespace

void QtDialogsTest::mainDialogAnalysesAndConverts() {
  testing::TempDir dir;
  const std::string source = dir.Path("items.csv");
  testing::WriteFileBytes(source, testing::WriteImage(9, TwoRecords()));

  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  std::vector<ShownMessage> messages;
  dialog.RecordMessagesInto(&messages);
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QString("Tarvex ver.2.00 EN"));
  QVERIFY(!dialog.Button(kCtlConvert)->isEnabled());
  // Enter converts once a destination is set: Convert is the default then.
  QVERIFY(!dialog.Button(kCtlConvert)->isDefault());

  dialog.QueueSourceFileAnswer(source);
  QTest::mouseClick(dialog.Button(kCtlBrowseSource), Qt::LeftButton);
  QCOMPARE(dialog.PathEdit(kCtlSourcePath)->text(), QString::fromStdString(source));
  QCOMPARE(dialog.List(kCtlSourceTypes)->count(), 4);
  // The type that bids best is chosen.
  QCOMPARE(dialog.List(kCtlSourceTypes)->currentText(),
           QString("CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)   (2 PLUs)"));
  QVERIFY(dialog.List(kCtlDestTypes)->isEnabled());
  QCOMPARE(dialog.PathEdit(kCtlDestPath)->text(), QString::fromStdString(dir.Path("items.plu")));
  QVERIFY(dialog.Button(kCtlConvert)->isEnabled());

  // Choose the CSV type as destination (with the mouse-free API of the combo box).
  QComboBox* destinations = dialog.List(kCtlDestTypes);
  const int csv = destinations->findText("CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)");
  QVERIFY(csv >= 0);
  destinations->setCurrentIndex(csv);
  emit destinations->activated(csv);
  QCOMPARE(dialog.PathEdit(kCtlDestPath)->text(),
           QString::fromStdString(dir.Path("items.new.csv")));

  QTest::mouseClick(dialog.Button(kCtlConvert), Qt::LeftButton);
  QVERIFY(messages.empty());
  // Full after the run, until the next one starts.
  QCOMPARE(dialog.Progress()->value(), dialog.Progress()->maximum());
  QVERIFY(std::filesystem::exists(dir.Path("items.new.csv")));
  QCOMPARE(testing::ReadFileText(dir.Path("items.new.csv")), testing::ReadFileText(source));
}

// Apply changes from... with the mouse: the button beside Compare with...,
// its lists and question answered, the updated source written.
void QtDialogsTest::mainDialogAppliesChanges() {
  testing::TempDir dir;
  const std::string source = dir.Path("items.csv");
  testing::WriteFileBytes(source, testing::WriteImage(9, TwoRecords()));
  std::vector<PLURecord> changed = TwoRecords();
  changed[1].price = 250;
  const std::string changes = dir.Path("changes.csv");
  testing::WriteFileBytes(changes, testing::WriteImage(9, changed));

  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  std::vector<ShownMessage> messages;
  dialog.RecordMessagesInto(&messages);
  PlatformTable details;
  dialog.RecordLossDetailsInto(&details);
  dialog.show();
  QPushButton* apply = dialog.Button(kCtlApplyChanges);
  QVERIFY(apply);
  QCOMPARE(apply->text(), QString("A&pply changes from..."));
  QVERIFY(!apply->isEnabled());
  dialog.QueueSourceFileAnswer(source);
  QTest::mouseClick(dialog.Button(kCtlBrowseSource), Qt::LeftButton);
  QVERIFY(apply->isEnabled());
  const std::string dest = dir.Path("updated.csv");
  dialog.QueueDestinationFileAnswer(dest);
  dialog.Logic().OnBrowseDestination();

  dialog.QueueSourceFileAnswer(changes);
  dialog.QueueListAnswer(0);  // by PLU number
  dialog.QueueListAnswer(0);  // unmatched records left out
  dialog.QueueApplyAnswer(true);
  QTest::mouseClick(apply, Qt::LeftButton);
  QVERIFY(messages.empty());
  QCOMPARE(details.rows.size(), std::size_t{1});
  QCOMPARE(details.rows[0][3], std::string("2.50"));
  QVERIFY(std::filesystem::exists(dest));
  QCOMPARE(dialog.RunStatus()->text(), QString::fromStdString("2 PLUs converted to " + dest));
}

void QtDialogsTest::helpIsUsableWhileTheDialogIsOpen() {
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  QPointer<QWidget> help;
  bool found = false;
  bool dialogStillOpen = false;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.Logic().OnHelp();  // as F1 or the question-mark button
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != &dialog && w->isVisible() && w->windowTitle().endsWith("Help")) help = w;
    }
    found = !help.isNull();
    if (help) {
      // A window of the modal dialog takes input while the dialog is open.
      QCOMPARE(help->parentWidget(), static_cast<QWidget*>(&dialog));
      QVERIFY(!help->testAttribute(Qt::WA_QuitOnClose));
      QCOMPARE(help->windowTitle(), QString::fromUtf8("Tarvex ver.2.00 EN \u2013 Help"));
      // It closes with its button, with Esc and with Ctrl+W.
      QVERIFY(help->findChild<QDialogButtonBox*>() != nullptr);
      QVERIFY(help->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close) != nullptr);
      for (const QKeySequence& keys :
           {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
        bool closes = false;
        for (QShortcut* shortcut : help->findChildren<QShortcut*>()) {
          if (shortcut->key() == keys) closes = true;
        }
        QVERIFY2(closes, qPrintable(keys.toString()));
      }
      // Ctrl+F finds in the pages: as one types, then the next place with Enter.
      auto* field = help->findChild<QLineEdit*>(QStringLiteral("find"));
      auto* pages = help->findChild<QTextBrowser*>();
      QVERIFY(field != nullptr && pages != nullptr);
      QVERIFY(!field->isVisibleTo(help));
      for (QShortcut* shortcut : help->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QKeySequence::Find)) emit shortcut->activated();
      }
      QVERIFY(field->isVisibleTo(help));
      QTest::keyClicks(field, "csv");
      QCOMPARE(pages->textCursor().selectedText().toLower(), QString("csv"));
      const int first = pages->textCursor().selectionStart();
      QTest::keyClick(field, Qt::Key_Return);
      QVERIFY(pages->textCursor().selectionStart() != first);
      QCOMPARE(pages->textCursor().selectedText().toLower(), QString("csv"));
      field->clear();
      QTest::keyClicks(field, "qqxqq");
      QVERIFY(pages->textCursor().selectedText().isEmpty() ||
              pages->textCursor().selectedText().toLower() != "qqxqq");
      bool saysNotFound = false;
      for (const QLabel* label : help->findChildren<QLabel*>()) {
        saysNotFound = saysNotFound || label->text() == "Not found";
      }
      QVERIFY(saysNotFound);
      help->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    }
    dialogStillOpen = dialog.isVisible();
    static_cast<QDialog&>(dialog).reject();
  });
  dialog.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(found);
  QVERIFY(dialogStillOpen);
  QVERIFY(help.isNull());  // closed and gone, the program not ended by it
}

void QtDialogsTest::aDroppedFileIsChosenAsTheSource() {
  testing::TempDir dir;
  const std::string source = dir.Path("items.csv");
  testing::WriteFileBytes(source, testing::WriteImage(9, testing::NumberedRecords(2)));
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  QMimeData data;
  // A file manager hands over dropped files as local file URLs, so the path is wrapped the same
  // way.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(source))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Qt delivers a drop only to a widget that accepted the drag entering it, so acceptance is
  // checked before the drop is sent. sendEvent returns after the handler has run, so the results
  // can be read at once.
  QApplication::sendEvent(&dialog, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &drop);
  QCOMPARE(dialog.PathEdit(kCtlSourcePath)->text(), QString::fromStdString(source));
  QCOMPARE(dialog.List(kCtlSourceTypes)->count(), 4);
}

namespace {

// Answers the next list question with `choice`, then the one after with `next`.
void AnswerLists(const QString& choice, const QString& next) {
  QTimer::singleShot(0, [choice, next] {
    auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!input) return;
    input->setTextValue(choice);
    if (!next.isEmpty()) AnswerLists(next, QString());
    input->accept();
  });
}

}  // namespace

// The line above the preview says what each column of a titled source
// holds, and its button changes a column's match.
void QtDialogsTest::theColumnsOfATitledSourceShowAndChange() {
  testing::TempDir dir;
  const std::string source = dir.Path("prices.csv");
  testing::WriteFileText(source, "Price;PLU;Name;Supplier\r\n1.20;7;Bread;Mill\r\n");
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  dialog.show();
  QVERIFY(!dialog.Button(kCtlColumnsButton)->isEnabled());
  dialog.QueueSourceFileAnswer(source);
  QTest::mouseClick(dialog.Button(kCtlBrowseSource), Qt::LeftButton);
  QVERIFY(dialog.ColumnsLine()->isVisible());
  QVERIFY2(dialog.ColumnsLine()->text().startsWith(QString::fromUtf8(
               "Columns: Price \u2192 Price, PLU \u2192 PLU, Name \u2192 Name, Supplier \u2192 "
               "ignored; ")),
           qPrintable(dialog.ColumnsLine()->text()));
  QVERIFY(dialog.Button(kCtlColumnsButton)->isEnabled());

  AnswerLists("Supplier", "Name");
  QTest::mouseClick(dialog.Button(kCtlColumnsButton), Qt::LeftButton);
  QVERIFY2(dialog.ColumnsLine()->text().contains(
               QString::fromUtf8("Name \u2192 ignored, Supplier \u2192 Name")),
           qPrintable(dialog.ColumnsLine()->text()));
  const QTableWidget* preview = dialog.Preview();
  int name = -1;
  for (int c = 0; c < preview->columnCount(); ++c) {
    if (preview->horizontalHeaderItem(c)->text() == "Name") name = c;
  }
  QVERIFY(name >= 0);
  QCOMPARE(preview->item(0, name)->text(), QString("Mill"));
}

void QtDialogsTest::escapeClosesTheIdleDialog() {
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  dialog.show();
  // The dialog is shown without exec(), so the test goes on at once and has to wait until the
  // window can take the key.
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void QtDialogsTest::theKeyboardReachesTheMenuAndThePreview() {
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  QStringList entries;
  dialog.OnContextMenu([&entries](QMenu& menu) {
    for (const QAction* action : menu.actions()) {
      if (!action->isSeparator()) entries << action->text();
    }
    QTimer::singleShot(0, &menu, &QMenu::close);
  });
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // Shortcuts answer in the active window.
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(&dialog, Qt::Key_F10, Qt::ShiftModifier);
  QVERIFY2(entries.contains("&Country module..."), qPrintable(entries.join(", ")));
  // The same menu behind a button that can be seen: manual, country, About.
  entries.clear();
  QPushButton* menuButton = nullptr;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text().remove('&') == "Menu") menuButton = button;
  }
  QVERIFY(menuButton != nullptr);
  QTest::mouseClick(menuButton, Qt::LeftButton);
  // Each with a letter of its own.
  QCOMPARE(entries, (QStringList{"&Manual", "&Country module...", "&About Tarvex..."}));
  // The record preview's rows are as tall as the font.
  auto* preview = dialog.findChild<QTableWidget*>();
  QVERIFY(preview != nullptr);
  QVERIFY(preview->verticalHeader()->defaultSectionSize() >= preview->fontMetrics().lineSpacing());
  static_cast<QDialog&>(dialog).reject();
}

void QtDialogsTest::tabLeavesThePreviewAndEnterConverts() {
  testing::TempDir dir;
  const std::string source = dir.Path("items.csv");
  testing::WriteFileBytes(source, testing::WriteImage(9, TwoRecords()));
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  std::vector<ShownMessage> messages;
  dialog.RecordMessagesInto(&messages);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  // Tab starts top left: the source's path, typed and taken with Enter.
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.PathEdit(kCtlSourcePath)));
  QTest::keyClicks(dialog.PathEdit(kCtlSourcePath), QString::fromStdString(source));
  QTest::keyClick(dialog.PathEdit(kCtlSourcePath), Qt::Key_Return);
  QCOMPARE(dialog.List(kCtlSourceTypes)->count(), 4);
  QVERIFY(dialog.Preview()->rowCount() == 2);
  QVERIFY(dialog.Button(kCtlConvert)->isDefault());
  // The preview is one stop: the arrows move within it, Tab and Shift+Tab leave it.
  dialog.Preview()->setFocus();
  dialog.Preview()->setCurrentCell(0, 0);
  QTest::keyClick(dialog.Preview(), Qt::Key_Right);
  QCOMPARE(dialog.Preview()->currentColumn(), 1);
  QTest::keyClick(dialog.Preview(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.PathEdit(kCtlDestPath)));
  QTest::keyClick(dialog.PathEdit(kCtlDestPath), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.Preview()));
  QTest::keyClick(dialog.Preview(), Qt::Key_Backtab);
  QVERIFY(QApplication::focusWidget() != dialog.Preview());
  // A destination typed over the proposed one, and Enter converts into it.
  const std::string typed = dir.Path("typed.csv");
  dialog.PathEdit(kCtlDestPath)->setFocus();
  dialog.PathEdit(kCtlDestPath)->selectAll();
  QTest::keyClicks(dialog.PathEdit(kCtlDestPath), "typed.csv");
  QTest::keyClick(dialog.PathEdit(kCtlDestPath), Qt::Key_Return);
  QVERIFY2(messages.empty(), messages.empty() ? "" : qPrintable(messages.front().text));
  QVERIFY(std::filesystem::exists(typed));
  // Enter on a focused button presses that button.
  int optionDialogs = 0;
  dialog.SetCsvDialogRunner([&optionDialogs] { return ++optionDialogs, false; });
  dialog.Button(kCtlConfig)->setFocus();
  QTest::keyClick(dialog.Button(kCtlConfig), Qt::Key_Return);
  QCOMPARE(optionDialogs, 1);
  static_cast<QDialog&>(dialog).reject();
}

// Alt+letter of a disabled button reaches the focused path field as a key:
// it must not be typed into the path.
void QtDialogsTest::aDisabledButtonsMnemonicTypesNothing() {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.Path("dir.csv"));
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  std::vector<ShownMessage> messages;
  dialog.RecordMessagesInto(&messages);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  QLineEdit* path = dialog.PathEdit(kCtlSourcePath);
  path->setFocus();
  QTest::keyClicks(path, QString::fromStdString(dir.Path("dir.csv")));
  QTest::keyClick(path, Qt::Key_Return);  // "Is a directory": nothing to convert
  QVERIFY(!dialog.Button(kCtlConvert)->isEnabled());
  const QString before = path->text();
  const QChar convertLetter =
      dialog.Button(kCtlConvert)->text().at(dialog.Button(kCtlConvert)->text().indexOf('&') + 1);
  QTest::keyClick(path, convertLetter.toLower().toLatin1(), Qt::AltModifier);
  QCOMPARE(path->text(), before);
  // Without Alt the letter is typed as ever.
  QTest::keyClick(path, 'c');
  QCOMPARE(path->text(), before + "c");
  static_cast<QDialog&>(dialog).reject();
}

void QtDialogsTest::aCountryChosenStartsTheProgramAgain() {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.Path("modules"));
  std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll",
                             dir.Path("modules/nomu_SK.dll"));
  const std::string source = dir.Path("items.csv");
  testing::WriteFileBytes(source, testing::WriteImage(9, TwoRecords()));
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  std::vector<ShownMessage> messages;
  dialog.RecordMessagesInto(&messages);
  std::vector<std::string> restarts;
  dialog.SetRestarter([&restarts](const std::string& s) { restarts.push_back(s); });
  dialog.Logic().SetCountryPlaces(dir.Path("modules"), dir.Path("config/tarvex/country"));
  dialog.QueueSourceFileAnswer(source);
  dialog.Logic().OnBrowseSource();
  QStringList entries;
  QTimer::singleShot(0, &dialog, [&entries] {
    auto* list = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!list) return;
    entries = list->comboBoxItems();
    list->setTextValue(entries.value(1));
    list->accept();
  });
  dialog.Logic().OnChooseCountry();
  QCOMPARE(entries, (QStringList{"None: the built-in rules", "Slovakia (SK)"}));
  QCOMPARE(testing::ReadFileText(dir.Path("config/tarvex/country")), std::string("SK\n"));
  QCOMPARE(restarts, std::vector<std::string>{source});
}

// The question blocks until it is answered, so the timer set beforehand reads the button texts and
// presses Enter from inside the box's loop. A false result then shows that the default button is
// the one that keeps the file.
void QtDialogsTest::theReplaceQuestionSaysWhatItsButtonsDo() {
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  QStringList buttons;
  QTimer::singleShot(0, &dialog, [&buttons] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The ampersand marks a button's access key and is not part of the text a user reads.
    for (QAbstractButton* b : box->buttons()) buttons << b->text().remove('&');
    // Enter takes the default answer: nothing is replaced.
    QTest::keyClick(box, Qt::Key_Return);
  });
  QVERIFY(!dialog.AskToReplace("items.plu exists already.", "Tarvex"));
  // The order of buttons in a message box depends on the platform's style, so they are sorted
  // before comparing.
  buttons.sort();
  QCOMPARE(buttons, QStringList({"Cancel", "Replace"}));
}

// Each block opens a fresh dialog on the same options object, so what passes from the first to the
// second can only have come through the stored options.
void QtDialogsTest::csvDialogOkStoresAndCancelKeeps() {
  CCsvConfigDlg options;
  {
    CQtCsvConfigDialog dialog(options);
    QCOMPARE(dialog.windowTitle(), QString("Propertis"));
    QCOMPARE(dialog.Group(CCsvConfigDlg::kItemGroup)->checkedId(), 1);
    QVERIFY(dialog.IgnoreBox()->isChecked());
    dialog.Group(CCsvConfigDlg::kItemGroup)->button(0)->click();
    dialog.Group(CCsvConfigDlg::kStringGroup)->button(1)->click();
    dialog.Group(CCsvConfigDlg::kDecimalsGroup)->button(3)->click();
    // The box starts checked, so one click clears it, and the options must then no longer ignore
    // the decimal separator.
    dialog.IgnoreBox()->click();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }
  QCOMPARE(int(options.GetItemSeparator()), int(','));
  QCOMPARE(int(options.GetStringSeparator()), int('"'));
  QCOMPARE(int(options.GetDecimalCount()), 3);
  QVERIFY(!options.IgnoresDecimalSeparator());
  {
    CQtCsvConfigDialog dialog(options);
    QCOMPARE(dialog.Group(CCsvConfigDlg::kItemGroup)->checkedId(), 0);  // the stored choice
    // Picks the other separator and cancels; the comma stored by the first dialog must still be
    // there afterwards.
    dialog.Group(CCsvConfigDlg::kItemGroup)->button(1)->click();
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  }
  QCOMPARE(int(options.GetItemSeparator()), int(','));
}

namespace {

// The cells of the record preview, row by row.
QStringList PreviewCells(CQtMainDialog& dialog) {
  QStringList cells;
  const QTableWidget* table = dialog.Preview();
  for (int r = 0; r < table->rowCount(); ++r) {
    for (int c = 0; c < table->columnCount(); ++c) {
      cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
    }
  }
  return cells;
}

void ChooseInDialog(CQtMainDialog& dialog, const std::string& path) {
  dialog.QueueSourceFileAnswer(path);
  QTest::mouseClick(dialog.Button(kCtlBrowseSource), Qt::LeftButton);
}

}  // namespace

// A register image chosen after a UTF-8, comma-separated CSV, whose options
// the user confirmed in the real CSV dialog, shows what a fresh window shows.
void QtDialogsTest::aFilesOptionsDoNotReachTheNextFile() {
  testing::TempDir dir;
  const std::string image = dir.Path("items.plu");
  testing::WriteFileBytes(image, testing::WriteImage(5, {testing::MakeRecord(1,
                                                                             "Syr, \xFA"
                                                                             "den\xFD",
                                                                             250, 3000, "24")}));
  const std::string csv = dir.Path("sheet.csv");
  testing::WriteFileText(csv,
                         "1,\"Syr, \xC3\xBA"
                         "den\xC3\xBD\",2.5,0,0,0,0,0,1,1,0,8,0,0,24,3\r\n");

  CCsvConfigDlg freshOptions;
  CQtMainDialog fresh(BuiltinCountryRules(), freshOptions);
  ChooseInDialog(fresh, image);
  const QStringList expected = PreviewCells(fresh);
  QVERIFY(
      expected.contains(QString::fromUtf8("Syr, \xC3\xBA"
                                          "den\xC3\xBD")));

  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  std::vector<ShownMessage> messages;
  dialog.RecordMessagesInto(&messages);
  ChooseInDialog(dialog, csv);
  QVERIFY(
      PreviewCells(dialog).contains(QString::fromUtf8("Syr, \xC3\xBA"
                                                      "den\xC3\xBD")));
  int shownSeparator = -1;
  int shownEncoding = -1;
  QTimer::singleShot(0, [&] {
    if (auto* csvDialog = qobject_cast<CQtCsvConfigDialog*>(QApplication::activeModalWidget())) {
      shownSeparator = csvDialog->Group(CCsvConfigDlg::kItemGroup)->checkedId();
      shownEncoding = csvDialog->Group(CCsvConfigDlg::kEncodingGroup)->checkedId();
      QTest::mouseClick(csvDialog->OkButton(), Qt::LeftButton);
    }
  });
  QTest::mouseClick(dialog.Button(kCtlConfig), Qt::LeftButton);
  QCOMPARE(shownSeparator, 0);  // comma, as the file shows
  QCOMPARE(shownEncoding, 1);   // UTF-8

  ChooseInDialog(dialog, image);
  QCOMPARE(PreviewCells(dialog), expected);
  QVERIFY(messages.empty());
}

void QtDialogsTest::aboutBoxShowsItsTexts() {
  CQtAboutDialog about(BuiltinCountryRules());
  QCOMPARE(about.windowTitle(), QString("About..."));
  QCOMPARE(about.Subtitle()->text(), QString("Universal Tarvex"));
  QCOMPARE(about.Version()->text(), QString("ver. 2.00"));
  QCOMPARE(about.OkButton()->text(), QString("OK"));
  // It names the module in use (none) and the terms of use.
  QCOMPARE(about.Module()->text(), QString("No country module: the program's own rules"));
  QVERIFY(about.Licence()->text().startsWith("All rights reserved"));
}

void QtDialogsTest::slovakModuleTextsShowTheirLetters() {
  testing::TempDir dir;
  std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll",
                             dir.Path("nomu_SK.dll"));
  const CountryRules rules = LoadCountryModule(dir.path().string());
  CCsvConfigDlg options(rules);
  CQtCsvConfigDialog dialog(options);
  QCOMPARE(dialog.windowTitle(), QString("Vlastnosti"));
  QCOMPARE(dialog.IgnoreBox()->text().remove('&'), QString::fromUtf8("Ignoruj desatinnú čiarku"));
  CQtAboutDialog about(rules);
  QCOMPARE(about.Subtitle()->text(), QString::fromUtf8("Univerálny Tarveks"));
  QCOMPARE(about.Module()->text(), QString::fromUtf8("Modul krajiny: SK (Tarveks ver.2.00 SK)"));

  // The main dialog's newer texts and the preview's titles, in Slovak.
  const std::string source = dir.Path("tovar.csv");
  testing::WriteFileBytes(source, testing::WriteImage(9, TwoRecords()));
  CQtMainDialog main(rules, options);
  main.QueueSourceFileAnswer(source);
  main.Logic().OnBrowseSource();
  QStringList buttons;
  for (const QPushButton* button : main.findChildren<QPushButton*>()) {
    buttons << button->text().remove('&');
  }
  for (const char* text : {"Porovnať s...", "Ponuka", "Podrobnosti..."}) {
    QVERIFY2(buttons.contains(QString::fromUtf8(text)), qPrintable(buttons.join(", ")));
  }
  auto* preview = main.findChild<QTableWidget*>();
  QCOMPARE(preview->horizontalHeaderItem(1)->text(), QString::fromUtf8("Názov"));
  main.Logic().OnConvert();
  QVERIFY2(
      main.findChildren<QLabel*>().last()->text().contains(QString::fromUtf8("skonvertovaných do")),
      "the run's status line");

  // Qt's own file dialog speaks Slovak too: its buttons and the kind of a
  // folder, which Qt's Slovak translation lacks, come from the module, and
  // what the system names (a file of unknown kind) follows its language.
  const QLocale systemLocale;
  const ToolkitTranslation installed = InstallToolkitTranslation(rules);
  const auto translated = [](const char* context, const char* text) {
    return QCoreApplication::translate(context, text);
  };
  const QString cancel = translated("QPlatformTheme", "Cancel");
  const QString save = translated("QPlatformTheme", "Save");
  const QString folder = translated("QAbstractFileIconProvider", "Folder");
  const QString open = translated("QFileDialog", "Open");
  const QString unknownKind =
      QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
  QCoreApplication::removeTranslator(installed.words);
  QCoreApplication::removeTranslator(installed.toolkit);
  QLocale::setDefault(systemLocale);
  QCOMPARE(cancel, QString::fromUtf8("Zrušiť"));
  QCOMPARE(save, QString::fromUtf8("Uložiť"));
  QCOMPARE(folder, QString::fromUtf8("Priečinok"));
  QCOMPARE(unknownKind, QString::fromUtf8("Neznámy"));
  if (!installed.toolkit) QSKIP("Qt's Slovak translation is not installed (qt6-translations-l10n)");
  QCOMPARE(open, QString::fromUtf8("Otvoriť"));
}

void QtDialogsTest::eachModuleAsksForQtsTranslationOfItsLanguage() {
  QCOMPARE(ToolkitTranslationName(BuiltinCountryRules()), QString());
  QVERIFY(InstallToolkitTranslation(BuiltinCountryRules()).words == nullptr);
  const struct {
    const char* country;
    const char* file;
  } cases[] = {{"SK", "qtbase_sk"},
               {"PL", "qtbase_pl"},
               {"GR", "qtbase_el"},
               {"RO", "qtbase_ro"},
               {"MK", "qtbase_mk"}};
  for (const auto& c : cases) {
    testing::TempDir dir;
    const std::string module = std::string("nomu_") + c.country + ".dll";
    std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/" + module, dir.Path(module));
    const CountryRules rules = LoadCountryModule(dir.path().string());
    QVERIFY2(rules.IsModuleBound(), c.country);
    QCOMPARE(ToolkitTranslationName(rules), QString::fromLatin1(c.file));
  }
}

void QtDialogsTest::everyTextFitsInEveryLanguage() {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.Path("sk"));
  std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll",
                             dir.Path("sk/nomu_SK.dll"));
  // A large source, so that the lists show five-digit record counts.
  std::vector<PLURecord> records;
  for (std::uint32_t i = 1; i <= 32280; ++i) {
    records.push_back(testing::MakeRecord(i, "Item", 150, 1000, ""));
  }
  const std::string source = dir.Path("items.csv");
  testing::WriteFileBytes(source, testing::WriteImage(9, records));

  // The same dialogs are measured under the built-in rules and the Slovak module, whose texts
  // differ in length. The caption goes into each failure message to tell which language did not
  // fit.
  for (const CountryRules& rules : {BuiltinCountryRules(), LoadCountryModule(dir.Path("sk"))}) {
    const QString language = QString::fromStdString(rules.caption);
    CCsvConfigDlg options(rules);
    {
      CQtMainDialog dialog(rules, options);
      dialog.QueueSourceFileAnswer(source);
      dialog.Logic().OnBrowseSource();
      QVERIFY(dialog.List(kCtlSourceTypes)->count() > 0);
      dialog.SetRunStatus(
          "Wrote 32,280 PLUs to " + dir.Path("items.plu") + "; 3 losses in 2 fields", true);
      const QStringList cut = CutTexts(dialog);
      QVERIFY2(cut.isEmpty(), qPrintable(language + ": " + cut.join("; ")));
    }
    {
      CQtCsvConfigDialog dialog(options);
      const QStringList cut = CutTexts(dialog);
      QVERIFY2(cut.isEmpty(), qPrintable(language + ": " + cut.join("; ")));
    }
    {
      CQtAboutDialog dialog(rules);
      const QStringList cut = CutTexts(dialog);
      QVERIFY2(cut.isEmpty(), qPrintable(language + ": " + cut.join("; ")));
      // The title too, beside the title bar's buttons.
      QVERIFY2(dialog.width() > dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) +
                                    6 * dialog.fontMetrics().height(),
               qPrintable(language + ": " + dialog.windowTitle()));
    }
  }
}

namespace {

// Apply changes from... `other` with its two lists taken as they stand and
// its question (`destination` a new file) cancelled; what its windows
// showed goes into `shown`.
void ApplyChangesCancelled(CQtMainDialog& main, const std::string& other,
                           const std::string& destination, QStringList& shown) {
  main.QueueDestinationFileAnswer(destination);
  main.Logic().OnBrowseDestination();
  int modals = 0;
  QTimer answering;
  answering.setInterval(10);
  QObject::connect(&answering, &QTimer::timeout, [&shown, &modals] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal) return;
    ++modals;
    shown << ShownTexts(*modal);
    if (qobject_cast<QInputDialog*>(modal)) {
      modal->accept();
    } else {
      modal->reject();
    }
  });
  answering.start();
  main.QueueSourceFileAnswer(other);
  main.Logic().OnApplyChanges();
  answering.stop();
  QCOMPARE(modals, 3);
  QVERIFY(!std::filesystem::exists(destination));
}

// Chooses sources that cannot be read, each of which says why (in the
// module's words where the words are the program's): a FIFO, a file over
// the size limit, and a file no type reads, which says it on the status
// line too.
void ChooseUnreadSources(CQtMainDialog& main, const testing::TempDir& dir) {
  const std::string fifo = dir.Path("fifo.csv");
  QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
  main.QueueSourceFileAnswer(fifo);
  main.Logic().OnBrowseSource();
  const std::string large = dir.Path("large.csv");
  testing::WriteFileBytes(large, std::vector<std::uint8_t>(kMaxSourceSize + 1, '1'));
  main.QueueSourceFileAnswer(large);
  main.Logic().OnBrowseSource();
  const std::string cut = dir.Path("kratky.plu");
  testing::WriteFileBytes(cut, testing::CutShort(testing::WriteImage(0, TwoRecords()), 1'000));
  main.QueueSourceFileAnswer(cut);
  main.Logic().OnBrowseSource();
}

}  // namespace

void QtDialogsTest::slovakShowsNoEnglishOfTheProgramsOwn() {
  testing::TempDir dir;
  std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll",
                             dir.Path("nomu_SK.dll"));
  const CountryRules rules = LoadCountryModule(dir.path().string());
  // A comma-separated file (its options are named on the status line) whose
  // long names are cut by a register (the run has losses to show).
  std::vector<std::uint8_t> csv = testing::WriteImage(
      9, {testing::MakeRecord(1, "Rozok velmi dlhy nazov tovaru 1", 150, 1000, ""),
          testing::MakeRecord(2, "Chlieb velmi dlhy nazov tovaru 2", 200, 0, "")});
  std::replace(csv.begin(), csv.end(), std::uint8_t{';'}, std::uint8_t{','});
  const std::string source = dir.Path("tovar.csv");
  testing::WriteFileBytes(source, csv);
  const std::string other = dir.Path("iny.csv");
  testing::WriteFileBytes(other, testing::WriteImage(9, TwoRecords()));

  QStringList shown;
  CCsvConfigDlg options(rules);
  {
    CQtMainDialog main(rules, options);
    std::vector<ShownMessage> messages;
    main.RecordMessagesInto(&messages);
    PlatformTable details;
    main.RecordLossDetailsInto(&details);
    main.OnContextMenu([&shown](QMenu& menu) {
      for (const QAction* action : menu.actions()) shown << action->text();
      QTimer::singleShot(0, &menu, &QMenu::close);
    });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.QueueSourceFileAnswer(source);
    main.Logic().OnBrowseSource();
    shown << ShownTexts(main);  // the types found and the options the file shows
    main.Logic().OnConvert();
    QVERIFY(!main.findChildren<QLabel*>().last()->text().isEmpty());
    shown << ShownTexts(main);  // the run's status and its Details button
    main.Logic().OnLossDetails();
    QVERIFY(!details.rows.empty());
    {
      CQtLossDetailsDialog window(QString(), details, "{}", rules, QStringLiteral("details"));
      shown << ShownTexts(window);
    }
    main.QueueSourceFileAnswer(other);
    main.Logic().OnCompare();
    shown << ShownTexts(main);  // the comparison's summary
    ApplyChangesCancelled(main, other, dir.Path("novy.csv"), shown);
    shown << ShownTexts(main);  // the update's summary
    {
      CQtLossDetailsDialog window(QString(), details, "{}", rules, QStringLiteral("compare"));
      shown << ShownTexts(window);
    }
    QTest::mouseClick(main.Button(kCtlMenu), Qt::LeftButton);
    if (QWidget* help = ShowHelp(rules)) {  // the manual itself is English
      // ... but names the buttons as this window shows them.
      const QString manual = help->findChild<QTextBrowser*>()->toPlainText();
      QVERIFY2(manual.contains(QString::fromUtf8("the Ponuka button")), "the manual's Menu");
      QVERIFY(!manual.contains(QStringLiteral("the Menu button")));
      shown << help->windowTitle();
      for (const QPushButton* button : help->findChildren<QPushButton*>()) shown << button->text();
      help->close();
    }
    CollectNextModal(&shown);
    main.Logic().OnChooseCountry();
    ChooseUnreadSources(main, dir);
    shown << ShownTexts(main);
    QCOMPARE(messages.size(), std::size_t{3});
    for (const ShownMessage& message : messages) {
      shown << message.text << message.caption;
    }
    static_cast<QDialog&>(main).reject();
  }
  {
    CQtCsvConfigDialog dialog(options);
    shown << ShownTexts(dialog);
  }
  {
    CQtAboutDialog dialog(rules);
    shown << ShownTexts(dialog);
  }
  const QStringList english = EnglishAmong(rules, shown);
  QVERIFY2(english.isEmpty(), qPrintable(english.join("; ")));
  // The status line did name the option the file shows.
  QVERIFY2(shown.join('|').contains(QString::fromUtf8("oddeľovač položiek čiarka")),
           qPrintable(shown.join(" | ")));
  // And why no type reads the cut file, in the module's code page there.
  QVERIFY2(shown.contains(QString::fromUtf8(
               "Stav konverzie:  62,000 bajtov, veľkosť, ktorú nemá žiadny typ; najbližšie: typ 0 "
               "\"Ledvik K3\", 63,000 bajtov (1,000 x 63 bajtov)")),
           qPrintable(shown.join(" | ")));
}

}  // namespace tarvex

// Supplies main() with a QApplication and runs the slots. As the class with Q_OBJECT is declared
// in a .cc file, its moc output has to be included after it.
QTEST_MAIN(tarvex::QtDialogsTest)
#include "qt_dialogs_test.moc"
