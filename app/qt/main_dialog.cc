/*
 * Shows the converter's main window and leaves the decisions to m_logic. Clicks, edits, drops and
 * keys are passed to m_logic, and the methods that take a control id change the window through
 * Control, which maps ids to widgets. The constructor creates, lays out and connects the widgets
 * before it calls OnInitDialog. Messages, file choices and questions look first for a log, a
 * queued answer or a hook, and open a modal window when there is none. Esc and the title bar's
 * close button both end in OnExitOrStop; EndDialog is what really closes the window.
 */
#include "app/qt/main_dialog.h"

#include <unistd.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/qt/about_dialog.h"
#include "app/qt/csv_config_dialog.h"
#include "app/qt/dialog_units.h"
#include "app/qt/help_window.h"
#include "app/qt/icons.h"
#include "app/qt/loss_details_dialog.h"
#include "app/qt/qt_text.h"
#include "engine/catalogue.h"
#include "text/localized_strings.h"
#include "workbook/workbook_format.h"

namespace tarvex {
namespace {

// The longest one PumpMessages call goes on handling events; it returns sooner once none are
// waiting.
constexpr int kPumpMilliseconds = 500;

// A button shown by its icon: `name` for tests, `tip` for people.
QPushButton* IconButton(QWidget* parent, const char* name, const QString& tip) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  // Screen readers speak this name, even while the button has an icon and no caption.
  button->setAccessibleName(tip);
  button->setToolTip(tip);
  return button;
}

// Typed or pasted into as well as filled by the file dialogs.
QLineEdit* PathField(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setClearButtonEnabled(false);
  return edit;
}

}  // namespace

CQtMainDialog::CQtMainDialog(const CountryRules& rules, CCsvConfigDlg& csvConfig, QWidget* parent)
    : QDialog(parent),
      m_csvConfig(csvConfig),
      m_texts(CTextSource::Country(rules)),
      m_logic(*this, rules, csvConfig) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon(kIconApplication));

  // The order matters: the layouts and connections use the pointers that CreateControls sets, and
  // OnInitDialog comes last so that Control has a widget to return for each id it knows.
  CreateControls();
  LayOutControls();
  ConnectControls();
  setAcceptDrops(true);
  m_logic.OnInitDialog();
}

void CQtMainDialog::CreateControls() {
  // Created in the template's tab order.
  m_help = IconButton(this, "Help", Text(kStrHelpTip));
  m_config = IconButton(this, "Config", Text(kStrConfigTip));
  m_convert = IconButton(this, "Convert", Text(kStrConvertTip));
  m_exit = IconButton(this, "Exit", Text(kStrExitTip));
  // Beside Convert: what an edit changed, before the file goes anywhere.
  m_compare = new QPushButton(tr("Compare with..."), this);
  // Buttons in a QDialog are auto-default unless told otherwise, and one with the focus would take
  // over as the default button. That mark is kept for Convert (see EnableControl); keyPressEvent
  // deals with Enter.
  m_compare->setAutoDefault(false);
  m_compare->setToolTip(Text(kStrCompareTip));
  // What a table is and what converting it would lose, before it goes anywhere.
  m_check = new QPushButton(tr("Check"), this);
  m_check->setAutoDefault(false);
  m_check->setToolTip(Text(kStrCheckTip));
  // Beside it: the changes a table brings, before they go anywhere.
  m_apply = new QPushButton(tr("Apply changes from..."), this);
  m_apply->setAutoDefault(false);
  m_apply->setToolTip(Text(kStrApplyTip));
  m_menu = new QPushButton(tr("Menu"), this);
  m_menu->setAutoDefault(false);
  m_menu->setToolTip(Text(kStrMenuTip));
  m_progress = new QProgressBar(this);
  m_progress->setTextVisible(false);
  m_progress->setValue(0);
  m_status = new QLabel(this);
  m_inputGroup = new QGroupBox(this);
  m_browse = IconButton(this, "Source File", Text(kStrSourceFileTip));
  m_sourcePath = PathField(this);
  m_sourceTypes = new QComboBox(this);
  m_outputGroup = new QGroupBox(this);
  m_destPath = PathField(this);
  m_browseDest = IconButton(this, "Destination File", Text(kStrDestinationFileTip));
  m_keepBackup = new QCheckBox(this);
  m_destTypes = new QComboBox(this);
  m_columnsLine = new QLabel(this);
  m_columnsLine->setWordWrap(true);
  // Shown as it is: with the automatic format, a column name that looks like HTML would be
  // rendered as markup.
  m_columnsLine->setTextFormat(Qt::PlainText);
  m_columnsButton = new QPushButton(tr("Columns..."), this);
  m_columnsButton->setAutoDefault(false);
  m_columnsButton->setToolTip(Text(kStrColumnsTip));
  m_columnsButton->setEnabled(false);
  m_preview = new QTableWidget(this);
  m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_preview->verticalHeader()->setVisible(false);
  // Rows as tall as the font needs, so that a large font shows as many.
  m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().lineSpacing() + 6);
  // One stop of the Tab order; the arrow keys move within it.
  m_preview->setFocusPolicy(Qt::StrongFocus);
  m_preview->setTabKeyNavigation(false);
  m_previewCount = new QLabel(this);
  // Hidden until SetText gives it a text that is not empty.
  m_previewCount->hide();
  m_runStatus = new QLabel(this);
  m_runStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_lossDetails = new QPushButton(tr("Details..."), this);
  m_lossDetails->setAutoDefault(false);
  // Its room is kept while it is hidden, so that nothing moves when it shows.
  QSizePolicy detailsPolicy = m_lossDetails->sizePolicy();
  detailsPolicy.setRetainSizeWhenHidden(true);
  m_lossDetails->setSizePolicy(detailsPolicy);
  m_lossDetails->hide();
}

