#include "app/qt/help_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/manual.h"
#include "app/mnemonics.h"
#include "app/qt/qt_text.h"
#include "text/localized_strings.h"

namespace tarvex {

QString HelpStartPage() { return FromPath(ManualStartPage()); }

namespace {

// The next place of `text` in `pages` from the selection on (or before it),
// going round at the end; whether there is one.
bool FindInPages(QTextBrowser& pages, const QString& text, bool backward) {
  if (text.isEmpty()) return false;
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (pages.find(text, flags)) return true;
  QTextCursor cursor = pages.textCursor();
  cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
  pages.setTextCursor(cursor);
  return pages.find(text, flags);
}

// A find bar under the pages, as a browser has: Ctrl+F shows it, Enter and
// F3 find the next place, with Shift the one before; Esc hides it.
void AddFindBar(QWidget& window, QTextBrowser& pages, QVBoxLayout& layout,
                const CTextSource& texts) {
  auto* bar = new QWidget(&window);
  auto* label = new QLabel(QString::fromStdString(texts(kStrFindLabel)), bar);
  auto* field = new QLineEdit(bar);
  field->setObjectName(QStringLiteral("find"));
  label->setBuddy(field);
  auto* notFound = new QLabel(bar);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label);
  row->addWidget(field, 1);
  row->addWidget(notFound);
  layout.addWidget(bar);
  bar->hide();
  const QString notFoundText = QString::fromStdString(texts(kStrNotFound));
  const auto find = [&pages, field, notFound, notFoundText](bool backward) {
    notFound->setText(FindInPages(pages, field->text(), backward) || field->text().isEmpty()
                          ? QString()
                          : notFoundText);
  };
  QObject::connect(field, &QLineEdit::returnPressed, field,
                   [find] { find((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0); });
  QObject::connect(field, &QLineEdit::textEdited, field, [&pages, find] {
    // Found from the top of the selection as one types, so that a longer word stays put.
    QTextCursor cursor = pages.textCursor();
    cursor.setPosition(cursor.selectionStart());
    pages.setTextCursor(cursor);
    find(false);
  });
  auto* open = new QShortcut(QKeySequence::Find, &window);
  QObject::connect(open, &QShortcut::activated, bar, [bar, field] {
    bar->show();
    field->setFocus();
    field->selectAll();
  });
  auto* next = new QShortcut(QKeySequence::FindNext, &window);
  QObject::connect(next, &QShortcut::activated, bar, [find] { find(false); });
  auto* previous = new QShortcut(QKeySequence::FindPrevious, &window);
  QObject::connect(previous, &QShortcut::activated, bar, [find] { find(true); });
}

// The manual's pages with the controls named as this window's module names
// them: the manual is English, the buttons it speaks of are not.
class CManualBrowser : public QTextBrowser {
 public:
  CManualBrowser(const CountryRules& rules, QWidget* parent)
      : QTextBrowser(parent), m_texts(CTextSource::Country(rules)) {}

  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::HtmlResource || !name.isLocalFile())
      return QTextBrowser::loadResource(type, name);
    QFile page(name.toLocalFile());
    if (!page.open(QIODevice::ReadOnly)) return QTextBrowser::loadResource(type, name);
    const QByteArray html = page.readAll();
    return QString::fromStdString(ManualInWindowWords(
        std::string_view(html.constData(), static_cast<std::size_t>(html.size())),
        [this](std::uint32_t id) { return m_texts(id); }));
  }

 private:
  CTextSource m_texts;
};

}  // namespace

QWidget* ShowHelp(const CountryRules& rules, const QString& section) {
  static QPointer<QWidget> window;
  static QPointer<QTextBrowser> pages;
  const QString page = HelpStartPage();
  if (page.isEmpty()) return nullptr;
  if (!window) {
    // A window of the modal dialog that asked for it, so that it takes input
    // while that dialog is open; closing it never ends the program.
    window = new QWidget(QApplication::activeModalWidget(), Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    const CTextSource texts = CTextSource::Country(rules);
    window->setWindowTitle(FromLocal(rules, rules.caption) + QString::fromUtf8(" \u2013 ") +
                           QString::fromStdString(texts(kStrHelpTip)));
    pages = new CManualBrowser(rules, window);
    pages->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // The find bar's label and the button each with a letter of their own.
    std::vector<std::string> captions = {texts(kStrFindLabel), texts(kStrClose)};
    AssignMnemonics(captions);
    buttons->button(QDialogButtonBox::Close)->setText(QString::fromStdString(captions[1]));
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(pages);
    AddFindBar(*window, *pages, *layout, texts);
    layout->addWidget(buttons);
    // Closed from the keyboard as a dialog is, and as a document window is;
    // Esc hides an open find bar first.
    QWidget* findBar = window->findChild<QLineEdit*>(QStringLiteral("find"))->parentWidget();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, [findBar] {
      if (findBar->isVisible()) {
        findBar->hide();
        pages->setFocus();
      } else {
        window->close();
      }
    });
    auto* closeKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), window);
    QObject::connect(closeKey, &QShortcut::activated, window, &QWidget::close);
    window->resize(760, 600);
  }
  QUrl url = QUrl::fromLocalFile(page);
  if (!section.isEmpty()) url.setFragment(section);
  pages->setSource(url);
  window->show();
  window->raise();
  window->activateWindow();
  pages->setFocus();
  return window;
}

}  // namespace tarvex
