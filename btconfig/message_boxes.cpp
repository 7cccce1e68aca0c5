/*
 * Each public function below picks an icon and the button set, loads its text by id and ends in
 * the file-local Show, which hands it to the installed shower with the current owner. The id
 * travels along as the help id, which the Qt shower ignores. Shower and owner are process-wide
 * state, so both setters affect every later box.
 */
#include "btconfig/message_boxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "btconfig/r7_strings.h"

namespace r7 {
namespace {

class QtMessageBoxShower final : public MessageBoxShower {
 public:
  int Show(QWidget* owner, BoxIcon icon, bool yesNo, const QString& text, unsigned) override {
    QMessageBox box(owner);
    box.setWindowTitle(LoadString(IDS_SHEET_CAPTION));
    box.setText(text);
    box.setIcon(icon == BoxIcon::Exclamation ? QMessageBox::Warning
                : icon == BoxIcon::Question  ? QMessageBox::Question
                                             : QMessageBox::Information);
    if (!yesNo) {
      box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
      box.exec();
      // Returned however the box was closed, so callers learn nothing from it.
      return IDOK;
    }
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Escape counts as a click on the escape button, so it gives IDNO.
    return box.clickedButton() == yes ? IDYES : IDNO;
  }
};

MessageBoxShower* gShower = nullptr;
// Turns null by itself when the widget is destroyed; later boxes then have no parent instead of a
// dangling one.
QPointer<QWidget> gOwner;

MessageBoxShower& Shower() {
  static QtMessageBoxShower qt;
  return gShower != nullptr ? *gShower : qt;
}

int Show(unsigned id, const QString& text, BoxIcon icon, bool yesNo) {
  return Shower().Show(gOwner.data(), icon, yesNo, text, id);
}

}  // namespace

void SetMessageBoxShower(MessageBoxShower* shower) {
  // Only the pointer is kept, so a shower with a shorter life must be replaced before it goes.
  gShower = shower;
}
void SetMessageBoxOwner(QWidget* owner) {
  gOwner = owner;
}

int ShowErrorBox(unsigned id) {
  return Show(id, LoadString(id), BoxIcon::Exclamation, false);
}
int ShowErrorBoxFmt(unsigned id, const QString& arg1, const QString& arg2) {
  return Show(id, FormatString2(LoadString(id), arg1, arg2), BoxIcon::Exclamation, false);
}
int AskYesNoBox(unsigned id) {
  return Show(id, LoadString(id), BoxIcon::Question, true);
}
int ShowInfoBox(unsigned id) {
  return Show(id, LoadString(id), BoxIcon::Information, false);
}
int ShowInfoBoxFmt(unsigned id, const QString& arg1, const QString& arg2) {
  return Show(id, FormatString2(LoadString(id), arg1, arg2), BoxIcon::Information, false);
}

}  // namespace r7