void CQtMainDialog::LayOutControls() {
  // Laid out by Qt, so that every text fits whatever the font and language:
  // the template's arrangement (the command buttons in a column on the
  // right, source and destination groups on the left, status, progress and
  // the run's outcome below), with the record preview taking any extra room.
  const DialogUnits du(*this);
  // Icon and caption (its mnemonic underlined), as high as the template's buttons.
  const QSize buttonSize(du.X(21), du.Y(19));
  // With a font 8 pixels wide and 16 high, the size is 21 * 8 / 4 = 42 by 19 * 16 / 8 = 38 pixels,
  // which leaves 34 by 30 for the icon. Only the height is imposed on the button; its width
  // follows the caption.
  for (QPushButton* b : {m_help, m_config, m_convert, m_exit, m_browse, m_browseDest}) {
    b->setMinimumHeight(buttonSize.height());
    b->setIconSize(buttonSize - QSize(8, 8));
    b->setAutoDefault(false);
  }
  m_browseDest->setIcon(ProgramIcon(kIconFolder));
  for (QComboBox* list : {m_sourceTypes, m_destTypes}) {
    // The lists are filled later through AddListEntry, so their width has to follow the entries
    // instead of being fixed here.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  // Room for a path of some depth; the window can be widened for more.
  m_sourcePath->setMinimumWidth(du.X(260));
  // 260 horizontal units are 65 average characters, or 520 pixels at 8 pixels each.
  m_destPath->setMinimumWidth(du.X(260));
  // 68 vertical units are 8.5 font heights, or 136 pixels for a font 16 high.
  m_preview->setMinimumHeight(du.Y(68));
  m_status->setWordWrap(true);
  m_runStatus->setWordWrap(true);

  auto* input = new QGridLayout(m_inputGroup);
  input->addWidget(m_sourcePath, 0, 0);
  input->addWidget(m_browse, 0, 1);
  input->addWidget(m_sourceTypes, 1, 0, 1, 2);
  auto* columns = new QHBoxLayout;
  columns->addWidget(m_columnsLine, 1);
  columns->addWidget(m_columnsButton, 0, Qt::AlignTop);
  input->addLayout(columns, 2, 0, 1, 2);
  input->addWidget(m_preview, 3, 0, 1, 2);
  input->addWidget(m_previewCount, 4, 0, 1, 2);
  // Works together with the stretch of the outer grid's row 0: that one gives spare height to the
  // source group, this one hands it on to the preview. Without either, the preview would not be
  // the part that grows.
  input->setRowStretch(3, 1);
  auto* output = new QGridLayout(m_outputGroup);
  output->addWidget(m_destPath, 0, 0);
  output->addWidget(m_browseDest, 0, 1);
  output->addWidget(m_destTypes, 1, 0, 1, 2);
  output->addWidget(m_keepBackup, 2, 0, 1, 2);

  auto* commands = new QVBoxLayout;
  for (QPushButton* b : {m_help, m_config, m_convert, m_compare, m_check, m_apply, m_exit}) {
    commands->addWidget(b);
  }
  // The stretch takes the spare height of the column and so keeps Menu at its bottom, apart from
  // the commands.
  commands->addStretch(1);
  commands->addWidget(m_menu);

  auto* outcome = new QHBoxLayout;
  outcome->addWidget(m_runStatus, 1);
  outcome->addWidget(m_lossDetails, 0, Qt::AlignTop);

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_inputGroup, 0, 0);
  grid->addWidget(m_outputGroup, 1, 0);
  grid->addLayout(commands, 0, 1, 2, 1);
  grid->addWidget(m_status, 2, 0, 1, 2);
  grid->addWidget(m_progress, 3, 0, 1, 2);
  grid->addLayout(outcome, 4, 0, 1, 2);
  grid->setRowStretch(0, 1);
  // The window cannot be made smaller than its contents need, also when a longer text raises that
  // need later.
  grid->setSizeConstraint(QLayout::SetMinimumSize);

  // Enter in a path field takes the path (keyPressEvent serves the others).
  m_sourcePath->installEventFilter(this);
  m_destPath->installEventFilter(this);
}

void CQtMainDialog::ConnectControls() {
  connect(m_convert, &QPushButton::clicked, this, [this] { m_logic.OnConvert(); });
  connect(m_compare, &QPushButton::clicked, this, [this] { m_logic.OnCompare(); });
  connect(m_check, &QPushButton::clicked, this, [this] { m_logic.OnCheck(); });
  connect(m_apply, &QPushButton::clicked, this, [this] { m_logic.OnApplyChanges(); });
  connect(m_columnsButton, &QPushButton::clicked, this, [this] { m_logic.OnColumns(); });
  // The menu opens at the button's lower left corner, in screen coordinates as QMenu::exec
  // expects.
  connect(m_menu, &QPushButton::clicked, this,
          [this] { ShowContextMenu(m_menu->mapToGlobal(m_menu->rect().bottomLeft())); });
  connect(m_browse, &QPushButton::clicked, this, [this] { m_logic.OnBrowseSource(); });
  connect(m_browseDest, &QPushButton::clicked, this, [this] { m_logic.OnBrowseDestination(); });
  connect(m_config, &QPushButton::clicked, this, [this] { m_logic.OnConfig(); });
  connect(m_exit, &QPushButton::clicked, this, [this] { m_logic.OnExitOrStop(); });
  connect(m_help, &QPushButton::clicked, this, [this] { m_logic.OnHelp(); });
  // `activated` is sent for a choice by the user and not for setCurrentIndex, so SetListSelection
  // does not come back to the logic as a change.
  connect(m_destTypes, &QComboBox::activated, this, [this] { m_logic.OnDestTypeChanged(); });
  connect(m_sourceTypes, &QComboBox::activated, this, [this] { m_logic.OnSourceTypeChanged(); });
  connect(m_lossDetails, &QPushButton::clicked, this, [this] { m_logic.OnLossDetails(); });
  // `toggled` is also sent when the program sets the box, which is why SetChecked blocks signals.
  connect(m_keepBackup, &QCheckBox::toggled, this, [this] { m_logic.OnKeepBackupChanged(); });
  // eventFilter takes Enter away from the path fields, so this signal comes when the focus leaves
  // them.
  connect(m_sourcePath, &QLineEdit::editingFinished, this,
          [this] { m_logic.OnPathEdited(kCtlSourcePath); });
  connect(m_destPath, &QLineEdit::editingFinished, this,
          [this] { m_logic.OnPathEdited(kCtlDestPath); });
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { m_logic.OnHelp(); });
  // Shift+F10 opens the context menu, as the Menu key does.
  auto* menuKey = new QShortcut(QKeySequence(QStringLiteral("Shift+F10")), this);
  connect(menuKey, &QShortcut::activated, this, [this] {
    // Without a focused widget the menu opens at the centre of the dialog itself.
    const QWidget* focus = focusWidget() ? focusWidget() : this;
    ShowContextMenu(focus->mapToGlobal(focus->rect().center()));
  });
}

namespace {

// The one local file a drag carries, or an empty string.
QString DroppedFile(const QMimeData* data) {
  // No URLs at all, or several files at once, count as nothing to open.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

void CQtMainDialog::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here brings no drop event, so a file cannot be dropped on the
  // window if a run was going on when the drag came in.
  if (m_logic.RunStateValue() == CConverterDlg::kIdle &&
      !DroppedFile(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void CQtMainDialog::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  m_logic.OpenSource(ToPath(path));
}

CQtMainDialog::~CQtMainDialog() {
  // The fields outlive the logic while the window's children are deleted:
  // losing the focus then must not reach it.
  for (QLineEdit* edit : {m_sourcePath, m_destPath}) {
    // This body runs first, then m_logic is destroyed, and only after that does the QWidget base
    // delete the fields. The filter and the connections lead to m_logic by separate ways, so both
    // are cut. The two nulls stand for any signal and any slot of this dialog.
    edit->removeEventFilter(this);
    disconnect(edit, nullptr, this, nullptr);
  }
}

namespace {

bool IsEnter(const QEvent* event) {
  // The type is tested before the cast, because only key events are QKeyEvent objects.
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  // Qt gives the main key and the one on the number pad different codes.
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Alt with a letter or digit: a mnemonic. One that reaches a field as a key
// press is of a disabled control (an enabled one takes it first).
bool IsMnemonicKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  // Alt+A counts, with or without Shift; Ctrl+Alt+A does not and goes on to the field.
  return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
         ((key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
          (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9));
}

}  // namespace

bool CQtMainDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_sourcePath || watched == m_destPath) {
    if (IsEnter(event)) {
      // Returning true keeps the key from the field, so the logic hears of it once, through
      // OnEnter, and not again through editingFinished.
      m_logic.OnEnter(watched == m_sourcePath ? kCtlSourcePath : kCtlDestPath);
      return true;
    }
    // Its letter is no text for the path.
    if (IsMnemonicKey(event)) return true;
  }
  // The rest, typing included, goes its usual way.
  return QDialog::eventFilter(watched, event);
}

void CQtMainDialog::keyPressEvent(QKeyEvent* event) {
  if (!IsEnter(event)) {
    // QDialog turns Esc into reject(), which is overridden below to ask the logic.
    QDialog::keyPressEvent(event);
    return;
  }
  // A button with the focus does what it says; elsewhere Enter is the logic's.
  if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
    // The return below comes even for a disabled button: Enter on it does nothing, instead of
    // falling through to OnEnter.
    if (button->isEnabled()) button->click();
    return;
  }
  // Stays -1 when the focused widget is not among the controls of TabOrder, so OnEnter is called
  // in that case as well.
  int control = -1;
  for (const int c : CConverterDlg::TabOrder()) {
    if (Control(c) == focusWidget()) control = c;
  }
  m_logic.OnEnter(control);
}

void CQtMainDialog::SetTabOrder(const std::vector<int>& controls) {
  // Qt takes the order as pairs: {A, B, C} becomes (A, B) and (B, C). An id without a widget
  // leaves `before` as it was, so {A, unknown, C} links A directly to C.
  QWidget* before = nullptr;
  for (const int control : controls) {
    QWidget* widget = Control(control);
    if (!widget) continue;
    if (before) QWidget::setTabOrder(before, widget);
    before = widget;
  }
}

std::string CQtMainDialog::GetPath(int control) {
  const QLineEdit* edit = PathEdit(control);
  // An id that is not a path field gives the same empty string as an empty field.
  return edit ? ToPath(edit->text()) : std::string();
}

QWidget* CQtMainDialog::Control(int control) const {
  // The one place where ids become widgets: a new control needs its case here, or the methods
  // below pass over it without a word.
  switch (control) {
    // The method is const but hands out a widget that callers change, hence the cast.
    case kCtlWindow: return const_cast<CQtMainDialog*>(this);
    case kCtlExit: return m_exit;
    case kCtlConvert: return m_convert;
    case kCtlCompare: return m_compare;
    case kCtlCheck: return m_check;
    case kCtlApplyChanges: return m_apply;
    case kCtlMenu: return m_menu;
    case kCtlLossDetails: return m_lossDetails;
    case kCtlBrowseSource: return m_browse;
    case kCtlBrowseDest: return m_browseDest;
    case kCtlSourcePath: return m_sourcePath;
    case kCtlDestPath: return m_destPath;
    case kCtlProgress: return m_progress;
    case kCtlConfig: return m_config;
    case kCtlHelp: return m_help;
    case kCtlSourceTypes: return m_sourceTypes;
    case kCtlDestTypes: return m_destTypes;
    case kCtlInputGroup: return m_inputGroup;
    case kCtlOutputGroup: return m_outputGroup;
    case kCtlStatusLabel: return m_status;
    // The line of text that names the columns; the button beside it has an id of its own.
    case kCtlColumns: return m_columnsLine;
    case kCtlColumnsButton: return m_columnsButton;
    case kCtlKeepBackup: return m_keepBackup;
    case kCtlPreview: return m_preview;
    case kCtlPreviewCount: return m_previewCount;
    // Callers test for null or pass the result to qobject_cast, which returns null for null.
    default: return nullptr;
  }
}

QPushButton* CQtMainDialog::Button(int control) const {
  // Null for an unknown id and also for a control of another kind, so the callers of Button, List
  // and PathEdit need just one test.
  return qobject_cast<QPushButton*>(Control(control));
}
QComboBox* CQtMainDialog::List(int list) const { return qobject_cast<QComboBox*>(Control(list)); }
QLineEdit* CQtMainDialog::PathEdit(int control) const {
  return qobject_cast<QLineEdit*>(Control(control));
}

void CQtMainDialog::SetText(int control, const std::string& localText) {
  // The text comes in the encoding that goes with the rules, unlike the UTF-8 texts of the message
  // methods.
  const QString text = FromLocal(m_logic.Rules(), localText);
  if (control == kCtlWindow) {
    setWindowTitle(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(Control(control))) {
    // The widget's class decides which property holds its text. A control of a class not listed
    // here, such as a combo box or a path field, is left unchanged.
    group->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(Control(control))) {
    label->setText(text);
    // An empty count hides its label.
    if (control == kCtlPreviewCount) label->setVisible(!text.isEmpty());
  } else if (auto* button = qobject_cast<QPushButton*>(Control(control))) {
    button->setText(text);
  } else if (auto* box = qobject_cast<QCheckBox*>(Control(control))) {
    box->setText(text);
  }
}

// FillTable leaves sorting off, so the preview shows the rows in the order of `table`.
void CQtMainDialog::ShowPreview(const PlatformTable& table) { FillTable(*m_preview, table); }

void CQtMainDialog::SetRunStatus(const std::string& utf8Text, bool lossDetails) {
  m_runStatus->setText(QString::fromStdString(utf8Text));
  // The tooltip repeats the text.
  m_runStatus->setToolTip(m_runStatus->text());
  m_lossDetails->setVisible(lossDetails);
}

void CQtMainDialog::ShowDetails(const std::string& utf8Title, const PlatformTable& table,
                                const std::string& json, const std::string& helpSection,
                                const std::string& jsonProposal) {
  // With a log set, the table is stored there and no window opens; the title, the JSON and the
  // help section are not kept.
  if (m_lossLog) {
    *m_lossLog = table;
    return;
  }
  CQtLossDetailsDialog dialog(QString::fromStdString(utf8Title), table, json, m_logic.Rules(),
                              QString::fromStdString(helpSection), FromPath(jsonProposal), this);
  // Returns when the window is closed, so the dialog can live on the stack.
  dialog.exec();
}

void CQtMainDialog::SetPath(int control, const std::string& utf8Path) {
  // kCtlColumns is a label, so PathEdit gives null for it and this line does nothing; the branch
  // below serves it. Its text is plain UTF-8 and not a path, and an empty one hides the label.
  if (QLineEdit* edit = PathEdit(control)) edit->setText(FromPath(utf8Path));
  if (control == kCtlColumns) {
    m_columnsLine->setText(QString::fromUtf8(utf8Path));
    m_columnsLine->setVisible(!utf8Path.empty());
  }
}

void CQtMainDialog::EnableControl(int control, bool enabled) {
  // With kCtlWindow this reaches the dialog itself, and so the controls in it too.
  if (QWidget* widget = Control(control)) widget->setEnabled(enabled);
  // Enter converts once Convert can run: it is shown as the default button.
  if (control == kCtlConvert) m_convert->setDefault(enabled);
}

void CQtMainDialog::SetChecked(int control, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(Control(control))) {
    // Set by the logic: not a choice of the user's to store again.
    const QSignalBlocker quiet(box);
    // Without the blocker, a change of state would send `toggled` and call OnKeepBackupChanged.
    // Signals work again when the blocker goes out of scope.
    box->setChecked(checked);
  }
}

bool CQtMainDialog::IsChecked(int control) {
  const auto* box = qobject_cast<QCheckBox*>(Control(control));
  // An id that is no check box counts as not checked.
  return box && box->isChecked();
}

void CQtMainDialog::SetButtonIcon(int control, int icon) {
  QPushButton* button = Button(control);
  if (!button) return;
  // One icon object per image, so that its drawing is cached: the Exit
  // button changes to the stop sign and back on every run.
  auto found = m_icons.find(icon);
  // The first use of an id creates its icon through ProgramIcon; later ones find it in the map.
  if (found == m_icons.end()) found = m_icons.emplace(icon, ProgramIcon(icon)).first;
  button->setIcon(found->second);
}

void CQtMainDialog::ClearList(int list) {
  if (QComboBox* box = List(list)) box->clear();
}

void CQtMainDialog::AddListEntry(int list, const std::string& localText) {
  // Qt selects the first entry added to an empty box by itself; SetListSelection sets a different
  // choice.
  if (QComboBox* box = List(list)) box->addItem(FromLocal(m_logic.Rules(), localText));
}

int CQtMainDialog::GetListSelection(int list) {
  QComboBox* box = List(list);
  // -1 means that nothing is selected or that the id is no list.
  return box ? box->currentIndex() : -1;
}

void CQtMainDialog::SetListSelection(int list, int index) {
  // A list of three entries takes 0 to 2; an index of 3 becomes -1, which leaves nothing selected.
  if (QComboBox* box = List(list)) box->setCurrentIndex(index < box->count() ? index : -1);
}

// A maximum of 0 makes Qt show a busy bar without a percentage.
void CQtMainDialog::SetProgressRange(int maximum) { m_progress->setRange(0, maximum); }

void CQtMainDialog::SetProgressPosition(int position) { m_progress->setValue(position); }

void CQtMainDialog::PumpMessages() {
  // AllEvents lets user input through, so a click on Exit can reach OnExitOrStop from inside this
  // call. Whoever calls it must expect the state of the run to have changed when it returns.
  QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpMilliseconds);
}

void CQtMainDialog::ShowMessage(const std::string& utf8Text, const std::string& utf8Caption,
                                bool errorIcon) {
  const QString text = QString::fromStdString(utf8Text);
  const QString caption = QString::fromStdString(utf8Caption);
  // With a log set, the message is recorded and no box waits for an answer.
  if (m_messageLog) {
    m_messageLog->push_back({text, caption, errorIcon});
    return;
  }
  QMessageBox box(errorIcon ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
                  QMessageBox::Ok, this);
  box.exec();
}

std::optional<std::string> CQtMainDialog::ChooseSourceFile(const std::string& startFolder) {
  if (!m_fileAnswers.empty()) {
    // Moved out before pop_front destroys the element. An empty optional in the queue stands for a
    // cancelled dialog.
    std::optional<std::string> answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    return answer;
  }
  // The types' masks first, then every file.
  QStringList masks;
  for (int type = 0; type < kConversionTypeCount; ++type) {
    // The length is passed along, so the mask need not end in a null character.
    const QString mask = QString::fromLatin1(DefaultFileMask(type).data(),
                                             static_cast<qsizetype>(DefaultFileMask(type).size()));
    // Types without a mask are left out, and a mask shared by several types is listed once.
    if (!mask.isEmpty() && !masks.contains(mask)) masks << mask;
  }
  for (const int type : kWorkbookTypes) {
    masks << QString::fromLatin1(WorkbookFileMask(type).data(),
                                 static_cast<qsizetype>(WorkbookFileMask(type).size()));
  }
  // Qt separates the patterns of one filter by spaces and the filters by ";;", so the masks
  // together form a single entry, followed by the one for all files.
  const QString filter =
      Text(kStrPluTablesFilter).arg(masks.join(' ')) + ";;" + Text(kStrAllFilesFilter);
  const QString path = QFileDialog::getOpenFileName(this, QString(), FromPath(startFolder), filter);
  // An empty path is how Qt reports that the dialog was cancelled.
  if (path.isEmpty()) return std::nullopt;
  return ToPath(path);
}

std::optional<std::string> CQtMainDialog::ChooseDestinationFile(const std::string& proposal,
                                                                const std::string& mask) {
  // A queue apart from the one for source files, so the answers to the two dialogs cannot be mixed
  // up.
  if (!m_destinationAnswers.empty()) {
    std::optional<std::string> answer = std::move(m_destinationAnswers.front());
    m_destinationAnswers.pop_front();
    return answer;
  }
  const QString pattern = QString::fromStdString(mask);
  // Both %1 are replaced by the same pattern: "*.csv" gives "*.csv (*.csv);;" before the entry for
  // all files. Without a mask that entry stands alone.
  const QString filter =
      (pattern.isEmpty() ? QString() : QStringLiteral("%1 (%1)").arg(pattern) + ";;") +
      Text(kStrAllFilesFilter);
  // The question whether to replace a file is asked when the conversion starts.
  const QString path = QFileDialog::getSaveFileName(this, QString(), FromPath(proposal), filter,
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return std::nullopt;
  return ToPath(path);
}

namespace {

// A question whose buttons say what they do: `yes`, and Cancel the default.
bool AskWithButton(QWidget* parent, const std::string& utf8Text, const std::string& utf8Caption,
                   const QString& yes, const QString& cancelText, std::deque<bool>& answers) {
  // `answers` is the caller's own queue, taken by reference so that each answer is used once.
  if (!answers.empty()) {
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  QMessageBox box(QMessageBox::Question, QString::fromStdString(utf8Caption),
                  QString::fromStdString(utf8Text), QMessageBox::NoButton, parent);
  QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  cancel->setText(cancelText);
  // Enter and Esc both mean Cancel at first, so agreeing takes a deliberate step.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  // Compared by button and not by result code; closing the box counts as Cancel and gives false.
  return box.clickedButton() == accept;
}

}  // namespace

bool CQtMainDialog::AskToReplace(const std::string& utf8Text, const std::string& utf8Caption) {
  return AskWithButton(this, utf8Text, utf8Caption, Text(kStrReplaceButton), Text(kStrCancel),
                       m_replaceAnswers);
}

bool CQtMainDialog::AskToApply(const std::string& utf8Text, const std::string& utf8Caption) {
  return AskWithButton(this, utf8Text, utf8Caption, Text(kStrApplyConfirm), Text(kStrCancel),
                       m_applyAnswers);
}

std::optional<int> CQtMainDialog::ChooseFromList(const std::string& utf8Caption,
                                                 const std::string& utf8Label,
                                                 const std::vector<std::string>& choices,
                                                 int current) {
  if (!m_listAnswers.empty()) {
    // As in the file dialogs, an empty optional means cancelled.
    const std::optional<int> answer = m_listAnswers.front();
    m_listAnswers.pop_front();
    return answer;
  }
  QStringList items;
  for (const std::string& choice : choices) items << QString::fromStdString(choice);
  QInputDialog dialog(this);
  dialog.setWindowTitle(QString::fromStdString(utf8Caption));
  dialog.setLabelText(QString::fromStdString(utf8Label));
  dialog.setComboBoxItems(items);
  dialog.setComboBoxEditable(false);
  // value() gives an empty string for an index out of range, where operator[] would not allow one.
  dialog.setTextValue(items.value(current));
  dialog.setOkButtonText(Text(kStrOk));
  dialog.setCancelButtonText(Text(kStrCancel));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The dialog reports the chosen text and not its place, so the index is looked up again. The
  // choices therefore have to differ from one another.
  return static_cast<int>(items.indexOf(dialog.textValue()));
}

void CQtMainDialog::AddAboutEntry(const std::string& localText) {
  // Linux windows have no system menu a program can extend: the entry lives
  // in the dialog's context menu.
  m_aboutText = FromLocal(m_logic.Rules(), localText);
}

void CQtMainDialog::contextMenuEvent(QContextMenuEvent* event) {
  ShowContextMenu(event->globalPos());
}

void CQtMainDialog::ShowContextMenu(const QPoint& where) {
  // Built anew for each showing, so it takes the captions that m_logic gives at that moment.
  QMenu menu(this);
  const std::vector<std::string> captions = m_logic.MenuCaptions();
  // By position: 0 is help, 1 the choice of country, 2 About. The first two must be there; the
  // third is checked below.
  const auto caption = [&](std::size_t i) { return FromLocal(m_logic.Rules(), captions[i]); };
  // Here the shortcut shows F1 beside the entry; outside the menu, the QShortcut from
  // ConnectControls serves the key.
  menu.addAction(caption(0), this, [this] { m_logic.OnHelp(); })->setShortcut(Qt::Key_F1);
  menu.addAction(caption(1), this, [this] { m_logic.OnChooseCountry(); });
  // A module may leave the About entry out.
  if (!m_aboutText.isEmpty() && captions.size() > 2) {
    menu.addSeparator();
    menu.addAction(caption(2), this, [this] { m_logic.OnAbout(); });
  }
  // The hook gets the finished menu before exec, which returns only when the menu closes.
  if (m_menuShown) m_menuShown(menu);
  menu.exec(where);
}

bool CQtMainDialog::RunCsvConfigDialog() {
  // A hook set here replaces the dialog, and its result counts as the user's.
  if (m_csvRunner) return m_csvRunner();
  CQtCsvConfigDialog dialog(m_csvConfig, this);
  return dialog.exec() == QDialog::Accepted;
}

void CQtMainDialog::RunAboutDialog() {
  CQtAboutDialog dialog(m_logic.Rules(), this);
  dialog.exec();
}

void CQtMainDialog::OpenHelp() { ShowHelp(m_logic.Rules()); }

void CQtMainDialog::EndDialog() {
  // Set before the dialog is dismissed, so that closeEvent lets a resulting close event through.
  m_ending = true;
  // The base version is named outright: the override below would ask the logic again instead of
  // closing.
  QDialog::reject();
}

void CQtMainDialog::Restart(const std::string& utf8Source) {
  // A hook set here gets the source path, and this process goes on.
  if (m_restarter) {
    m_restarter(utf8Source);
    return;
  }
  // The program replaces itself: the module bound now is never unloaded.
  const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
  // argv holds bare pointers into `program` and `source`, so both must live and stay unchanged
  // until execv. The cast is there because execv takes its arguments as non-const char*.
  std::vector<char*> argv{const_cast<char*>(program.constData())};
  std::string source = utf8Source;
  // A source "/tmp/a.csv" gives {program, "/tmp/a.csv", null}, and an empty one gives {program,
  // null}. The null marks the end of the list for execv, which returns only if it fails; the
  // present program then simply runs on.
  if (!source.empty()) argv.push_back(source.data());
  argv.push_back(nullptr);
  ::execv(program.constData(), argv.data());
}

// Esc arrives here through QDialog::keyPressEvent.
void CQtMainDialog::reject() { m_logic.OnExitOrStop(); }

void CQtMainDialog::closeEvent(QCloseEvent* event) {
  // Closing the window is the Exit command: during a run it only asks for a stop.
  if (!m_ending) {
    // Refused first: if the logic decides to end, it is EndDialog that closes the window. Once
    // m_ending is set, the event keeps its accepted state.
    event->ignore();
    m_logic.OnExitOrStop();
  }
}

}  // namespace tarvex
